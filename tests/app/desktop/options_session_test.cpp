// The program's own start with the option dialogs: its registrations at
// start-up, and the menu's settings and export commands opening the real
// dialogs over the run's settings, in a home of the test's own.
#include <QAction>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/desktop/app/desktop_app.h"
#include "app/desktop/export_dialog/export_dialog_model.h"
#include "app/desktop/main_window/commands.h"
#include "app/desktop/settings_dialog/settings_dialog_model.h"
#include "options_fixture.h"

namespace zimra::test {
namespace {

namespace fs = std::filesystem;

// The environment the program reads its folders from, pointed into the
// test's home while the test runs.
class SessionOptions : public OptionsTest {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* v = std::getenv(name);
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        setenv("HOME", Home().c_str(), 1);
        setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(SessionOptions, TheOptionCommandsOpenTheDialogsOverTheRunsSettings) {
    DesktopSession session({});
    ASSERT_TRUE(session.Start());
    CMainWindow& w = *session.Window();
    w.SetSaveOnClose(false);

    // At start the program registered its "Open With" entries (on by default)
    // and its application command under its own file name.
    const std::string program = ShellProgram::Running().fileName;
    EXPECT_TRUE(KeyStored(HKCR, ".avi\\OpenWithList\\" + program));
    EXPECT_TRUE(KeyStored(HKCR, "Applications\\" + program + "\\shell\\open\\command"));
    EXPECT_TRUE(fs::exists(DataHome() / "applications" / "zimra-open-with.desktop"));

    for (auto [command, text] : {std::pair{kCmdSettings, "&Settings..."}, {kCmdExport, "&Export..."}}) {
        QAction* a = w.Action(command);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), text);
        w.UpdateCommands();
        EXPECT_TRUE(a->isEnabled()) << text;
    }

    // Settings: the run has its codec inventory, so codec interaction can be
    // switched; expert mode ticked and OK saves it.
    bool codecBoxEnabled = true;
    WhenModal([&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Settings");
        codecBoxEnabled = Enabled(*d, kUseCodecInfoBox);
        Click(*d, kExpertModeBox);
        Click(*d, 1);
    });
    w.Action(kCmdSettings)->trigger();
    EXPECT_TRUE(codecBoxEnabled);
    EXPECT_EQ(StoredValue("ExpertMode"), RegValue::Dword(1));

    // Export setup: exporting ticked, then Cancel brings back the stored
    // settings with the run's own choices on top.
    WhenModal([&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Export Setup");
        Click(*d, kEnableExportingBox);
        Click(*d, 2);
    });
    w.Action(kCmdExport)->trigger();
    WhenModal([&](QWidget* d) {
        EXPECT_FALSE(Checked(*d, kEnableExportingBox));
        EXPECT_TRUE(Checked(*d, kBesideModeButton));
        Click(*d, 2);
    });
    w.Action(kCmdExport)->trigger();
    WhenModal([&](QWidget* d) {
        EXPECT_TRUE(Checked(*d, kUseCodecInfoBox));
        EXPECT_TRUE(Checked(*d, kExpertModeBox));
        Click(*d, 2);
    });
    w.Action(kCmdSettings)->trigger();
}

}  // namespace
}  // namespace zimra::test
