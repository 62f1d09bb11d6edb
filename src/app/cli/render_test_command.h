// The console's render tests over GStreamer (in the codec program): each
// builds and plays its graph as fast as the data comes, and reports the
// render pane's lines and what reached the renderer.
#pragma once

#include <memory>

#include "app/cli/render_test_runner.h"

namespace zimra {

class Registry;

class GStreamerRenderTests : public RenderTestRunner {
public:
    // The user's codec choices in `registry` become GStreamer's ranks before
    // the first test.
    explicit GStreamerRenderTests(Registry& registry);
    RenderTestOutcome Run(const std::string& test, const AnalysisState& state, int audioStream,
                          InventoryChainSearch& search, const CCodecDataFile& codecs,
                          const CAppSettings& settings) override;

private:
    Registry& registry_;
    bool ranksApplied_ = false;
};

// How long a test's graph may play before it counts as not ending.
inline constexpr int kPlayBoundSeconds = 60;

}  // namespace zimra
