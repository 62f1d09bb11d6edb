/*
 * Reads the export options one argument at a time, checks them against each other and writes them
 * into the settings. ParseExportOption is called for each argument and fills CliExportOptions,
 * CheckExportOptions then looks at the whole, and ApplyExportOptions sets the values.
 * ExportValueNames gives the matching stored names. An optional left empty means the option was
 * not given, so the stored value stays.
 */
#include "app/cli/export_options.h"

#include <filesystem>
#include <system_error>

#include "session/export/export_engine.h"
#include "session/export/export_files.h"
#include "session/export/export_setup.h"

namespace zimra {

namespace {

// "--name VALUE" or "--name=VALUE"; false when args[i] is not `name`.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string_view name, std::string& value,
               std::string& error) {
    std::string_view a = args[i];
    if (a == name) {
        // Gives true with `error` set: the option was recognised, only its value is missing, so
        // the caller must not try it as something else.
        if (i + 1 >= args.size()) {
            error = std::string(name) + " needs a value";
            return true;
        }
        value = args[++i];
        return true;
    }
    // The '=' right after the name keeps a longer option from matching a shorter one. For
    // "--export-format=nfo" the name has 15 characters, a[15] is '=' and the value starts at 16;
    // nothing after the '=' gives an empty value.
    if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') {
        value = std::string(a.substr(name.size() + 1));
        return true;
    }
    return false;
}

std::string Absolute(const std::string& path) {
    // An empty path stays empty; it must not become the current folder.
    if (path.empty()) return path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    // The path is tidied as text only, so "/a/b/../c" becomes "/a/c" without looking at links.
    // When no absolute path can be made, the path is kept as given.
    return ec ? path : p.lexically_normal().string();
}

}  // namespace

bool CliExportOptions::ExportsThisRun() const {
    // The optionals are tested for being given, not for their value, so --no-overwrite, which
    // holds 0, counts too. `save` is left out: --save-settings alone exports nothing.
    return runAll || formatSrc || mode || path || file || overwrite || toStdout;
}

bool ParseExportOption(const std::vector<std::string>& args, size_t& i, CliExportOptions& o, std::string& error) {
    const std::string& a = args[i];
    // `error` must be empty on entry, since the branches below take a non-empty one to mean that
    // TakeValue found no value. When an option is repeated, the last one wins.
    std::string value;
    if (a == "-x" || a == "-X") {
        o.runAll = true;
    } else if (a == "--overwrite") {
        o.overwrite = 1;
    } else if (a == "--no-overwrite") {
        o.overwrite = 0;
    } else if (a == "--export-stdout") {
        o.toStdout = true;
    } else if (a == "--save-settings") {
        o.save = true;
    } else if (TakeValue(args, i, "--export-format", value, error)) {
        if (!error.empty()) return true;
        if (value == "spreadsheet") {
            o.formatSrc = kFormatSpreadsheet;
        } else if (value == "nfo") {
            o.formatSrc = kFormatNfo;
        } else if (value.empty()) {
            error = "--export-format needs spreadsheet, nfo or a format file";
        } else {
            // Any other word is taken as a file name, without checking here that the file exists;
            // the built-in names match in lower case only.
            o.formatSrc = kFormatCustomFile;
            o.formatFile = value;
        }
    } else if (TakeValue(args, i, "--export-mode", value, error)) {
        if (!error.empty()) return true;
        if (value == "beside") o.mode = kExportBeside;
        else if (value == "folder") o.mode = kExportIntoFolder;
        else if (value == "append") o.mode = kExportAppend;
        else error = "--export-mode must be beside, folder or append, not \"" + value + "\"";
    } else if (TakeValue(args, i, "--export-path", value, error)) {
        if (error.empty()) o.path = value;
    } else if (TakeValue(args, i, "--export-file", value, error)) {
        if (!error.empty()) return true;
        if (value.empty()) error = "--export-file needs a file name";
        else o.file = value;
    } else {
        return false;
    }
    return true;
}

std::string CheckExportOptions(const CliExportOptions& o) {
    // Only a mode whose own target is missing while the other one is given is refused: append with
    // a path but no file, and below, folder with a file but no path. With both given, the mode
    // decides.
    if (o.mode && *o.mode == kExportAppend && o.path && !o.file)
        return "--export-path is the folder of --export-mode folder; append mode writes to --export-file";
    if (o.mode && *o.mode == kExportIntoFolder && o.file && !o.path)
        return "--export-file is the file of --export-mode append; folder mode writes into --export-path";
    return {};
}

void ApplyExportOptions(const CliExportOptions& o, CAppSettings& s) {
    if (o.formatSrc) {
        s.ExportFormatSrc = *o.formatSrc;
        // The file name is stored only for the custom format, so one left from an earlier
        // --export-format does no harm when a later one chose nfo.
        if (*o.formatSrc == kFormatCustomFile) StoreFormatFileName(s, Absolute(o.formatFile));
    }
    if (o.path) s.ExportPath = Absolute(*o.path);
    // With both a path and a file but no mode, neither branch below applies and the stored mode
    // stays.
    if (o.file) s.ExportFile = Absolute(*o.file);
    // A folder given without a mode means the folder mode, a file the append mode.
    if (o.mode) s.ExportMode = *o.mode;
    else if (o.path && !o.file) s.ExportMode = kExportIntoFolder;
    else if (o.file && !o.path) s.ExportMode = kExportAppend;
    if (o.overwrite) s.ExportOverwriteOk = *o.overwrite;
    // Exporting is switched on here but never off; without an export option the stored value
    // stays.
    if (o.ExportsThisRun()) s.ExportEnabled = 1;
}

std::vector<std::string> ExportValueNames(const CliExportOptions& o) {
    std::vector<std::string> names;
    if (o.formatSrc) names.push_back("ExportFormatSrc");
    if (o.formatSrc == kFormatCustomFile) names.push_back("ExportNameOfFileForFormat");
    // A path or file alone also sets the mode in ApplyExportOptions, so the mode has to be saved
    // with it. ExportEnabled is not listed, as it holds for this run only.
    if (o.mode || o.path || o.file) names.push_back("ExportMode");
    if (o.path) names.push_back("ExportPath");
    if (o.file) names.push_back("ExportFile");
    if (o.overwrite) names.push_back("ExportOverwriteOk");
    return names;
}

std::string ExportOptionsUsage() {
    return "Export (any of these options switches exporting on for the run):\n"
           "  -x                        analyse every file without stopping, with export on\n"
           "  --export-format spreadsheet|nfo|FILE\n"
           "                            the built-in spreadsheet row, the readable NFO\n"
           "                            block, or a custom format file\n"
           "  --export-mode beside|folder|append\n"
           "                            a .txt file beside each media file, one per media\n"
           "                            file in --export-path, or all appended to --export-file\n"
           "  --export-path DIR         the folder of the folder mode (implies it)\n"
           "  --export-file FILE        the file of the append mode (implies it)\n"
           "  --overwrite               replace existing export files\n"
           "  --no-overwrite            fail when an export file exists\n"
           "  --export-stdout           write each file's export to standard output instead\n"
           "                            of a file (no report is printed)\n"
           "  --save-settings           keep the export values given on this command line\n"
           "                            (exporting itself stays as stored)\n";
}

}  // namespace zimra
