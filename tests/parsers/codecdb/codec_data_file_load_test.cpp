// Finding and reading the data file: the working directory first, then the
// program's directory, then the installed folder; size limits and the
// messages of a failed load.
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/message_sink.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/data_file_builder.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::DataFileSections;
using test::DataRow;
using test::RecordingMessages;
using test::TempDir;

// Runs the test body in another working directory and returns to the old one.
class WorkingDirectory {
public:
    // The old directory is stored in the initializer list, before the body changes it. The working
    // directory belongs to the whole process, so tests using this class must not run at the same
    // time in threads.
    explicit WorkingDirectory(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    // The tests declare this object after their TempDir objects. It is therefore destroyed first,
    // and the process has left the folder before the TempDir goes away.
    ~WorkingDirectory() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

// Makes a loadable file whose single video row has the given key. Looking up that key then tells
// which file was read: row 1 if it was this one, 0 if it was another.
std::string FileNaming(std::string_view fourcc) {
    DataFileSections s;
    s.video = DataRow(fourcc, "found here", "");
    return s.Text();
}

// The program directory is passed to the loader with its final slash, and the expected error text
// joins the file name straight onto it.
std::string Slash(const std::filesystem::path& dir) { return dir.string() + "/"; }

TEST(CodecDataFileLoad, WorkingDirectoryComesBeforeProgramDirectory) {
    TempDir work, program;
    work.Write("Zimra25.dat", FileNaming("WORK"));
    program.Write("Zimra25.dat", FileNaming("PROG"));
    WorkingDirectory cwd(work.path());
    CCodecDataFile file;
    RecordingMessages messages;
    ASSERT_TRUE(file.LoadCodecDataFile(messages, Slash(program.path())));
    EXPECT_EQ(file.FindVideoCodecRow("WORK"), 1);
    // Row 0 means not found, so the second file was not merged into the first.
    EXPECT_EQ(file.FindVideoCodecRow("PROG"), 0);
    // A successful load is silent.
    EXPECT_TRUE(messages.shown.empty());
}

TEST(CodecDataFileLoad, ProgramDirectoryWhenWorkingDirectoryHasNone) {
    TempDir work, program;
    program.Write("Zimra25.dat", FileNaming("PROG"));
    // A folder of that name is not a data file either.
    std::filesystem::create_directory(work.path() / "Zimra25.dat");
    WorkingDirectory cwd(work.path());
    CCodecDataFile file;
    RecordingMessages messages;
    // The folder in the working directory is passed over without ending the search, so the row
    // from the program's directory is found.
    ASSERT_TRUE(file.LoadCodecDataFile(messages, Slash(program.path())));
    EXPECT_EQ(file.FindVideoCodecRow("PROG"), 1);
}

TEST(CodecDataFileLoad, InstalledFolderAfterTheProgramDirectory) {
    // An installed program in PREFIX/bin keeps its data in PREFIX/share/zimra.
    TempDir work, prefix;
    // The installed folder is reached from the program directory, as PREFIX/bin/ leads to
    // PREFIX/share/zimra/. The bin folder must exist even though it holds no data file yet.
    std::filesystem::create_directories(prefix.path() / "bin");
    std::filesystem::create_directories(prefix.path() / "share" / "zimra");
    prefix.Write("share/zimra/Zimra25.dat", FileNaming("INST"));
    WorkingDirectory cwd(work.path());
    const std::string programDir = Slash(prefix.path() / "bin");
    {
        // A new object is used for each step, so a row left from an earlier load cannot make a
        // lookup succeed.
        CCodecDataFile file;
        RecordingMessages messages;
        ASSERT_TRUE(file.LoadCodecDataFile(messages, programDir));
        EXPECT_EQ(file.FindVideoCodecRow("INST"), 1);
        EXPECT_TRUE(messages.shown.empty());
    }
    // The program's own directory and the working directory still come first.
    prefix.Write("bin/Zimra25.dat", FileNaming("PROG"));
    {
        CCodecDataFile file;
        RecordingMessages messages;
        ASSERT_TRUE(file.LoadCodecDataFile(messages, programDir));
        EXPECT_EQ(file.FindVideoCodecRow("PROG"), 1);
    }
    // All three places now hold a file, and the working directory's one wins.
    work.Write("Zimra25.dat", FileNaming("WORK"));
    {
        CCodecDataFile file;
        RecordingMessages messages;
        ASSERT_TRUE(file.LoadCodecDataFile(messages, programDir));
        EXPECT_EQ(file.FindVideoCodecRow("WORK"), 1);
    }
}

TEST(CodecDataFileLoad, OpenErrorNamesTheProgramDirectoryPath) {
    TempDir work, program;
    WorkingDirectory cwd(work.path());
    CCodecDataFile file;
    RecordingMessages messages;
    EXPECT_FALSE(file.LoadCodecDataFile(messages, Slash(program.path())));
    // Three places are tried but one message is shown, and it names the path in the program's
    // directory.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Load Data");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    std::string expected = "Error opening Data file " + Slash(program.path()) +
                           "Zimra25.dat:\nThis file must be available in the current working dir or the .exe dir.\n"
                           "Please ensure you are not attempting to run Zimra from inside a ZIP file.\n"
                           "System error message text follows:\n\n" +
                           SystemErrorText(ENOENT);
    // The temporary path and the system text vary in length, so the expected text is cut to the
    // same limit as the message.
    EXPECT_EQ(messages.shown[0].text, expected.substr(0, kMaxMessageLength));
}

// The upper limit is inclusive: a file of exactly kMaxFileSize bytes loads and one byte more is
// refused. An empty file is refused with the same message.
TEST(CodecDataFileLoad, FileSizeLimits) {
    const std::string body = DataFileSections{}.Text();
    const struct {
        size_t size;
        bool loads;
    } cases[] = {{0, false}, {CCodecDataFile::kMaxFileSize, true}, {CCodecDataFile::kMaxFileSize + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir work;
        // The padding goes in front, where it merely lengthens the text before the first header.
        // Size 0 is handled apart because subtracting the body's size from it would wrap around.
        work.Write("Zimra25.dat", c.size == 0 ? std::string() : std::string(c.size - body.size(), '#') + body);
        WorkingDirectory cwd(work.path());
        CCodecDataFile file;
        RecordingMessages messages;
        // The program directory does not exist, so a successful load can come only from the
        // working directory.
        EXPECT_EQ(file.LoadCodecDataFile(messages, "/nonexistent/"), c.loads);
        if (c.loads) {
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_EQ(file.FindVideoCodecRow("DIVX"), 1);
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].caption, "Load Data");
            // The message names the file without a directory, as it was found in the working
            // directory. It is also the only message: a file of a bad size there ends the search
            // instead of sending it on to the next place.
            EXPECT_EQ(messages.shown[0].text, "Invalid Data file: Zimra25.dat");
        }
    }
}

TEST(CodecDataFileLoad, ParseErrorShowsNoMessageOfItsOwn) {
    TempDir work;
    DataFileSections s;
    s.video += "MP42\tonly two TABs\t\r\n";
    work.Write("Zimra25.dat", s.Text());
    WorkingDirectory cwd(work.path());
    CCodecDataFile file;
    RecordingMessages messages;
    // The result is the only sign of a parse error here. Whoever calls the loader reports it
    // through ShowCodecDataFileFatal, which the next test covers.
    EXPECT_FALSE(file.LoadCodecDataFile(messages, "/nonexistent/"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST(CodecDataFileLoad, FatalMessageUsesStopIcon) {
    RecordingMessages messages;
    // The fatal message is a step separate from loading. After a failed open or a bad size it
    // therefore comes as a second message, after the loader's own.
    ShowCodecDataFileFatal(messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Fatal Error");
    EXPECT_EQ(messages.shown[0].text, "Error processing codec data base file.");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Stop);
}

}  // namespace
}  // namespace zimra
