/*
 * Brings the shell items and registrations in line with the boxes of the settings dialog.
 * ReadShellItems records what exists, ApplySettingsOk acts on the difference between that record
 * and the boxes, and ForceUpdateShellItems rebuilds the items before running the same OK steps.
 * All share one ShellItemsState, which ReadShellItems must fill first: a default one says
 * unavailable, and the items are then skipped.
 */
#include "platform/shell/settings_shell_items.h"

#include <array>
#include <utility>

#include "platform/shell/shell_integration.h"
#include "session/settings.h"

namespace zimra {

namespace {

// The items in the order OK and Force Update go through them, with their boxes.
constexpr std::array<std::pair<ShellItem, bool ShellItemBoxes::*>, 3> kItems = {{
    {ShellItem::Desktop, &ShellItemBoxes::desktop},
    {ShellItem::StartMenu, &ShellItemBoxes::startMenu},
    {ShellItem::SendTo, &ShellItemBoxes::sendTo},
}};

}  // namespace

ShellItemsState ReadShellItems(const ShellIntegration& shell) {
    ShellItemsState state;
    state.available = shell.ShellItemAvailable();
    // The items are not looked up then, and `existed` stays all false.
    if (!state.available) return state;
    state.existed.startMenu = shell.ShellItemExists(ShellItem::StartMenu);
    state.existed.sendTo = shell.ShellItemExists(ShellItem::SendTo);
    state.existed.desktop = shell.ShellItemExists(ShellItem::Desktop);
    return state;
}

void ApplySettingsOk(CAppSettings& settings, ShellIntegration& shell, ShellItemsState& state,
                     const ShellItemBoxes& boxes, bool saveWindowSize) {
    settings.SaveWindowSize = saveWindowSize ? 1 : 0;
    (void)settings.SaveSettings(false);
    if (state.available) {
        for (const auto& [item, box] : kItems) {
            // The member pointer picks the same box out of the wanted and the recorded set.
            bool wanted = boxes.*box;
            bool existed = state.existed.*box;
            if (wanted && !existed) (void)shell.CreateShellItem(item);
            if (!wanted && existed) (void)shell.RemoveShellItem(item);
        }
        state.existed = boxes;
    }
    // Done even when the shell items are unavailable.
    shell.RegisterOpenWithList(settings.AllowOpenWith != 0);
    shell.RegisterApplicationCommand(settings.AllowOpenWith != 0 ? AppCommand::Register : AppCommand::Remove);
}

void ForceUpdateShellItems(CAppSettings& settings, ShellIntegration& shell, ShellItemsState& state,
                           const ShellItemBoxes& boxes, bool saveWindowSize) {
    if (state.available) {
        for (const auto& [item, box] : kItems) {
            (void)shell.RemoveShellItem(item);
            if (boxes.*box) (void)shell.CreateShellItem(item);
        }
        // With the record equal to the boxes, the loop in ApplySettingsOk finds no difference and
        // does not create the items a second time.
        state.existed = boxes;
    }
    ApplySettingsOk(settings, shell, state, boxes, saveWindowSize);
}

}  // namespace zimra
