/*
 * Drives the export engine in-process, with settings, result fields and recorded messages that the
 * tests can reach directly. A test sets the mode, format and target in the settings, then calls
 * the fixture's Export, which fills the fields and hands the media path to the engine. The outcome
 * is read from the written file, the recorded messages and the profile store. A failed export
 * switches ExportEnabled off and saves it, so a test that goes on afterwards has to switch it on
 * again and clear the messages. The later tests cover protected input files, text output and the
 * loading of custom format files.
 */
#include "session/export/export_engine.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/result_fields.h"
#include "session/export/export_setup.h"
#include "session/export/export_template.h"
#include "session/file_queue.h"
#include "session/settings.h"
#include "support/analysis_harness.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using test::RecordingMessages;
using test::TempDir;

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> b = test::ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

// Ends with an empty line, after which the loader adds the system's error text when there is one.
// The message for an empty format file stops right here.
const std::string kDisabledTail = "Exporting has been set to \"Disabled\"\n\n";

class ExportEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading also ties the settings to the store. The engine's save after a failure takes no
        // store of its own, and SavedExportEnabled reads the result from this one.
        settings.LoadSettings(store, dir.path().string() + "/");
        settings.ExportEnabled = 1;
    }
    // Fills the fields as an analysis of `mediaPath` would, and exports.
    bool Export(const std::string& mediaPath) {
        // The table is shared by all exports of a test, so it is emptied first to keep one file's
        // values out of the next file's row.
        fields.Clear();
        fields.SetField("FILE_NAME", 0, fs::path(mediaPath).filename().string());
        fields.SetField("FILE_NAME_WITH_PATH", 0, mediaPath);
        fields.SetField("VIDEO_BITRATE", 0, "1150");
        return engine.ExportCurrentFile(mediaPath);
    }
    std::string Media(const std::string& name) { return dir.Write(name, "RIFF media bytes"sv); }
    // Gives no value as long as nothing was saved, which differs from a saved 0.
    std::optional<uint32_t> SavedExportEnabled() { return store.GetInt("ExportEnabled"); }
    // Checks the two messages of a failed export and that exporting is off
    // and saved so.
    void ExpectExportFailure(const std::string& exportPath, const std::string& explanation) {
        // Exactly two messages are expected, so a test that provokes a second failure has to clear
        // the list in between. This ASSERT leaves only the helper, not the test that called it.
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[0].caption, "Export Error");
        EXPECT_EQ(messages.shown[0].text, "Error writing to export file " + exportPath + ":\n\n" + explanation);
        EXPECT_EQ(messages.shown[1].caption, "FYI");
        EXPECT_EQ(messages.shown[1].text, "Export mode is now set back to \"Disabled\".");
        EXPECT_EQ(messages.shown[1].icon, MessageIcon::Information);
        EXPECT_EQ(settings.ExportEnabled, 0);
        EXPECT_EQ(SavedExportEnabled(), 0u);
    }

    TempDir dir;
    MemoryProfileStore store;
    CAppSettings settings;
    CResultFieldTable fields;
    RecordingMessages messages;
    // Must stay the last member: the engine is built from the fields, settings and messages, and
    // members are constructed in the order they are declared.
    CExportEngine engine{fields, settings, messages};
};

TEST_F(ExportEngineTest, DisabledDoesNothing) {
    settings.ExportEnabled = 0;
    settings.ExportMode = kExportBeside;
    std::string media = Media("clip.avi");
    // Having nothing to do counts as success; false is kept for an export that was tried and
    // failed.
    EXPECT_TRUE(Export(media));
    EXPECT_FALSE(fs::exists(dir.path() / "clip.txt"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExportEngineTest, AppendModeAddsOneRowPerFile) {
    settings.ExportMode = kExportAppend;
    settings.ExportFile = (dir.path() / "all.txt").string();
    // The target does not exist before the first call, so append mode also has to create it.
    for (const char* name : {"a.avi", "b.mpg", "c.vob"}) ASSERT_TRUE(Export(Media(name)));
    std::string text = ReadText(settings.ExportFile);
    EXPECT_TRUE(text.starts_with("a.avi\t")) << text;
    size_t rows = 0;
    // Counts the row ends, a tab followed by "\r\n", and steps over their 3 characters so that
    // each one is counted once.
    for (size_t p = 0; (p = text.find("\t\r\n", p)) != std::string::npos; p += 3) ++rows;
    EXPECT_EQ(rows, 3u);
    EXPECT_NE(text.find("\r\nb.mpg\t"), std::string::npos);
    EXPECT_NE(text.find("\r\nc.vob\t"), std::string::npos);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExportEngineTest, BesideModeWithoutOverwriteFailsTheSecondTime) {
    settings.ExportMode = kExportBeside;
    settings.ExportOverwriteOk = 0;
    settings.ExportFormatSrc = kFormatNfo;
    std::string media = Media("clip.avi");
    std::string target = (dir.path() / "clip.txt").string();
    ASSERT_TRUE(Export(media));
    std::string first = ReadText(target);
    // The nfo format pads the name to 31 columns: 9 letters and 22 spaces.
    EXPECT_TRUE(first.starts_with("FILE_NAME" + std::string(22, ' ') + "clip.avi\r\n")) << first;

    EXPECT_FALSE(Export(media));
    ExpectExportFailure(target, std::strerror(EEXIST));
    // The refused second export must not have emptied or shortened the file.
    EXPECT_EQ(ReadText(target), first);

    // Exporting stays off for the files that follow.
    messages.shown.clear();
    // Returns true without writing, since the failure above left ExportEnabled at 0. Overwriting
    // plays no part, as next.txt does not exist.
    EXPECT_TRUE(Export(Media("next.avi")));
    EXPECT_FALSE(fs::exists(dir.path() / "next.txt"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExportEngineTest, BesideModeWithOverwriteReplaces) {
    settings.ExportMode = kExportBeside;
    settings.ExportOverwriteOk = 1;
    std::string media = Media("clip.avi");
    dir.Write("clip.txt", "an older export"sv);
    ASSERT_TRUE(Export(media));
    EXPECT_TRUE(ReadText((dir.path() / "clip.txt").string()).starts_with("clip.avi\t"));
}

TEST_F(ExportEngineTest, FolderModeWritesIntoTheFolder) {
    fs::create_directory(dir.path() / "out");
    fs::create_directory(dir.path() / "media");
    settings.ExportMode = kExportIntoFolder;
    settings.ExportPath = (dir.path() / "out").string();
    ASSERT_TRUE(Export(dir.Write("media/clip.mpg", "x"sv)));
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "clip.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "media" / "clip.txt"));

    // A folder that does not exist fails the export.
    settings.ExportPath = (dir.path() / "nowhere").string();
    // The engine does not create the folder, so opening the target fails with ENOENT and the
    // message names the full path it tried.
    EXPECT_FALSE(Export(dir.Write("media/other.mpg", "x"sv)));
    ExpectExportFailure((dir.path() / "nowhere" / "other.txt").string(), std::strerror(ENOENT));
}

TEST_F(ExportEngineTest, UnknownFormatChoiceWritesAnEmptyFile) {
    settings.ExportMode = kExportBeside;
    // A number that belongs to no format yields empty text, which is not an error: the file is
    // still made, with 0 bytes.
    settings.ExportFormatSrc = 7;
    ASSERT_TRUE(Export(Media("clip.avi")));
    EXPECT_EQ(fs::file_size(dir.path() / "clip.txt"), 0u);
}

TEST_F(ExportEngineTest, UnknownModeFails) {
    settings.ExportMode = 9;
    EXPECT_FALSE(Export(Media("clip.avi")));
    // Without a known mode there is no target, so the path in the message is empty and a colon
    // follows "export file " directly.
    ExpectExportFailure("", std::string(kReasonNoMode));
}

TEST_F(ExportEngineTest, NeverWritesOntoTheAnalysedFile) {
    // A text file analysed with the beside mode would be its own export file.
    const std::string content = "my notes, not an export";
    std::string media = dir.Write("notes.txt", content);
    settings.ExportMode = kExportBeside;
    settings.ExportOverwriteOk = 1;
    EXPECT_FALSE(Export(media));
    ExpectExportFailure(media, std::string(kReasonIsMediaFile));
    EXPECT_EQ(ReadText(media), content);

    // The folder mode aimed at the media file's own folder.
    messages.shown.clear();
    // Needed after the failure above: with exporting off, Export would return true without trying
    // anything and the check for false would fail. The same holds before the append case.
    settings.ExportEnabled = 1;
    settings.ExportMode = kExportIntoFolder;
    // The target becomes this folder plus notes.txt, the media file again, this time reached
    // through folder mode.
    settings.ExportPath = dir.path().string();
    EXPECT_FALSE(Export(media));
    EXPECT_EQ(ReadText(media), content);

    // The append mode aimed at the media file.
    messages.shown.clear();
    settings.ExportEnabled = 1;
    settings.ExportMode = kExportAppend;
    settings.ExportFile = media;
    EXPECT_FALSE(Export(media));
    ExpectExportFailure(media, std::string(kReasonIsMediaFile));
    EXPECT_EQ(ReadText(media), content);
}

TEST_F(ExportEngineTest, AppendingNeverWritesIntoAQueuedFile) {
    FileQueue queue;
    std::string first = Media("first.avi");
    std::string later = Media("later.avi");
    ASSERT_TRUE(queue.Append(first));
    ASSERT_TRUE(queue.Append(later));
    // The engine gets a pointer to a queue that lives in this test, so the queue must exist for as
    // long as exports are made with it.
    engine.SetQueue(&queue);
    settings.ExportMode = kExportAppend;
    settings.ExportFile = later;
    // The file being exported is first.avi and the target is later.avi, so a check against the
    // current media file alone would let this through.
    EXPECT_FALSE(Export(first));
    ExpectExportFailure(later, std::string(kReasonIsQueuedFile));
    EXPECT_EQ(ReadText(later), "RIFF media bytes");

    // Any other file is appended to.
    messages.shown.clear();
    settings.ExportEnabled = 1;
    settings.ExportFile = (dir.path() / "all.txt").string();
    EXPECT_TRUE(Export(first));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExportEngineTest, TheQueuesFilesAreLookedAtAgainAfterEachLoad) {
    FileQueue queue;
    std::string first = Media("first.avi");
    std::string next = Media("next.avi");
    std::string beyond = Media("beyond.avi");
    ASSERT_TRUE(queue.Append(first));
    engine.SetQueue(&queue);
    settings.ExportMode = kExportAppend;
    settings.ExportFile = (dir.path() / "all.txt").string();
    // This export makes the engine look at a queue holding only first.avi. If it went on using
    // that result after the next load, next.avi would not be protected.
    EXPECT_TRUE(Export(first));

    // A new load: the file now queued is protected, under any spelling.
    queue.Clear();
    ASSERT_TRUE(queue.Append(first));
    // Queued as "/./next.avi" but set as the export file without the "./", so the match has to be
    // made on the file itself and not on its name.
    ASSERT_TRUE(queue.Append(dir.path().string() + "/./next.avi"));
    settings.ExportFile = next;
    EXPECT_FALSE(Export(first));
    ExpectExportFailure(next, std::string(kReasonIsQueuedFile));
    EXPECT_EQ(ReadText(next), "RIFF media bytes");

    // Files of a later load that the queue does not hold yet.
    FileIdentities later;
    struct stat st {};
    ASSERT_EQ(::stat(beyond.c_str(), &st), 0);
    // The set takes what stat reports, not a path. beyond.avi is not appended to the queue, so
    // this set is the only thing that can protect it.
    later.Add(st);
    engine.SetLaterFiles(&later);
    messages.shown.clear();
    settings.ExportEnabled = 1;
    settings.ExportFile = beyond;
    EXPECT_FALSE(Export(first));
    ExpectExportFailure(beyond, std::string(kReasonIsQueuedFile));
    EXPECT_EQ(ReadText(beyond), "RIFF media bytes");
}

TEST_F(ExportEngineTest, TextOutputTakesTheExportInsteadOfAFile) {
    std::string got;
    // The receiver takes the place of the file even though beside mode is set, and its second
    // argument stands where the path would be in an error message.
    engine.SetTextOutput(
        [&](std::string_view text) {
            got += text;
            return true;
        },
        "(standard output)");
    settings.ExportMode = kExportBeside;
    ASSERT_TRUE(Export(Media("clip.avi")));
    EXPECT_TRUE(got.starts_with("clip.avi\t")) << got;
    EXPECT_FALSE(fs::exists(dir.path() / "clip.txt"));

    engine.SetTextOutput(
        [](std::string_view) {
            // The receiver reports failure by returning false and leaves the reason in errno, from
            // which the engine takes the explanation, just as for a file that cannot be written.
            errno = EPIPE;
            return false;
        },
        "(standard output)");
    EXPECT_FALSE(Export(Media("clip.avi")));
    ExpectExportFailure("(standard output)", std::strerror(EPIPE));
}

TEST_F(ExportEngineTest, CustomFormatFile) {
    settings.ExportMode = kExportBeside;
    settings.ExportFormatSrc = kFormatCustomFile;
    // Only a "#" at the very start of a line makes a comment, so " #not a comment" is kept. Real
    // line ends in the format file are dropped and only the written escapes produce one. The token
    // matches although it is in small letters.
    settings.ExportNameOfFileForFormat = dir.Write("format.txt",
                                                   "# my format\r\nName: %file_name%\\r\\n\r\n #not a comment\r\n"
                                                   "Rate: 50% of %VIDEO_BITRATE%\\n"sv);
    ASSERT_TRUE(Export(Media("clip.avi")));
    // In the last line the "%" after 50 opens a token that runs to the next "%". " of " is no
    // known name and gives ***ERROR***, VIDEO_BITRATE is then plain text, and the final "%" has no
    // partner, so it gives ***ERROR*** as well and takes the "\n" with it.
    EXPECT_EQ(ReadText((dir.path() / "clip.txt").string()),
              "Name: clip.avi\r\n #not a commentRate: 50***ERROR***VIDEO_BITRATE***ERROR***");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExportEngineTest, FormatTextIsLoadedOnceAndReused) {
    settings.ExportMode = kExportAppend;
    settings.ExportFile = (dir.path() / "all.txt").string();
    settings.ExportFormatSrc = kFormatCustomFile;
    std::string format = dir.Write("format.txt", "A:%FILE_NAME%\\n"sv);
    settings.ExportNameOfFileForFormat = format;
    ASSERT_TRUE(Export(Media("one.avi")));
    ASSERT_TRUE(settings.FormatText);

    // Edits to the file take effect only after another name is chosen.
    dir.Write("format.txt", "B:%FILE_NAME%\\n"sv);
    ASSERT_TRUE(Export(Media("two.avi")));
    // Storing the name that is already set keeps the loaded text, so three.avi is still written
    // with "A:" although the file now holds "B:".
    StoreFormatFileName(settings, format);
    ASSERT_TRUE(Export(Media("three.avi")));
    std::string other = dir.Write("other.txt", "C:%FILE_NAME%\\n"sv);
    // Another name drops the loaded text, and the next export reads the new file.
    StoreFormatFileName(settings, other);
    EXPECT_FALSE(settings.FormatText);
    ASSERT_TRUE(Export(Media("four.avi")));
    EXPECT_EQ(ReadText(settings.ExportFile), "A:one.avi\nA:two.avi\nA:three.avi\nC:four.avi\n");
}

// One format file that cannot be used and the message it must cause. A content of "" creates an
// empty file, while no content creates none; the two lead to different messages.
struct LoaderCase {
    const char* what;
    std::string name;                    // the format file, inside the test folder
    std::optional<std::string> content;  // none: the file does not exist
    bool folder;                         // the name is a folder
    std::string caption;
    std::string text;  // with %s for the file's path
};

TEST_F(ExportEngineTest, FormatFileLoaderFailures) {
    // A loader failure shows a single message, which itself says that exporting is now off, unlike
    // the two messages of a failed write. In the last row one byte remains after the comment is
    // removed, and that is treated as if nothing could be read.
    const std::vector<LoaderCase> cases = {
        {"missing", "missing.txt", std::nullopt, false, "Export Format File Loader",
         "Unable to open export format file %s:\n\n" + kDisabledTail + std::strerror(ENOENT)},
        {"a folder", "folder.txt", std::nullopt, true, "Export Format File Loader",
         "Unable to open export format file %s:\n\n" + kDisabledTail + std::strerror(EISDIR)},
        {"empty", "empty.txt", "", false, "Export Format File Loader",
         "Empty export format file %s:\n\n" + kDisabledTail},
        {"too large", "large.txt", std::string(kFormatFileMax + 1, 'x'), false, "Export Error",
         "Export format file %s too large (> 100KB)\n\n" + kDisabledTail},
        {"only comments", "comments.txt", "# one\r\n# two\r\n", false, "Export Error",
         "Export format file read error\n\n" + kDisabledTail + std::strerror(ENODATA)},
        {"one kept byte", "one.txt", "#c\nX", false, "Export Error",
         "Export format file read error\n\n" + kDisabledTail + std::strerror(ENODATA)},
    };
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        settings.ExportEnabled = 1;
        settings.ExportMode = kExportBeside;
        settings.ExportFormatSrc = kFormatCustomFile;
        // Text that is already loaded would be used again without opening the file, so it is
        // dropped to make the loader run for each case.
        settings.FormatText.reset();
        std::string path = (dir.path() / c.name).string();
        if (c.folder) fs::create_directory(path);
        if (c.content) dir.Write(c.name, *c.content);
        settings.ExportNameOfFileForFormat = path;

        EXPECT_FALSE(Export(Media("clip.avi")));
        std::string text = c.text;
        // Puts the real path in place of "%s"; the path is known only now, and the read error
        // texts have no such place.
        if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].caption, c.caption);
        EXPECT_EQ(messages.shown[0].text, text);
        EXPECT_EQ(settings.ExportEnabled, 0);
        EXPECT_EQ(SavedExportEnabled(), 0u);
        EXPECT_FALSE(settings.FormatText);
        // The format is loaded before the target is opened, so a failure leaves no empty export
        // file behind.
        EXPECT_FALSE(fs::exists(dir.path() / "clip.txt"));
    }
}

TEST_F(ExportEngineTest, FailedLoadDropsTheEarlierText) {
    settings.ExportFormatSrc = kFormatCustomFile;
    settings.ExportNameOfFileForFormat = (dir.path() / "missing.txt").string();
    // Calls the loader directly with text still present. The old text must be gone after the
    // failure, otherwise a later export could use a format that does not belong to the chosen
    // file.
    settings.FormatText = "left from before";
    EXPECT_FALSE(engine.LoadExportFormatFile());
    EXPECT_FALSE(settings.FormatText);
    EXPECT_EQ(settings.ExportEnabled, 0);
}

TEST_F(ExportEngineTest, FormatFileOfExactlyTheLimitLoads) {
    settings.ExportMode = kExportBeside;
    settings.ExportFormatSrc = kFormatCustomFile;
    // The largest size that is accepted; the "too large" case above has one byte more. The text
    // has no tokens or escapes, so every output byte is a plain "y".
    settings.ExportNameOfFileForFormat = dir.Write("format.txt", std::string(kFormatFileMax, 'y'));
    ASSERT_TRUE(Export(Media("clip.avi")));
    EXPECT_EQ(fs::file_size(dir.path() / "clip.txt"), kExportTextMax);
}

}  // namespace
}  // namespace zimra
