// The files a run analyses, handed out in loads the file queue can hold: first
// the files named on the command line, then the lines of a list (a file or
// standard input), read only as far as the current load needs so that a long
// list never sits in memory whole.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace zimra {

class CliFileLoads {
public:
    // `list` may be null (no list); it must outlive this object.
    CliFileLoads(std::vector<std::string> named, std::istream* list, size_t loadSize);

    // Replaces `load` with the next files, at most the load size, in order;
    // false (and `load` empty) when none are left. Empty list lines name no
    // file and are passed over.
    bool Next(std::vector<std::string>& load);
    // The list stopped on a read error rather than at its end.
    bool ListFailed() const { return listFailed_; }

private:
    std::vector<std::string> named_;
    std::istream* list_;
    size_t loadSize_;
    size_t nextNamed_ = 0;
    bool listFailed_ = false;
};

}  // namespace zimra
