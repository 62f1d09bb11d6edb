// The settings dialog over real widgets, a registry file and desktop folders
// in a temporary home: its boxes and the settings, OK, Cancel, "Force
// Update", "Clear Entries..." and the help links.
#include "app/desktop/settings_dialog/settings_dialog.h"

#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/desktop/settings_dialog/settings_dialog_model.h"
#include "options_fixture.h"
#include "platform/shell/settings_shell_items.h"

namespace zimra::test {
namespace {

namespace fs = std::filesystem;

// Runs the dialog against the temporary home of the base fixture. Dialog() builds it from the
// settings and desktop as they are at that moment, the tests click its controls, and the outcome
// is read back from the settings object, the desktop files and the registry file. Reopen() builds
// it anew, which is how a test sees what outlived the previous one.
class SettingsDialogTest : public OptionsTest {
protected:
    // The dialog, opened as the window opens it (made on first use, so
    // that a test can change the settings and the desktop first).
    CSettingsDialog& Dialog(bool codecInteraction = true) {
        // An existing dialog is returned as it is and the argument is then ignored; Reopen() is
        // the way to change it.
        if (!dialog) {
            dialog = std::make_unique<CSettingsDialog>(settings, shell, registry, messages, codecInteraction, nullptr);
            dialog->show();
        }
        return *dialog;
    }
    // Destroys the old dialog first, so a reference taken from Dialog() earlier is dangling
    // afterwards and tests go on with *dialog. Whatever was held only in its boxes is gone too.
    void Reopen(bool codecInteraction = true) {
        dialog.reset();
        Dialog(codecInteraction);
    }
    fs::path MenuItem() const { return DataHome() / "applications" / "zimra.desktop"; }
    fs::path Shortcut() const { return DesktopFolder(env) / "zimra.desktop"; }
    fs::path Handler() const { return DataHome() / "applications" / "zimra-open-with.desktop"; }
    // The last part is the file name of kProgramPath, under which the registrations are made; the
    // test binary's own name plays no part.
    std::string OpenWithKey() const { return ".avi\\OpenWithList\\zimra"; }
    std::string CommandKey() const { return "Applications\\zimra\\shell\\open\\command"; }

    ShellIntegration shell{env,     ShellProgram::At(std::string(kProgramPath)), ShippedCodecs(), registry, settings,
                           messages};
    // Declared after the shell integration, so it is destroyed before it and before the base
    // fixture's settings and registry, which it was given.
    std::unique_ptr<CSettingsDialog> dialog;
};

TEST_F(SettingsDialogTest, EveryControlCarriesItsText) {
    CSettingsDialog& d = Dialog();
    EXPECT_EQ(d.windowTitle(), "Settings");
    const std::pair<int, const char*> texts[] = {
        {kUseCodecInfoBox, "Enable interaction with codecs (Default)"},
        {kPreloadBox, "Preload Codecs:  Get system codec info as Zimra is started (Default)"},
        {kExpertModeBox, "Expert Mode: Enable codec managment functions on menus"},
        {kSaveWindowSizeBox, "Save Last Window Size and Position"},
        {kDesktopShortcutBox, "Add [or remove]  Zimra Desktop Shortcut"},
        {kStartMenuBox, "Add [or remove]  Zimra Start Menu Item"},
        {kSendToBox, "Add [or remove]  Zimra \"Send To\" option"},
        {kOpenWithBox, "Add [or remove]  Zimra \"Open With\" option for media files"},
        {kStaticLogoBox, "Static logo only (for those who are easily distracted)"},
        {kMonochromeBox, "Boring monochromatic backgrounds (note: requires restart)"},
        {kForceUpdateButton, "Force Update"},
        {kClearEntriesButton, "Clear Entries..."},
    };
    for (auto [id, text] : texts) EXPECT_EQ(Get<QAbstractButton>(d, id)->text().toStdString(), text) << id;
    EXPECT_EQ(Get<QLabel>(d, kPreloadText)->text(),
              "Else Zimra collects codec info, but not until just as the file is opened");
    EXPECT_EQ(Get<QLabel>(d, kExpertModeText)->text(),
              "Else most options involving O/S modifications to are grayed out (Default)");
    std::vector<std::string> titles;
    for (QGroupBox* g : d.findChildren<QGroupBox*>()) titles.push_back(g->title().toStdString());
    // The doubled ampersand is how Qt writes a single drawn one in a title; title() returns it
    // still doubled.
    EXPECT_EQ(titles, (std::vector<std::string>{"System Interaction", "Desktop Environment && Misc.", "Registry"}));
    for (int link : {kOsInfoLink, kPreloadInfoLink, kExpertInfoLink, kRegistryInfoLink})
        EXPECT_TRUE(Get<QLabel>(d, link)->text().contains(">Info</a>")) << link;
}

TEST_F(SettingsDialogTest, PreferenceBoxesShowTheSettingsAndChangeThemAtOnce) {
    // The pointer to a member lets the same steps run over six different settings.
    struct Case {
        int box;
        int CAppSettings::*value;
    };
    const Case cases[] = {
        {kUseCodecInfoBox, &CAppSettings::UseCodecInfo}, {kPreloadBox, &CAppSettings::PreloadCodecInfo},
        {kExpertModeBox, &CAppSettings::ExpertMode},     {kOpenWithBox, &CAppSettings::AllowOpenWith},
        {kStaticLogoBox, &CAppSettings::StaticLogo},     {kMonochromeBox, &CAppSettings::MonochromeBackground},
    };
    for (const Case& c : cases) {
        // Both starting values are tried, since a box that ignored its setting would pass with one
        // of them.
        for (int start : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "box " << c.box << " from " << start);
            settings.UseCodecInfo = 1;  // else the preload box cannot be clicked
            // Set after the line above, so that in the case of UseCodecInfo itself the starting
            // value wins.
            settings.*c.value = start;
            // The boxes take their state when the dialog is built, so a setting changed from
            // outside needs a new one.
            Reopen();
            EXPECT_EQ(Checked(*dialog, c.box), start == 1);
            Click(*dialog, c.box);
            EXPECT_EQ(settings.*c.value, 1 - start);
            EXPECT_EQ(Checked(*dialog, c.box), start == 0);
            Click(*dialog, c.box);
            EXPECT_EQ(settings.*c.value, start);
        }
    }
    // Nothing reaches the registry before OK.
    EXPECT_FALSE(fs::exists(RegistryFile()));
}

TEST_F(SettingsDialogTest, ClearingCodecInteractionGreysThePreloadBoxAndItsExplanation) {
    CSettingsDialog& d = Dialog();
    ASSERT_EQ(settings.UseCodecInfo, 1);
    EXPECT_TRUE(Enabled(d, kPreloadBox));
    EXPECT_TRUE(Enabled(d, kPreloadText));
    // The greying follows the click itself and does not wait for OK.
    Click(d, kUseCodecInfoBox);
    EXPECT_EQ(settings.UseCodecInfo, 0);
    EXPECT_FALSE(Enabled(d, kPreloadBox));
    EXPECT_FALSE(Enabled(d, kPreloadText));
    Click(d, kUseCodecInfoBox);
    EXPECT_TRUE(Enabled(d, kPreloadBox));
}

TEST_F(SettingsDialogTest, WithoutCodecsToInteractWithTheSwitchCannotBeTurnedOn) {
    // Has to come before the dialog is made, which reads it then.
    settings.UseCodecInfo = 0;
    CSettingsDialog& d = Dialog(false);
    EXPECT_FALSE(Enabled(d, kUseCodecInfoBox));
    EXPECT_FALSE(Checked(d, kUseCodecInfoBox));
    EXPECT_FALSE(Enabled(d, kPreloadBox));
    // The other preferences stay free.
    EXPECT_TRUE(Enabled(d, kExpertModeBox));
    // The click goes to a disabled box, which ignores it, so the setting must stay 0.
    QTest::mouseClick(Get<QCheckBox>(d, kUseCodecInfoBox), Qt::LeftButton);
    EXPECT_EQ(settings.UseCodecInfo, 0);
}

TEST_F(SettingsDialogTest, OkSavesTheSettingsAndMakesTheTickedShellItems) {
    CSettingsDialog& d = Dialog();
    EXPECT_FALSE(Checked(d, kDesktopShortcutBox));
    EXPECT_TRUE(Checked(d, kSaveWindowSizeBox));
    Click(d, kDesktopShortcutBox);
    Click(d, kStartMenuBox);
    Click(d, kExpertModeBox);
    // The placement box counts only at OK.
    Click(d, kSaveWindowSizeBox);
    // The setting still has its old value although the box is cleared, and the ticked shortcut has
    // not been made either.
    EXPECT_EQ(settings.SaveWindowSize, 1);
    EXPECT_FALSE(fs::exists(Shortcut()));

    // Identifier 1 is OK and 2 is Cancel, as the dialog results in these tests show.
    Click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    // StoredValue() opens a fresh registry over the file, so this proves what was written and not
    // what is in memory.
    EXPECT_EQ(StoredValue("SaveWindowSize"), RegValue::Dword(0));
    EXPECT_EQ(StoredValue("ExpertMode"), RegValue::Dword(1));
    EXPECT_EQ(StoredValue("AppVersion"), RegValue::Dword(kAppVersionStamp));
    // OK never stores exporting.
    EXPECT_FALSE(StoredValue("ExportEnabled").has_value());
    EXPECT_TRUE(fs::exists(Shortcut()));
    EXPECT_TRUE(fs::exists(MenuItem()));
    EXPECT_FALSE(shell.ShellItemExists(ShellItem::SendTo));
    // "Open With" is on by default: its entries and the application command.
    EXPECT_TRUE(KeyStored(HKCR, OpenWithKey()));
    EXPECT_TRUE(KeyStored(HKCR, CommandKey()));
    EXPECT_TRUE(fs::exists(Handler()));

    // Opened again, the dialog shows what is there now.
    Reopen();
    // The reference taken at the start died with Reopen(). The shortcut boxes now come up ticked
    // because the items exist on the desktop.
    EXPECT_TRUE(Checked(*dialog, kDesktopShortcutBox));
    EXPECT_TRUE(Checked(*dialog, kStartMenuBox));
    EXPECT_FALSE(Checked(*dialog, kSendToBox));
    EXPECT_FALSE(Checked(*dialog, kSaveWindowSizeBox));
    // Clearing a box and OK takes that item away, and only it.
    Click(*dialog, kDesktopShortcutBox);
    // "Open With" is taken back as a whole: the extension's entry, the application command and the
    // handler file go together.
    Click(*dialog, kOpenWithBox);
    Click(*dialog, 1);
    EXPECT_FALSE(fs::exists(Shortcut()));
    EXPECT_TRUE(fs::exists(MenuItem()));
    EXPECT_FALSE(KeyStored(HKCR, OpenWithKey()));
    EXPECT_FALSE(KeyStored(HKCR, CommandKey()));
    EXPECT_FALSE(fs::exists(Handler()));
    EXPECT_TRUE(messages.shown.empty());
}

// The boxes differ in when they act. Expert mode writes to the settings at the click and so
// survives Cancel, while the shell items and the window placement are applied only by OK and are
// dropped with the dialog.
TEST_F(SettingsDialogTest, CancelSavesAndAppliesNothingButKeepsTheChangesForTheRun) {
    CSettingsDialog& d = Dialog();
    Click(d, kExpertModeBox);
    Click(d, kDesktopShortcutBox);
    Click(d, kSendToBox);
    Click(d, kSaveWindowSizeBox);
    Click(d, 2);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(settings.ExpertMode, 1);
    EXPECT_EQ(settings.SaveWindowSize, 1);
    EXPECT_FALSE(fs::exists(RegistryFile()));
    EXPECT_FALSE(fs::exists(Shortcut()));
    EXPECT_FALSE(shell.ShellItemExists(ShellItem::SendTo));
    // The run's change is saved with everything else at the end.
    ASSERT_TRUE(settings.SaveSettings(false));
    EXPECT_EQ(StoredValue("ExpertMode"), RegValue::Dword(1));
}

TEST_F(SettingsDialogTest, WithoutTheDesktopsFoldersTheShellBoxesAreDisabled) {
    // Emptying the environment leaves the registry alone: it was opened on its folder when the
    // fixture was built, so registrations can still be stored and read back.
    env = ShellEnvironment{};
    ShellIntegration homeless(env, ShellProgram::At(std::string(kProgramPath)), ShippedCodecs(), registry, settings,
                              messages);
    // A dialog of the test's own is needed, because Dialog() would hand over the fixture's shell
    // integration.
    CSettingsDialog d(settings, homeless, registry, messages, true, nullptr);
    for (int box : {kDesktopShortcutBox, kStartMenuBox, kSendToBox}) {
        EXPECT_FALSE(Enabled(d, box)) << box;
        EXPECT_FALSE(Checked(d, box)) << box;
    }
    // "Open With" can rest on registry entries alone, so it stays available without desktop
    // folders.
    EXPECT_TRUE(Enabled(d, kOpenWithBox));
    d.show();
    Click(d, 1);
    // The registrations are made all the same.
    EXPECT_TRUE(KeyStored(HKCR, OpenWithKey()));
    // MenuItem() is worked out from the temporary home, not from the emptied environment, so it
    // still names the place where an item would have appeared.
    EXPECT_FALSE(fs::exists(MenuItem()));
}

TEST_F(SettingsDialogTest, ForceUpdateMakesTheTickedItemsAnewOnce) {
    // A menu item left by an older installation, and a desktop shortcut
    // whose box the user clears before pressing the button.
    fs::create_directories(MenuItem().parent_path());
    // The foreign Exec path makes a rewrite visible: an item merely left in place would still name
    // /old/zimra. Its presence is also what ticks the start menu box when the dialog opens.
    Write(MenuItem(), "[Desktop Entry]\nType=Application\nName=Old\nExec=/old/zimra\n");
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::Desktop).ok());
    CSettingsDialog& d = Dialog();
    ASSERT_TRUE(Checked(d, kStartMenuBox));
    ASSERT_TRUE(Checked(d, kDesktopShortcutBox));
    // With the box cleared, the button has to remove the existing shortcut, so it both makes and
    // deletes items.
    Click(d, kDesktopShortcutBox);
    Click(d, kForceUpdateButton);
    std::string menu = Read(MenuItem());
    EXPECT_EQ(menu.find("/old/zimra"), std::string::npos) << menu;
    EXPECT_NE(menu.find(std::string(kProgramPath)), std::string::npos) << menu;
    EXPECT_FALSE(fs::exists(Shortcut()));
    EXPECT_TRUE(KeyStored(HKCR, OpenWithKey()));
    EXPECT_EQ(StoredValue("AppVersion"), RegValue::Dword(kAppVersionStamp));
    // One use disables the button but leaves the dialog open.
    EXPECT_FALSE(Enabled(d, kForceUpdateButton));
    EXPECT_TRUE(d.isVisible());
    // OK afterwards changes nothing more: what exists is what the boxes say.
    Write(MenuItem(), "[Desktop Entry]\nType=Application\nName=Mine\nExec=zimra\n");
    // The entry written by hand just before is the probe: had OK made the menu item again, the
    // name "Mine" would be lost.
    Click(d, 1);
    EXPECT_EQ(Read(MenuItem()), "[Desktop Entry]\nType=Application\nName=Mine\nExec=zimra\n");
    EXPECT_FALSE(fs::exists(Shortcut()));
}

TEST_F(SettingsDialogTest, ClearEntriesAsksThenTakesEveryEntryAwayForTheRun) {
    // Settings and registrations as a run leaves them.
    Click(Dialog(), 1);
    ASSERT_TRUE(KeyStored(HKCU, kSettingsKeyPath));
    ASSERT_TRUE(KeyStored(HKCR, OpenWithKey()));
    Reopen();
    // Bound only after Reopen(), which destroyed the dialog used for the first OK.
    CSettingsDialog& d = *dialog;

    // Cancel in the question: nothing happens.
    messages.answers = {false};
    Click(d, kClearEntriesButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].question);
    EXPECT_EQ(messages.shown[0].caption, "Clear Zimra Registry Entries");
    EXPECT_EQ(messages.shown[0].text,
              "This will remove all Zimra's registry entries.\r\n\r\nZimra preferences will be lost.\r\n\r\nNo new "
              "entries will be made unless Zimra is restarted.");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_TRUE(KeyStored(HKCU, kSettingsKeyPath));
    EXPECT_TRUE(Enabled(d, kClearEntriesButton));
    // A refused question leaves the flag at 0, so the button can be pressed again, as happens
    // next.
    EXPECT_EQ(settings.bRegistryCleared, 0);

    messages.answers = {true};
    Click(d, kClearEntriesButton);
    // The flag lives in the settings, not in the dialog, and so lasts for the rest of the run.
    EXPECT_EQ(settings.bRegistryCleared, 1);
    EXPECT_FALSE(KeyStored(HKCU, "Software\\Zimra Labs"));
    EXPECT_FALSE(KeyStored(HKCR, OpenWithKey()));
    // The key above the command is checked, so no empty shell of it may be left behind.
    EXPECT_FALSE(KeyStored(HKCR, "Applications\\zimra"));
    EXPECT_FALSE(Enabled(d, kClearEntriesButton));

    // OK, as the help text says to press, writes nothing back, and neither
    // does "Force Update" before it.
    Click(d, kExpertModeBox);
    // Both this button and OK would normally write settings and registrations; after the clearing
    // they must leave the registry empty, even with a preference just changed.
    Click(d, kForceUpdateButton);
    Click(d, 1);
    EXPECT_FALSE(KeyStored(HKCU, "Software\\Zimra Labs"));
    EXPECT_FALSE(KeyStored(HKCR, OpenWithKey()));
    EXPECT_FALSE(KeyStored(HKCR, CommandKey()));
    EXPECT_FALSE(fs::exists(Handler()));
    // Opened again in the same run, the button stays disabled.
    Reopen();
    // This is a new dialog, so the disabled state must come from something that outlived the old
    // one.
    EXPECT_FALSE(Enabled(*dialog, kClearEntriesButton));
    // The next start begins with the defaults.
    EXPECT_EQ(StoredSettings().ExpertMode, 0);
}

TEST_F(SettingsDialogTest, InfoLinksOpenTheirTipsAndAClickClosesThem) {
    CSettingsDialog& d = Dialog();
    const std::pair<int, const char*> tips[] = {
        {kOsInfoLink, " If this box is checked, Zimra will interrogate the O/S"},
        {kPreloadInfoLink, " If selected, Zimra always loads codec information automatically"},
        {kExpertInfoLink, " This version of Zimra includes certain \"codec management\" features"},
        {kRegistryInfoLink, " This will remove all Zimra's registry entries. Zimra preferences will be reset."},
    };
    // The links are clicked one after another without closing anything, so each tip has to take
    // the place of the one before. The registry tip is the last and is still open for the checks
    // after the loop.
    for (auto [link, start] : tips) {
        ClickLink(d, link);
        EXPECT_TRUE(OpenTip(d.Tips()).starts_with(start)) << link << ": " << OpenTip(d.Tips());
    }
    EXPECT_TRUE(
        OpenTip(d.Tips()).ends_with("nor were other significant system changes made by the installation "
                                    "process."));
    EXPECT_NE(OpenTip(d.Tips()).find("un-tick all the checkboxes to the left && press this button"), std::string::npos);
    // A link target without a text gives a question mark rather than an empty tip.
    EXPECT_EQ(SettingsTipText("zimra://local.nothing"), "?");

    // A click in the dialog closes an unpinned tip; a pinned one stays
    // until the dialog goes.
    QTest::mouseClick(Get<QCheckBox>(d, kExpertModeBox), Qt::LeftButton);
    EXPECT_TRUE(OpenTip(d.Tips()).empty());
    ClickLink(d, kPreloadInfoLink);
    // A guarded pointer, since the tip is destroyed with the dialog further down and a plain one
    // would then dangle.
    QPointer<CInfoTip> tip = d.Tips().Tip();
    ASSERT_TRUE(tip);
    tip->SetPinned(true);
    // The same click that closed the unpinned tip above.
    QTest::mouseClick(Get<QCheckBox>(d, kExpertModeBox), Qt::LeftButton);
    EXPECT_FALSE(OpenTip(d.Tips()).empty());
    dialog.reset();
    // The tip may be deleted through a posted event, and no event loop runs here to deliver it, so
    // it is sent by hand before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tip.isNull());
}

}  // namespace
}  // namespace zimra::test
