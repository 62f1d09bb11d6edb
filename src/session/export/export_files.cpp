#include "session/export/export_files.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "session/settings.h"

namespace zimra {

namespace {

// Names tried for the temporary file of one write before giving up.
constexpr int kTempNameAttempts = 64;
// How often a held append lock is tried again.
constexpr long kLockRetryNanoseconds = 10'000'000;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

ExportFault Errno(int e) { return ExportFault{e, {}}; }
ExportFault Reason(std::string_view reason) { return ExportFault{0, std::string(reason)}; }

bool AllDots(std::string_view name) { return name.find_first_not_of('.') == std::string_view::npos; }

// Writes every byte; 0 on success, else the errno of the failing write.
int WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Renames `from` to `to` unless `to` exists, without a window in which
// another file could appear there.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the flag: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// 0 when this user may replace the existing regular file `st` at `path`,
// else the errno that says why not.
int ReplaceRefused(const std::string& path, const struct stat& st) {
    // Root's open() ignores the permission bits: a file that nobody may write
    // is read-only, and stays as it is.
    if ((st.st_mode & kAnyWriteBit) == 0) return EACCES;
    // The system's own check (permissions, access lists, read-only mounts);
    // opening without truncation changes nothing.
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// Takes the exclusive lock on `fd`, trying again while another holder keeps
// it, for at most `wait`; 0 or the errno of the last try.
int LockWithin(int fd, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        const int e = errno;
        if (e == EINTR) continue;
        if (e != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return e;
        const timespec pause{0, kLockRetryNanoseconds};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

std::string MediaBaseName(std::string_view mediaPath) {
    size_t slash = mediaPath.rfind('/');
    std::string_view name = slash == std::string_view::npos ? mediaPath : mediaPath.substr(slash + 1);
    if (AllDots(name)) return std::string(name);
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

ExportPathResult JoinInFolder(std::string_view folder, std::string_view name) {
    ExportPathResult r;
    if (name.empty() || name == ".") {
        r.fault = Reason(kReasonNoName);
        return r;
    }
    if (name == ".." || name.find('/') != std::string_view::npos) {
        r.fault = Reason(kReasonLeavesFolder);
        return r;
    }
    if (name.find('\0') != std::string_view::npos) {
        r.fault = Reason(kReasonNoName);
        return r;
    }
    r.path = std::string(folder);
    if (!r.path.empty() && r.path.back() != '/') r.path += '/';
    r.path += name;
    if (name.size() > kExportNameMax || r.path.size() > kExportPathMax) r.fault = Errno(ENAMETOOLONG);
    return r;
}

ExportPathResult ExportFilePath(const CAppSettings& settings, std::string_view mediaPath) {
    ExportPathResult r;
    std::string folder;
    switch (settings.ExportMode) {
    case kExportBeside: {
        size_t slash = mediaPath.rfind('/');
        if (slash != std::string_view::npos) folder = std::string(mediaPath.substr(0, slash + 1));
        break;
    }
    case kExportIntoFolder:
        // The whole of ExportPath is the folder; an empty one means the
        // current directory.
        folder = settings.ExportPath;
        if (!folder.empty()) folder += '/';
        break;
    case kExportAppend:
        if (settings.ExportFile.empty()) {
            r.fault = Reason(kReasonNoExportFile);
        } else {
            r.path = settings.ExportFile;
            if (r.path.size() > kExportPathMax) r.fault = Errno(ENAMETOOLONG);
        }
        return r;
    default: r.fault = Reason(kReasonNoMode); return r;
    }

    // A base name of dots still gives a plain name: "." and ".." become
    // "..txt" and "...txt".
    std::string base = MediaBaseName(mediaPath);
    if (base.empty()) {
        r.fault = Reason(kReasonNoName);
        return r;
    }
    return JoinInFolder(folder, base + ".txt");
}

bool SameExistingFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<ExportFault> WriteNewFile(const std::string& path, std::string_view bytes, bool replaceAllowed) {
    struct stat st;
    bool replacing = false;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!replaceAllowed) return Errno(EEXIST);
        if (S_ISREG(st.st_mode)) {
            if (int e = ReplaceRefused(path, st)) return Errno(e);
            replacing = true;
        }
    }

    size_t slash = path.rfind('/');
    std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
        temp = prefix + ".zimra-export-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) return Errno(errno);
    }
    if (fd < 0) return Errno(EEXIST);

    int e = WriteAll(fd, bytes);
    if (e == 0 && replacing && ::fchmod(fd, st.st_mode & kPermissionBits) != 0) e = errno;
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0) {
        if (replaceAllowed) {
            if (::rename(temp.c_str(), path.c_str()) != 0) e = errno;
        } else {
            e = RenameNoReplace(temp, path);
        }
    }
    if (e != 0) {
        ::unlink(temp.c_str());
        return Errno(e);
    }
    return std::nullopt;
}

std::optional<ExportFault> AppendToFile(const std::string& path, std::string_view bytes,
                                        std::chrono::milliseconds lockWait) {
    // Non-blocking so that a named pipe without a reader cannot hang the export.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return Errno(errno);
    auto fail = [fd](ExportFault fault) {
        ::close(fd);
        return fault;
    };

    struct stat st;
    if (::fstat(fd, &st) != 0) return fail(Errno(errno));
    if (!S_ISREG(st.st_mode)) return fail(Reason(kReasonNotRegular));
    // Another export appending to the same file at this moment would mix its
    // record with ours: wait until it is done.
    if (int e = LockWithin(fd, lockWait)) return fail(Errno(e));
    if (::fstat(fd, &st) != 0) return fail(Errno(errno));
    const off_t end = st.st_size;

    int e = WriteAll(fd, bytes);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (e != 0) {
        // Leave no half record behind.
        if (::ftruncate(fd, end) != 0) { /* the write's error is the one to tell */
        }
        return fail(Errno(e));
    }
    if (::close(fd) != 0) return Errno(errno);
    return std::nullopt;
}

}  // namespace zimra
