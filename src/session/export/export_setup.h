// The export setup's values: what its controls show and allow, what OK
// stores, and the texts of its help tips. The dialog draws them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zimra {

class CAppSettings;

inline constexpr std::string_view kExportOptionsCaption = "Export Options";

// The field designation tips: this head, one "~ " line per token of the
// group, this tail. "~" is a line break in a tip.
inline constexpr std::string_view kFieldTipHead =
    "Tip: Right click and \"pin\" to move this tooltip around.~~ Field designations:~";
inline constexpr std::string_view kFieldTipTail =
    "~~ \\r\\n   newline~ \\n      newline (unix text)~ \\t        tab~ #        comment "
    "in format file";
// The "Batch Processing" and "Export File Modes" tips.
inline constexpr std::string_view kBatchTip =
    " When export mode is enabled, the requested data is sent to the export file(s) each "
    "time a new media file is processed.  Multiple files can be pre-loaded at once using "
    "the regular File Open dialog or by dragging and dropping them on the Zimra app. "
    "This is called \"batch mode\".~~ In batch mode, the files may be processed one at "
    "a time by hitting the \"next file\" menu item or button, or the \"+\" key.  Also "
    "provided is an option to process all remaining files \"non-stop\".  This option "
    "is only available when exporting is active, as it makes little sense to use it otherwise.";
inline constexpr std::string_view kExportModesTip =
    " Examples of the various export file modes:~~ ==> \"One file per AVI (auto-name "
    "and location)\"~~ When the file c:\\movies\\memento.avi is examined, another file, "
    "c:\\movies\\memento.txt, will be created.~~ ==> \"One file per AVI (auto-name; specify "
    "folder)\"~~ When the file c:\\movies\\memento.avi is examined, another file, c:\\my_folder\\memento.txt, "
    "will be created. Any path may be specified for 'my_folder'.~~ ==> \"Always append "
    "to same file(specify filename)\"~~ When the file c:\\movies\\memento.avi is examined, "
    "another line of data is appended to c:\\my_folder\\my_filename.txt. Any path && "
    "filename may be specified.";

enum class FieldTipGroup { FileAndContainer, Video, Audio };

// The tip listing the tokens of one group in table order.
std::string FieldDesignationTip(FieldTipGroup group);

// What the setup's controls show for the current values.
struct ExportSetupControls {
    bool enableChecked = false;
    bool overwriteChecked = false;
    int modeChecked = 0;     // 1 to 3, the ExportMode whose button is checked; 0 none
    int formatChecked = -1;  // 0 to 2, the ExportFormatSrc whose button is checked; -1 none
    bool modeButtonsEnabled = false;
    bool formatButtonsEnabled = false;
    bool overwriteEnabled = false;
    bool outputEnabled = false;      // the output field (read-only) and its button
    bool formatFileEnabled = false;  // the format file field (read-only) and its button
    // The output field's text; none keeps what it shows (mode 1).
    std::optional<std::string> outputText;
};
ExportSetupControls ExportSetupState(const CAppSettings& settings);

// OK: the format file field's text. A different name is stored and the loaded
// format text dropped, so that the next export reads the new file. Names are
// compared exactly: on this file system "A.txt" and "a.txt" are two files.
void StoreFormatFileName(CAppSettings& settings, std::string_view fieldText);
// OK: the output field's text goes to ExportPath in mode 2, ExportFile in mode 3.
void StoreOutputField(CAppSettings& settings, std::string_view fieldText);
// OK: with exporting on and a custom format chosen, the question to ask when
// the format file is missing or is a folder; none when there is nothing to ask.
std::optional<std::string> FormatFileQuestion(const CAppSettings& settings);

}  // namespace zimra
