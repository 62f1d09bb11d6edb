/*
 * Hands out the files of a run in loads, the named ones first and then the lines of the list.
 * NamesFile can look through them beforehand; it has to read the list to its end, so it leaves a
 * temporary copy in the list's place for Next.
 */
#include "app/cli/file_loads.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace zimra {

namespace {

bool IsFile(const std::string& path, const struct stat& file) {
    struct stat st;
    // stat follows links, so a symbolic or hard link to the file matches too; a path that cannot
    // be read does not.
    return ::stat(path.c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// An unnamed temporary file open for writing and reading; false when none
// could be made.
bool OpenSpool(std::fstream& spool) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    std::string name = (folder / "zimra-list-XXXXXX").string();
    // mkstemp writes the chosen name over the X's in `name`, which the open below needs.
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    spool.open(name, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    ::unlink(name.c_str());
    ::close(fd);
    return spool.is_open();
}

}  // namespace

std::string ListLineName(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

CliFileLoads::CliFileLoads(std::vector<std::string> named, std::istream* list, size_t loadSize)
    : named_(std::move(named)), list_(list), loadSize_(loadSize > 0 ? loadSize : 1) {}

bool CliFileLoads::Next(std::vector<std::string>& load) {
    load.clear();
    while (load.size() < loadSize_ && nextNamed_ < named_.size()) load.push_back(std::move(named_[nextNamed_++]));
    std::string line;
    errno = 0;
    // The size is tested before reading, so a full load does not swallow a line.
    while (load.size() < loadSize_ && list_ && std::getline(*list_, line)) {
        std::string name = ListLineName(std::move(line));
        if (!name.empty()) load.push_back(std::move(name));
    }
    if (list_ && !*list_) {
        // The end of the list, or a read error: nothing more comes from it.
        listFailed_ = list_->bad() || spoolFailed_;
        if (list_->bad()) listError_ = errno;
        else if (spoolFailed_) listError_ = spoolError_;
        list_ = nullptr;
    }
    return !load.empty();
}

bool CliFileLoads::NamesFile(const struct stat& file) {
    bool found = false;
    for (const std::string& path : named_) found = found || IsFile(path, file);
    if (!list_) return found;
    const bool spooled = OpenSpool(spool_);
    const int spoolOpenError = spooled ? 0 : (errno ? errno : EIO);
    std::string line;
    errno = 0;
    while (std::getline(*list_, line)) {
        if (!found) {
            std::string name = ListLineName(line);
            found = !name.empty() && IsFile(name, file);
        }
        // The line is copied unchanged, so Next treats it as it would the original.
        if (spooled) spool_ << line << '\n';
    }
    if (list_->bad()) {
        spoolFailed_ = true;
        spoolError_ = errno;
    }
    // A failed write shows here too, so an incomplete copy is not used.
    if (spooled && spool_.flush()) {
        spool_.seekg(0);
        // The pointer now leads into this object, which must not be moved afterwards.
        list_ = &spool_;
    } else {
        // Without a copy the list cannot be read again.
        spoolFailed_ = true;
        if (spoolError_ == 0) spoolError_ = spooled ? (errno ? errno : EIO) : spoolOpenError;
        list_ = nullptr;
        listFailed_ = true;
        listError_ = spoolError_;
    }
    return found;
}

}  // namespace zimra
