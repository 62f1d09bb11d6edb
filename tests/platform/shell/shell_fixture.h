// A user's home in a temporary folder, with the freedesktop folders inside
// it, for the shell integration tests; and a record of a folder tree to
// compare before and after.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/data_file_builder.h"
#include "platform/shell/shell_environment.h"
#include "support/temp_dir.h"

namespace zimra::test {

// Every file, folder and link below `root` with its mode and content.
inline std::map<std::string, std::string> TreeOf(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    std::error_code ec;
    if (!fs::exists(root, ec)) return tree;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        std::string key = fs::relative(p, root).string();
        fs::file_status st = fs::symlink_status(p);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.permissions()) & 07777);
        if (fs::is_symlink(st)) {
            tree[key] = "link -> " + fs::read_symlink(p).string();
        } else if (fs::is_directory(st)) {
            tree[key] = std::string("folder ") + mode;
        } else {
            std::vector<uint8_t> bytes = ReadFileBytes(p.string());
            tree[key] = std::string("file ") + mode + "\n" + std::string(bytes.begin(), bytes.end());
        }
    }
    return tree;
}

// A codec data file whose [filename ext] section holds `extensionRows`
// (each a whole row's column 1).
inline CCodecDataFile DataFileWithExtensions(const std::vector<std::string>& extensionRows) {
    DataFileSections s;
    s.extensions.clear();
    for (const std::string& e : extensionRows) s.extensions += DataRow(e);
    CCodecDataFile file;
    RecordingMessages messages;
    if (!file.LoadFromText(s.Text(), messages, "Zimra25.dat")) throw std::runtime_error("data file did not load");
    return file;
}

// A home folder with the usual folders of a desktop user.
struct DesktopHome {
    TempDir dir;
    std::filesystem::path home = dir.path() / "home";
    ShellEnvironment env;

    DesktopHome() {
        std::filesystem::create_directories(home / ".local/share/applications");
        std::filesystem::create_directories(home / ".config");
        std::filesystem::create_directories(home / "Desktop");
        env.home = home.string();
        env.xdgDataHome = (home / ".local/share").string();
        env.xdgConfigHome = (home / ".config").string();
        env.xdgDataDirs = "/usr/share";
        env.searchPath = "/usr/bin:/bin";
    }
    std::filesystem::path Applications() const { return home / ".local/share/applications"; }
    std::filesystem::path MimeAppsList() const { return home / ".config/mimeapps.list"; }
    std::string Read(const std::filesystem::path& p) const {
        std::vector<uint8_t> b = ReadFileBytes(p.string());
        return std::string(b.begin(), b.end());
    }
    void Write(const std::filesystem::path& p, std::string_view text) const {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};

}  // namespace zimra::test
