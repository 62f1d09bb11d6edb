/*
 * Gives the loading steps one shared context: the media services over a single registry, and a
 * list of filter instances read once and then reused. The two helpers answer questions about
 * files, ReadVersionStrings from the plugin book and FileExists from the file system.
 */
#include "inventory/load_context.h"

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

#include "platform/media/media_keys.h"

namespace zimra {

namespace {
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

// Members are built in the order the header declares them; `vfw` takes `plugins`, which must stay
// declared before it.
LoadContext::LoadContext(Registry& registry, CCodecInventory& inventory)
    : registry(registry),
      inventory(inventory),
      plugins(registry),
      mapper(registry),
      acm(registry),
      vfw(registry, plugins),
      drivers(registry),
      dmo(registry) {}

// The pointer leads into `values` and lasts only as long as they are unchanged.
const RegValue* InstanceKeys::Instance::Find(std::string_view name) const {
    for (const RegNamedValue& v : values)
        if (RegNamesEqual(v.name, name)) return &v.value;
    return nullptr;
}

// The list is built aside and moved in whole, so a read that breaks off leaves no partial list
// behind.
const InstanceKeys& LoadContext::Instances() {
    if (instances_) return *instances_;
    InstanceKeys keys;
    auto add = [&](RegRoot root, const std::string& parentKey, std::string category) {
        InstanceKeys::Parent parent{root, std::move(category), {}};
        for (const std::string& name : registry.EnumKeys(root, parentKey).names) {
            InstanceKeys::Instance instance;
            instance.key = parentKey + "\\" + name;
            instance.values = registry.EnumValues(root, instance.key).values;
            parent.instances.push_back(std::move(instance));
        }
        keys.parents.push_back(std::move(parent));
    };
    for (const Guid& category : media::MapperCategories())
        add(RegRoot::ClassesRoot, media::InstancesKey(category), category.RegistryText());
    for (const std::string& category : registry.EnumKeys(RegRoot::CurrentUser, media::kDeviceEnumeratorKey).names)
        add(RegRoot::CurrentUser, std::string(media::kDeviceEnumeratorKey) + "\\" + category, category);
    instances_ = std::move(keys);
    return *instances_;
}

bool ReadVersionStrings(const LoadContext& ctx, const std::string& path, VersionStrings& out) {
    media::PluginEntry plugin;
    if (path.empty() || !ctx.plugins.Find(path, plugin)) return false;
    auto cut = [](const std::string& text) { return CutToField(text, kVersionTextSize); };
    // Clears texts of an earlier file; on a false return above, `out` is untouched.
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
    // Only bare names go on to PATH: with PATH "/a::/b", "x.so" is tried as given, then as
    // "/a/x.so" and "/b/x.so", the empty entry being skipped, while "d/x.so" is tried only as
    // given.
    if (path.find('/') != std::string::npos) return false;
    const char* search = std::getenv("PATH");
    std::istringstream folders(search ? search : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && IsFile(folder + "/" + path)) return true;
    return false;
}

}  // namespace zimra
