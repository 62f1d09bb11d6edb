// The shell items written into a home folder of their own: each one switched
// on and off again leaves the home as it was, none breaks another, other
// applications' associations survive, and the desktop's own tools (the
// validator, GLib's application lookup) read what was written.
#include "platform/shell/shell_integration.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/shell/desktop_entry.h"
#include "session/settings.h"
#include "shell_fixture.h"

namespace zimra {
namespace {

namespace fs = std::filesystem;
using test::DesktopHome;
using test::RecordingMessages;
using test::RunCommand;
using test::ShellQuote;
using test::TreeOf;

constexpr RegRoot HKCR = RegRoot::ClassesRoot;
// The space makes the tests depend on quoting: unquoted, an Exec line or a registry command would
// break this path after "/opt/zimra". The program need not exist, as the test with GLib's lookup
// writes its own.
constexpr const char* kProgram = "/opt/zimra apps/bin/zimra";

// One of the four things the settings dialog switches.
enum class Switch { Desktop, StartMenu, SendTo, OpenWith };
// The order matters: SwitchingOneOffLeavesTheOthersAsIfAloneOn uses the index as a bit number and
// expects 0 to be the desktop shortcut, 1 the menu item and 2 Send To.
constexpr Switch kSwitches[] = {Switch::Desktop, Switch::StartMenu, Switch::SendTo, Switch::OpenWith};

const char* NameOf(Switch s) {
    switch (s) {
    case Switch::Desktop: return "desktop shortcut";
    case Switch::StartMenu: return "menu item";
    case Switch::SendTo: return "Send To";
    case Switch::OpenWith: return "Open With";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new Switch lacks a name.
    return "";
}

// What a ShellIntegration works on, made anew by GoogleTest for each test. Members are constructed
// in the order written, so registry must stay below registryDir and messages, which it takes. The
// registry has a folder of its own outside the home, so its keys do not show up in
// TreeOf(home.home).
struct ShellHome : ::testing::Test {
    DesktopHome home;
    test::TempDir registryDir;
    RecordingMessages messages;
    Registry registry{registryDir.path(), messages};
    CAppSettings settings;
    CCodecDataFile codecs = test::DataFileWithExtensions({".avi", ".mpg", ".vob", ".wav", ".m2v"});

    // Tests that need another home.env or other codecs change them first and then call this.
    // Settings are different: a test may change them later and expect the existing object to
    // follow.
    ShellIntegration Shell(std::string program = kProgram) {
        return ShellIntegration(home.env, ShellProgram::At(std::move(program)), codecs, registry, settings, messages);
    }

    // ASSERT returns from the function it stands in, so this must return void; after a failure the
    // calling test still carries on. RegisterOpenWithList is not checked here, so its effect shows
    // only in what the tests read back.
    static void TurnOn(ShellIntegration& shell, Switch s) {
        switch (s) {
        case Switch::Desktop: ASSERT_TRUE(shell.CreateShellItem(ShellItem::Desktop).ok()); break;
        case Switch::StartMenu: ASSERT_TRUE(shell.CreateShellItem(ShellItem::StartMenu).ok()); break;
        case Switch::SendTo: ASSERT_TRUE(shell.CreateShellItem(ShellItem::SendTo).ok()); break;
        case Switch::OpenWith: shell.RegisterOpenWithList(true); break;
        }
    }
    // The switch must be on: RemoveShellItem gives false when there is nothing to remove, and that
    // fails the test.
    static void TurnOff(ShellIntegration& shell, Switch s) {
        switch (s) {
        case Switch::Desktop: EXPECT_TRUE(shell.RemoveShellItem(ShellItem::Desktop)); break;
        case Switch::StartMenu: EXPECT_TRUE(shell.RemoveShellItem(ShellItem::StartMenu)); break;
        case Switch::SendTo: EXPECT_TRUE(shell.RemoveShellItem(ShellItem::SendTo)); break;
        case Switch::OpenWith: shell.RegisterOpenWithList(false); break;
        }
    }

    // A home in use: other programs' entries, their MIME cache, their
    // associations, and files on the desktop.
    void FillLikeAUsedHome() {
        // This entry claims two of the types the tested program also registers, so both
        // applications meet in the same lists.
        home.Write(home.Applications() / "vlc.desktop",
                   "[Desktop Entry]\nType=Application\nName=VLC\nExec=vlc %U\nMimeType=video/mpeg;video/x-msvideo;\n");
        home.Write(home.Applications() / "notes.desktop",
                   "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes %F\nMimeType=text/plain;\n");
        // Must follow both entries, since the cache is built from the entries in the folder. The
        // command is not given home.env, so even a home whose searchPath is /nonexistent starts
        // with a cache.
        ASSERT_EQ(RunCommand("update-desktop-database -q " + ShellQuote(home.Applications().string())).status, 0);
        // video/mpeg already has an added association, so another one has to join its line.
        // video/x-msvideo stands only under the removed ones and needs a new line in the other
        // section.
        home.Write(home.MimeAppsList(),
                   "[Default Applications]\nvideo/mpeg=vlc.desktop\n\n[Added Associations]\n"
                   "video/mpeg=vlc.desktop;\ntext/plain=notes.desktop;\n\n"
                   "[Removed Associations]\nvideo/x-msvideo=totem.desktop;\n");
        home.Write(home.home / "Desktop" / "notes.txt", "mine");
    }

    // What GLib's application lookup offers for a type in this home.
    std::string GioOffers(std::string_view type) {
        // XDG_DATA_DIRS names no real folder, so applications installed on the machine stay out
        // and the answer depends on this home alone.
        std::string env = "env HOME=" + ShellQuote(home.env.home) +
                          " XDG_DATA_HOME=" + ShellQuote(home.env.xdgDataHome) +
                          " XDG_CONFIG_HOME=" + ShellQuote(home.env.xdgConfigHome) + " XDG_DATA_DIRS=/nonexistent";
        return RunCommand(env + " gio mime " + ShellQuote(std::string(type))).out;
    }
};

// Takes 4 switches through 3 kinds of home, 12 rounds in all. The trees hold modes and contents,
// so a leftover empty folder or a changed MIME cache fails too.
TEST_F(ShellHome, EachSwitchOnAndOffAgainLeavesTheHomeAsItWas) {
    const struct {
        const char* what;
        bool used;     // other programs' files are there
        bool helpers;  // xdg-user-dir and update-desktop-database can be found
    } homes[] = {
        {"a home in use, with the desktop's helper programs", true, true},
        {"a fresh home, without the helper programs", false, false},
        {"a home in use, without the helper programs", true, false},
    };
    for (const auto& h : homes) {
        DesktopHome fresh;
        // The environment is copied and the paths are exchanged, so home.env and home.home name
        // the same new folder, and Applications() and MimeAppsList() lead into it as well.
        home.env = fresh.env;
        std::swap(home.home, fresh.home);
        if (!h.helpers) home.env.searchPath = "/nonexistent";
        if (h.used) FillLikeAUsedHome();
        for (Switch s : kSwitches) {
            SCOPED_TRACE(std::string(h.what) + ": " + NameOf(s));
            auto before = TreeOf(home.home);
            ShellIntegration shell = Shell();
            TurnOn(shell, s);
            // Without this check a switch that did nothing at all would pass.
            EXPECT_NE(TreeOf(home.home), before);
            TurnOff(shell, s);
            EXPECT_EQ(TreeOf(home.home), before);
        }
        // Gives the fixture its own path back before fresh goes out of scope. home.env is set
        // again at the top of each pass.
        std::swap(home.home, fresh.home);
    }
    EXPECT_TRUE(messages.shown.empty());
}

// Reaches the same state in two ways and compares the trees. This matters most for Send To and
// Open With, which share zimra-open-with.desktop: the file must stay while either needs it and go
// with the last one.
TEST_F(ShellHome, SwitchingOneOffLeavesTheOthersAsIfAloneOn) {
    // Whatever is switched off after everything was on, the home ends as if
    // only the rest had ever been switched on.
    FillLikeAUsedHome();
    const auto start = TreeOf(home.home);
    // Runs through all 16 subsets, bit i standing for kSwitches[i]. For kept = 5, binary 0101, the
    // desktop shortcut and Send To stay while the menu item and Open With are switched off.
    for (unsigned kept = 0; kept < 16; ++kept) {
        auto isKept = [&](size_t i) { return (kept >> i & 1u) != 0; };
        std::string what = "kept:";
        for (size_t i = 0; i < 4; ++i)
            if (isKept(i)) what += std::string(" ") + NameOf(kSwitches[i]);
        SCOPED_TRACE(what);
        ShellIntegration shell = Shell();
        for (Switch s : kSwitches) TurnOn(shell, s);
        for (size_t i = 0; i < 4; ++i)
            if (!isKept(i)) TurnOff(shell, kSwitches[i]);
        auto afterAll = TreeOf(home.home);
        // Open With has no ShellItem, so index 3 is judged by the tree comparison alone.
        EXPECT_EQ(shell.ShellItemExists(ShellItem::Desktop), isKept(0));
        EXPECT_EQ(shell.ShellItemExists(ShellItem::StartMenu), isKept(1));
        EXPECT_EQ(shell.ShellItemExists(ShellItem::SendTo), isKept(2));
        // Back to the start, then only the kept ones.
        for (size_t i = 0; i < 4; ++i)
            if (isKept(i)) TurnOff(shell, kSwitches[i]);
        // ASSERT, because a home that is not back at the start would spoil the comparison below
        // and the later subsets.
        ASSERT_EQ(TreeOf(home.home), start);
        for (size_t i = 0; i < 4; ++i)
            if (isKept(i)) TurnOn(shell, kSwitches[i]);
        EXPECT_EQ(TreeOf(home.home), afterAll);
        for (size_t i = 0; i < 4; ++i)
            if (isKept(i)) TurnOff(shell, kSwitches[i]);
        ASSERT_EQ(TreeOf(home.home), start);
    }
}

TEST_F(ShellHome, TheDesktopOffersTheProgramForTheMediaTypes) {
    // GLib offers only entries whose program exists.
    fs::path program = home.home / "bin" / "zimra";
    // A stub for GLib to find. Write leaves it without execute permission, so the next line has to
    // add it.
    home.Write(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    ShellIntegration shell = Shell(program.string());
    EXPECT_EQ(GioOffers("video/x-msvideo").find("zimra-open-with.desktop"), std::string::npos);
    shell.RegisterOpenWithList(true);
    EXPECT_NE(GioOffers("video/x-msvideo").find("zimra-open-with.desktop"), std::string::npos);
    EXPECT_NE(GioOffers("video/mpeg").find("zimra-open-with.desktop"), std::string::npos);
    EXPECT_EQ(GioOffers("text/plain").find("zimra-open-with.desktop"), std::string::npos);
    // Send To is added while Open With is still on, and then Open With goes. The entry must
    // outlive that and disappear only with Send To at the end.
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::SendTo).ok());
    shell.RegisterOpenWithList(false);
    // "Send To" alone still offers it, through the added associations.
    std::string offers = GioOffers("audio/x-wav");
    // The heading is part of the searched text, so the program has to be the first recommended
    // application, not just named somewhere in the output.
    EXPECT_NE(offers.find("Recommended applications:\n\tzimra-open-with.desktop"), std::string::npos) << offers;
    EXPECT_TRUE(shell.RemoveShellItem(ShellItem::SendTo));
    EXPECT_EQ(GioOffers("audio/x-wav").find("zimra-open-with.desktop"), std::string::npos);
}

TEST_F(ShellHome, WrittenEntriesPassTheValidatorAndNameTheProgram) {
    ShellIntegration shell = Shell();
    for (Switch s : kSwitches) TurnOn(shell, s);
    // Four switches give three files, because Send To refers to the same zimra-open-with.desktop
    // as Open With.
    const fs::path files[] = {home.home / "Desktop" / "zimra.desktop", home.Applications() / "zimra.desktop",
                              home.Applications() / "zimra-open-with.desktop"};
    for (const fs::path& f : files) {
        ASSERT_TRUE(fs::exists(f)) << f;
        test::CommandResult r = RunCommand("desktop-file-validate " + ShellQuote(f.string()));
        EXPECT_EQ(r.status, 0) << f << r.out;
        // The output must be empty too, so a remark that leaves the status at 0 still fails.
        EXPECT_EQ(r.out, "") << f;
        std::string text = home.Read(f);
        // The line breaks pin the whole line. The path needs quotes for its space, while %F, which
        // the desktop replaces with the chosen files, has to stay outside them.
        EXPECT_NE(text.find("\nExec=\"/opt/zimra apps/bin/zimra\" %F\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nComment=Zimra Codec Inspector\n"), std::string::npos) << text;
    }
    // Five extensions yield three types, each written once.
    EXPECT_NE(home.Read(files[2]).find("\nMimeType=video/x-msvideo;video/mpeg;audio/x-wav;\n"), std::string::npos)
        << home.Read(files[2]);
    // With a MimeType line the menu item itself would be offered for media files, even with Open
    // With and Send To off.
    EXPECT_EQ(home.Read(files[1]).find("MimeType"), std::string::npos);
    // The desktop's launcher is executable, as file managers want it.
    EXPECT_NE(fs::status(files[0]).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(home.Read(home.MimeAppsList()),
              "[Added Associations]\nvideo/x-msvideo=zimra-open-with.desktop;\n"
              "video/mpeg=zimra-open-with.desktop;\naudio/x-wav=zimra-open-with.desktop;\n");
}

TEST_F(ShellHome, OtherApplicationsAssociationsSurvive) {
    FillLikeAUsedHome();
    const std::string before = home.Read(home.MimeAppsList());
    ShellIntegration shell = Shell();
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::SendTo).ok());
    std::string during = home.Read(home.MimeAppsList());
    // The program joins behind vlc.desktop, so the user's first choice stays first. Types without
    // a line get one at the end of the section, and the other two sections keep their text.
    EXPECT_EQ(during,
              "[Default Applications]\nvideo/mpeg=vlc.desktop\n\n[Added Associations]\n"
              "video/mpeg=vlc.desktop;zimra-open-with.desktop;\ntext/plain=notes.desktop;\n"
              "video/x-msvideo=zimra-open-with.desktop;\naudio/x-wav=zimra-open-with.desktop;\n\n"
              "[Removed Associations]\nvideo/x-msvideo=totem.desktop;\n");
    // Another program changes the file meanwhile; its change stays too.
    home.Write(home.MimeAppsList(), during + "[Default Applications]\nimage/png=eog.desktop\n");
    EXPECT_TRUE(shell.RemoveShellItem(ShellItem::SendTo));
    EXPECT_EQ(home.Read(home.MimeAppsList()), before + "[Default Applications]\nimage/png=eog.desktop\n");
}

TEST_F(ShellHome, ALinkedMimeAppsListStaysALink) {
    // Renaming a new file over the list would turn the link into a plain file and leave the target
    // stale. Writes have to reach the target, which the test reads directly through this path.
    fs::path kept = home.home / "dotfiles" / "mimeapps.list";
    home.Write(kept, "[Default Applications]\nvideo/mpeg=vlc.desktop\n");
    fs::create_symlink(kept, home.MimeAppsList());
    ShellIntegration shell = Shell();
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::SendTo).ok());
    EXPECT_TRUE(fs::is_symlink(home.MimeAppsList()));
    EXPECT_NE(home.Read(kept).find("zimra-open-with.desktop"), std::string::npos);
    EXPECT_TRUE(shell.RemoveShellItem(ShellItem::SendTo));
    EXPECT_TRUE(fs::is_symlink(home.MimeAppsList()));
    EXPECT_EQ(home.Read(kept), "[Default Applications]\nvideo/mpeg=vlc.desktop\n");
}

TEST_F(ShellHome, HostileExtensionsInTheDataFileAreRefused) {
    // A line break would add a line to the desktop entry, a backslash separates registry keys and
    // a semicolon separates list items in the entry. Slashes, =, spaces, a missing dot and bytes
    // outside ASCII are refused too. The length limit is 16 characters with the dot: 15 x's pass,
    // 16 do not.
    codecs = test::DataFileWithExtensions({".avi", ".mpg\nExec=/bin/sh -c evil", "../../../etc/x", ".a\\b", ".a;b",
                                           ".a=b", ".a b", "wav", ".\xC3\xA9", "." + std::string(16, 'x'),
                                           "." + std::string(15, 'x'), ".vob"});
    ShellIntegration shell = Shell();
    // This list keeps the order of the data file, while EnumKeys below gives .vob before the x's.
    EXPECT_EQ(shell.Extensions(), (std::vector<std::string>{".avi", "." + std::string(15, 'x'), ".vob"}));
    shell.RegisterOpenWithList(true);
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::SendTo).ok());
    RegKeyList keys = registry.EnumKeys(HKCR, "");
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(keys.names, (std::vector<std::string>{".avi", ".vob", "." + std::string(15, 'x')}));
    std::string handler = home.Read(home.Applications() / "zimra-open-with.desktop");
    EXPECT_EQ(handler.find("evil"), std::string::npos);
    // The extension made of x's has a registry key but adds no MIME type. As .mpg was refused,
    // video/mpeg comes from .vob.
    EXPECT_NE(handler.find("\nMimeType=video/x-msvideo;video/mpeg;\n"), std::string::npos) << handler;
    EXPECT_EQ(
        RunCommand("desktop-file-validate " + ShellQuote((home.Applications() / "zimra-open-with.desktop").string()))
            .status,
        0);
    EXPECT_EQ(home.Read(home.MimeAppsList()).find("evil"), std::string::npos);
}

TEST_F(ShellHome, OpenWithKeysAreCreatedAndRemoved) {
    // Entries of others under the same extensions stay.
    ASSERT_TRUE(registry.CreateKey(HKCR, ".avi\\OpenWithList\\vlc").ok());
    // .avi is in use through a subkey and .wav through its default value alone. Either must keep
    // the extension's key from being deleted when Open With goes.
    ASSERT_TRUE(registry.SetValue(HKCR, ".wav", "", RegValue::Sz("wavfile")).ok());
    ShellIntegration shell = Shell();
    shell.RegisterOpenWithList(true);
    for (const char* ext : {".avi", ".mpg", ".vob", ".wav", ".m2v"}) {
        EXPECT_TRUE(registry.OpenKey(HKCR, std::string(ext) + "\\OpenWithList\\zimra").ok()) << ext;
        // HKEY_CLASSES_ROOT is the machine's Software\Classes.
        EXPECT_TRUE(
            registry.OpenKey(RegRoot::LocalMachine, "Software\\Classes\\" + std::string(ext) + "\\OpenWithList\\zimra")
                .ok())
            << ext;
        RegValueList values = registry.EnumValues(HKCR, std::string(ext) + "\\OpenWithList\\zimra");
        EXPECT_TRUE(values.ok() && values.values.empty()) << ext;
    }
    shell.RegisterOpenWithList(false);
    RegKeyList keys = registry.EnumKeys(HKCR, "");
    ASSERT_TRUE(keys.ok());
    // .mpg, .vob and .m2v existed only for the registration, so their keys go once they are empty.
    EXPECT_EQ(keys.names, (std::vector<std::string>{".avi", ".wav"}));
    EXPECT_TRUE(registry.OpenKey(HKCR, ".avi\\OpenWithList\\vlc").ok());
    EXPECT_EQ(registry.EnumKeys(HKCR, ".avi\\OpenWithList").names, std::vector<std::string>{"vlc"});
    EXPECT_EQ(registry.QueryValue(HKCR, ".wav", "").value, RegValue::Sz("wavfile"));
    EXPECT_EQ(registry.EnumKeys(HKCR, ".wav").names, std::vector<std::string>{});
}

TEST_F(ShellHome, TheApplicationCommandHoldsTheQuotedProgramPath) {
    ShellIntegration shell = Shell();
    shell.RegisterApplicationCommand(AppCommand::Register);
    const char* key = "Applications\\zimra\\shell\\open\\command";
    // The path is quoted for its space, and %1 so that a file name with spaces arrives as one
    // argument.
    EXPECT_EQ(registry.QueryValue(HKCR, key, "").value, RegValue::Sz("\"/opt/zimra apps/bin/zimra\" \"%1\""));
    // A program under another name registers under that name; the old stays.
    ShellIntegration renamed = Shell("/usr/local/bin/zimra-2");
    renamed.RegisterApplicationCommand(AppCommand::Register);
    EXPECT_EQ(registry.QueryValue(HKCR, "Applications\\zimra-2\\shell\\open\\command", "").value,
              RegValue::Sz("\"/usr/local/bin/zimra-2\" \"%1\""));
    shell.RegisterApplicationCommand(AppCommand::Remove);
    EXPECT_EQ(registry.OpenKey(HKCR, key).status, RegStatus::NotFound);
    // Only the command key goes; its parents are the clean-up's.
    EXPECT_TRUE(registry.OpenKey(HKCR, "Applications\\zimra\\shell\\open").ok());
    EXPECT_TRUE(registry.OpenKey(HKCR, "Applications\\zimra-2\\shell\\open\\command").ok());
}

TEST_F(ShellHome, AtStartTheCommandIsRegisteredWhateverOpenWithSays) {
    for (int allow : {0, 1}) {
        SCOPED_TRACE(allow);
        ShellIntegration shell = Shell();
        // Both passes share one registry and one home, so each first takes away what the last one
        // registered.
        shell.RegisterOpenWithList(false);
        shell.RegisterApplicationCommand(AppCommand::Remove);
        settings.AllowOpenWith = allow;
        RegisterAtStart(settings, shell);
        EXPECT_TRUE(registry.OpenKey(HKCR, "Applications\\zimra\\shell\\open\\command").ok());
        EXPECT_EQ(registry.OpenKey(HKCR, ".avi\\OpenWithList\\zimra").ok(), allow == 1);
        EXPECT_EQ(fs::exists(home.Applications() / "zimra-open-with.desktop"), allow == 1);
    }
}

TEST_F(ShellHome, AfterTheRegistryIsClearedNothingIsAddedOnlyTakenAway) {
    ShellIntegration shell = Shell();
    shell.RegisterOpenWithList(true);
    shell.RegisterApplicationCommand(AppCommand::Register);
    // Set after shell was built and has registered: the existing object has to heed it, stop
    // adding, and still remove what is there.
    settings.bRegistryCleared = 1;
    shell.RegisterOpenWithList(false);
    shell.RegisterApplicationCommand(AppCommand::Remove);
    const auto files = TreeOf(home.home);
    shell.RegisterOpenWithList(true);
    shell.RegisterApplicationCommand(AppCommand::Register);
    EXPECT_EQ(registry.OpenKey(HKCR, ".avi\\OpenWithList\\zimra").status, RegStatus::NotFound);
    EXPECT_EQ(registry.OpenKey(HKCR, "Applications\\zimra\\shell\\open\\command").status, RegStatus::NotFound);
    EXPECT_EQ(TreeOf(home.home), files);
    EXPECT_FALSE(fs::exists(home.Applications() / "zimra-open-with.desktop"));
}

TEST_F(ShellHome, TheDesktopFolderIsTheUsersOwnAndIsMadeOnlyForTheShortcut) {
    // The user's desktop is elsewhere, and does not exist yet.
    home.Write(home.home / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    fs::path desktop = home.home / "Schreibtisch";
    ShellIntegration shell = Shell();
    // The shortcut counts as available although its folder is missing. Asking for it or removing
    // it must not create the folder, and removal gives false because nothing was there.
    EXPECT_TRUE(shell.ShellItemAvailable());
    EXPECT_FALSE(shell.ShellItemExists(ShellItem::Desktop));
    EXPECT_FALSE(shell.RemoveShellItem(ShellItem::Desktop));
    EXPECT_FALSE(fs::exists(desktop));
    ASSERT_TRUE(shell.CreateShellItem(ShellItem::Desktop).ok());
    EXPECT_TRUE(fs::exists(desktop / "zimra.desktop"));
    EXPECT_FALSE(fs::exists(home.home / "Desktop" / "zimra.desktop"));
    EXPECT_TRUE(shell.ShellItemExists(ShellItem::Desktop));
    // Without xdg-user-dir the desktop is ~/Desktop.
    home.env.searchPath = "/nonexistent";
    ShellIntegration plain = Shell();
    // The first shortcut still lies in Schreibtisch, but this object looks in ~/Desktop and does
    // not see it.
    EXPECT_FALSE(plain.ShellItemExists(ShellItem::Desktop));
    ASSERT_TRUE(plain.CreateShellItem(ShellItem::Desktop).ok());
    EXPECT_TRUE(fs::exists(home.home / "Desktop" / "zimra.desktop"));
}

TEST_F(ShellHome, WithoutAHomeThereAreNoShellItems) {
    home.env = ShellEnvironment{};
    // The helper programs can still be looked up, so the missing home folders are the only reason
    // left to refuse.
    home.env.searchPath = "/usr/bin:/bin";
    ShellIntegration shell = Shell();
    EXPECT_FALSE(shell.ShellItemAvailable());
    for (ShellItem item : {ShellItem::Desktop, ShellItem::StartMenu, ShellItem::SendTo}) {
        EXPECT_FALSE(shell.ShellItemExists(item));
        EXPECT_FALSE(shell.CreateShellItem(item).ok());
        EXPECT_FALSE(shell.RemoveShellItem(item));
    }
    // Giving up for want of a folder is quiet.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ShellHome, AnEntryThatCannotBeWrittenShowsTheSaveError) {
    // The blocked paths lie under the fixture's own home and are carried over to each pass's new
    // home. The last case blocks no folder; there the line break in the program path makes the
    // entry impossible.
    const struct {
        const char* what;
        ShellItem item;
        fs::path blocked;  // made a file where a folder is needed
        std::string program;
    } cases[] = {
        {"menu item", ShellItem::StartMenu, home.Applications(), kProgram},
        {"Send To", ShellItem::SendTo, home.Applications(), kProgram},
        {"desktop shortcut", ShellItem::Desktop, home.home / "Desktop", kProgram},
        {"a program path no entry can name", ShellItem::StartMenu, {}, "/opt/a\nb/zimra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopHome fresh;
        home.env = fresh.env;
        std::swap(home.home, fresh.home);
        // After the swap fresh.home holds the fixture's own path. For the menu item the relative
        // part is .local/share/applications, which is then placed under the new home, so the
        // fixture's own folders stay whole for later cases.
        fs::path blocked = c.blocked.empty() ? fs::path() : home.home / fs::relative(c.blocked, fresh.home);
        if (!blocked.empty()) {
            // A plain file in place of a folder stops writes below it even for root, which missing
            // permissions would not.
            fs::remove_all(blocked);
            home.Write(blocked, "not a folder");
        }
        messages.shown.clear();
        ShellIntegration shell = Shell(c.program);
        EXPECT_FALSE(shell.CreateShellItem(c.item).ok());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].caption, "Error");
        EXPECT_EQ(messages.shown[0].text, "IPersistFile->Save() Error");
        EXPECT_FALSE(shell.ShellItemExists(c.item));
        // The "Open With" registration fails silently.
        messages.shown.clear();
        // In the desktop shortcut case the applications folder is intact, so this call is not
        // blocked there. What holds for all four cases is that no message appears.
        shell.RegisterOpenWithList(true);
        EXPECT_TRUE(messages.shown.empty());
        std::swap(home.home, fresh.home);
    }
}

TEST_F(ShellHome, AMovedProgramIsNamedAnewAtTheNextRegistration) {
    Shell().RegisterOpenWithList(true);
    // Registering again rewrites the existing entry without a removal in between. The path is
    // quoted even when it has no space.
    Shell("/usr/bin/zimra").RegisterOpenWithList(true);
    std::string handler = home.Read(home.Applications() / "zimra-open-with.desktop");
    EXPECT_NE(handler.find("\nExec=\"/usr/bin/zimra\" %F\n"), std::string::npos) << handler;
}

}  // namespace
}  // namespace zimra
