#include "platform/process.h"

#include <climits>
#include <cstdlib>
#include <malloc.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zimra {

std::string ProgramPath() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string ProgramDirectory() {
    std::string path = ProgramPath();
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// Password database lookups use a buffer of this size.
constexpr size_t kPasswdBufferBytes = 16384;

}  // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buf(kPasswdBufferBytes);
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

namespace {

// Larger than any one buffer of a file's analysis (at most a mebibyte each),
// so that none is mapped on its own; 32 MiB is the largest mapping threshold
// the allocator takes.
constexpr int kKeptFreeBytes = 32 << 20;

}  // namespace

void KeepFreedMemoryForReuse() {
    (void)::mallopt(M_MMAP_THRESHOLD, kKeptFreeBytes);
    (void)::mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
}

}  // namespace zimra
