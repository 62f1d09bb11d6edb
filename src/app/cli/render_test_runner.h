// The console's render tests: zimra-cli links no GStreamer, so it runs the
// codec program for a command line with --render-test, and that program runs
// the same console with a runner that builds and plays the graphs.
#pragma once

#include <string>

#include "app/cli/file_report.h"

namespace zimra {

class CAppSettings;
class CCodecDataFile;
class InventoryChainSearch;
struct AnalysisState;

struct RenderTestOutcome {
    RenderTestReport report;
    // A crash inside the test: the report for standard error. Nothing more
    // of the run may call codec code.
    bool crashed = false;
    std::string crashReport;
};

class RenderTestRunner {
public:
    virtual ~RenderTestRunner() = default;
    // Runs `test` ("video", "audio" or "system") on the analysed file;
    // `audioStream` counts from 1.
    virtual RenderTestOutcome Run(const std::string& test, const AnalysisState& state, int audioStream,
                                  InventoryChainSearch& search, const CCodecDataFile& codecs,
                                  const CAppSettings& settings) = 0;
};

}  // namespace zimra
