// The window's render tests: the three buttons of the proposed video and
// audio chains and the two of the framework's own test, the texts they write
// into the render pane, the graphs they build and play in the test monitor,
// and the 50 ms tick that follows the framework's test on its thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/desktop/services/desktop_services.h"
#include "rendertest/chain_graph.h"
#include "rendertest/chain_search.h"
#include "session/analysis_driver.h"

namespace zimra {

class CAppSettings;
class CCodecDataFile;
class GraphMonitorPlayback;
class InventoryChainSearch;
class Registry;
class RenderJob;

// Chain states.
inline constexpr int kChainProposed = 0;
inline constexpr int kChainFailed = 1;
inline constexpr int kChainRenderedEarlier = 2;
inline constexpr int kChainRenderedCurrent = 3;

// The render buttons by the report sink's index.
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

class DesktopRenderTests : public RenderTests, public RenderTestService {
public:
    // `search` proposes the chains (none: the proposals find nothing);
    // `registry` holds the user's ranks, applied before the first graph.
    DesktopRenderTests(const CAppSettings& settings, const CCodecDataFile& codecs, InventoryChainSearch* search,
                       Registry* registry);
    ~DesktopRenderTests() override;

    // RenderTests
    void ResetRenderTests(AnalysisState& state) override;
    void ReleaseRenderObjects() override;
    // RenderTestService
    RenderTests& Tests() override { return *this; }
    void OnRenderButton(int index) override;
    void Tick() override;
    void RestartTests() override;
    void CloseMonitor() override;
    void AttachWindow(const RenderWindow& window) override;

    int ChainState(ChainKind kind, int i) const;
    int ShownChains(ChainKind kind) const;
    // The graph under test's title, empty when there is none.
    std::string TestTitle() const;

private:
    struct Chains {
        std::array<CFilterChain, 3> chains;
        std::array<int, 3> states{};
        std::array<int, 3> statusLines{-1, -1, -1};
        int shown = 0;
    };
    class ChainLines;

    Chains& Of(ChainKind kind) { return kind == ChainKind::Video ? video_ : audio_; }
    const Chains& Of(ChainKind kind) const { return kind == ChainKind::Video ? video_ : audio_; }
    void PrepareRenderStep(int kind, int step);
    void StopTests(bool deleteRenderJob, bool stopPlayback, bool deleteChains);
    void SetMonitorMode(bool monitor, bool video, bool audio);
    void ProposeChains(ChainKind kind);
    void RenderChains(ChainKind kind);
    void PlayFirstRendered(ChainKind kind);
    bool RenderChain(ChainKind kind, int i);
    void PlayChain(ChainKind kind, int i);
    bool StartPlayback(bool video);
    void SystemStep1();
    void SystemStep2();
    void TickRenderState();
    void EndOfSystemTest();
    ChainRendering WindowRendering();
    void ApplyRanksOnce();
    void SetButton(int index, bool enabled);
    void AddLine(std::string_view text, Tone tone);
    void ClearPane();

    const CAppSettings& settings_;
    const CCodecDataFile& codecs_;
    InventoryChainSearch* search_;
    Registry* registry_;
    RenderWindow window_;
    bool ranksApplied_ = false;

    Chains video_, audio_;
    std::unique_ptr<CTestGraph> testGraph_;
    std::unique_ptr<GraphMonitorPlayback> monitorPlayback_;
    std::shared_ptr<RenderJob> job_;
    std::string videoFilters_, audioFilters_;
};

}  // namespace zimra
