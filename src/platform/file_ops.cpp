/*
 * Thin wrappers over POSIX calls that report failure as an errno value instead of throwing it.
 * ReplaceFile is the central path: it fills a temporary file through WriteAll, makes it durable,
 * renames it over the target and then lets SyncFolder flush the directory entry. MakeFolders is
 * separate and has to run first when the target's folder may be missing.
 */
#include "platform/file_ops.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zimra {

int MakeFolders(const std::filesystem::path& folder, mode_t mode) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        // For "/a/b" the loop tries "/", then "/a", then "/a/b". Folders already there report
        // EEXIST and are only checked, so `mode` touches new ones alone.
        partial /= part;
        if (::mkdir(partial.c_str(), mode) == 0) continue;
        if (errno != EEXIST) return errno;
        struct stat st {};
        if (::stat(partial.c_str(), &st) != 0) return errno;
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    }
    return 0;
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Best effort: the rename has happened; some file systems refuse fsync on a folder.
    (void)::fsync(fd);
    ::close(fd);
}

int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // A write may take only part of the data, so the view shrinks by what was taken and the
        // loop goes on with the rest.
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

int ReplaceFile(const std::filesystem::path& path, std::string_view text, mode_t mode) {
    // The temporary name sits beside the target because a rename cannot cross file systems.
    std::string temporary = path.string() + ".new-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = WriteAll(fd, text);
    // mkostemp creates the file with owner-only access; fchmod then sets `mode` exactly,
    // unaffected by the umask.
    if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
    // The contents must reach the disk before the rename, or a crash could leave the new name on
    // an incomplete file.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        (void)::unlink(temporary.c_str());
        return error;
    }
    SyncFolder(path.parent_path());
    return 0;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes) {
    // O_NONBLOCK keeps the open from hanging on a FIFO before the regular-file check can reject
    // it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) error = errno;
    else if (!S_ISREG(st.st_mode)) error = EINVAL;
    else if (static_cast<uint64_t>(st.st_size) > maxBytes) error = EFBIG;
    std::string text;
    if (error == 0) {
        // Read to the end rather than trusting the size: the file may grow.
        char buf[16384];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            if (n == 0) break;
            if (text.size() + static_cast<size_t>(n) > maxBytes) {
                error = EFBIG;
                break;
            }
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (error != 0) {
        // Set after the close, which could itself have changed errno.
        errno = error;
        return std::nullopt;
    }
    return text;
}

}  // namespace zimra
