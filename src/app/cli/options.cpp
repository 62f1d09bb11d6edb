#include "app/cli/options.h"

namespace zimra {

CliOptions ParseCliOptions(const std::vector<std::string>& args) {
    CliOptions o;
    bool onlyFiles = false;
    for (const std::string& a : args) {
        if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
            o.files.push_back(a);
        } else if (a == "--") {
            onlyFiles = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            o.error = "unknown option: " + a;
            return o;
        }
    }
    if (!o.help && o.files.empty()) o.error = "no files given";
    return o;
}

std::string CliUsage() {
    return "Usage: zimra-cli [OPTION]... FILE...\n"
           "Analyse media files and print what is inside them.\n"
           "\n"
           "  --json         print one JSON array with one object per file\n"
           "  --help, -h     show this help\n"
           "  --             treat every later argument as a file\n"
           "\n"
           "Exit status: 0 when every file was analysed, 1 when a file could not be\n"
           "opened, 2 for a usage error, 3 when the codec data file cannot be loaded.\n";
}

}  // namespace zimra
