/*
 * Turns dropped names into one flat list of files, on a background thread when FolderWalker is
 * used. The walker's thread runs ExpandDroppedPaths, which hands each folder to AddFolder. Both
 * poll the cancel flag that Stop raises, so the join there need not wait for a whole tree.
 */
#include "app/desktop/drops/dropped_paths.h"

#include <algorithm>
#include <filesystem>

namespace zimra {

namespace fs = std::filesystem;

namespace {

void AddFolder(const fs::path& folder, const std::atomic<bool>& cancel, size_t limit, std::vector<std::string>& out) {
    std::error_code ec;
    std::vector<std::string> found;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (cancel.load(std::memory_order_relaxed)) break;
        std::error_code typeError;
        // An entry whose type can't be read is skipped; its error stays out of `ec`, which would
        // end the walk.
        if (!it->is_regular_file(typeError)) continue;
        found.push_back(it->path().string());
        // With limit 5 and 3 files in `out`, the walk ends after 2 finds, the first two met and
        // not the first by name.
        if (out.size() + found.size() >= limit) break;
    }
    std::sort(found.begin(), found.end());
    for (std::string& f : found) out.push_back(std::move(f));
}

}  // namespace

bool AnyFolder(const std::vector<std::string>& dropped) {
    std::error_code ec;
    for (const std::string& p : dropped)
        if (fs::is_directory(p, ec)) return true;
    return false;
}

std::vector<std::string> ExpandDroppedPaths(const std::vector<std::string>& dropped, const std::atomic<bool>& cancel,
                                            size_t limit) {
    std::vector<std::string> out;
    for (const std::string& p : dropped) {
        if (out.size() >= limit || cancel.load(std::memory_order_relaxed)) break;
        std::error_code ec;
        if (fs::is_directory(p, ec)) AddFolder(p, cancel, limit, out);
        else out.push_back(p);
    }
    return out;
}

void FolderWalker::Start(std::vector<std::string> dropped, Done done) {
    Stop();
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    running_ = true;
    thread_ = std::thread([this, cancel = cancel_, dropped = std::move(dropped), done = std::move(done)] {
        std::vector<std::string> files = ExpandDroppedPaths(dropped, *cancel);
        // A cancelled walk's partial list is dropped. `done` must not call Start or Stop, which
        // would join the thread it runs on.
        if (!cancel->load()) done(std::move(files));
        running_ = false;
    });
}

void FolderWalker::Stop() {
    if (cancel_) cancel_->store(true);
    if (thread_.joinable()) thread_.join();
    running_ = false;
}

}  // namespace zimra
