// The install tree: `cmake --install` into a temporary prefix puts the
// programs, the codec data file, the desktop entry, the icons and the manual
// page where they belong, and the installed program finds its data there.
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "platform/shell/desktop_entry.h"
#include "support/riff_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

namespace fs = std::filesystem;
using test::CommandResult;
using test::RunCommand;
using test::ShellQuote;
using test::TempDir;

std::string ReadText(const fs::path& p) {
    std::vector<uint8_t> b = test::ReadFileBytes(p.string());
    return std::string(b.begin(), b.end());
}

// One installation for all the tests of this program.
class InstallTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new TempDir;
        installed_ = RunCommand("cmake --install " + ShellQuote(ZIMRA_BINARY_DIR) + " --prefix " +
                                ShellQuote(prefix_->path().string()));
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(installed_.status, 0) << installed_.out << installed_.err; }
    static fs::path Prefix() { return prefix_->path(); }

    static TempDir* prefix_;
    static CommandResult installed_;
};
TempDir* InstallTree::prefix_ = nullptr;
CommandResult InstallTree::installed_;

TEST_F(InstallTree, HoldsEveryFileWhereItBelongs) {
    std::set<std::string> expected = {
        "bin/zimra-cli",
        "bin/zimra-cli-codecs",
        "share/zimra/Zimra25.dat",
        "share/applications/zimra.desktop",
        "share/icons/hicolor/scalable/apps/zimra.svg",
        "share/man/man1/zimra-cli.1",
    };
    if (ZIMRA_HAS_DESKTOP_PROGRAM) expected.insert("bin/zimra");
    if (ZIMRA_DRAWS_ICONS) {
        expected.insert("share/icons/hicolor/48x48/apps/zimra.png");
        expected.insert("share/icons/hicolor/256x256/apps/zimra.png");
    }
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(Prefix()))
        if (!e.is_directory()) files.insert(fs::relative(e.path(), Prefix()).string());
    EXPECT_EQ(files, expected);
    for (const char* program : {"bin/zimra-cli", "bin/zimra-cli-codecs", "bin/zimra"}) {
        if (!files.count(program)) continue;
        EXPECT_NE(fs::status(Prefix() / program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
    }
    EXPECT_EQ(ReadText(Prefix() / "share/zimra/Zimra25.dat"),
              ReadText(fs::path(ZIMRA_SOURCE_DIR) / "data/Zimra25.dat"));
}

TEST_F(InstallTree, TheInstalledProgramFindsItsDataFile) {
    // Started from a folder without a data file, from a program folder
    // without one: the installed data beside it is found.
    TempDir work;
    test::ByteVec wave = test::Riff(
        "WAVE", {test::Chunk("fmt ", test::WaveFormatEx({})), test::Chunk("data", test::LeBytes().zeros(17640))});
    std::string file = work.Write("tone.wav", wave);
    CommandResult r = RunCommand("cd " + ShellQuote(work.path().string()) +
                                 " && XDG_CONFIG_HOME=" + ShellQuote(work.path().string()) + " " +
                                 ShellQuote((Prefix() / "bin/zimra-cli").string()) + " --json " + ShellQuote(file));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("44100"), std::string::npos) << r.out;
}

TEST_F(InstallTree, TheInstalledConsoleListsTheCodecs) {
    // zimra-cli hands --codecs to the program installed beside it.
    TempDir work;
    CommandResult r = RunCommand("cd " + ShellQuote(work.path().string()) +
                                 " && XDG_CONFIG_HOME=" + ShellQuote(work.path().string()) + " " +
                                 ShellQuote((Prefix() / "bin/zimra-cli").string()) + " --codecs --json");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"kind\""), std::string::npos) << r.out.substr(0, 400);
}

TEST_F(InstallTree, TheManualPageRendersWithoutWarningsAndNamesEveryOption) {
    fs::path page = Prefix() / "share/man/man1/zimra-cli.1";
    CommandResult r = RunCommand("LC_ALL=C MANWIDTH=80 man --warnings -l " + ShellQuote(page.string()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Every option the program's help lists is in the manual.
    CommandResult help = RunCommand(ShellQuote((Prefix() / "bin/zimra-cli").string()) + " --help");
    ASSERT_EQ(help.status, 0);
    std::istringstream lines(help.out);
    std::string line;
    std::set<std::string> options;
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || start == 0 || line[start] != '-') continue;
        std::string option = line.substr(start, line.find_first_of(" ,", start) - start);
        options.insert(option);
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
    // The help was read: its first and last options were found.
    EXPECT_TRUE(options.count("--json") && options.count("--save-settings"));
}

TEST_F(InstallTree, TheDesktopEntryIsValidAndSaysWhatTheProgramsOwnSay) {
    fs::path entry = Prefix() / "share/applications/zimra.desktop";
    CommandResult r = RunCommand("desktop-file-validate " + ShellQuote(entry.string()));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    // The same lines as the launcher the program writes for itself, started
    // through the search path, and shown only where the program is installed.
    std::string text = ReadText(entry);
    std::optional<std::string> own = DesktopEntryText(DesktopEntryKind::Launcher, "zimra", {});
    ASSERT_TRUE(own);
    std::istringstream lines(*own);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("Exec=")) continue;
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << line;
    }
    EXPECT_NE(text.find("\nExec=zimra %F\n"), std::string::npos);
    EXPECT_NE(text.find("\nTryExec=zimra\n"), std::string::npos);
}

TEST_F(InstallTree, TheIconPicturesHaveTheirSizes) {
    if (!ZIMRA_DRAWS_ICONS) GTEST_SKIP() << "rsvg-convert was not found when the build was configured";
    for (int size : {48, 256}) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::vector<uint8_t> png =
            test::ReadFileBytes((Prefix() / "share/icons/hicolor" / name / "apps/zimra.png").string());
        ASSERT_GE(png.size(), 24u) << name;
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << name;
        auto be32 = [&](size_t at) {
            return static_cast<uint32_t>(png[at]) << 24 | static_cast<uint32_t>(png[at + 1]) << 16 |
                   static_cast<uint32_t>(png[at + 2]) << 8 | png[at + 3];
        };
        EXPECT_EQ(be32(16), static_cast<uint32_t>(size)) << name;  // IHDR width
        EXPECT_EQ(be32(20), static_cast<uint32_t>(size)) << name;  // IHDR height
    }
}

}  // namespace
}  // namespace zimra
