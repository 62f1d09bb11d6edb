/*
 * Keeps registrations apart with an exclusive flock on a file in the given folder, polled until a
 * deadline. The open descriptor is the lock, so closing it in the destructor lets the next program
 * in.
 */
#include "platform/media/registration_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/media/registrar.h"

namespace zimra::media {

namespace {
constexpr auto kLockPoll = std::chrono::milliseconds(10);
}  // namespace

RegistrationLock::~RegistrationLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool RegistrationLock::Acquire(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    // EEXIST passes for a plain file of that name too; the open below then fails.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    fd_ = ::open((folder / kRegistrationLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Tried before the clock is looked at, so a wait of zero still makes one attempt.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kLockPoll);
    }
    return true;
}

}  // namespace zimra::media
