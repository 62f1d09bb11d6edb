/*
 * Exercises the export's file layer on a real file system: how a mode and a media path become one
 * output path, how a file is created or replaced as a whole, how records are appended, and how two
 * paths are recognised as one file. The writing functions return an optional fault, so
 * ASSERT_FALSE on a call means that it succeeded; a fault carries an errno or a reason text. The
 * write tests work in temporary folders and compare the bytes of the target and, in several cases,
 * the names left in the folder. Failures are provoked by real means: permissions, links, a size
 * limit, a lock and a pipe.
 */
#include "session/export/export_files.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "session/settings.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using test::TempDir;

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> b = test::ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

// The names in a folder, to see that no temporary file is left behind.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator gives names in no particular order, so they are sorted to compare equal
    // to a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Lets writes beyond `bytes` fail with EFBIG for as long as it lives, the way
// a full disk or an exhausted quota makes a write fail part way.
class FileSizeLimit {
public:
    // The signal has to be ignored before the limit drops: a write beyond RLIMIT_FSIZE raises
    // SIGXFSZ, whose default action ends the process. Once it is ignored, the write returns EFBIG
    // instead.
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Starting from the old values keeps the hard limit. Only the soft limit is lowered, so
        // the destructor can raise it again without special rights.
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    // Undoes the constructor in reverse order, so that SIGXFSZ is still ignored while the low
    // limit is in force. Both settings apply to the whole process, which is why the tests keep the
    // object in a narrow block around a single call.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    // Stays false when the limit could not be set. Tests assert it first, since without the limit
    // the write would succeed and the test would say nothing about failures.
    bool ok_ = false;
};

// One row for ExportFilePath. A row with errno 0 and an empty reason expects success; a fault has
// one of the two, not both. The expected path is empty for faults with a reason, but complete for
// ENAMETOOLONG.
struct PathCase {
    const char* what;
    int mode;
    std::string exportPath;
    std::string exportFile;
    std::string media;
    std::string expected;     // the path, also when there is a fault
    int errorNumber;          // expected fault errno, 0 none
    std::string_view reason;  // expected fault reason, empty none
};

TEST(ExportFilePath, EachModeNamesItsFile) {
    // 300 characters exceed the 255 bytes that common file systems allow for one name.
    const std::string longName(300, 'n');
    // The folder has 4091 characters, and "/clip.txt" brings the path to 4100, past the 4096 that
    // Linux allows for a path with its closing NUL.
    const std::string longFolder = "/" + std::string(4090, 'd');
    const std::string longFile = "/" + std::string(5000, 'f');
    // Modes 1 and 2 swap the last extension for ".txt", and mode 3 takes ExportFile as it stands.
    // A dot at the very start of a name begins no extension. So "..wav" loses ".wav", keeps "."
    // and gives "..txt", while ".." has nothing to lose and gives "...txt". A separator is added
    // after any folder that is not empty, hence "/out//clip.txt" for "/out/".
    const std::vector<PathCase> cases = {
        {"beside the media file", 1, "", "", "/movies/memento.avi", "/movies/memento.txt", 0, {}},
        {"no extension", 1, "", "", "/m/clip", "/m/clip.txt", 0, {}},
        {"only the last extension goes", 1, "", "", "/x/a.b.avi", "/x/a.b.txt", 0, {}},
        {"a leading dot is part of the name", 1, "", "", "/x/.hidden", "/x/.hidden.txt", 0, {}},
        {"relative media path", 1, "", "", "rel/dir/clip.mpg", "rel/dir/clip.txt", 0, {}},
        {"bare media name", 1, "", "", "clip.mpg", "clip.txt", 0, {}},
        {"into the folder", 2, "/out", "", "/a/b/clip.mpg", "/out/clip.txt", 0, {}},
        {"empty folder is the current one", 2, "", "", "/a/b/clip.mpg", "clip.txt", 0, {}},
        {"folder ending in a slash", 2, "/out/", "", "/a/clip.mpg", "/out//clip.txt", 0, {}},
        {"folder with dots chosen by the user", 2, "/out/../keep", "", "/a/clip.mpg", "/out/../keep/clip.txt", 0, {}},
        {"append file", 3, "/ignored", "/x/all.txt", "/a/clip.mpg", "/x/all.txt", 0, {}},
        {"append without a file", 3, "", "", "/a/clip.mpg", "", 0, kReasonNoExportFile},
        {"no mode", 0, "/out", "/x/all.txt", "/a/clip.mpg", "", 0, kReasonNoMode},
        {"unknown mode", 4, "/out", "/x/all.txt", "/a/clip.mpg", "", 0, kReasonNoMode},
        {"media path naming a folder", 1, "", "", "/x/", "", 0, kReasonNoName},
        // Names of dots give plain names of dots in the same folder.
        {"media name of two dots and an extension", 1, "", "", "/x/..wav", "/x/..txt", 0, {}},
        {"media name of three dots and an extension", 1, "", "", "/x/...wav", "/x/...txt", 0, {}},
        {"dots into the folder", 2, "/out", "", "/a/..wav", "/out/..txt", 0, {}},
        {"a bare name of dots", 1, "", "", "...wav", "...txt", 0, {}},
        {"media name of dots", 2, "/out", "", "/x/..", "/out/...txt", 0, {}},
        {"name too long for the file system", 1, "", "", "/m/" + longName, "/m/" + longName + ".txt", ENAMETOOLONG, {}},
        {"path too long, never cut", 2, longFolder, "", "/a/clip.mpg", longFolder + "/clip.txt", ENAMETOOLONG, {}},
        {"append path too long, never cut", 3, "", longFile, "/a/clip.mpg", longFile, ENAMETOOLONG, {}},
    };
    for (const PathCase& c : cases) {
        CAppSettings s;
        s.ExportMode = c.mode;
        s.ExportPath = c.exportPath;
        s.ExportFile = c.exportFile;
        ExportPathResult r = ExportFilePath(s, c.media);
        // Compared before looking at the fault, because a path that is too long must still come
        // back whole along with its fault.
        EXPECT_EQ(r.path, c.expected) << c.what;
        if (c.errorNumber == 0 && c.reason.empty()) {
            EXPECT_FALSE(r.fault) << c.what;
            continue;
        }
        ASSERT_TRUE(r.fault) << c.what;
        // Both members are compared for either kind of fault, so a reason must come with errno 0
        // and an errno with an empty reason.
        EXPECT_EQ(r.fault->errorNumber, c.errorNumber) << c.what;
        EXPECT_EQ(r.fault->reason, c.reason) << c.what;
    }
}

TEST(ExportFilePath, OnlyPlainNamesJoinAFolder) {
    // The name must be one plain component. A slash or ".." gives kReasonLeavesFolder, even for
    // "sub/clip.txt", which would stay below the folder. An empty name, "." or a name holding a
    // NUL gives kReasonNoName. A refused name yields an empty path. The sv suffix on "a\0b" keeps
    // the characters after the NUL, which a conversion from a plain literal would lose.
    const struct {
        std::string_view folder, name, path, reason;
    } cases[] = {
        {"/out/", "clip.txt", "/out/clip.txt", {}},
        {"/out", "clip.txt", "/out/clip.txt", {}},
        {"", "clip.txt", "clip.txt", {}},
        {"/out/", "../etc/passwd", "", kReasonLeavesFolder},
        {"/out/", "/etc/passwd", "", kReasonLeavesFolder},
        {"/out/", "..", "", kReasonLeavesFolder},
        {"/out/", "sub/clip.txt", "", kReasonLeavesFolder},
        {"/out/", "", "", kReasonNoName},
        {"/out/", ".", "", kReasonNoName},
        {"/out/", "a\0b"sv, "", kReasonNoName},
    };
    for (const auto& c : cases) {
        ExportPathResult r = JoinInFolder(c.folder, c.name);
        EXPECT_EQ(r.path, c.path) << c.name;
        if (c.reason.empty()) {
            EXPECT_FALSE(r.fault) << c.name;
        } else {
            ASSERT_TRUE(r.fault) << c.name;
            EXPECT_EQ(r.fault->reason, c.reason) << c.name;
        }
    }
}

TEST(WriteNewFile, CreatesTheFileAndLeavesNothingElse) {
    TempDir dir;
    std::string path = (dir.path() / "clip.txt").string();
    // The last argument says whether an existing file may be replaced.
    ASSERT_FALSE(WriteNewFile(path, "row\r\n", false));
    EXPECT_EQ(ReadText(path), "row\r\n");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"clip.txt"});

    // An empty export is an empty file.
    std::string empty = (dir.path() / "empty.txt").string();
    ASSERT_FALSE(WriteNewFile(empty, "", false));
    EXPECT_TRUE(fs::exists(empty));
    EXPECT_EQ(fs::file_size(empty), 0u);
}

TEST(WriteNewFile, ReplacesOnlyWhenAllowed) {
    TempDir dir;
    std::string path = dir.Write("clip.txt", "old"sv);

    std::optional<ExportFault> refused = WriteNewFile(path, "new", false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->errorNumber, EEXIST);
    EXPECT_EQ(ReadText(path), "old");

    ASSERT_FALSE(WriteNewFile(path, "new", true));
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"clip.txt"});
}

TEST(WriteNewFile, AReplacedFileKeepsItsPermissions) {
    TempDir dir;
    // A file created anew under a umask of 022 could not come out as 0664, and the usual 0644 is
    // not among these modes. The rounds therefore pass only if the old file's bits carry over to
    // the result.
    for (mode_t mode : {0600, 0640, 0664, 0604}) {
        std::string path = dir.Write("clip.txt", "old"sv);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_FALSE(WriteNewFile(path, "new", true)) << std::oct << mode;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // st_mode also holds the file type, which the mask removes.
        EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
        EXPECT_EQ(ReadText(path), "new");
    }
}

TEST(WriteNewFile, AReadOnlyFileIsNeverReplaced) {
    TempDir dir;
    // No write permission for anybody: read-only, for root as well.
    std::string path = dir.Write("clip.txt", "kept"sv);
    // Replacing a name by rename needs write permission on the folder, not on the file. A
    // read-only file is therefore kept only if its own mode is looked at, and for root the mode
    // bits have to be examined directly, since ordinary access checks let root write.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::optional<ExportFault> refused = WriteNewFile(path, "new", true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->errorNumber, EACCES);
    EXPECT_EQ(ReadText(path), "kept");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"clip.txt"});

    // Writable by its owner only: another user may not replace it, even in a
    // folder where that user may create files. Root may.
    std::string owners = dir.Write("owners.txt", "kept"sv);
    ASSERT_EQ(::chmod(owners.c_str(), 0644), 0);
    // Giving a file to another user takes root, so each kind of account checks what it can. Root
    // replaces a 0644 file owned by ID 65534; an ordinary user removes the write bit from a file
    // of its own and gets EACCES.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(owners.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(WriteNewFile(owners, "new", true));
        EXPECT_EQ(ReadText(owners), "new");
    } else {
        ASSERT_EQ(::chmod(owners.c_str(), 0444), 0);
        std::optional<ExportFault> denied = WriteNewFile(owners, "new", true);
        ASSERT_TRUE(denied);
        EXPECT_EQ(denied->errorNumber, EACCES);
        EXPECT_EQ(ReadText(owners), "kept");
    }
}

TEST(WriteNewFile, NeverWritesThroughALinkOutOfTheFolder) {
    // The link and its target live in separate folders, so a write that followed the link would
    // show up in the other one.
    TempDir outside, dir;
    std::string victim = outside.Write("victim.txt", "precious"sv);
    std::string link = (dir.path() / "clip.txt").string();
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);

    // Without overwrite the link counts as an existing file.
    std::optional<ExportFault> refused = WriteNewFile(link, "export", false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->errorNumber, EEXIST);

    // A dangling link is no way out either.
    std::string dangling = (dir.path() / "new.txt").string();
    std::string nowhere = (outside.path() / "created.txt").string();
    ASSERT_EQ(::symlink(nowhere.c_str(), dangling.c_str()), 0);
    EXPECT_TRUE(WriteNewFile(dangling, "export", false));
    // Opening with O_CREAT but without O_EXCL follows a dangling link and creates the file it
    // names; this would then exist.
    EXPECT_FALSE(fs::exists(nowhere));

    // Replacing puts a file where the link was; the link's target stays.
    ASSERT_FALSE(WriteNewFile(link, "export", true));
    // is_symlink looks at the name itself and does not follow it, so false means that the name now
    // belongs to a file of its own.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadText(link), "export");
    EXPECT_EQ(ReadText(victim), "precious");
}

TEST(WriteNewFile, FailuresLeaveTheFolderAsItWas) {
    TempDir dir;
    fs::create_directory(dir.path() / "clip.txt");
    std::optional<ExportFault> onFolder = WriteNewFile((dir.path() / "clip.txt").string(), "x", true);
    ASSERT_TRUE(onFolder);
    // Which errno a folder in the target's place gives is left open; the test only asks that one
    // is reported.
    EXPECT_NE(onFolder->errorNumber, 0);
    EXPECT_TRUE(fs::is_directory(dir.path() / "clip.txt"));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"clip.txt"});

    // A missing parent folder is not created on the way; the call fails with ENOENT.
    std::optional<ExportFault> noFolder = WriteNewFile((dir.path() / "missing" / "clip.txt").string(), "x", true);
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->errorNumber, ENOENT);
}

TEST(WriteNewFile, InterruptedReplacementKeepsThePreviousFile) {
    TempDir dir;
    std::string path = dir.Write("clip.txt", "previous export"sv);
    std::string big(64 * 1024, 'r');
    std::optional<ExportFault> fault;
    {
        // Of the 65536 bytes at most 1000 can be written, so the failure comes part way. The block
        // lifts the limit before the results are examined, and the fault is declared outside it to
        // outlive it.
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.ok());
        fault = WriteNewFile(path, big, true);
    }
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->errorNumber, EFBIG);
    // The old text survives only if the target is left alone until the new text is complete. The
    // list of names then shows that the partial copy was removed.
    EXPECT_EQ(ReadText(path), "previous export");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"clip.txt"});
}

TEST(AppendToFile, AddsWholeRecords) {
    TempDir dir;
    std::string path = (dir.path() / "all.txt").string();
    ASSERT_FALSE(AppendToFile(path, "one\r\n"));
    // An empty text is no fault: here it adds nothing, and below it still creates a file that was
    // missing.
    ASSERT_FALSE(AppendToFile(path, ""));
    ASSERT_FALSE(AppendToFile(path, "two\r\n"));
    EXPECT_EQ(ReadText(path), "one\r\ntwo\r\n");

    std::string fresh = (dir.path() / "fresh.txt").string();
    ASSERT_FALSE(AppendToFile(fresh, ""));
    EXPECT_TRUE(fs::exists(fresh));
}

TEST(AppendToFile, InterruptedAppendLeavesThePreviousContent) {
    TempDir dir;
    std::string path = dir.Write("all.txt", "record 1\r\n"sv);
    // The file already holds 10 bytes, so under a limit of 30 only 20 of these 100 fit before
    // EFBIG. The last check passes only if those 20 are taken off again and the file is back to
    // its 10 bytes.
    std::string record(100, 'r');
    std::optional<ExportFault> fault;
    {
        // Room for part of the record only.
        FileSizeLimit limit(30);
        ASSERT_TRUE(limit.ok());
        fault = AppendToFile(path, record);
    }
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->errorNumber, EFBIG);
    EXPECT_EQ(ReadText(path), "record 1\r\n");
}

TEST(AppendToFile, WaitsForAnotherExportToFinish) {
    TempDir dir;
    std::string path = dir.Write("all.txt", "record 1\r\n"sv);
    // An flock lock belongs to the open file, not to the process. This separate descriptor
    // therefore competes with the one AppendToFile opens, although both are in the same process.
    int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    // Held for longer than the wait allows: the record is not written.
    std::optional<ExportFault> fault = AppendToFile(path, "record 2\r\n", std::chrono::milliseconds(30));
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->errorNumber, EWOULDBLOCK);
    EXPECT_EQ(ReadText(path), "record 1\r\n");

    // Released while the append waits: the record follows the holder's.
    std::thread other([&] {
        // Gives the main thread time to reach the lock and wait there.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string theirs = "record 2\r\n";
        // The lock is advisory, so this descriptor can write while the other one holds it. The
        // holder must be closed last: closing it releases the lock, and doing so before the write
        // would let record 3 in ahead of record 2.
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        EXPECT_EQ(::write(fd, theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
        ::close(fd);
        ::close(holder);
    });
    // Uses the default wait, which has to be longer than the 200 ms the other thread sleeps.
    std::optional<ExportFault> waited = AppendToFile(path, "record 3\r\n");
    // The join comes before the checks, because an early return with the thread still joinable
    // would end the program.
    other.join();
    EXPECT_FALSE(waited);
    EXPECT_EQ(ReadText(path), "record 1\r\nrecord 2\r\nrecord 3\r\n");
}

TEST(AppendToFile, OnlyRegularFilesAreAppendedTo) {
    TempDir dir;
    std::optional<ExportFault> onFolder = AppendToFile(dir.path().string(), "x");
    ASSERT_TRUE(onFolder);
    EXPECT_EQ(onFolder->errorNumber, EISDIR);

    // A pipe without a reader must neither hang the export nor take its text.
    std::string pipe = (dir.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A plain open of a pipe for writing blocks until a reader appears, which would hang the test
    // here. Any fault is accepted.
    EXPECT_TRUE(AppendToFile(pipe, "x"));
}

TEST(SameExistingFile, ComparesFilesNotNames) {
    TempDir dir;
    std::string a = dir.Write("a.avi", "x"sv);
    std::string b = dir.Write("b.avi", "x"sv);
    // Joining fs::path parts does not normalise them, so the "." stays and the two strings differ.
    std::string viaDots = (dir.path() / "." / "a.avi").string();
    std::string hard = (dir.path() / "hard.avi").string();
    // A hard link has a different name but the same device and inode, so comparing paths, even
    // resolved ones, would not find the match. File b has the same content as a, to show that
    // equal bytes do not count.
    ASSERT_EQ(::link(a.c_str(), hard.c_str()), 0);
    EXPECT_TRUE(SameExistingFile(a, viaDots));
    EXPECT_TRUE(SameExistingFile(a, hard));
    EXPECT_FALSE(SameExistingFile(a, b));
    EXPECT_FALSE(SameExistingFile(a, (dir.path() / "missing").string()));
}

}  // namespace
}  // namespace zimra
