// The console program's command line.
#pragma once

#include <string>
#include <vector>

#include "app/cli/export_options.h"

namespace zimra {

struct CliOptions {
    bool json = false;
    bool help = false;
    bool noCodecs = false;  // codec interaction off for this run
    bool chains = false;    // add each stream's proposed chains to the report
    int target = -1;  // conversion target button to press (0 VCD ... 4 AVI), -1 none
    std::vector<std::string> files;
    std::string filesFrom;  // a list of further files, one per line; "-" is standard input
    CliExportOptions exportOptions;
    std::string error;  // non-empty: a usage error
};

CliOptions ParseCliOptions(const std::vector<std::string>& args);
// The text of --help.
std::string CliUsage();

}  // namespace zimra
