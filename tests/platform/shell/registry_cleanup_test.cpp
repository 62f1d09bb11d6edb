// "Clear Entries": the program's settings and keys go, the machine's codec
// registrations stay, and nothing is written afterwards.
#include "platform/shell/registry_cleanup.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "platform/shell/shell_integration.h"
#include "session/settings.h"
#include "shell_fixture.h"

namespace zimra {
namespace {

using test::DesktopHome;
using test::RecordingMessages;

// Fills a registry in a temporary folder with saved settings, codec registrations and another
// program's key, runs ClearRegistryEntries on it, then looks up what is gone and what is left. The
// settings object is shared by the fixture, the shell and the clean-up; once bRegistryCleared is
// set in it, later saves and registrations must leave the registry alone. Registrations therefore
// have to be made before the clearing, or there is nothing to take away.
constexpr RegRoot HKCU = RegRoot::CurrentUser;
constexpr RegRoot HKCR = RegRoot::ClassesRoot;
constexpr RegRoot HKLM = RegRoot::LocalMachine;

// Registrations of codecs and filters, as the media layer makes them.
const struct {
    // Root, key and name serve twice: SetUp writes the value there and the first test reads it
    // back after the clearing. A row added here is covered by both.
    RegRoot root;
    const char* key;
    const char* name;
    const char* value;
} kCodecRegistrations[] = {
    {HKCR, "CLSID\\{6a08cf80-0e18-11cf-a24d-0020afd79767}\\InprocServer32", "", "/usr/lib/gstreamer/libgstlibav.so"},
    {HKCR, "CLSID\\{083863F1-70DE-11d0-BD40-00A0C911CE86}\\Instance\\{6a08cf80-0e18-11cf-a24d-0020afd79767}",
     "FriendlyName", "libav MPEG-4 part 2 decoder"},
    {HKLM, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32", "vidc.xvid", "libgstlibav.so"},
    {HKCR, "CLSID\\{56ACC589-DD55-458B-BD5A-59FF514412D0}", "", "Riziv Izivoru"},
};

struct Cleanup : ::testing::Test {
    DesktopHome home;
    test::TempDir registryDir;
    RecordingMessages messages;
    // Members are built in the order they are declared, so the folder and the messages must stand
    // above the registry, and the registry above the store made from it.
    Registry registry{registryDir.path(), messages};
    CAppSettings settings;
    CCodecDataFile codecs = test::DataFileWithExtensions({".avi", ".mpg"});
    RegistryProfileStore store = SettingsProfileStore(registry);

    // LoadSettings comes first because it is what hands the store to the settings; the two saves
    // after it name none. A failed ASSERT here keeps the test body from running, so no test starts
    // from a half-filled registry.
    void SetUp() override {
        settings.LoadSettings(store, "/usr/bin/");
        ASSERT_TRUE(settings.SaveSettings(true));
        ASSERT_TRUE(settings.SaveWindowPlacement({10, 20, 810, 620, 1, 0}));
        for (const auto& r : kCodecRegistrations)
            ASSERT_TRUE(registry.SetValue(r.root, r.key, r.name, RegValue::Sz(r.value)).ok());
        ASSERT_TRUE(registry.CreateKey(HKCR, "Applications\\vlc\\shell\\open\\command").ok());
    }
    // Each shell works on the fixture's own registry and settings, the same objects that the tests
    // pass to ClearRegistryEntries.
    ShellIntegration Shell() {
        return ShellIntegration(home.env, ShellProgram::At("/usr/bin/zimra"), codecs, registry, settings, messages);
    }
};

TEST_F(Cleanup, TakesTheProgramsEntriesAndLeavesTheCodecRegistrations) {
    ShellIntegration shell = Shell();
    shell.RegisterOpenWithList(true);
    shell.RegisterApplicationCommand(AppCommand::Register);
    // Shows that the key was really made, so that NotFound after the clearing means removed.
    ASSERT_TRUE(registry.OpenKey(HKCR, ".avi\\OpenWithList\\zimra").ok());
    ClearRegistryEntries(registry, shell, settings);

    EXPECT_EQ(settings.bRegistryCleared, 1);
    EXPECT_EQ(registry.OpenKey(HKCU, "Software\\Zimra Labs").status, RegStatus::NotFound);
    EXPECT_EQ(registry.OpenKey(HKCR, "Applications\\zimra").status, RegStatus::NotFound);
    // The whole extension key goes, not just the program's entry in it, since nothing else was put
    // below it.
    EXPECT_EQ(registry.OpenKey(HKCR, ".avi").status, RegStatus::NotFound);
    EXPECT_EQ(registry.OpenKey(HKCR, ".mpg").status, RegStatus::NotFound);
    EXPECT_FALSE(std::filesystem::exists(home.Applications() / "zimra-open-with.desktop"));
    for (const auto& r : kCodecRegistrations)
        EXPECT_EQ(registry.QueryValue(r.root, r.key, r.name).value, RegValue::Sz(r.value)) << r.key;
    EXPECT_TRUE(registry.OpenKey(HKCR, "Applications\\vlc\\shell\\open\\command").ok());

    // Nothing is written for the rest of the run: neither the settings nor
    // the window placement, nor the registrations asked for again.
    settings.ExpertMode = 1;
    // A save that is held back still returns true, so a caller does not take it for a failure.
    EXPECT_TRUE(settings.SaveSettings(false));
    EXPECT_TRUE(settings.SaveWindowPlacement({0, 0, 100, 100, 1, 0}));
    shell.RegisterOpenWithList(true);
    shell.RegisterApplicationCommand(AppCommand::Register);
    EXPECT_EQ(registry.OpenKey(HKCU, "Software\\Zimra Labs").status, RegStatus::NotFound);
    EXPECT_EQ(registry.OpenKey(HKCR, "Applications\\zimra").status, RegStatus::NotFound);
    EXPECT_EQ(registry.OpenKey(HKCR, ".avi").status, RegStatus::NotFound);
    // The next start begins with the defaults.
    CAppSettings next;
    // A second registry on the same folder, read into new settings, plays the part of a restart:
    // it shows what was stored, not what the first objects hold in memory.
    Registry reread(registryDir.path(), messages);
    RegistryProfileStore nextStore = SettingsProfileStore(reread);
    next.LoadSettings(nextStore, "/usr/bin/");
    // ExpertMode was set to 1 after the clearing, so 0 here shows that the later save did not
    // reach the folder.
    EXPECT_EQ(next.ExpertMode, 0);
    EXPECT_FALSE(next.LoadWindowPlacement());
}

TEST_F(Cleanup, KeysWithOthersBelowThemStay) {
    // Something else kept below the program's keys is not the clean-up's to take.
    ASSERT_TRUE(registry.SetValue(HKCU, "Software\\Zimra Labs\\zimra\\Other", "x", RegValue::Dword(1)).ok());
    ASSERT_TRUE(registry.SetValue(HKCU, "Software\\Zimra Labs\\other-program\\v1", "y", RegValue::Dword(2)).ok());
    ASSERT_TRUE(registry.CreateKey(HKCR, "Applications\\zimra\\shell\\edit").ok());
    ShellIntegration shell = Shell();
    // A key with something foreign below it has to stay as its parent: Other keeps Software\Zimra
    // Labs\zimra, other-program keeps Software\Zimra Labs, and edit keeps
    // Applications\zimra\shell. The checks below look for the program's own keys and for these
    // neighbours separately.
    ClearRegistryEntries(registry, shell, settings);
    EXPECT_EQ(registry.OpenKey(HKCU, std::string(kSettingsKeyPath)).status, RegStatus::NotFound);
    EXPECT_EQ(registry.QueryValue(HKCU, "Software\\Zimra Labs\\zimra\\Other", "x").value, RegValue::Dword(1));
    EXPECT_EQ(registry.QueryValue(HKCU, "Software\\Zimra Labs\\other-program\\v1", "y").value, RegValue::Dword(2));
    EXPECT_EQ(registry.OpenKey(HKCR, "Applications\\zimra\\shell\\open").status, RegStatus::NotFound);
    EXPECT_TRUE(registry.OpenKey(HKCR, "Applications\\zimra\\shell\\edit").ok());
}

}  // namespace
}  // namespace zimra
