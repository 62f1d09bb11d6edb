// The settings and export setup dialogs over real parts in a temporary
// home: the registry file in its XDG_CONFIG_HOME, the desktop's folders in
// its XDG_DATA_HOME and desktop folder, the shipped codec data file, and a
// recorder that answers the dialogs' questions.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "app/desktop/common/control_id.h"
#include "app/desktop/info_tip/info_tip.h"
#include "desktop_fixture.h"
#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "platform/shell/shell_environment.h"
#include "platform/shell/shell_integration.h"

namespace zimra::test {

inline constexpr RegRoot HKCU = RegRoot::CurrentUser;
inline constexpr RegRoot HKCR = RegRoot::ClassesRoot;
// Where the program runs from, as the shell items name it.
inline constexpr std::string_view kProgramDir = "/opt/zimra/";
inline constexpr std::string_view kProgramPath = "/opt/zimra/zimra";

class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() {
        std::filesystem::create_directories(DataHome() / "applications");
        std::filesystem::create_directories(ConfigHome());
        std::filesystem::create_directories(Home() / "Desktop");
        env.home = Home().string();
        env.xdgDataHome = DataHome().string();
        env.xdgConfigHome = ConfigHome().string();
        env.xdgDataDirs = "/usr/share";
        env.searchPath = "/usr/bin:/bin";
        settings.LoadSettings(store, kProgramDir);
    }

    std::filesystem::path Home() const { return dir.path() / "home"; }
    std::filesystem::path DataHome() const { return Home() / ".local/share"; }
    std::filesystem::path ConfigHome() const { return Home() / ".config"; }
    std::filesystem::path RegistryFile() const { return ConfigHome() / "zimra" / "registry.reg"; }
    // The settings as the next start reads them from the registry file.
    CAppSettings StoredSettings() {
        RecordingMessages m;
        Registry fresh(ConfigHome() / "zimra", m);
        RegistryProfileStore s = SettingsProfileStore(fresh);
        CAppSettings next;
        next.LoadSettings(s, kProgramDir);
        return next;
    }
    std::optional<RegValue> StoredValue(std::string_view name) {
        RecordingMessages m;
        Registry fresh(ConfigHome() / "zimra", m);
        RegQueryResult r = fresh.QueryValue(HKCU, kSettingsKeyPath, name);
        if (!r.ok()) return std::nullopt;
        return r.value;
    }
    bool KeyStored(RegRoot root, std::string_view key) {
        RecordingMessages m;
        Registry fresh(ConfigHome() / "zimra", m);
        return fresh.OpenKey(root, key).ok();
    }

    static void Write(const std::filesystem::path& p, std::string_view text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string Read(const std::filesystem::path& p) {
        std::vector<uint8_t> b = ReadFileBytes(p.string());
        return std::string(b.begin(), b.end());
    }

    // A control of `dialog` by identifier, as the type it is.
    template <typename W>
    static W* Get(QWidget& dialog, int id) {
        W* w = qobject_cast<W*>(FindControl(&dialog, id));
        EXPECT_NE(w, nullptr) << "control " << id;
        return w;
    }
    // Clicks a button; a check box or radio button on its indicator, which
    // takes clicks wherever its text is short.
    static void Click(QWidget& dialog, int id) {
        auto* b = Get<QAbstractButton>(dialog, id);
        ASSERT_NE(b, nullptr);
        const bool indicator = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, indicator ? QPoint(8, b->height() / 2) : QPoint());
    }
    static bool Checked(QWidget& dialog, int id) { return Get<QAbstractButton>(dialog, id)->isChecked(); }
    static bool Enabled(QWidget& dialog, int id) { return FindControl(&dialog, id)->isEnabled(); }
    // Clicks a help link where its text is drawn.
    static void ClickLink(QWidget& dialog, int id) {
        auto* label = Get<QLabel>(dialog, id);
        ASSERT_NE(label, nullptr);
        QRect text = label->contentsRect();
        QPoint at(text.left() + label->fontMetrics().horizontalAdvance(label->text().left(1)) + 2, text.center().y());
        QTest::mouseClick(label, Qt::LeftButton, {}, at);
    }
    // The text of the tip the dialog has open, or empty when none.
    static std::string OpenTip(TipOwner& tips) {
        CInfoTip* tip = tips.Tip();
        return tip && tip->isVisible() ? tip->Content().text : std::string();
    }

    TempDir dir;
    RecordingMessages messages;
    Registry registry{ConfigHome() / "zimra", messages};
    RegistryProfileStore store = SettingsProfileStore(registry);
    CAppSettings settings;
    ShellEnvironment env;
};

// Runs `action` on the modal dialog that is up once the event loop runs (a
// dialog opened by exec()); looks again on the next few passes of the loop
// while none is up yet.
inline void WhenModal(std::function<void(QWidget*)> action, int passes = 100) {
    QTimer::singleShot(0, [action, passes] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            action(modal);
            return;
        }
        if (passes > 0) WhenModal(action, passes - 1);
        else ADD_FAILURE() << "no modal dialog came up";
    });
}

}  // namespace zimra::test
