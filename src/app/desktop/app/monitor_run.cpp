#include "app/desktop/app/monitor_run.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "app/desktop/main_window/main_window.h"
#include "app/desktop/main_window/window_widgets.h"
#include "app/desktop/monitor/test_monitor.h"
#include "session/analysis_driver.h"

namespace zimra {

namespace {

// The system render test's buttons by the report sink's index.
constexpr int kSystemStep1 = 2;
constexpr int kSystemStep2 = 5;
// The render thread ends by its own bound; this covers it and a codec
// inventory still loading.
constexpr int kRenderWaitMs = 60'000;
// Beyond the seconds asked for: the graph's start and preroll.
constexpr int kPlayMarginMs = 20'000;
// A position that stands still this long means the stream ended or stalled.
constexpr int kStallMs = 3'000;

// Runs the event loop (the window's 50 ms tick drives the tests) until
// `done` or the deadline.
template <typename Done>
bool RunUntil(Done done, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool RenderEnded(int state) { return state == kRenderSucceeded || state == kRenderFailed || state == kRenderCrashed; }

}  // namespace

MonitorRunResult PlaySystemTestInMonitor(CMainWindow& window, double seconds) {
    MonitorRunResult result;
    const WindowWidgets& w = window.Widgets();
    QPushButton* step1 = w.renderButtons[kSystemStep1];
    QPushButton* step2 = w.renderButtons[kSystemStep2];
    if (!window.Driver().State().bFileOpened) {
        result.problem = "no file is shown";
        return result;
    }
    if (!step1->isEnabled()) {
        result.problem = "the system render test is not available for this file";
        return result;
    }
    step1->click();
    const AnalysisState& state = window.Driver().State();
    if (!RunUntil([&] { return RenderEnded(state.renderState); }, kRenderWaitMs)) {
        result.problem = "the system render test did not end in time";
        return result;
    }
    if (state.renderState != kRenderSucceeded || !RunUntil([&] { return step2->isEnabled(); }, 1000)) {
        result.problem = "the system render test failed (see the render pane)";
        return result;
    }
    step2->click();
    TestMonitor& monitor = window.Monitor();
    if (!RunUntil([&] { return monitor.InMonitorMode() && monitor.Playback(); }, 5000)) {
        result.problem = "the render test's graph did not start playing";
        return result;
    }
    // Seconds of playback, by the graph's own position (wall-clock time
    // while running when it knows no duration).
    const double duration = static_cast<double>(monitor.Playback()->Duration()) / 1e7;
    const auto start = std::chrono::steady_clock::now();
    int lastPosition = -1;
    auto lastMove = start;
    auto played = [&] {
        const auto now = std::chrono::steady_clock::now();
        // A graph taken away ends the run with what the window shows.
        MonitorPlayback* playback = monitor.Playback();
        if (!playback) return true;
        if (duration <= 0) return std::chrono::duration<double>(now - start).count() >= seconds;
        const int position = playback->Position();
        if (position != lastPosition) {
            lastPosition = position;
            lastMove = now;
        }
        return position * duration / 1024.0 >= seconds ||
               std::chrono::duration_cast<std::chrono::milliseconds>(now - lastMove).count() >= kStallMs;
    };
    if (!RunUntil(played, static_cast<int>(seconds * 1000) + kPlayMarginMs)) {
        result.problem = "the playback did not reach the seconds asked for in time";
        return result;
    }
    // The last frame and the slider's position drawn.
    monitor.Tick();
    (void)RunUntil([] { return false; }, 100);
    result.played = true;
    return result;
}

}  // namespace zimra
