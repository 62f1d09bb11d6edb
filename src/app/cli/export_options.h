// The console program's export options: they set the export values of the
// settings for one run, and with --save-settings keep them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/run_profile_store.h"
#include "session/settings.h"

namespace zimra {

struct CliExportOptions {
    std::optional<int> formatSrc;     // ExportFormatSrc
    std::string formatFile;           // with formatSrc 2
    std::optional<int> mode;          // ExportMode
    std::optional<std::string> path;  // ExportPath
    std::optional<std::string> file;  // ExportFile
    std::optional<int> overwrite;     // ExportOverwriteOk
    bool toStdout = false;            // export texts to standard output
    bool save = false;                // keep the values given
    bool runAll = false;              // -x

    // Whether this run exports: -x or any export option.
    bool ExportsThisRun() const;
};

// Takes args[i] when it is an export option, and its value (the next
// argument, or after "=") when it has one; `i` is left on the last argument
// taken. Gives false when args[i] is no export option. A bad value sets
// `error`.
bool ParseExportOption(const std::vector<std::string>& args, size_t& i, CliExportOptions& options, std::string& error);

// Checks the options against each other; gives the usage error or empty.
std::string CheckExportOptions(const CliExportOptions& options);

// Sets the settings' export values from the options, and switches exporting
// on when the run exports. Paths are made absolute, so that a saved value
// means the same folder later.
void ApplyExportOptions(const CliExportOptions& options, CAppSettings& settings);

// The names of the stored values the options change.
std::vector<std::string> ExportValueNames(const CliExportOptions& options);

// The --help lines of the export options.
std::string ExportOptionsUsage();

}  // namespace zimra
