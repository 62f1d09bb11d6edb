/*
 * Holds the settings dialog's texts and decisions apart from any widget. Constant tables tie
 * control identifiers to captions, to members of the settings and to help topics, and small linear
 * searches read them. A help link makes a round trip: its identifier gives the address put into
 * the label, and the clicked address comes back to be matched to a tip by topic. Whether a control
 * is enabled depends solely on the settings and context passed in, so the caller must ask again
 * after either changes.
 */
#include "app/desktop/settings_dialog/settings_dialog_model.h"

#include <array>

#include "app/desktop/info_tip/link_address.h"
#include "session/settings.h"

namespace zimra {

namespace {

// The pointer to member lets one click handler and one refresh loop serve every entry. The array
// size is written out: a surplus entry does not compile, while a missing one leaves an empty entry
// with identifier 0.
constexpr std::array<PreferenceBox, 6> kPreferenceBoxes = {{
    {kUseCodecInfoBox, "Enable interaction with codecs (Default)", &CAppSettings::UseCodecInfo},
    {kPreloadBox, "Preload Codecs:  Get system codec info as Zimra is started (Default)",
     &CAppSettings::PreloadCodecInfo},
    {kExpertModeBox, "Expert Mode: Enable codec managment functions on menus", &CAppSettings::ExpertMode},
    {kOpenWithBox, "Add [or remove]  Zimra \"Open With\" option for media files", &CAppSettings::AllowOpenWith},
    {kStaticLogoBox, "Static logo only (for those who are easily distracted)", &CAppSettings::StaticLogo},
    {kMonochromeBox, "Boring monochromatic backgrounds (note: requires restart)", &CAppSettings::MonochromeBackground},
}};

struct ControlText {
    int id;
    std::string_view text;
};
// Captions of controls whose click does not flip a setting. SettingsControlText searches the
// preference boxes first, so an identifier present in both tables would take its text from there.
constexpr std::array<ControlText, 8> kControlTexts = {{
    {kPreloadText, "Else Zimra collects codec info, but not until just as the file is opened"},
    {kExpertModeText, "Else most options involving O/S modifications to are grayed out (Default)"},
    {kSaveWindowSizeBox, "Save Last Window Size and Position"},
    {kDesktopShortcutBox, "Add [or remove]  Zimra Desktop Shortcut"},
    {kStartMenuBox, "Add [or remove]  Zimra Start Menu Item"},
    {kSendToBox, "Add [or remove]  Zimra \"Send To\" option"},
    {kForceUpdateButton, "Force Update"},
    {kClearEntriesButton, "Clear Entries..."},
}};

// One help topic. The position of an entry in kTips is also its position in kLinkAddresses, so
// both arrays must be reordered or extended together. The first topic that matches an address
// wins, so order matters if one topic could also match another's address.
struct TipTopic {
    int link;
    std::string_view topic;
    std::string_view text;
};
// In the order the topics are looked for in an address.
constexpr std::array<TipTopic, 4> kTips = {{
    {kRegistryInfoLink, "registry",
     " This will remove all Zimra's registry entries. Zimra preferences will be reset. No new entries will be "
     "made unless Zimra is restarted.~~ To reset all preferences to defaults, press this button and click "
     "\"OK\"; then restart Zimra.~~ For a complete manual uninstall of Zimra, un-tick all the checkboxes to the "
     "left && press this button. Then exit Zimra and delete the files that came in the Zimra distribution - no "
     "other files were installed, nor were other significant system changes made by the installation process."},
    {kOsInfoLink, "os",
     " If this box is checked, Zimra will interrogate the O/S to find what codecs are available, and later use "
     "that information to determine if the file being examined \"should\" be playable. It also enables "
     "additional tests, performed on request, to try \"hooking up\" those codecs, and ultimately to attempt to "
     "actually \"play\" the file.~~ Un-ticking this box is recommended only for \"problem\" systems. Note that "
     "Zimra is still able to determine almost all the information about the media file - including the codec "
     "used to encode it - even with this box unselected. Any testing or other determinations related to the "
     "O/S, however, are not possible."},
    {kPreloadInfoLink, "preload",
     " If selected, Zimra always loads codec information automatically, several seconds after the app is "
     "started. If unselected, this behavior is inhibited; in that case Zimra loads the info if and when a "
     "media file is examined. This option has little technical significance and is purely a matter of personal "
     "preference."},
    {kExpertInfoLink, "gman",
     " This version of Zimra includes certain \"codec management\" features in addition to its primary role as "
     "an informational tool. The functions include setting priorities and acceptable mediatypes for codecs and "
     "other filters, \"registering\" and \"unregistering\" them, etc.~~ These features make changes to the O/S "
     "by changing values of appropriate registry keys, and are intended for advanced users. To minimize the "
     "possibility that a casual user might inadvertently making a regrettable series of changes, the "
     "functions, except \"re-register\", are disabled by default. Users interested in experimenting with these "
     "functions at their own risk may select this option to enable them."},
}};

// The links' addresses: the local tip prefix and the topic.
constexpr std::array<std::string_view, 4> kLinkAddresses = {"zimra://local.registry", "zimra://local.os",
                                                            "zimra://local.preload", "zimra://local.gman"};

}  // namespace

// The span refers to the static table, so it and pointers to its entries stay valid for the whole
// run.
std::span<const PreferenceBox> PreferenceBoxes() { return kPreferenceBoxes; }

const PreferenceBox* FindPreferenceBox(int id) {
    for (const PreferenceBox& b : kPreferenceBoxes)
        if (b.id == id) return &b;
    // Null is an ordinary answer: it tells callers that the control is not a preference box.
    return nullptr;
}

// The returned view points at a string literal, so it can be kept without copying. Identifiers in
// neither table, such as those of the "Info" links, give an empty view.
std::string_view SettingsControlText(int id) {
    if (const PreferenceBox* b = FindPreferenceBox(id)) return b->text;
    for (const ControlText& c : kControlTexts)
        if (c.id == id) return c.text;
    return {};
}

std::string_view SettingsLinkAddress(int linkId) {
    for (size_t i = 0; i < kTips.size(); ++i)
        if (kTips[i].link == linkId) return kLinkAddresses[i];
    return {};
}

std::string SettingsTipText(std::string_view address) {
    for (const TipTopic& t : kTips)
        if (AddressHasTopic(address, t.topic)) return std::string(t.text);
    // Reached when no topic matches, so the caller always has some text to show.
    return "?";
}

// Computes the state afresh and stores nothing. Identifiers without a rule, known or not, fall to
// the default and are enabled.
bool SettingsControlEnabled(int id, const CAppSettings& s, const SettingsDialogContext& c) {
    switch (id) {
    // Without an inventory there are no codecs to interact with this run.
    case kUseCodecInfoBox: return c.codecInteraction;
    // The box and its explanation go grey together. With codecInteraction true and UseCodecInfo 0
    // both are disabled, while kUseCodecInfoBox stays enabled so that the user can switch
    // interaction back on.
    case kPreloadBox:
    case kPreloadText: return c.codecInteraction && s.UseCodecInfo == 1;
    case kDesktopShortcutBox:
    case kStartMenuBox:
    // One flag covers all three, so they are enabled or greyed as a group.
    case kSendToBox: return c.shellItems;
    // This flag belongs to the context of one dialog, so a newly opened dialog offers the button
    // again.
    case kForceUpdateButton: return !c.forceUpdated;
    // This flag is kept in the settings, not in the dialog's context, so another dialog opened on
    // the same settings object sees it as well.
    case kClearEntriesButton: return s.bRegistryCleared == 0;
    default: return true;
    }
}

}  // namespace zimra
