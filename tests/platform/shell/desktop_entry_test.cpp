// The desktop entries' text: the program path as an Exec argument, and
// entries that the desktop's own validator and launcher accept.
#include "platform/shell/desktop_entry.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::RunCommand;
using test::ShellQuote;
using test::TempDir;

TEST(ExecArgument, QuotesAndEscapesThePath) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/usr/bin/zimra", R"("/usr/bin/zimra")"},
        {"/opt/my apps/zimra", R"("/opt/my apps/zimra")"},
        // Inside the quotes a backslash escapes ", `, $ and \; the string
        // escapes then double every backslash.
        {"/opt/a\"b/zimra", R"("/opt/a\\"b/zimra")"},
        {"/opt/$HOME/`id`/zimra", R"("/opt/\\$HOME/\\`id\\`/zimra")"},
        {"/opt/back\\slash/zimra", R"("/opt/back\\\\slash/zimra")"},
        {"/opt/100%/zimra", R"("/opt/100%%/zimra")"},
        {"/opt/a;b=c#d/zimra", R"("/opt/a;b=c#d/zimra")"},
        {"/opt/\xC3\xA9t\xC3\xA9/zimra", "\"/opt/\xC3\xA9t\xC3\xA9/zimra\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExecArgument(c.path), c.expected) << c.path;
}

TEST(ExecArgument, RefusesWhatNoExecLineCanCarry) {
    for (const char* path :
         {"/opt/a\nExec=/bin/sh", "/opt/a\rb", "/opt/\x01/zimra", "/opt/\x7f", "/opt/\xFF/zimra", "/opt/\xC3/zimra"})
        EXPECT_EQ(ExecArgument(path), std::nullopt) << path;
    EXPECT_EQ(DesktopEntryText(DesktopEntryKind::Launcher, "/opt/a\nExec=/bin/sh", {}), std::nullopt);
}

TEST(DesktopEntryText, NamesTheProgramAndListsTypesOnlyInTheHandler) {
    std::optional<std::string> launcher =
        DesktopEntryText(DesktopEntryKind::Launcher, "/usr/bin/zimra", {"video/mpeg", "audio/mpeg"});
    ASSERT_TRUE(launcher);
    for (const char* line :
         {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Zimra\n", "\nComment=Zimra Codec Inspector\n",
          "\nExec=\"/usr/bin/zimra\" %F\n", "\nIcon=zimra\n", "\nCategories=AudioVideo;Video;Audio;\n"})
        EXPECT_NE(launcher->find(line), std::string::npos) << line;
    EXPECT_EQ(launcher->find("MimeType"), std::string::npos);
    EXPECT_EQ(launcher->find("NoDisplay"), std::string::npos);
    EXPECT_FALSE(EntryListsMimeTypes(*launcher));

    std::optional<std::string> handler =
        DesktopEntryText(DesktopEntryKind::Handler, "/usr/bin/zimra", {"video/mpeg", "audio/mpeg"});
    ASSERT_TRUE(handler);
    EXPECT_NE(handler->find("\nNoDisplay=true\n"), std::string::npos);
    EXPECT_NE(handler->find("\nMimeType=video/mpeg;audio/mpeg;\n"), std::string::npos);
    EXPECT_TRUE(EntryListsMimeTypes(*handler));
    std::optional<std::string> bare = DesktopEntryText(DesktopEntryKind::Handler, "/usr/bin/zimra", {});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->find("MimeType"), std::string::npos);
    EXPECT_FALSE(EntryListsMimeTypes(*bare));
}

TEST(DesktopEntryText, EntriesPassTheDesktopValidator) {
    TempDir dir;
    const std::vector<std::string> types = {"video/x-msvideo", "audio/x-wav", "video/mpeg", "audio/mpeg", "audio/ac3"};
    int checked = 0;
    for (const char* path : {"/usr/bin/zimra", "/opt/my \"odd\" $dir/back\\slash/100%/zimra"}) {
        for (DesktopEntryKind kind : {DesktopEntryKind::Launcher, DesktopEntryKind::Handler}) {
            std::optional<std::string> text = DesktopEntryText(kind, path, types);
            ASSERT_TRUE(text);
            std::string file = dir.Write("entry" + std::to_string(checked++) + ".desktop", *text);
            test::CommandResult r = RunCommand("desktop-file-validate " + ShellQuote(file));
            EXPECT_EQ(r.status, 0) << *text << r.out << r.err;
            EXPECT_EQ(r.out + r.err, "") << *text;
        }
    }
}

TEST(DesktopEntryText, TheDesktopLauncherStartsTheProgramWithTheFiles) {
    // A program at a path full of characters that the Exec line must quote:
    // started through GLib's own launcher, it must receive exactly the files.
    // (GLib does not take a doubled percent sign in the program's path, so
    // that one is left to the validator above.)
    TempDir dir;
    std::filesystem::path folder = dir.path() / "we $ird \"dir\" `x` back\\slash \xC3\xA9";
    std::filesystem::create_directories(folder);
    std::filesystem::path program = folder / "zimra";
    std::filesystem::path record = dir.path() / "arguments";
    {
        std::ofstream script(program);
        // Written aside and renamed, so that the record appears whole.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
               << ShellQuote(record.string() + ".part") << " && mv " << ShellQuote(record.string() + ".part") << " "
               << ShellQuote(record.string()) << "\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::optional<std::string> text = DesktopEntryText(DesktopEntryKind::Launcher, program.string(), {});
    ASSERT_TRUE(text);
    std::string entry = dir.Write("zimra.desktop", *text);
    std::string a = dir.Write("a file.avi", "x");
    std::string b = dir.Write("b;$HOME.mpg", "x");
    test::CommandResult r = RunCommand("gio launch " + ShellQuote(entry) + " " + ShellQuote(a) + " " + ShellQuote(b));
    ASSERT_EQ(r.status, 0) << r.err;
    // gio starts the program and returns without waiting for it: wait for
    // its record (a bound for a program that never runs, not a speed check).
    for (int i = 0; i < 6000 && !std::filesystem::exists(record); ++i) ::usleep(10000);
    std::vector<uint8_t> bytes = test::ReadFileBytes(record.string());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), a + "\n" + b + "\n");
}

}  // namespace
}  // namespace zimra
