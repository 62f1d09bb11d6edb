// The registrar's book of the plugins it has seen, kept in the registry
// under HKEY_LOCAL_MACHINE\SOFTWARE\Zimra Labs\Media Platform: per plugin its
// file with the file's stamp, whether it is registered, and its version
// texts; for the whole, the folders plugins come from with their stamps, the
// plugin path of the environment and the layout of the registrations. It
// tells, without starting GStreamer, whether anything changed since the last
// registration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zimra {
class Registry;
}

namespace zimra::media {

// Changes when the registrar writes its entries differently; a book of
// another layout registers everything again.
inline constexpr uint32_t kRegistrationLayout = 1;

struct PluginEntry {
    std::string name;   // the plugin's name, its key in the book
    std::string file;   // its canonical path
    std::string stamp;  // FileStampOf(file) when last registered
    bool registered = true;
    // The plugin's own texts, as its version strings show them.
    std::string description, version, license, source, package, origin;
};

std::vector<PluginEntry> ReadPluginBook(Registry& registry);
// The entry of the plugin whose file is `path` (compared canonically); false when none.
bool FindPluginOfFile(const std::vector<PluginEntry>& book, const std::string& path, PluginEntry& out);

// "size:seconds.nanoseconds" of a file's last change, or "missing".
std::string FileStampOf(const std::string& path);
// The folder's modification time the same way (a plugin added or removed
// changes it), or "missing".
std::string FolderStampOf(const std::string& path);
// The plugin path settings of the environment, as one text.
std::string PluginPathSignature();

// True when a plugin file, a plugin folder, the plugin path or the layout
// differs from what the book says, or when there is no book yet.
bool RegistrationNeeded(Registry& registry);

// Value names of the book.
inline constexpr const char* kBookLayout = "Layout";
inline constexpr const char* kBookFolders = "Folders";  // lines "folder<TAB>stamp"
inline constexpr const char* kBookPluginPath = "PluginPath";
inline constexpr const char* kBookRegistrations = "Registrations";
inline constexpr const char* kBookDropped = "Dropped";  // lines: what the capacity guard left out

}  // namespace zimra::media
