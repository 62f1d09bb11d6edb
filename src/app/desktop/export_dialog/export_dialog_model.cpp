/*
 * Supplies the export setup dialog's fixed texts, ids and choices from constant tables, and
 * carries out OK and "Save as Default". The spans and views returned point into static tables, so
 * they need no copy. On OK the path fields go into the settings first, the check then reads them
 * from there, and only after that are the settings saved.
 */
#include "app/desktop/export_dialog/export_dialog_model.h"

#include <array>
#include <optional>

#include "app/desktop/info_tip/link_address.h"
#include "core/message_sink.h"
#include "session/export/export_engine.h"
#include "session/export/export_files.h"
#include "session/export/export_setup.h"
#include "session/settings.h"

namespace zimra {

namespace {

constexpr std::array<ChoiceButton, 3> kFormatButtons = {{
    {kSpreadsheetFormatButton, "Generic default for spreadsheet import", kFormatSpreadsheet},
    {kNfoFormatButton, "Generic default for readable NFO", kFormatNfo},
    {kCustomFormatButton, "Custom, using the format file below", kFormatCustomFile},
}};

constexpr std::array<ChoiceButton, 3> kModeButtons = {{
    {kBesideModeButton, "One file per AVI ( auto-name and location)", kExportBeside},
    {kFolderModeButton, "One file per AVI ( auto-name; specify folder )", kExportIntoFolder},
    {kAppendModeButton, "Always append to same file ( specify filename )", kExportAppend},
}};

struct ControlText {
    int id;
    std::string_view text;
};
constexpr std::array<ControlText, 5> kControlTexts = {{
    {kEnableExportingBox, "Enable Exporting"},
    {kSaveAsDefaultButton, "Save as Default"},
    {kAllowOverwriteBox, "Allow Overwrite"},
    {kFormatFileBrowse, "..."},
    {kOutputBrowse, "..."},
}};

constexpr std::array<HelpLink, 5> kHelpLinks = {{
    {kFileFieldsLink, "File && Container", "zimra://local.key_file"},
    {kVideoFieldsLink, "Video", "zimra://local.key_video"},
    {kAudioFieldsLink, "Audio", "zimra://local.key_audio"},
    {kBatchLink, "Batch Processing", "zimra://local.batch"},
    {kModesLink, "Export File Modes", "zimra://local.modes"},
}};

}  // namespace

std::span<const ChoiceButton> FormatButtons() { return kFormatButtons; }
std::span<const ChoiceButton> ModeButtons() { return kModeButtons; }

std::string_view ExportControlText(int id) {
    for (const ControlText& c : kControlTexts)
        if (c.id == id) return c.text;
    // An id without a row in kControlTexts, such as kOutputField, gives an empty text.
    return {};
}

std::span<const HelpLink> ExportHelpLinks() { return kHelpLinks; }

std::string ExportTipText(std::string_view address) {
    // The topic may stand anywhere in the address, and the first match in this order wins.
    if (AddressHasTopic(address, "key_file")) return FieldDesignationTip(FieldTipGroup::FileAndContainer);
    if (AddressHasTopic(address, "key_video")) return FieldDesignationTip(FieldTipGroup::Video);
    if (AddressHasTopic(address, "key_audio")) return FieldDesignationTip(FieldTipGroup::Audio);
    if (AddressHasTopic(address, "batch")) return std::string(kBatchTip);
    if (AddressHasTopic(address, "modes")) return std::string(kExportModesTip);
    return "?";
}

bool ConfirmExportSetup(CAppSettings& settings, std::string_view formatField, std::string_view outputField,
                        MessageSink& messages) {
    // Both fields are stored before the question, because FormatFileQuestion is given only the
    // settings and not the field texts.
    StoreFormatFileName(settings, formatField);
    StoreOutputField(settings, outputField);
    if (std::optional<std::string> question = FormatFileQuestion(settings)) {
        // Cancel leaves before SaveSettings, so the fields are then changed in the settings object
        // but not saved by this call.
        if (!AskOkCancel(messages, kExportOptionsCaption, *question, MessageIcon::Warning)) return false;
        settings.ExportEnabled = 0;
    }
    (void)settings.SaveSettings(false);
    return true;
}

void SaveExportAsDefault(CAppSettings& settings, bool enableChecked) {
    // The box's state must be in the settings before the save, which with true includes
    // ExportEnabled.
    settings.ExportEnabled = enableChecked ? 1 : 0;
    (void)settings.SaveSettings(true);
}

}  // namespace zimra
