// The files a run analyses, handed out in loads the file queue can hold: first
// the files named on the command line, then the lines of a list (a file or
// standard input), read only as far as the current load needs so that a long
// list never sits in memory whole.
#pragma once

#include <cstddef>
#include <fstream>
#include <istream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zimra {

class CliFileLoads {
public:
    // `list` may be null (no list); it must outlive this object.
    CliFileLoads(std::vector<std::string> named, std::istream* list, size_t loadSize);

    // Replaces `load` with the next files, at most the load size, in order;
    // false (and `load` empty) when none are left. Each list line names one
    // file; a carriage return ending a line belongs to its line break, and
    // empty lines name no file.
    bool Next(std::vector<std::string>& load);
    // The list stopped on a read error rather than at its end.
    bool ListFailed() const { return listFailed_; }
    // The errno of that read error (0 when none was known).
    int ListError() const { return listError_; }

    // Before the first Next: whether any file of the run is `file` (same
    // device and inode). Reads the whole list once; what is read is kept in
    // an unnamed temporary file for the loads, so that a list from a pipe
    // serves both. A list that fails here fails the loads the same way.
    bool NamesFile(const struct stat& file);

private:
    std::vector<std::string> named_;
    std::istream* list_;
    size_t loadSize_;
    size_t nextNamed_ = 0;
    bool listFailed_ = false;
    int listError_ = 0;
    std::fstream spool_;
    bool spoolFailed_ = false;  // the list failed while it was spooled
    int spoolError_ = 0;
};

// A list line as the file name it gives (the line without a trailing CR).
std::string ListLineName(std::string line);

}  // namespace zimra
