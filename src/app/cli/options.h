// The console program's command line.
#pragma once

#include <string>
#include <vector>

#include "app/cli/export_options.h"

namespace zimra {

struct CliOptions {
    bool json = false;
    bool help = false;
    bool noCodecs = false;   // codec interaction off for this run
    bool chains = false;     // add each stream's proposed chains to the report
    std::string renderTest;  // "video", "audio" or "system": run that render test on each file
    int audioStream = 1;     // the audio stream of the audio test, from 1
    int target = -1;         // conversion target button to press (0 VCD ... 4 AVI), -1 none
    std::vector<std::string> files;
    std::string filesFrom;  // a list of further files, one per line; "-" is standard input
    CliExportOptions exportOptions;
    std::string error;  // non-empty: a usage error
};

CliOptions ParseCliOptions(const std::vector<std::string>& args);
// True when the command line asks for a render test (before any "--").
bool IsRenderTestCommand(const std::vector<std::string>& args);
// The text of --help.
std::string CliUsage();

}  // namespace zimra
