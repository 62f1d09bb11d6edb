/*
 * Deletes the registry entries that one server file serves, without loading the file.
 * UnregisterServerFile first checks that the file exists and is a plugin from the plugin book or
 * the running program, then takes the registration lock and works inside a registry batch.
 * RemoveServedEntries collects the file's classes, deletes the filter instances that name them and
 * then the class keys, and last goes through the drivers with their instances and book values.
 * Files are compared by canonical path and class IDs in upper case, so a symbolic link or another
 * letter case does not hide a match.
 */
#include "platform/media/server_unregistration.h"

#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>

#include "core/ascii_text.h"
#include "core/message_sink.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/media/plugin_book.h"
#include "platform/media/registration_lock.h"
#include "platform/registry.h"

namespace zimra::media {

namespace {

constexpr std::string_view kVfwAliasPrefix = "vidc.";
constexpr std::string_view kAcmAliasPrefix = "msacm.";

// A path that cannot be resolved, such as that of a deleted file, comes back unchanged, so it can
// still match by its plain text.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    std::filesystem::path c = std::filesystem::canonical(path, ec);
    return ec ? path : c.string();
}

// The second argument must already be canonical. The plain comparison comes first and saves a file
// system lookup when the texts agree.
bool SameFile(const std::string& registered, const std::string& canonical) {
    return registered == canonical || Canonical(registered) == canonical;
}

// A failed query and a value that is not text both give nullopt, so callers treat either as no
// match.
std::optional<std::string> TextValue(Registry& registry, RegRoot root, const std::string& key, std::string_view name) {
    RegQueryResult q = registry.QueryValue(root, key, name);
    return q.ok() ? q.value.AsText() : std::nullopt;
}

// The class keys whose server is the file, as their CLSID texts.
std::set<std::string> ServedClasses(Registry& registry, const std::string& file) {
    std::set<std::string> classes;
    for (const std::string& clsid : registry.EnumKeys(RegRoot::ClassesRoot, kClsidKey).names) {
        const std::string inproc = ClassKey(clsid) + "\\" + std::string(kInprocServerKey);
        std::optional<std::string> server = TextValue(registry, RegRoot::ClassesRoot, inproc, "");
        // Instances may spell a class ID in another letter case, so the set holds upper-case texts
        // and lookups must convert theirs too. The class keys are later deleted by this text as
        // well.
        if (server && SameFile(*server, file)) classes.insert(AsciiUpperText(clsid));
    }
    return classes;
}

// Deletes what the file serves; false when a change could not be made.
bool RemoveServedEntries(Registry& registry, const std::string& file) {
    bool ok = true;
    // An entry that is already gone counts as removed. One failure makes the result false for
    // good, but the later deletions still run.
    auto check = [&](RegResult r) { ok = ok && (r.ok() || r.status == RegStatus::NotFound); };

    // Filters of the file's classes. Driver entries (a FourCC handler, an ACM
    // format tag) name a wrapper's class; they go with their driver below.
    const std::set<std::string> classes = ServedClasses(registry, file);
    for (const Guid& category : MapperCategories()) {
        const std::string parent = InstancesKey(category);
        for (const std::string& name : registry.EnumKeys(RegRoot::ClassesRoot, parent).names) {
            const std::string key = parent + "\\" + name;
            PropertyBag bag(registry, key);
            if (bag.ReadText(kFccHandlerValue) || bag.ReadDword(kAcmIdValue)) continue;
            std::optional<std::string> clsid = bag.ReadText(kClsidValue);
            if (clsid && classes.count(AsciiUpperText(*clsid))) check(registry.DeleteTree(RegRoot::ClassesRoot, key));
        }
    }
    // The instances above were matched against the set and not against these keys, so the keys can
    // go last.
    for (const std::string& clsid : classes) check(registry.DeleteTree(RegRoot::ClassesRoot, ClassKey(clsid)));

    // The drivers the file serves, with their entries.
    const std::string drivers(kDrivers32Key);
    const std::string acmParent = InstancesKey(kCategoryAudioCompressors);
    const std::vector<std::string> acmInstances = registry.EnumKeys(RegRoot::ClassesRoot, acmParent).names;
    for (const RegNamedValue& v : registry.EnumValues(RegRoot::LocalMachine, drivers).values) {
        std::optional<std::string> path = v.value.AsText();
        if (!path || !SameFile(*path, file)) continue;
        // The driver value goes whatever its prefix is; the two known prefixes have further
        // entries to clear.
        check(registry.DeleteValue(RegRoot::LocalMachine, drivers, v.name));
        if (StartsWithIgnoreCase(v.name, kVfwAliasPrefix)) {
            // For "vidc.xvid" the five characters of the prefix are cut off, and "xvid" names both
            // the instance and the book value.
            const std::string fcc = v.name.substr(kVfwAliasPrefix.size());
            check(registry.DeleteTree(RegRoot::ClassesRoot, InstancesKey(kCategoryVideoCompressors) + "\\" + fcc));
            check(registry.DeleteValue(RegRoot::LocalMachine, kVfwBookKey, fcc));
        } else if (StartsWithIgnoreCase(v.name, kAcmAliasPrefix)) {
            // Here the whole name, prefix included, is the key. One driver can have several
            // instances, so every listed name is tested.
            check(registry.DeleteTree(RegRoot::LocalMachine, std::string(kDriverCacheKey) + "\\" + v.name));
            for (const std::string& name : acmInstances)
                if (IsAcmInstanceOf(name, v.name))
                    check(registry.DeleteTree(RegRoot::ClassesRoot, acmParent + "\\" + name));
            check(registry.DeleteValue(RegRoot::LocalMachine, kAcmBookKey, v.name));
        }
    }
    return ok;
}

// The file must be canonical already. An empty programFile matches nothing.
bool IsProgram(const std::string& file, const ServerCallOptions& options) {
    return !options.programFile.empty() && Canonical(options.programFile) == file;
}

}  // namespace

// stat follows symbolic links, so a link to a regular file counts, while a folder or a device does
// not.
bool IsServerFile(const std::string& file) {
    struct stat st {};
    return !file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool LockForServerCall(RegistrationLock& lock, const ServerCallOptions& options, ServerResult& result) {
    if (lock.Acquire(options.lockFolder, options.lockWait)) return true;
    result.status = ServerStatus::CallFailed;
    result.error = "the codec registration of another program did not end in time";
    return false;
}

ServerResult UnregisterServerFile(Registry& registry, const std::string& file, const ServerCallOptions& options) {
    ServerResult result;
    if (!IsServerFile(file)) {
        result.status = ServerStatus::NoModule;
        return result;
    }
    const std::string canonical = Canonical(file);
    PluginEntry plugin;
    const bool isPlugin = FindPluginOfFile(ReadPluginBook(registry), canonical, plugin);
    // This is decided before the lock is taken, so a wrong file is refused without waiting for
    // another program.
    if (!isPlugin && !IsProgram(canonical, options)) {
        result.status = ServerStatus::NoEntryPoint;
        return result;
    }
    // Declared before the batch, so the batch is destroyed first and the lock object outlives it.
    RegistrationLock lock;
    if (!LockForServerCall(lock, options, result)) return result;
    RegistryBatch batch(registry);
    bool removed = false;
    {
        RegistryView view(registry);
        removed = RemoveServedEntries(registry, canonical);
    }
    // For the program itself no plugin entry was found, so there is no key to mark.
    if (isPlugin)
        (void)registry.SetValue(RegRoot::LocalMachine, std::string(kPluginsKey) + "\\" + plugin.name, "Registered",
                                RegValue::Dword(0));
    // The batch is finished even after a failed removal. If both fail, the caller gets the write
    // error's text.
    RegResult written = batch.Finish();
    if (!removed || !written.ok()) {
        result.status = ServerStatus::CallFailed;
        result.error = written.ok() ? "a registration could not be removed" : SystemErrorText(written.error);
    }
    return result;
}

}  // namespace zimra::media
