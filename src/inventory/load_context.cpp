#include "inventory/load_context.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

namespace zimra {

namespace {
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

LoadContext::LoadContext(Registry& registry, CCodecInventory& inventory)
    : registry(registry),
      inventory(inventory),
      plugins(registry),
      mapper(registry),
      acm(registry),
      vfw(registry, plugins),
      drivers(registry),
      dmo(registry) {}

bool ReadVersionStrings(const LoadContext& ctx, const std::string& path, VersionStrings& out) {
    media::PluginEntry plugin;
    if (path.empty() || !ctx.plugins.Find(path, plugin)) return false;
    auto cut = [](const std::string& text) { return CutToField(text, kVersionTextSize); };
    out = {};
    out.CompanyName = cut(plugin.origin);
    out.FileDescription = cut(plugin.description);
    out.FileVersion = cut(plugin.version);
    out.InternalName = cut(plugin.name);
    out.LegalCopyright = cut(plugin.license);
    out.OriginalFileName = cut(FileNamePart(plugin.file));
    out.ProductName = cut(plugin.package);
    out.ProductVersion = cut(plugin.version);
    out.Comments = cut(plugin.source);
    return true;
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    if (IsFile(path)) return true;
    if (path.find('/') != std::string::npos) return false;
    const char* search = std::getenv("PATH");
    std::istringstream folders(search ? search : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && IsFile(folder + "/" + path)) return true;
    return false;
}

}  // namespace zimra
