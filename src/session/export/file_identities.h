// Files known by device and inode, so that a path of any spelling (a link, a
// relative name, "a/../b") is found as the file it names.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace zimra {

class FileIdentities {
public:
    // Holds exactly the existing files among `paths` (one look at each).
    void Gather(const std::vector<std::string>& paths);
    void Add(const struct stat& file);
    bool Holds(const struct stat& file) const;
    bool Empty() const { return ids_.empty(); }

private:
    std::vector<std::pair<uint64_t, uint64_t>> ids_;  // (device, inode), sorted
};

}  // namespace zimra
