/*
 * Gives tests a scratch folder that lives as long as its TempDir, along with whole-file and shell
 * helpers. RunCommand combines them: it sends a command's output into files in a TempDir of its
 * own and reads them back before returning removes the folder.
 */
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace zimra::test {

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so it needs a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "zimra-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restores owner access in case a test took it away, since removal needs it. The error code
    // keeps the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = path_ / std::string(name);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

std::string TempDir::Write(std::string_view name, std::string_view text) const {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ShellQuote(std::string_view arg) {
    std::string out = "'";
    for (char c : arg) {
        // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

CommandResult RunCommand(const std::string& commandLine) {
    TempDir dir;
    std::string outPath = (dir.path() / "out").string(), errPath = (dir.path() / "err").string();
    // The redirections bind to the last command, so "a; b" captures only b.
    std::string full = commandLine + " >" + ShellQuote(outPath) + " 2>" + ShellQuote(errPath);
    CommandResult r;
    int raw = std::system(full.c_str());
    // A command ended by a signal gives -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::string& p) {
        std::vector<uint8_t> b = ReadFileBytes(p);
        return std::string(b.begin(), b.end());
    };
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

}  // namespace zimra::test
