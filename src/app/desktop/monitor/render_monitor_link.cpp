#include "app/desktop/monitor/render_monitor_link.h"

#include "app/desktop/main_window/main_window.h"
#include "app/desktop/monitor/graph_playback.h"
#include "app/desktop/monitor/test_monitor.h"
#include "app/desktop/services/desktop_render_tests.h"
#include "records/stream_values.h"
#include "rendertest/render_texts.h"
#include "session/analysis_driver.h"

namespace zimra {

namespace {

constexpr int kVideoKind = 1, kAudioKind = 2;

// Whether the render pane's read-back of the framework's own test names a
// chain starting so ("Video: ", "Audio: ").
bool NamesChain(const DesktopRenderTests& tests, std::string_view prefix) {
    for (const ReportLine& l : tests.PaneLines())
        if (std::string_view(l.text).starts_with(prefix)) return true;
    return false;
}

}  // namespace

RenderMonitorLink::RenderMonitorLink(DesktopRenderTests& tests, CMainWindow& window) : tests_(tests), window_(window) {
    tests_.SetFrameCallback(PaintOnScreen(window_.Monitor().Screen()));
    tests_.SetMonitorCallback([this](bool playing, int kind) { Show(playing, kind); });
}

RenderMonitorLink::~RenderMonitorLink() {
    tests_.SetMonitorCallback({});
    tests_.SetFrameCallback({});
    window_.Monitor().SetPlayback(nullptr);
}

void RenderMonitorLink::Show(bool playing, int kind) {
    TestMonitor& monitor = window_.Monitor();
    media::TestPlayback* graph = playing ? tests_.CurrentPlayback() : nullptr;
    monitor.SetPlayback(nullptr);
    playback_.reset();
    if (!graph) {
        monitor.SetMonitorMode(false, false, false);
        return;
    }
    bool video = (kind & kVideoKind) != 0;
    bool audio = (kind & kAudioKind) != 0;
    // The framework's own test shows the screen for a file it rendered video
    // of, the volume for one it rendered audio of (both when it named none).
    if (video && audio) {
        const bool namesVideo = NamesChain(tests_, kVideoPrefix), namesAudio = NamesChain(tests_, kAudioPrefix);
        if (namesVideo || namesAudio) {
            video = namesVideo;
            audio = namesAudio;
        }
    }
    const VideoStream& v = *window_.Driver().State().video;
    monitor.SetMonitorMode(true, video, audio, VideoValue(v, &VideoSummary::dwWidth),
                           VideoValue(v, &VideoSummary::dwHeight));
    playback_ = std::make_unique<GraphMonitorPlayback>([&tests = tests_] { return tests.CurrentPlayback(); });
    monitor.SetPlayback(playback_.get());
}

}  // namespace zimra
