// The window's render tests: the buttons [1], [2] and [3] of the video and
// audio tests and [1], [2] of the framework's own test, the render pane's
// lines they write, the 50 ms tick that follows the framework's test, and
// the crash report and restart after a crash inside a test.
//
// The framework's test runs as a render job (rendertest/render_job.h): a new
// file, a new test or the window's end abandons it, so its late report never
// lands on another file, and its deadline keeps it from holding a batch or
// an export. The test monitor (its widget) plays the current test graph
// through CurrentPlayback() and paints the frames given to the frame
// callback.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/desktop/services/desktop_services.h"
#include "core/recording_sink.h"
#include "core/report_sink.h"
#include "platform/media/playback.h"
#include "platform/media/renderers.h"
#include "rendertest/chain_graph.h"
#include "rendertest/chain_text.h"
#include "session/analysis_driver.h"

class QWidget;

namespace zimra {

class CAppSettings;
class CCodecDataFile;
class DesktopInventory;
class RenderJob;

// The render pane's context menu commands.
inline constexpr int kCmdFilterDetails = 36100;
inline constexpr int kCmdPlayGraph = 36101;
inline constexpr int kCmdRenderGraph = 36102;
inline constexpr int kCmdClearGraphs = 36103;

// The render test buttons by the report sink's index.
enum RenderButton : int {
    kVideoStep1 = 0,
    kAudioStep1 = 1,
    kSystemStep1 = 2,
    kVideoStep2 = 3,
    kAudioStep2 = 4,
    kSystemStep2 = 5,
    kVideoStep3 = 6,
    kAudioStep3 = 7,
};

class DesktopRenderTests : public RenderTestService, public RenderTests {
public:
    DesktopRenderTests(CAppSettings& settings, const CCodecDataFile& codecs, DesktopInventory& inventory);
    ~DesktopRenderTests() override;

    // The window's parts it works with: its report sink, and what runs the
    // export that waited for a render test.
    void Attach(ReportSink& sink, std::function<void()> runPendingExport, QWidget* owner) override;
    // Frames of the test graphs built from now on go here (the monitor).
    void SetFrameCallback(media::VideoFrameCallback onFrame);
    // Called with true when a test graph starts playing, false when it goes
    // (the monitor shows or hides itself): the kind (1 video, 2 audio, 3 both).
    void SetMonitorCallback(std::function<void(bool, int)> onMonitor) { onMonitor_ = std::move(onMonitor); }
    // The graph under test being played; null when none.
    media::TestPlayback* CurrentPlayback();
    // Stops the tests and closes the monitor (the monitor's close button).
    void CloseMonitor() override;

    // RenderTestService
    RenderTests& Tests() override { return *this; }
    void OnRenderButton(int index) override;
    void Tick() override;
    int RenderProgress() const override;
    void RestartTests() override;
    void ShowPaneMenu(int line, const QPoint& globalPos) override;

    // RenderTests
    void ResetRenderTests(AnalysisState& state) override;
    void ReleaseRenderObjects() override;
    void EndTestsForNewFile() override;

    // The render pane's menu commands for pane line `line`: whether each is
    // enabled, and running one.
    bool PaneCommandEnabled(int command, int line) const;
    void RunPaneCommand(int command, int line);

    // What the render pane holds of the tests (for tests of the window).
    const std::vector<ReportLine>& PaneLines() const { return lines_; }
    int RenderState() const { return state_ ? state_->renderState : kRenderIdle; }

private:
    void PrepareRenderStep(int kind, int step);
    void StopTests(bool deleteJob, bool stopPlayback, bool deleteChains);
    void ProposeChains(ChainKind kind);
    bool RenderChain(ChainKind kind, int i);
    void PlayChain(ChainKind kind, int i);
    // The chain line at pane line `line`; null for other lines.
    const ChainLine* ChainLineAt(int line) const;
    void ClearLines();
    void StartSystemTest();
    void PlaySystemTest();
    void AddLine(std::string text, Tone tone);
    void Redraw();
    void EndOfRenderTest();
    void ShowCrashReport();
    ChainRendering Rendering() const;

    CAppSettings& settings_;
    const CCodecDataFile& codecs_;
    DesktopInventory& inventory_;
    ReportSink* sink_ = nullptr;
    QWidget* owner_ = nullptr;
    std::function<void()> runPendingExport_;
    media::VideoFrameCallback onFrame_;
    // What the renderers of the current tests call: cut off (under its lock)
    // when those tests go, so that a graph still winding down on its own
    // threads never reaches the monitor of another test, or one that is gone.
    struct FrameRelay;
    std::shared_ptr<FrameRelay> relay_;
    void NewRelay();
    std::function<void(bool, int)> onMonitor_;
    AnalysisState* state_ = nullptr;

    std::vector<ReportLine> lines_;
    // The chain lines among them, by pane line (the context menu's knowledge).
    std::vector<std::pair<int, ChainLine>> chainLines_;
    struct Chains {
        std::array<CFilterChain, 3> chains;
        std::array<int, 3> states{};  // 0 proposed, 1 failed, 2 rendered earlier, 3 rendered and current
        std::array<int, 3> statusLine{-1, -1, -1};
        int shown = 0;
    };
    Chains video_, audio_;
    std::unique_ptr<CTestGraph> testGraph_;
    std::shared_ptr<RenderJob> job_;
    bool reporting_ = false;
    // What the next file's pane says of the test given up for it (empty: nothing).
    std::string_view givenUpLine_;
    // Ticks since the framework's test began, up to kRenderProgressEnd.
    int progress_ = 0;
};

}  // namespace zimra
