/*
 * Keeps the menus as constant tables and answers from them, and from a plain set of flags, which
 * entries a menu has, what text a command carries and whether it is enabled. A pop-up entry holds
 * a span into another array, so an inner array has to be defined before the one that names it. The
 * arrays are static, so the spans and texts handed out stay valid for the whole run.
 */
#include "app/desktop/main_window/commands.h"

#include <array>

namespace zimra {

namespace {

constexpr MenuEntry kSeparator{};

constexpr std::array<MenuEntry, 5> kBatchMenu = {{
    {kCmdNextFile, "Process &Next File\t+", {}},
    {kCmdResetToFirst, "&Reset Back to First File\tCtrl+Home", {}},
    kSeparator,
    {kCmdBatchStopOnError, "Process All Files, stop on &Error\tF5", {}},
    {kCmdBatchNonStop, "Process &All Files (non-stop)\tCtrl+F5", {}},
}};

constexpr std::array<MenuEntry, 7> kFileMenu = {{
    {kCmdOpen, "&Open...\tCtrl+O", {}},
    {kCmdClose, "&Close", {}},
    {0, "&Batch", kBatchMenu},
    kSeparator,
    {kCmdPlay, "&Play (using associated player)\tCtrl+G", {}},
    kSeparator,
    {kCmdExit, "E&xit", {}},
}};

constexpr std::array<MenuEntry, 4> kSystemMenu = {{
    {kCmdListCodecs, "&List Codecs and Other Filters", {}},
    {kCmdListMediaTypes, "List &Media Types...", {}},
    kSeparator,
    {kCmdReloadFilterData, "&Reload Filter Data", {}},
}};

constexpr std::array<MenuEntry, 2> kOptionsMenu = {{
    {kCmdSettings, "&Settings...", {}},
    {kCmdExport, "&Export...", {}},
}};

constexpr std::array<MenuEntry, 2> kTablesMenu = {{
    {kCmdAudioCodes, "&Audio Codes", {}},
    {kCmdVideoCodes, "&Video Codes", {}},
}};

constexpr std::array<MenuEntry, 1> kHelpMenu = {{
    {kCmdAbout, "&About", {}},
}};

constexpr std::array<MenuEntry, 5> kMainMenu = {{
    {0, "&File", kFileMenu},
    {0, "&System", kSystemMenu},
    {0, "&Options", kOptionsMenu},
    {0, "&Tables", kTablesMenu},
    {0, "&Help", kHelpMenu},
}};

constexpr std::array<MenuEntry, 5> kNextFileMenu = {{
    {kCmdNextFile, "Process &Next File", {}},
    {kCmdResetToFirst, "&Reset Back to First File", {}},
    kSeparator,
    {kCmdBatchNonStop, "Process &All Files (non-stop)", {}},
    {kCmdBatchStopOnError, "Process All Files, stop on &Error", {}},
}};

// Searches depth first and returns an empty view when nothing matches. Command 0 never matches,
// because separators and pop-ups carry it too. For kCmdBatchNonStop in kMainMenu the search enters
// File, passes Open and Close, enters Batch and returns that entry's text with its shortcut part.
std::string_view FindText(std::span<const MenuEntry> entries, int command) {
    for (const MenuEntry& e : entries) {
        if (e.command == command && command != 0) return e.text;
        if (!e.popup.empty()) {
            std::string_view t = FindText(e.popup, command);
            if (!t.empty()) return t;
        }
    }
    return {};
}

}  // namespace

std::span<const MenuEntry> MainMenu() { return kMainMenu; }
std::span<const MenuEntry> NextFileButtonMenu() { return kNextFileMenu; }

std::string_view CommandText(int command) { return FindText(kMainMenu, command); }

// A command without a rule here, such as open, exit or an unknown number, is enabled. Play needs
// both flags: an opened file that is not playable leaves it off.
bool CommandEnabled(int command, const CommandContext& c) {
    switch (command) {
    case kCmdClose: return c.fileOpened;
    case kCmdPlay: return c.fileOpened && c.playable;
    case kCmdNextFile:
    case kCmdBatchStopOnError:
    case kCmdBatchNonStop: return c.canAdvance;
    case kCmdResetToFirst: return c.hasSeveral;
    case kCmdListCodecs:
    case kCmdListMediaTypes:
    case kCmdReloadFilterData: return c.inventory;
    case kCmdSettings:
    case kCmdExport: return c.optionsDialogs;
    default: return true;
    }
}

}  // namespace zimra
