// What the settings dialog does with the shell items and the settings when
// it opens, on OK and on "Force Update"; the dialog itself only shows the
// boxes and calls these.
#pragma once

namespace zimra {

class CAppSettings;
class ShellIntegration;

// The three shell item boxes of the dialog.
struct ShellItemBoxes {
    bool desktop = false;
    bool startMenu = false;
    bool sendTo = false;
    friend bool operator==(const ShellItemBoxes&, const ShellItemBoxes&) = default;
};

// What the dialog remembers: whether the shell items can be had at all
// (else their boxes are disabled) and which existed.
struct ShellItemsState {
    bool available = false;
    ShellItemBoxes existed;
};

// At opening: the service's availability, then whether the menu item, the
// "Send To" entry and the desktop shortcut exist.
ShellItemsState ReadShellItems(const ShellIntegration& shell);

// OK: SaveWindowSize from its box and the settings saved (without
// ExportEnabled); each item whose box differs from what existed created or
// removed (desktop shortcut, menu item, "Send To", in that order); then the
// "Open With" list and the application command as AllowOpenWith says.
// `state` becomes what now exists, so that a later OK changes only what was
// changed after this one.
void ApplySettingsOk(CAppSettings& settings, ShellIntegration& shell, ShellItemsState& state,
                     const ShellItemBoxes& boxes, bool saveWindowSize);

// Force Update: every item removed and, where its box is ticked, created
// anew; then as OK.
void ForceUpdateShellItems(CAppSettings& settings, ShellIntegration& shell, ShellItemsState& state,
                           const ShellItemBoxes& boxes, bool saveWindowSize);

}  // namespace zimra
