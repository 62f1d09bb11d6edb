// The main window's commands: their identifiers, menu texts, the menu's
// shape, and the rules that enable them.
#pragma once

#include <span>
#include <string_view>

namespace zimra {

enum Command : int {
    kCmdOpen = 57601,
    kCmdClose = 32785,
    kCmdNextFile = 32799,
    kCmdResetToFirst = 106,
    kCmdBatchStopOnError = 32831,
    kCmdBatchNonStop = 32800,
    kCmdPlay = 32832,
    kCmdExit = 2,
    kCmdListCodecs = 32776,
    kCmdListMediaTypes = 32863,
    kCmdReloadFilterData = 32843,
    kCmdSettings = 32801,
    kCmdExport = 32819,
    kCmdAudioCodes = 32790,
    kCmdVideoCodes = 32774,
    kCmdAbout = 32773,
};

// One entry of a menu: a command, a separator (command 0, no text), or a
// pop-up (command 0, a text and its entries).
struct MenuEntry {
    int command = 0;
    std::string_view text;  // as stored: a TAB separates the shortcut shown
    std::span<const MenuEntry> popup;
};

// The menu bar's pop-ups in order.
std::span<const MenuEntry> MainMenu();
// The next-file button's right-click menu.
std::span<const MenuEntry> NextFileButtonMenu();

// The menu text of a command (the first entry that carries it).
std::string_view CommandText(int command);

// What the enabling rules look at.
struct CommandContext {
    bool fileOpened = false;      // a file is shown
    bool playable = false;        // the shown file may be handed to a player
    bool canAdvance = false;      // a next file waits in the queue (or a later load)
    bool hasSeveral = false;      // the queue holds more than one file
    bool inventory = false;       // the codec inventory's commands are present
    bool optionsDialogs = false;  // the settings and export setup dialogs are present
};

bool CommandEnabled(int command, const CommandContext& context);

}  // namespace zimra
