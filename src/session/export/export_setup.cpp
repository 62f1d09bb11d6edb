/*
 * Translates between the export settings and the controls of a setup window: ExportSetupState
 * fills the controls, the two Store functions take edited text back, and FormatFileQuestion looks
 * for a problem with the custom format file. One output field serves two settings, chosen by
 * ExportMode, so its text must be stored while the mode it was shown for is still set.
 */
#include "session/export/export_setup.h"

#include <array>
#include <sys/stat.h>

#include "core/result_fields.h"
#include "session/export/export_engine.h"
#include "session/export/export_files.h"
#include "session/settings.h"

namespace zimra {

namespace {

// An empty second entry means that the group has just one prefix.
std::array<std::string_view, 2> TipPrefixes(FieldTipGroup group) {
    switch (group) {
    case FieldTipGroup::FileAndContainer: return {"%FILE", "%CONT"};
    case FieldTipGroup::Video: return {"%VIDEO", {}};
    case FieldTipGroup::Audio: return {"%AUDIO", {}};
    }
    return {};
}

}  // namespace

std::string FieldDesignationTip(FieldTipGroup group) {
    std::array<std::string_view, 2> prefixes = TipPrefixes(group);
    std::string tip(kFieldTipHead);
    for (std::string_view token : kResultTokens) {
        for (std::string_view p : prefixes) {
            // Every token starts with an empty prefix, so without the emptiness test the video and
            // audio tips would list all tokens.
            if (!p.empty() && token.starts_with(p)) {
                tip += "~ ";
                tip += token;
                break;
            }
        }
    }
    tip += kFieldTipTail;
    return tip;
}

ExportSetupControls ExportSetupState(const CAppSettings& s) {
    ExportSetupControls c;
    const bool on = s.ExportEnabled == 1;
    c.enableChecked = on;
    c.overwriteChecked = s.ExportOverwriteOk == 1;
    // A mode outside 1 to 3 leaves modeChecked at its default; the format below is treated alike
    // for 0 to 2.
    if (s.ExportMode >= kExportBeside && s.ExportMode <= kExportAppend) c.modeChecked = s.ExportMode;
    if (s.ExportFormatSrc >= kFormatSpreadsheet && s.ExportFormatSrc <= kFormatCustomFile)
        c.formatChecked = s.ExportFormatSrc;
    c.modeButtonsEnabled = on;
    c.formatButtonsEnabled = on;
    // Appending never overwrites.
    c.overwriteEnabled = on && s.ExportMode != kExportAppend;
    // Beside the media file the path follows from that file, so there is nothing to enter.
    c.outputEnabled = on && s.ExportMode != kExportBeside;
    c.formatFileEnabled = on && s.ExportFormatSrc == kFormatCustomFile;
    if (s.ExportMode == kExportIntoFolder) c.outputText = s.ExportPath;
    else if (s.ExportMode == kExportAppend) c.outputText = s.ExportFile;
    return c;
}

void StoreFormatFileName(CAppSettings& s, std::string_view fieldText) {
    // An unchanged name keeps the loaded text. A new one must drop it, because the engine reads
    // the file only when FormatText is empty and would otherwise go on using the old format.
    if (fieldText == s.ExportNameOfFileForFormat) return;
    s.ExportNameOfFileForFormat = std::string(fieldText);
    s.FormatText.reset();
}

void StoreOutputField(CAppSettings& s, std::string_view fieldText) {
    if (s.ExportMode == kExportIntoFolder) s.ExportPath = std::string(fieldText);
    else if (s.ExportMode == kExportAppend) s.ExportFile = std::string(fieldText);
}

// No value means nothing to ask. Size and content are not looked at here; LoadExportFormatFile
// checks them when it reads the file.
std::optional<std::string> FormatFileQuestion(const CAppSettings& s) {
    if (s.ExportEnabled != 1 || s.ExportFormatSrc != kFormatCustomFile) return std::nullopt;
    const std::string& path = s.ExportNameOfFileForFormat;
    std::string text;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) text = path + ": File Not Found.";
    else if (S_ISDIR(st.st_mode)) text = path + " is a folder, not a file.";
    else return std::nullopt;
    return text + "\r\nExporting will be disabled (or hit Cancel to correct it).";
}

}  // namespace zimra
