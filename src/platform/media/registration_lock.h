// The lock that keeps two programs' changes of the codec registrations
// apart: a registration, or a server file's own registration call, holds it
// while it reads what is registered and writes its changes.
#pragma once

#include <chrono>
#include <filesystem>

namespace zimra::media {

class RegistrationLock {
public:
    RegistrationLock() = default;
    ~RegistrationLock();
    RegistrationLock(const RegistrationLock&) = delete;
    RegistrationLock& operator=(const RegistrationLock&) = delete;
    // Takes the lock in `folder` (the registry's folder, created when
    // missing). False when the folder cannot hold it or another program kept
    // it past the wait.
    bool Acquire(const std::filesystem::path& folder, std::chrono::milliseconds wait);

private:
    int fd_ = -1;
};

}  // namespace zimra::media
