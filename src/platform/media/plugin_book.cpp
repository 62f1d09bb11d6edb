/*
 * Reads the registrar's book back from the registry and compares it with the files, folders and
 * environment as they are now. RegistrationNeeded goes from the layout through the plugin path and
 * folder stamps to the file stamps, and stops at the first difference. The stamp and signature
 * functions are shared with the registrar, which writes what they return; the comparison is for
 * equal text, so both sides must keep one format.
 */
#include "platform/media/plugin_book.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "platform/media/media_keys.h"
#include "platform/registry.h"

namespace zimra::media {

namespace {

std::string Text(Registry& reg, const std::string& key, std::string_view name) {
    RegQueryResult q = reg.QueryValue(RegRoot::LocalMachine, key, name);
    std::optional<std::string> t = q.ok() ? q.value.AsText() : std::nullopt;
    return t.value_or("");
}

std::string Canonical(const std::string& path) {
    std::error_code ec;
    std::filesystem::path c = std::filesystem::canonical(path, ec);
    return ec ? path : c.string();
}

}  // namespace

std::vector<PluginEntry> ReadPluginBook(Registry& registry) {
    RegistryView view(registry);
    std::vector<PluginEntry> book;
    RegKeyList plugins = registry.EnumKeys(RegRoot::LocalMachine, kPluginsKey);
    for (const std::string& name : plugins.names) {
        PluginEntry e;
        e.name = name;
        // One look at the key for all its values.
        for (const RegNamedValue& v :
             registry.EnumValues(RegRoot::LocalMachine, std::string(kPluginsKey) + "\\" + name).values) {
            std::string* text = nullptr;
            if (RegNamesEqual(v.name, "File")) text = &e.file;
            else if (RegNamesEqual(v.name, "Stamp")) text = &e.stamp;
            else if (RegNamesEqual(v.name, "Description")) text = &e.description;
            else if (RegNamesEqual(v.name, "Version")) text = &e.version;
            else if (RegNamesEqual(v.name, "License")) text = &e.license;
            else if (RegNamesEqual(v.name, "Source")) text = &e.source;
            else if (RegNamesEqual(v.name, "Package")) text = &e.package;
            else if (RegNamesEqual(v.name, "Origin")) text = &e.origin;
            else if (RegNamesEqual(v.name, "Registered")) e.registered = v.value.AsDword().value_or(1) != 0;
            // An unknown value name, and Registered, leave text null; a value that is not text
            // gives an empty string. An entry without a Registered number counts as registered.
            if (text) *text = v.value.AsText().value_or("");
        }
        book.push_back(std::move(e));
    }
    return book;
}

bool FindPluginOfFile(const std::vector<PluginEntry>& book, const std::string& path, PluginEntry& out) {
    if (path.empty()) return false;
    // The book holds canonical paths, and so do the registrations made from it.
    for (const PluginEntry& e : book) {
        if (e.file == path) {
            out = e;
            return true;
        }
    }
    // A path given through a symbolic link matches only after resolving; a file that is gone is
    // compared as it was given.
    const std::string wanted = Canonical(path);
    for (const PluginEntry& e : book) {
        if (e.file == wanted) {
            out = e;
            return true;
        }
    }
    return false;
}

std::string FileStampOf(const std::string& path) {
    struct stat st {};
    // A plugin recorded as missing and still absent compares equal, so it does not cause a new
    // registration at each start. The nanoseconds are not padded with zeros, which is enough for
    // comparing.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "missing";
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

std::string FolderStampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "missing";
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

std::string PluginPathSignature() {
    std::string signature;
    for (const char* name :
         {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_SYSTEM_PATH_1_0"}) {
        const char* value = std::getenv(name);
        signature += name;
        // An unset variable and one set to nothing give different texts, since GStreamer treats
        // them differently.
        signature += value ? std::string("=") + value : std::string("(unset)");
        signature += "\n";
    }
    return signature;
}

bool RegistrationNeeded(Registry& registry) {
    RegistryView view(registry);
    RegQueryResult layout = registry.QueryValue(RegRoot::LocalMachine, kPlatformKey, kBookLayout);
    // A value that is not a number gives an empty optional, which is unequal to the layout and so
    // also registers again.
    if (!layout.ok() || layout.value.AsDword() != kRegistrationLayout) return true;
    if (Text(registry, std::string(kPlatformKey), kBookPluginPath) != PluginPathSignature()) return true;
    std::istringstream folders(Text(registry, std::string(kPlatformKey), kBookFolders));
    for (std::string line; std::getline(folders, line);) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) return true;
        // A folder's time changes when a plugin is added or removed, but not when a file is
        // rewritten in place; the file stamps below catch that.
        if (FolderStampOf(line.substr(0, tab)) != line.substr(tab + 1)) return true;
    }
    for (const PluginEntry& e : ReadPluginBook(registry))
        if (FileStampOf(e.file) != e.stamp) return true;
    return false;
}

}  // namespace zimra::media
