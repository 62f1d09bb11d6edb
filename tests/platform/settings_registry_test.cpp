// The settings object kept in the registry file.
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "platform/registry_test_util.h"
#include "session/settings.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::RecordingMessages;
using test::TempDir;

constexpr RegRoot HKCU = RegRoot::CurrentUser;
// SettingsProfileStore is never given this path, so reading through kKey what a settings object
// saved also checks that the store picks the same key.
constexpr std::string_view kKey = "Software\\Zimra Labs\\zimra\\v2.5 Settings";
// The default for ExportNameOfFileForFormat is this folder followed by ExportFormat.txt, giving
// "/opt/zimra/ExportFormat.txt".
constexpr std::string_view kProgramDir = "/opt/zimra/";

// Settings loaded from a registry folder, as one program holds them.
struct LoadedSettings {
    // Builds the whole chain and loads at once, so two of these objects created one after the
    // other act like two programs that both started before either saved.
    LoadedSettings(const std::filesystem::path& folder, MessageSink& messages)
        : reg(folder, messages), store(SettingsProfileStore(reg)) {
        s.LoadSettings(store, kProgramDir);
    }
    // Members are constructed in this order and destroyed in reverse. The registry must come first
    // because the store is built from it, and the settings last because a save without a store
    // argument goes through the store given at load.
    Registry reg;
    RegistryProfileStore store;
    CAppSettings s;
};

// Each test gets its own temporary directory. `folder` is derived from `dir`, so it must stay
// declared after it, and it does not exist until something is written, which lets a test check
// that loading alone creates nothing.
struct SettingsFile : ::testing::Test {
    TempDir dir;
    std::filesystem::path folder = dir.path() / "zimra";
    RecordingMessages messages;

    // Writes one value through a Registry of its own, so other Registry objects can only meet it
    // through the folder. A failed ASSERT here marks the test as failed but returns only from this
    // helper; the calling test goes on.
    void Store(std::string_view name, RegValue value) {
        Registry reg(folder, messages);
        ASSERT_TRUE(reg.SetValue(HKCU, kKey, name, std::move(value)).ok());
    }
    // Every stored settings value, in order.
    std::vector<RegNamedValue> StoredValues() {
        // A new Registry is opened so that the list comes from what was written to the folder, not
        // from the object that did the saving.
        Registry reg(folder, messages);
        RegValueList list = reg.EnumValues(HKCU, kKey);
        // EXPECT is needed here because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(list.ok());
        return list.values;
    }
    std::optional<RegValue> Stored(std::string_view name) {
        Registry reg(folder, messages);
        RegQueryResult q = reg.QueryValue(HKCU, kKey, name);
        // Any failed query gives nullopt, not just a missing name. Comparing that with a RegValue
        // is unequal, so a value that was never written fails the test instead of crashing it.
        if (!q.ok()) return std::nullopt;
        return q.value;
    }
};

TEST_F(SettingsFile, AnEmptyRegistryGivesTheDefaults) {
    Registry reg(folder, messages);
    RegistryProfileStore store = SettingsProfileStore(reg);
    CAppSettings s;
    s.LoadSettings(store, kProgramDir);
    // The rows copy the settings when the table is built, so it has to stay below LoadSettings.
    const struct {
        const char* name;
        int value;
        int expected;
    } ints[] = {
        {"AppVersion", s.AppVersion, 0},       {"AppBuild", s.AppBuild, 0},
        {"ExportEnabled", s.ExportEnabled, 0}, {"ExportOverwriteOk", s.ExportOverwriteOk, 0},
        {"UseCodecInfo", s.UseCodecInfo, 1},   {"PreloadCodecInfo", s.PreloadCodecInfo, 1},
        {"ExpertMode", s.ExpertMode, 0},       {"AllowOpenWith", s.AllowOpenWith, 1},
        {"ExportMode", s.ExportMode, 1},       {"ExportFormatSrc", s.ExportFormatSrc, 0},
        {"FileMaskIndex", s.FileMaskIndex, 0}, {"SaveWindowSize", s.SaveWindowSize, 1},
        {"StaticLogo", s.StaticLogo, 0},       {"MonochromeBackground", s.MonochromeBackground, 0},
    };
    for (const auto& c : ints) EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(s.ExportFile, "");
    EXPECT_EQ(s.ExportPath, "");
    EXPECT_EQ(s.LastMediaFile, "");
    EXPECT_EQ(s.ExportNameOfFileForFormat, "/opt/zimra/ExportFormat.txt");
    EXPECT_FALSE(s.LoadWindowPlacement());
    // Loading writes nothing.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// With no load there is nothing to compare against, so all values count as unsaved and are
// written, even those that still hold their defaults.
TEST_F(SettingsFile, ASaveWithoutALoadWritesEveryValueWithItsTypeInOrder) {
    {
        Registry reg(folder, messages);
        RegistryProfileStore store = SettingsProfileStore(reg);
        CAppSettings s;
        s.ExportMode = 3;
        s.ExportFile = "/home/u/out.txt";
        s.ExpertMode = 1;
        // LoadSettings would have filled this in from the program folder. Without it the test sets
        // the path itself.
        s.ExportNameOfFileForFormat = "/opt/zimra/ExportFormat.txt";
        // The store is passed explicitly because no load has given the settings one.
        ASSERT_TRUE(s.SaveSettings(store, true));
    }
    // Vector equality checks names, types and order together, so a new or moved setting has to be
    // entered here at its exact place. The two stamps are written although the test never sets
    // them, and ExportEnabled is present because the save was called with true. WindowPlacement is
    // absent: SaveWindowPlacement stores it separately.
    const std::vector<RegNamedValue> expected = {
        {"ExportMode", RegValue::Dword(3)},
        {"ExportFormatSrc", RegValue::Dword(0)},
        {"UseCodecInfo", RegValue::Dword(1)},
        {"ExportOverwriteOk", RegValue::Dword(0)},
        {"PreloadCodecInfo", RegValue::Dword(1)},
        {"ExpertMode", RegValue::Dword(1)},
        {"AllowOpenWith", RegValue::Dword(1)},
        {"FileMaskIndex", RegValue::Dword(0)},
        {"SaveWindowSize", RegValue::Dword(1)},
        {"StaticLogo", RegValue::Dword(0)},
        {"MonochromeBackground", RegValue::Dword(0)},
        {"ExportFile", RegValue::Sz("/home/u/out.txt")},
        {"ExportPath", RegValue::Sz("")},
        {"LastMediaFile", RegValue::Sz("")},
        {"ExportNameOfFileForFormat", RegValue::Sz("/opt/zimra/ExportFormat.txt")},
        {"AppVersion", RegValue::Dword(151809)},
        {"AppBuild", RegValue::Dword(67639552)},
        {"ExportEnabled", RegValue::Dword(0)},
    };
    EXPECT_EQ(StoredValues(), expected);
    // The key is the one the console and desktop programs share.
    Registry reg(folder, messages);
    RegKeyList company = reg.EnumKeys(HKCU, "Software\\Zimra Labs");
    EXPECT_EQ(company.names, std::vector<std::string>{"zimra"});
}

// After a load, only values that differ from the loaded ones are written, plus AppVersion and
// AppBuild, and ExportEnabled when asked for.
TEST_F(SettingsFile, ASaveAfterALoadWritesWhatChangedAndTheStamps) {
    {
        LoadedSettings program(folder, messages);
        CAppSettings& s = program.s;
        s.ExportMode = 3;
        s.ExportFile = "/home/u/out.txt";
        s.ExpertMode = 1;
        ASSERT_TRUE(s.SaveSettings(true));
        // Saved values are no longer changes: saving again adds nothing.
        ASSERT_TRUE(s.SaveSettings(false));
    }
    // The order is that of the full save, not of the assignments: ExportFile was set before
    // ExpertMode, yet ExpertMode is stored first.
    const std::vector<RegNamedValue> expected = {
        {"ExportMode", RegValue::Dword(3)},
        {"ExpertMode", RegValue::Dword(1)},
        {"ExportFile", RegValue::Sz("/home/u/out.txt")},
        {"AppVersion", RegValue::Dword(151809)},
        {"AppBuild", RegValue::Dword(67639552)},
        {"ExportEnabled", RegValue::Dword(0)},
    };
    EXPECT_EQ(StoredValues(), expected);
}

TEST_F(SettingsFile, ASaveKeepsWhatAnotherProgramSavedMeanwhile) {
    // Two programs over one registry folder, both started before either saves.
    Store("ExportEnabled", RegValue::Dword(1));
    Store("ExportPath", RegValue::Sz("/srv/old"));
    // Both objects now hold ExportEnabled 1 and ExportPath "/srv/old". From here on each one's
    // memory can be older than the file.
    LoadedSettings programA(folder, messages), programB(folder, messages);
    CAppSettings& a = programA.s;
    CAppSettings& b = programB.s;

    // B changes the settings dialog's values and saves them.
    b.ExpertMode = 1;
    b.ExportPath = "/srv/new";
    b.StaticLogo = 1;
    ASSERT_TRUE(b.SaveSettings(false));
    // A's export fails: it switches exporting off and saves that, then saves
    // again at its end with one change of its own.
    a.ExportEnabled = 0;
    // A still holds "/srv/old" in memory. Writing all its values, or rewriting the file from what
    // it read at start, would undo B's "/srv/new". It may write only its own change, the stamps
    // and ExportEnabled.
    ASSERT_TRUE(a.SaveSettings(true));
    a.FileMaskIndex = 2;
    // Called with false, this save leaves ExportEnabled alone, so the 0 stored by the save before
    // it must still be there at the end.
    ASSERT_TRUE(a.SaveSettings(false));

    LoadedSettings reloaded(folder, messages);
    const CAppSettings& back = reloaded.s;
    EXPECT_EQ(back.ExportEnabled, 0);
    EXPECT_EQ(back.FileMaskIndex, 2);
    EXPECT_EQ(back.ExpertMode, 1);
    EXPECT_EQ(back.StaticLogo, 1);
    EXPECT_EQ(back.ExportPath, "/srv/new");
}

TEST_F(SettingsFile, AFailedSaveKeepsItsChangesForTheNextSave) {
    // A regular file stands where a parent folder is needed, so creating "blocked/zimra" fails
    // whatever rights the user running the tests has.
    std::ofstream(dir.path() / "blocked") << "x";
    LoadedSettings program(dir.path() / "blocked" / "zimra", messages);
    CAppSettings& s = program.s;
    s.ExpertMode = 1;
    // A value may count as saved only once its write has succeeded. If the failed attempt cleared
    // the change, the next save would skip ExpertMode and the query at the end would find nothing.
    EXPECT_FALSE(s.SaveSettings(false));
    Registry reg(folder, messages);
    RegistryProfileStore store = SettingsProfileStore(reg);
    // The change is still one: a save that can write stores it.
    ASSERT_TRUE(s.SaveSettings(store, false));
    EXPECT_EQ(Stored("ExpertMode"), RegValue::Dword(1));
}

// A stored PreloadCodecInfo of 0 is obeyed only when AppVersion is present and not zero; otherwise
// the setting loads as 1. The stamp 5 shows that any nonzero number will do, not just the one this
// program writes.
TEST_F(SettingsFile, PreloadingIsOnUntilAVersionStampIsStored) {
    struct Case {
        const char* what;
        std::optional<uint32_t> appVersion;
        int expectedPreload;
    };
    const Case cases[] = {
        {"no version stamp", std::nullopt, 1},
        {"a zero version stamp", 0u, 1},
        {"this version's stamp", 151809u, 0},
        {"any other stamp", 5u, 0},
    };
    for (const Case& c : cases) {
        // Each case needs an empty registry, or the AppVersion written by an earlier case would
        // still be there for the next.
        TempDir local;
        Registry reg(local.path(), messages);
        ASSERT_TRUE(reg.SetValue(HKCU, kKey, "PreloadCodecInfo", RegValue::Dword(0)).ok());
        if (c.appVersion) {
            ASSERT_TRUE(reg.SetValue(HKCU, kKey, "AppVersion", RegValue::Dword(*c.appVersion)).ok());
        }
        RegistryProfileStore store = SettingsProfileStore(reg);
        CAppSettings s;
        s.LoadSettings(store, kProgramDir);
        EXPECT_EQ(s.PreloadCodecInfo, c.expectedPreload) << c.what;
    }
}

TEST_F(SettingsFile, AStoredZeroPreloadIsHonouredAfterTheFirstSave) {
    Store("PreloadCodecInfo", RegValue::Dword(0));
    {
        Registry reg(folder, messages);
        RegistryProfileStore store = SettingsProfileStore(reg);
        CAppSettings s;
        s.LoadSettings(store, kProgramDir);
        // The stored 0 is overruled because no stamp exists yet.
        EXPECT_EQ(s.PreloadCodecInfo, 1);
        s.PreloadCodecInfo = 0;
        // This save also writes the version stamp, and that is what makes the second load accept
        // the 0.
        ASSERT_TRUE(s.SaveSettings(false));
    }
    Registry reg(folder, messages);
    RegistryProfileStore store = SettingsProfileStore(reg);
    CAppSettings s;
    s.LoadSettings(store, kProgramDir);
    EXPECT_EQ(s.AppVersion, 151809);
    EXPECT_EQ(s.AppBuild, 67639552);
    EXPECT_EQ(s.PreloadCodecInfo, 0);
}

// ExportEnabled stays out of the comparison with the loaded values: only a save called with true
// writes it, and then it writes whatever memory holds, 1 or 0.
TEST_F(SettingsFile, ExportEnabledIsWrittenOnlyWhenAsked) {
    Registry reg(folder, messages);
    RegistryProfileStore store = SettingsProfileStore(reg);
    CAppSettings s;
    s.LoadSettings(store, kProgramDir);
    // Switched on for the run only (a batch, or export setup closed with OK).
    s.ExportEnabled = 1;
    ASSERT_TRUE(s.SaveSettings(false));
    // Memory holds 1 and the loaded value was 0, yet the plain save must not store the difference.
    EXPECT_EQ(reg.QueryValue(HKCU, kKey, "ExportEnabled").status, RegStatus::NotFound);
    // "Save as Default".
    ASSERT_TRUE(s.SaveSettings(true));
    EXPECT_EQ(reg.QueryValue(HKCU, kKey, "ExportEnabled").value, RegValue::Dword(1));
    // An ordinary save leaves the stored value as it is.
    s.ExportEnabled = 0;
    ASSERT_TRUE(s.SaveSettings(false));
    EXPECT_EQ(reg.QueryValue(HKCU, kKey, "ExportEnabled").value, RegValue::Dword(1));
    // An export failure makes the switch-off permanent.
    ASSERT_TRUE(s.SaveSettings(true));
    Registry back(folder, messages);
    EXPECT_EQ(back.QueryValue(HKCU, kKey, "ExportEnabled").value, RegValue::Dword(0));
}

TEST_F(SettingsFile, ClearedEntriesBlockEveryWrite) {
    Registry reg(folder, messages);
    RegistryProfileStore store = SettingsProfileStore(reg);
    CAppSettings s;
    s.LoadSettings(store, kProgramDir);
    // Gives the key some stored content first, so that the deletions below have something to
    // remove.
    ASSERT_TRUE(s.SaveSettings(false));
    ASSERT_TRUE(s.SaveWindowPlacement({1, 2, 3, 4, 1, 0}));
    // What the settings dialog's Clear Entries does to the settings keys.
    ASSERT_TRUE(reg.DeleteKey(HKCU, kKey).ok());
    // The child key is already gone when its parent is deleted, so the three deletions run from
    // the deepest key upwards.
    ASSERT_TRUE(reg.DeleteKey(HKCU, "Software\\Zimra Labs\\zimra").ok());
    ASSERT_TRUE(reg.DeleteKey(HKCU, "Software\\Zimra Labs").ok());
    // The deletions went straight to the registry and the settings object knows nothing of them,
    // so the flag has to be set by hand. Without it the next save would create the keys again.
    s.bRegistryCleared = 1;
    s.ExpertMode = 1;
    // The snapshot is taken after the deletions. Comparing whole files then catches any later
    // write, even one that adds just the stamps.
    std::string before = [&] {
        std::vector<uint8_t> b = test::ReadFileBytes((folder / "registry.reg").string());
        return std::string(b.begin(), b.end());
    }();
    // A blocked save reports success, so callers must not read true as proof that something was
    // written.
    EXPECT_TRUE(s.SaveSettings(false));
    EXPECT_TRUE(s.SaveSettings(true));
    EXPECT_TRUE(s.SaveWindowPlacement({10, 20, 810, 620, 1, 0}));
    std::vector<uint8_t> after = test::ReadFileBytes((folder / "registry.reg").string());
    EXPECT_EQ(std::string(after.begin(), after.end()), before);
    Registry back(folder, messages);
    EXPECT_EQ(back.OpenKey(HKCU, "Software\\Zimra Labs").status, RegStatus::NotFound);
}

TEST_F(SettingsFile, PathTextsAreKeptWhole) {
    // A path cut short names another file: every path setting comes back as
    // it was stored, whatever its length and characters.
    std::string manyE;
    for (int i = 0; i < 200; ++i) manyE += "\xC3\xA9";  // two bytes each
    // The lengths include the leading slash: 1 + 258 = 259 bytes and 1 + 259 = 260. Counting bytes
    // from 0, the 130th two-byte character takes bytes 259 and 260, and the four-byte one, after
    // 257 single bytes, takes 257 to 260.
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"259 bytes", "/" + std::string(258, 'p')},
        {"260 bytes", "/" + std::string(259, 'p')},
        {"a long path", "/" + std::string(4000, 'p')},
        {"a two-byte character across byte 259", "/" + manyE},
        {"a four-byte character across byte 259", "/" + std::string(256, 'p') + "\xF0\x9F\x98\x80/x"},
    };
    for (const auto& c : cases) {
        TempDir local;
        Registry reg(local.path(), messages);
        for (const char* name : {"ExportFile", "ExportPath", "LastMediaFile", "ExportNameOfFileForFormat"})
            ASSERT_TRUE(reg.SetValue(HKCU, kKey, name, RegValue::Sz(c.path)).ok());
        RegistryProfileStore store = SettingsProfileStore(reg);
        CAppSettings s;
        s.LoadSettings(store, kProgramDir);
        EXPECT_EQ(s.ExportFile, c.path) << c.what;
        EXPECT_EQ(s.ExportPath, c.path) << c.what;
        EXPECT_EQ(s.LastMediaFile, c.path) << c.what;
        EXPECT_EQ(s.ExportNameOfFileForFormat, c.path) << c.what;
        // A path set in memory is written whole.
        s.ExportFile = c.path + "/set";
        ASSERT_TRUE(s.SaveSettings(false));
        EXPECT_EQ(reg.QueryValue(HKCU, kKey, "ExportFile").value, RegValue::Sz(c.path + "/set")) << c.what;
    }
}

TEST_F(SettingsFile, AValueOfAnotherTypeReadsAsTheDefault) {
    Store("ExportMode", RegValue::Sz("3"));
    // Four zero bytes would read as the number 0, but the type is binary, so the default 1 must
    // come back.
    Store("UseCodecInfo", RegValue::Binary({0, 0, 0, 0}));
    // The type is right but the data is two bytes instead of four. Accepting the short data as a
    // number would give 1; the expected result is the default 0.
    Store("StaticLogo", RegValue::Raw(kRegDword, {1, 0}));
    Store("ExportFile", RegValue::Dword(5));
    Store("ExportPath", RegValue::Binary({'/', 't'}));
    Store("ExportNameOfFileForFormat", RegValue::Raw(kRegExpandSz, {'x', 0}));
    Store("WindowPlacement", RegValue::Dword(1));
    // The length is given because a plain literal would end at the zero byte: 8 for "/media/a", 1
    // for the zero, 4 for "junk", 13 in all.
    Store("LastMediaFile", RegValue::Sz(std::string("/media/a\0junk", 13)));
    Registry reg(folder, messages);
    RegistryProfileStore store = SettingsProfileStore(reg);
    CAppSettings s;
    s.LoadSettings(store, kProgramDir);
    EXPECT_EQ(s.ExportMode, 1);
    EXPECT_EQ(s.UseCodecInfo, 1);
    EXPECT_EQ(s.StaticLogo, 0);
    EXPECT_EQ(s.ExportFile, "");
    EXPECT_EQ(s.ExportPath, "");
    EXPECT_EQ(s.ExportNameOfFileForFormat, "/opt/zimra/ExportFormat.txt");
    EXPECT_FALSE(s.LoadWindowPlacement());
    // A text ends at its first zero byte, as the program's text buffers hold it.
    EXPECT_EQ(s.LastMediaFile, "/media/a");
}

TEST_F(SettingsFile, SettingsWrittenByHandAreRead) {
    // Opening an ofstream does not create missing folders.
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "registry.reg") << "Windows Registry Editor Version 5.00\r\n\r\n"
                                              "[HKEY_CURRENT_USER\\Software\\Zimra Labs\\zimra\\v2.5 Settings]\r\n"
                                              "\"AppVersion\"=dword:00025101\r\n"
                                              "\"exportmode\"=dword:00000002\r\n"
                                              "\"ExportPath\"=\"/srv/exports/\"\r\n"
                                              "\"PreloadCodecInfo\"=dword:00000000\r\n"
                                              "\"WindowPlacement\"=\"10,20,810,620,1,0\"\r\n";
    Registry reg(folder, messages);
    RegistryProfileStore store = SettingsProfileStore(reg);
    CAppSettings s;
    s.LoadSettings(store, kProgramDir);
    EXPECT_TRUE(messages.shown.empty());
    // The file gives the number in hexadecimal: 0x25101 = 2 × 65536 + 20737 = 151809. Being
    // nonzero, it also lets the stored PreloadCodecInfo of 0 count.
    EXPECT_EQ(s.AppVersion, 151809);
    // The file spells the name "exportmode", so value names are matched without regard to case.
    EXPECT_EQ(s.ExportMode, 2);
    EXPECT_EQ(s.ExportPath, "/srv/exports/");
    EXPECT_EQ(s.PreloadCodecInfo, 0);
    std::optional<CAppSettings::WindowPlacement> p = s.LoadWindowPlacement();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->right - p->left, 800);
    EXPECT_EQ(p->bottom - p->top, 600);
    EXPECT_EQ(*p, (CAppSettings::WindowPlacement{10, 20, 810, 620, 1, 0}));
}

TEST_F(SettingsFile, AFailedWriteMakesTheSaveFail) {
    std::ofstream(dir.path() / "blocked") << "x";
    Registry reg(dir.path() / "blocked" / "zimra", messages);
    RegistryProfileStore store = SettingsProfileStore(reg);
    CAppSettings s;
    s.LoadSettings(store, kProgramDir);
    // Nothing was changed after the load; the save still has the stamps to write, and that failure
    // must reach the caller.
    EXPECT_FALSE(s.SaveSettings(false));
    EXPECT_FALSE(s.SaveWindowPlacement({1, 2, 3, 4, 1, 0}));
}

// The console program and a settings object of the test, as two programs
// sharing the user's settings.
class SettingsShared : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so no test here tries to start a
        // program that is not there.
        if (test::CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
    }
    // Has to be the folder the console program itself uses under its configuration directory, or
    // the two sides would not share any settings.
    std::filesystem::path Folder() const { return cli.config().path() / "zimra"; }
    test::CliRunner cli;
    TempDir dir;
    RecordingMessages messages;
};

TEST_F(SettingsShared, ACommandLineSaveSurvivesALaterSaveOfAnotherProgram) {
    // Loaded before the command runs, so this object still holds the default export values when it
    // saves later. Writing them would undo the command line's save.
    LoadedSettings otherProgram(Folder(), messages);
    CAppSettings& other = otherProgram.s;

    test::CommandResult saved =
        cli.Run({"--export-mode", "folder", "--export-path", "/srv/out", "--overwrite", "--save-settings"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    // The other program, started before, saves a change of its own.
    other.ExpertMode = 1;
    ASSERT_TRUE(other.SaveSettings(false));

    LoadedSettings back(Folder(), messages);
    const CAppSettings& s = back.s;
    EXPECT_EQ(s.ExportMode, 2);
    EXPECT_EQ(s.ExportPath, "/srv/out");
    EXPECT_EQ(s.ExportOverwriteOk, 1);
    EXPECT_EQ(s.ExpertMode, 1);
}

TEST_F(SettingsShared, AFailedExportKeepsWhatAnotherProgramSavedDuringTheRun) {
    std::string media = dir.Write("a.png", "\x89PNG\r\n\x1a\n");
    // This file sits where the export beside a.png would go. With --no-overwrite the export cannot
    // replace it, which produces the failure the test needs.
    dir.Write("a.txt", "an earlier export");
    const std::string list = (dir.path() / "list").string();
    // A named pipe serves as the list so that the test controls when the program can go on:
    // reading waits until a writer supplies names and closes its end.
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);

    // The program loads its settings, then waits for its list.
    test::CommandResult run;
    // The thread fills `run`, so `run` may only be read after join.
    std::thread program([&] {
        // The time limit ends a program that hangs, so that join returns in the end.
        run = test::RunCommand("timeout 120 env " +
                               cli.Line({"--export-mode", "beside", "--no-overwrite", "--files-from", list}) +
                               " </dev/null");
    });
    int fd = -1;
    // A non-blocking open for writing fails while no reader has the pipe open, so success means
    // the program has reached its list. 6000 tries of 10 ms wait about 60 seconds, well inside the
    // program's own limit of 120.
    for (int tries = 0; fd < 0 && tries < 6000; ++tries) {
        fd = ::open(list.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd >= 0) {
        // Meanwhile another program saves its settings.
        LoadedSettings otherProgram(Folder(), messages);
        CAppSettings& other = otherProgram.s;
        other.ExpertMode = 1;
        other.ExportPath = "/srv/theirs";
        // EXPECT, not ASSERT, is used until the join: returning early would destroy a joinable
        // std::thread, which terminates the whole test process.
        EXPECT_TRUE(other.SaveSettings(false));
        // One line with the media path is the whole list. Closing the pipe after it is the end of
        // file that lets the program start exporting.
        const std::string names = media + "\n";
        EXPECT_EQ(::write(fd, names.data(), names.size()), static_cast<ssize_t>(names.size()));
        ::close(fd);
    }
    program.join();
    ASSERT_GE(fd, 0) << "the program never opened its list";
    EXPECT_EQ(run.status, 4) << run.err;

    LoadedSettings back(Folder(), messages);
    const CAppSettings& s = back.s;
    EXPECT_EQ(s.ExportEnabled, 0);
    EXPECT_EQ(s.ExpertMode, 1);
    // The program loaded its settings before this path was stored, so the save after its failed
    // export must not write its own older ExportPath back.
    EXPECT_EQ(s.ExportPath, "/srv/theirs");
}

TEST(WindowPlacementText, IsExactlySixIntegers) {
    using P = CAppSettings::WindowPlacement;
    struct Case {
        const char* text;
        std::optional<P> expected;
    };
    // Parsing checks form and int range, not geometry: a left of 2147483647 with a right of 0 is
    // accepted. One more, 2147483648, no longer fits an int and is refused, as are spaces, a plus
    // sign, and missing or extra fields.
    const Case cases[] = {
        {"10,20,810,620,1,0", P{10, 20, 810, 620, 1, 0}},
        {"-1600,-8,0,1200,3,2", P{-1600, -8, 0, 1200, 3, 2}},
        {"2147483647,-2147483648,0,0,0,0", P{2147483647, -2147483647 - 1, 0, 0, 0, 0}},
        {"", std::nullopt},
        {"1,2,3,4,5", std::nullopt},
        {"1,2,3,4,5,6,7", std::nullopt},
        {"1,2,3,4,5,", std::nullopt},
        {"1,2,3,4,5,x", std::nullopt},
        {"1,,3,4,5,6", std::nullopt},
        {"1,2,3,4,5,6x", std::nullopt},
        {"1,2,3,4,5,6 ", std::nullopt},
        {" 1,2,3,4,5,6", std::nullopt},
        {"1, 2,3,4,5,6", std::nullopt},
        {"+1,2,3,4,5,6", std::nullopt},
        {"1.5,2,3,4,5,6", std::nullopt},
        {"2147483648,2,3,4,5,6", std::nullopt},
        {"1;2;3;4;5;6", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CAppSettings::ParseWindowPlacement(c.text), c.expected) << c.text;
    // The view is 13 bytes long: 11 of valid text, a zero byte and a 7. A parser that stopped at
    // the zero would accept it. The literal is split because "\07" would be read as one octal
    // character.
    EXPECT_EQ(CAppSettings::ParseWindowPlacement(std::string_view("1,2,3,4,5,6\0"
                                                                  "7",
                                                                  13)),
              std::nullopt);
    // Writes the form the parser accepts: plain commas, no spaces and a sign only on negative
    // numbers.
    EXPECT_EQ(CAppSettings::FormatWindowPlacement({-5, 6, 7, 8, 1, 0}), "-5,6,7,8,1,0");
}

TEST_F(SettingsFile, WindowPlacementRoundTrips) {
    {
        Registry reg(folder, messages);
        RegistryProfileStore store = SettingsProfileStore(reg);
        CAppSettings s;
        s.LoadSettings(store, kProgramDir);
        ASSERT_TRUE(s.SaveWindowPlacement({-10, 20, 810, 620, 3, 2}));
    }
    EXPECT_EQ(Stored("WindowPlacement"), RegValue::Sz("-10,20,810,620,3,2"));
    Registry reg(folder, messages);
    RegistryProfileStore store = SettingsProfileStore(reg);
    CAppSettings s;
    s.LoadSettings(store, kProgramDir);
    EXPECT_EQ(s.LoadWindowPlacement(), (CAppSettings::WindowPlacement{-10, 20, 810, 620, 3, 2}));
    // A text that is not six integers is ignored.
    Store("WindowPlacement", RegValue::Sz("10,20,810,620"));
    EXPECT_FALSE(s.LoadWindowPlacement());
}

}  // namespace
}  // namespace zimra
