// The export setup dialog's controls, their texts and help links, the tips
// the links open, and what OK does with the two path fields. What the
// controls show and allow for the current settings, and the checks of OK,
// are the export setup's (session/export/export_setup.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zimra {

class CAppSettings;
class MessageSink;

inline constexpr std::string_view kExportSetupTitle = "Export Setup";

enum ExportSetupControl : int {
    kEnableExportingBox = 1126,
    kSaveAsDefaultButton = 1080,
    kSpreadsheetFormatButton = 1117,
    kNfoFormatButton = 1118,
    kCustomFormatButton = 1119,
    kFormatFileField = 1071,
    kFormatFileBrowse = 1103,
    kBesideModeButton = 1116,
    kFolderModeButton = 1114,
    kAppendModeButton = 1115,
    kAllowOverwriteBox = 1127,
    kOutputField = 1070,
    kOutputBrowse = 1102,
    kFileFieldsLink = 1077,
    kVideoFieldsLink = 1078,
    kAudioFieldsLink = 1079,
    kBatchLink = 1106,
    kModesLink = 1129,
};

// A radio button and the value it chooses.
struct ChoiceButton {
    int id;
    std::string_view text;
    int value;
};
// "Generic default for spreadsheet import" ... : ExportFormatSrc 0, 1, 2.
std::span<const ChoiceButton> FormatButtons();
// "One file per AVI ( auto-name and location)" ... : ExportMode 1, 2, 3.
std::span<const ChoiceButton> ModeButtons();

// The text of any other control, as stored ("&&" stands for one "&").
std::string_view ExportControlText(int id);
inline constexpr std::string_view kGeneralGroupTitle = "General";
inline constexpr std::string_view kFormatGroupTitle = "Format";
inline constexpr std::string_view kOutputGroupTitle = "Output Files";
inline constexpr std::string_view kFieldDesignationsLabel = "Field Designations";

// A help link: its control, its text and its address.
struct HelpLink {
    int id;
    std::string_view text;
    std::string_view address;
};
std::span<const HelpLink> ExportHelpLinks();
// The tip a link address opens, found by the topic in it; "?" for any other.
std::string ExportTipText(std::string_view address);

// The read-only path fields' background (red 249, green 248, blue 231).
inline constexpr unsigned kReadOnlyFieldColorRef = 0xE7F8F9;

// The file and folder choosers of the two "..." buttons.
inline constexpr std::string_view kFormatFileChooserTitle = "Select file to use as the formatting template";
inline constexpr std::string_view kOutputFileChooserTitle = "Export data as text to...";
inline constexpr std::string_view kOutputFolderChooserTitle = "Select Target Folder";
inline constexpr std::string_view kTextFilesFilter = "Text Files (*.txt)";
inline constexpr std::string_view kTextFilesPattern = "*.txt";

// OK: the format file field and the output field stored; with exporting on
// and a custom format, a missing format file (or a folder) asks whether to
// go on with exporting off. Cancel there keeps the dialog open (what was
// stored stays stored); otherwise the settings are saved without
// ExportEnabled. True when the dialog is to close.
bool ConfirmExportSetup(CAppSettings& settings, std::string_view formatField, std::string_view outputField,
                        MessageSink& messages);

// "Save as Default": exporting as the box shows it, saved with the rest.
void SaveExportAsDefault(CAppSettings& settings, bool enableChecked);

}  // namespace zimra
