/*
 * Turns stat results into (device, inode) pairs and keeps them sorted, because Add and Holds both
 * find their place by binary search.
 */
#include "session/export/file_identities.h"

#include <algorithm>

namespace zimra {

namespace {

std::pair<uint64_t, uint64_t> IdOf(const struct stat& file) {
    return {static_cast<uint64_t>(file.st_dev), static_cast<uint64_t>(file.st_ino)};
}

}  // namespace

void FileIdentities::Gather(const std::vector<std::string>& paths) {
    ids_.clear();
    ids_.reserve(paths.size());
    for (const std::string& path : paths) {
        struct stat st;
        // stat follows links, so a link yields its target's pair; a path it cannot resolve is left
        // out.
        if (::stat(path.c_str(), &st) == 0) ids_.push_back(IdOf(st));
    }
    std::sort(ids_.begin(), ids_.end());
}

void FileIdentities::Add(const struct stat& file) {
    auto id = IdOf(file);
    auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (at == ids_.end() || *at != id) ids_.insert(at, id);
}

bool FileIdentities::Holds(const struct stat& file) const {
    return std::binary_search(ids_.begin(), ids_.end(), IdOf(file));
}

}  // namespace zimra
