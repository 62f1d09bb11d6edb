// The settings dialog's controls: its preference boxes and the values they
// change, the rules that enable them, the texts behind its help links and
// the clean-up's question. The dialog draws them; what OK, "Force Update"
// and "Clear Entries" do is the shell layer's (platform/shell).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zimra {

class CAppSettings;

inline constexpr std::string_view kSettingsTitle = "Settings";

enum SettingsControl : int {
    kUseCodecInfoBox = 1145,
    kPreloadBox = 1146,
    kPreloadText = 1287,
    kExpertModeBox = 1147,
    kExpertModeText = 1288,
    kSaveWindowSizeBox = 1068,
    kDesktopShortcutBox = 1066,
    kStartMenuBox = 1067,
    kSendToBox = 1065,
    kOpenWithBox = 1069,
    kStaticLogoBox = 1070,
    kMonochromeBox = 1071,
    kForceUpdateButton = 1104,
    kClearEntriesButton = 1103,
    kOsInfoLink = 1105,
    kPreloadInfoLink = 1108,
    kExpertInfoLink = 1107,
    kRegistryInfoLink = 1106,
};

// A box whose click inverts a setting at once.
struct PreferenceBox {
    int id;
    std::string_view text;
    int CAppSettings::*value;
};
// "Enable interaction with codecs", preloading, expert mode, "Open With",
// the static logo and the plain backgrounds.
std::span<const PreferenceBox> PreferenceBoxes();
// The box of a control, or none.
const PreferenceBox* FindPreferenceBox(int id);

// The texts of the other controls.
std::string_view SettingsControlText(int id);
inline constexpr std::string_view kSafeModeText = "Else Zimra runs in \"safe mode\" (no sys codec info / no rendering)";
inline constexpr std::string_view kOpenWithNote = "(does not affect filetype associations) [not avail on Win9x]";
inline constexpr std::string_view kSystemGroupTitle = "System Interaction";
inline constexpr std::string_view kDesktopGroupTitle = "Desktop Environment && Misc.";
inline constexpr std::string_view kRegistryGroupTitle = "Registry";
inline constexpr std::string_view kInfoLinkText = "Info";

// The address of an "Info" link.
std::string_view SettingsLinkAddress(int linkId);
// The tip a link address opens, found by the topic in it; "?" for any other.
std::string SettingsTipText(std::string_view address);

// "Clear Entries..." asks this first.
inline constexpr std::string_view kClearEntriesCaption = "Clear Zimra Registry Entries";
inline constexpr std::string_view kClearEntriesQuestion =
    "This will remove all Zimra's registry entries.\r\n\r\nZimra preferences will be lost.\r\n\r\nNo new "
    "entries will be made unless Zimra is restarted.";

// What the enabling rules look at beyond the settings.
struct SettingsDialogContext {
    bool codecInteraction = true;  // the run has a codec inventory to interact with
    bool shellItems = true;        // the desktop's folders are known
    bool forceUpdated = false;     // "Force Update" was pressed in this dialog
};
// Whether a control is enabled now.
bool SettingsControlEnabled(int id, const CAppSettings& settings, const SettingsDialogContext& context);

}  // namespace zimra
