// A temporary folder removed with its contents at the end of a test, and
// small file helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zimra::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file inside the folder and gives its full path.
    std::string Write(std::string_view name, const std::vector<uint8_t>& bytes) const;
    std::string Write(std::string_view name, std::string_view text) const;

private:
    std::filesystem::path path_;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Runs a command line through the shell; gives its exit status and captures
// standard output and standard error.
struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};
CommandResult RunCommand(const std::string& commandLine);
// Quotes one argument for the shell.
std::string ShellQuote(std::string_view arg);

}  // namespace zimra::test
