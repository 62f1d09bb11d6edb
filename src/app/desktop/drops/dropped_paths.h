// Dropped names made into the files to queue: a folder stands for every file
// below it, in name order; a file stands for itself. Runs on a worker thread
// so that a folder of many thousand files keeps the window responsive.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zimra {

// The most files one drop yields; a larger tree is cut there.
inline constexpr size_t kMaxDroppedFiles = 1000000;

// The files of `dropped`, in order, folders expanded (regular files only,
// sorted by path; unreadable folders are passed over). Stops early, with
// what it has, when `cancel` is raised.
std::vector<std::string> ExpandDroppedPaths(const std::vector<std::string>& dropped, const std::atomic<bool>& cancel,
                                            size_t limit = kMaxDroppedFiles);

// Whether any of the names is a folder (a walk is then worth a thread).
bool AnyFolder(const std::vector<std::string>& dropped);

// One walk at a time on a thread of its own. Start cancels and joins a walk
// still running; `done` runs on the walker's thread with the result.
class FolderWalker {
public:
    using Done = std::function<void(std::vector<std::string>)>;
    FolderWalker() = default;
    ~FolderWalker() { Stop(); }
    FolderWalker(const FolderWalker&) = delete;
    FolderWalker& operator=(const FolderWalker&) = delete;

    void Start(std::vector<std::string> dropped, Done done);
    // Asks a running walk to stop and waits for its thread.
    void Stop();
    bool Running() const { return running_; }

private:
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::atomic<bool> running_{false};
};

}  // namespace zimra
