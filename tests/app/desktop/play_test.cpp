// Play with the associated player: the file goes to the desktop as a URL,
// only when it was recognised as media and is no program; failures say why.
#include <filesystem>
#include <gtest/gtest.h>

#include "app/desktop/main_window/commands.h"
#include "app/desktop/play/play_command.h"
#include "desktop_fixture.h"
#include "parsers/container/signatures.h"
#include "url_recorder.h"

namespace zimra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// The codes are checked out of numeric order, so each text has to be found by its code and not by
// its position. 0 is an entry with its own text; 99 and -1 have none and both fall back to
// "Unknown Error."
TEST(PlayCommand, ErrorTextsComeFromTheTableInItsOrder) {
    EXPECT_EQ(PlayErrorText(2), "The specified file was not found.");
    EXPECT_EQ(PlayErrorText(3), "The specified path was not found.");
    EXPECT_EQ(PlayErrorText(31), "There is no application associated with the given file name extension.");
    EXPECT_EQ(PlayErrorText(26), "A sharing violation occurred.");
    EXPECT_EQ(PlayErrorText(0), "The operating system is out of memory or resources.");
    EXPECT_EQ(PlayErrorText(99), "Unknown Error.");
    EXPECT_EQ(PlayErrorText(-1), "Unknown Error.");
}

// The container type is passed in by the caller, so the same clip.avi is offered as AVI and
// refused as unknown or empty.
TEST(PlayCommand, OnlyRecognisedMediaThatIsNoProgramIsOffered) {
    TempDir dir;
    std::string media = dir.Write("clip.avi", "RIFF"sv);
    EXPECT_TRUE(PlayAllowed(media, kContainerAvi));
    EXPECT_FALSE(PlayAllowed(media, kContainerUnknown));
    EXPECT_FALSE(PlayAllowed(media, kContainerEmpty));
    std::string program = dir.Write("clip.mpg", "x"sv);
    // Only the execute bit is added, under a media name and type, so this refusal depends on the
    // file's permissions.
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_FALSE(PlayAllowed(program, kContainerMpeg));
    // This file is not executable: its name alone refuses it, and the capital D shows that the
    // extension's case does not matter.
    std::string entry = dir.Write("player.Desktop", "x"sv);
    EXPECT_FALSE(PlayAllowed(entry, kContainerMpeg));
    // A file gone since its analysis is still offered: playing it says so.
    EXPECT_TRUE(PlayAllowed((dir.path() / "gone.avi").string(), kContainerAvi));
}

TEST(PlayCommand, FailuresShowThePathAndTheReason) {
    TempDir dir;
    RecordingMessages m;
    std::string gone = (dir.path() / "gone.avi").string();
    int opens = 0;
    // This opener counts its calls and refuses each one, so `opens` tells whether a failure was
    // found before or after asking the desktop.
    auto open = [&](const std::string&) {
        ++opens;
        return false;
    };
    PlayFile(gone, open, m);
    EXPECT_EQ(opens, 0);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].caption, "Play Failed");
    EXPECT_EQ(m.shown[0].text, "Unable to play file " + gone + "\r\nError text: \"The specified file was not found.\"");
    EXPECT_EQ(m.shown[0].icon, MessageIcon::Warning);

    // The file exists, so the opener is reached (`opens` goes from 0 to 1), and its false is
    // reported as a missing association.
    std::string odd = dir.Write("clip.zzq", "x"sv);
    PlayFile(odd, open, m);
    EXPECT_EQ(opens, 1);
    ASSERT_EQ(m.shown.size(), 2u);
    EXPECT_EQ(m.shown[1].text,
              "Unable to play file " + odd +
                  "\r\nError text: \"There is no application associated with the given file name extension.\"");

    // "plain" is a regular file used as a folder, which gives the path text instead of the file
    // text.
    std::string notFolder = dir.Write("plain", "x"sv) + "/inside.avi";
    PlayFile(notFolder, open, m);
    EXPECT_EQ(m.shown.back().text,
              "Unable to play file " + notFolder + "\r\nError text: \"The specified path was not found.\"");

    // An empty path is ignored silently: the count stays at the 3 messages shown above.
    PlayFile("", open, m);
    EXPECT_EQ(m.shown.size(), 3u);
}

TEST_F(DesktopTest, PlayHandsTheFileToTheDesktopAsAUrl) {
    std::string path = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(path);
    CMainWindow& w = Window();
    w.SetUrlOpener(OpenWithDesktop);
    UrlRecorder files(QStringLiteral("file"));

    // Without a file the command is disabled and does nothing.
    w.RunCommand(kCmdPlay);
    EXPECT_TRUE(files.opened.isEmpty());
    EXPECT_FALSE(w.Action(kCmdPlay)->isEnabled());

    w.LoadFromCommandLine({path});
    ASSERT_TRUE(w.Action(kCmdPlay)->isEnabled());
    // A disabled QAction ignores trigger(), hence the assertion on its state first.
    w.Action(kCmdPlay)->trigger();
    ASSERT_EQ(files.opened.size(), 1);
    EXPECT_EQ(files.opened[0], QUrl::fromLocalFile(QString::fromStdString(path)));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DesktopTest, PlayingAFileDeletedAfterItsAnalysisSaysItIsGone) {
    std::string src = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(src);
    std::string path = (dir.path() / "soon-gone.avi").string();
    // The test deletes its file, so it works on a copy and leaves the sample alone.
    fs::copy_file(src, path);
    CMainWindow& w = Window();
    int opens = 0;
    // This opener would report success, so the message below can only come from the check made
    // before it is called.
    w.SetUrlOpener([&](const std::string&) { return ++opens > 0; });
    w.LoadFromCommandLine({path});
    // The removal must come after loading, since the analysis needs the file, and before the
    // command runs.
    fs::remove(path);
    w.RunCommand(kCmdPlay);
    EXPECT_EQ(opens, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Unable to play file " + path + "\r\nError text: \"The specified file was not found.\"");
}

}  // namespace
}  // namespace zimra::test
