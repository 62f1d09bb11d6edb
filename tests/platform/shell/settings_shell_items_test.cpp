// What the settings dialog's opening, OK and Force Update do with the shell
// items, the registrations and the settings.
#include "platform/shell/settings_shell_items.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "platform/shell/registry_cleanup.h"
#include "platform/shell/shell_integration.h"
#include "session/settings.h"
#include "shell_fixture.h"

namespace zimra {
namespace {

namespace fs = std::filesystem;
using test::DesktopHome;
using test::RecordingMessages;

// Plays the settings dialog without a window: ReadShellItems notes which items exist at opening,
// and that state then goes with the boxes into ApplySettingsOk or ForceUpdateShellItems. OK acts
// on the difference between state and boxes, while Force Update makes ticked items again
// regardless. Both also bring the "Open With" registrations in line with settings.AllowOpenWith,
// unless the registry was cleared. Results are read from the temporary home folder and registry,
// not from return values.
constexpr RegRoot HKCU = RegRoot::CurrentUser;
constexpr RegRoot HKCR = RegRoot::ClassesRoot;

struct SettingsDialog : ::testing::Test {
    DesktopHome home;
    test::TempDir registryDir;
    RecordingMessages messages;
    Registry registry{registryDir.path(), messages};
    RegistryProfileStore store = SettingsProfileStore(registry);
    CAppSettings settings;
    CCodecDataFile codecs = test::DataFileWithExtensions({".avi", ".mpg"});
    // Declared last because it is built from the home, registry, settings, codecs and messages
    // above it.
    ShellIntegration shell{home.env, ShellProgram::At("/usr/bin/zimra"), codecs, registry, settings, messages};

    void SetUp() override { settings.LoadSettings(store, "/usr/bin/"); }
    // The menu item and the desktop shortcut have the same file name and differ only by folder.
    // The "Open With" handler lies beside the menu item as zimra-open-with.desktop.
    fs::path MenuItem() const { return home.Applications() / "zimra.desktop"; }
    fs::path Shortcut() const { return home.home / "Desktop" / "zimra.desktop"; }
    // Looks at .avi alone, one of the two extensions given to codecs; a fixture without it would
    // make this false in every test.
    bool OpenWithKeys() { return registry.OpenKey(HKCR, ".avi\\OpenWithList\\zimra").ok(); }
    bool CommandKey() { return registry.OpenKey(HKCR, "Applications\\zimra\\shell\\open\\command").ok(); }
};

TEST_F(SettingsDialog, OpeningFindsWhichItemsExist) {
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::StartMenu).ok());
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::SendTo).ok());
    ShellItemsState state = ReadShellItems(shell);
    EXPECT_TRUE(state.available);
    // The boxes stand in the order desktop, start menu, send to: only the last two were created,
    // so the first is false.
    EXPECT_EQ(state.existed, (ShellItemBoxes{false, true, true}));
}

TEST_F(SettingsDialog, OkChangesOnlyTheItemsWhoseBoxChanged) {
    // A menu item the user edited, with its box left ticked, stays as it is.
    home.Write(MenuItem(), "[Desktop Entry]\nType=Application\nName=My Zimra\nExec=zimra\n");
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::SendTo).ok());
    ShellItemsState state = ReadShellItems(shell);
    // The state holds {false, true, true} here. Against {true, true, false} the shortcut is
    // created, the menu item is left alone and the send-to item is removed; the last argument is
    // the box for SaveWindowSize.
    ApplySettingsOk(settings, shell, state, {true, true, false}, false);
    EXPECT_TRUE(fs::exists(Shortcut()));
    EXPECT_EQ(home.Read(MenuItem()), "[Desktop Entry]\nType=Application\nName=My Zimra\nExec=zimra\n");
    EXPECT_FALSE(shell.ShellItemExists(ShellItem::SendTo));
    // Opened again, the dialog shows what OK left.
    EXPECT_EQ(ReadShellItems(shell).existed, (ShellItemBoxes{true, true, false}));
    // The settings were saved, SaveWindowSize from its box, without ExportEnabled.
    EXPECT_EQ(settings.SaveWindowSize, 0);
    EXPECT_EQ(registry.QueryValue(HKCU, kSettingsKeyPath, "SaveWindowSize").value, RegValue::Dword(0));
    EXPECT_EQ(registry.QueryValue(HKCU, kSettingsKeyPath, "ExportEnabled").status, RegStatus::NotFound);
}

TEST_F(SettingsDialog, OkRegistersOrRemovesOpenWithAsTheSettingSays) {
    ShellItemsState state = ReadShellItems(shell);
    settings.AllowOpenWith = 1;
    ApplySettingsOk(settings, shell, state, {}, true);
    EXPECT_TRUE(OpenWithKeys());
    EXPECT_TRUE(CommandKey());
    EXPECT_TRUE(fs::exists(home.Applications() / "zimra-open-with.desktop"));
    // The setting is read when OK is applied, so the same call that registered before now removes.
    settings.AllowOpenWith = 0;
    ApplySettingsOk(settings, shell, state, {}, true);
    EXPECT_FALSE(OpenWithKeys());
    EXPECT_FALSE(CommandKey());
    EXPECT_FALSE(fs::exists(home.Applications() / "zimra-open-with.desktop"));
}

TEST_F(SettingsDialog, ForceUpdateMakesTheTickedItemsAnew) {
    home.Write(MenuItem(), "[Desktop Entry]\nType=Application\nName=Old\nExec=/old/zimra\n");
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::Desktop).ok());
    ShellItemsState state = ReadShellItems(shell);
    // Menu item ticked, desktop shortcut cleared.
    ForceUpdateShellItems(settings, shell, state, {false, true, false}, true);
    // The menu item's box did not change, yet its old Exec line is replaced; OK would have left
    // the file as it was.
    EXPECT_NE(home.Read(MenuItem()).find("Exec=\"/usr/bin/zimra\" %F"), std::string::npos);
    EXPECT_FALSE(fs::exists(Shortcut()));
    EXPECT_TRUE(OpenWithKeys());
    // Ticking the shortcut again and pressing OK brings it back.
    ApplySettingsOk(settings, shell, state, {true, true, false}, true);
    EXPECT_TRUE(fs::exists(Shortcut()));
}

TEST_F(SettingsDialog, OkAfterClearEntriesDoesNotWriteTheRegistryAgain) {
    // "Open With" ticked; Clear Entries; then OK, as the help text says.
    settings.AllowOpenWith = 1;
    ShellItemsState state = ReadShellItems(shell);
    ApplySettingsOk(settings, shell, state, {}, true);
    ASSERT_TRUE(OpenWithKeys());
    ClearRegistryEntries(registry, shell, settings);
    // The test leaves AllowOpenWith on, so without the mark set by the clearing both calls would
    // register everything again.
    ApplySettingsOk(settings, shell, state, {}, true);
    ForceUpdateShellItems(settings, shell, state, {}, true);
    EXPECT_FALSE(OpenWithKeys());
    EXPECT_FALSE(CommandKey());
    EXPECT_EQ(registry.OpenKey(HKCU, "Software\\Zimra Labs").status, RegStatus::NotFound);
    EXPECT_FALSE(fs::exists(home.Applications() / "zimra-open-with.desktop"));
}

TEST_F(SettingsDialog, WithoutTheShellItemsOnlyTheRegistrationsAreApplied) {
    ShellEnvironment none;
    // An environment left at its defaults names no home folder, so there is no place for the
    // items. The registry is still the fixture's, which lets OpenWithKeys see what this shell
    // registers.
    ShellIntegration homeless(none, ShellProgram::At("/usr/bin/zimra"), codecs, registry, settings, messages);
    ShellItemsState state = ReadShellItems(homeless);
    EXPECT_FALSE(state.available);
    ApplySettingsOk(settings, homeless, state, {true, true, true}, true);
    EXPECT_FALSE(fs::exists(Shortcut()));
    EXPECT_FALSE(fs::exists(MenuItem()));
    EXPECT_TRUE(OpenWithKeys());
    // Ticked boxes that cannot be carried out are passed over without a message to the user.
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace zimra
