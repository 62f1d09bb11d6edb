/*
 * Answers ACM, VfW and installable-driver queries from registry text, with a check that the
 * driver's file exists in place of loading it. Lookups start from an alias: Drivers32 gives its
 * file, the driver cache its format tags, and the registrar's book the factory behind its display
 * names. ACM callers enumerate, open a driver and then index the tags held in the handle, while
 * VfW callers pass the handle from ICOpen to ICGetInfo.
 */
#include "platform/media/driver_services.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include "core/ascii_text.h"
#include "platform/media/fourcc_text.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"

namespace zimra::media {

namespace {

constexpr size_t kIcNameMax = 15;
constexpr size_t kIcDescriptionMax = 127;
constexpr size_t kAcmTagEntryBytes = 8;

// stat follows symbolic links, so a link to a regular file counts; an empty path, a directory or a
// dangling link does not.
bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> TextOf(Registry& reg, RegRoot root, const std::string& key, std::string_view name) {
    RegQueryResult q = reg.QueryValue(root, key, name);
    return q.ok() ? q.value.AsText() : std::nullopt;
}

std::string DriverCacheKey(const std::string& alias) { return std::string(kDriverCacheKey) + "\\" + alias; }

// The factory the registrar made a driver or codec entry for.
std::string FactoryOf(Registry& reg, std::string_view bookKey, const std::string& name) {
    // A missing entry and an empty one both come out as "", which callers take to mean that no
    // factory is known.
    return TextOf(reg, RegRoot::LocalMachine, std::string(bookKey), name).value_or("");
}

// Goes from the factory name to its CLSID, then to the default value of that class's key. If
// either step finds nothing, the factory name itself is the result.
std::string LongNameOfFactory(Registry& reg, const std::string& factory) {
    std::optional<std::string> clsid =
        TextOf(reg, RegRoot::LocalMachine, std::string(kFactoriesKey) + "\\" + factory, "CLSID");
    if (!clsid) return factory;
    return TextOf(reg, RegRoot::ClassesRoot, ClassKey(*clsid), "").value_or(factory);
}

std::vector<uint32_t> CachedTags(Registry& reg, const std::string& alias) {
    std::vector<uint32_t> tags;
    RegQueryResult count = reg.QueryValue(RegRoot::LocalMachine, DriverCacheKey(alias), "cFormatTags");
    RegQueryResult cache = reg.QueryValue(RegRoot::LocalMachine, DriverCacheKey(alias), "aFormatTagCache");
    if (!count.ok() || !cache.ok() || !count.value.AsDword()) return tags;
    // The stored count is capped by the whole entries present, so the loop cannot read past the
    // data: a count of 5 over 20 bytes gives 20 / 8 = 2 tags.
    const size_t n = std::min<size_t>(*count.value.AsDword(), cache.value.data.size() / kAcmTagEntryBytes);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = cache.value.data.data() + i * kAcmTagEntryBytes;
        // Only the first four bytes of each entry are used, lowest byte first: 55 00 00 00 gives
        // 0x55.
        tags.push_back(uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24);
    }
    return tags;
}

}  // namespace

std::optional<std::string> ReadDrivers32Entry(Registry& registry, const std::string& alias) {
    return TextOf(registry, RegRoot::LocalMachine, std::string(kDrivers32Key), alias);
}

std::pair<int, bool> AcmPriorityOf(Registry& registry, const std::string& alias) {
    RegValueList values = registry.EnumValues(RegRoot::CurrentUser, kAcmPriorityKey);
    constexpr std::string_view kPrefix = "Priority";
    for (const RegNamedValue& v : values.values) {
        std::optional<std::string> data = v.value.AsText();
        // The alias starts at the fourth character: "1, msacm.x" is compared as "msacm.x". The
        // size test comes first because substr throws when it starts past the end.
        if (!data || data->size() < 3 || !EqualsIgnoreCase(std::string_view(*data).substr(3), alias)) continue;
        int priority = 0;
        // The number comes from the value's name: "Priority12" gives 12, and a bare "Priority"
        // keeps 0.
        if (v.name.size() > kPrefix.size()) priority = std::atoi(v.name.c_str() + kPrefix.size());
        return {priority, (*data)[0] == '0'};
    }
    // An alias that the user's list does not mention counts as enabled, with priority 0.
    return {0, false};
}

HResult AcmDrivers::DriverEnum(const std::function<bool(const AcmDriverId&)>& callback) const {
    RegKeyList cached = registry_.EnumKeys(RegRoot::LocalMachine, kDriverCacheKey);
    std::vector<std::string> aliases;
    for (const std::string& alias : cached.names) {
        if (!StartsWithIgnoreCase(alias, "msacm.")) continue;
        std::optional<std::string> file = ReadDrivers32Entry(registry_, alias);
        if (!file || !IsFile(*file)) continue;
        if (AcmPriorityOf(registry_, alias).second) continue;
        aliases.push_back(alias);
    }
    std::stable_sort(aliases.begin(), aliases.end(),
                     [](const std::string& a, const std::string& b) { return AsciiUpperText(a) < AsciiUpperText(b); });
    for (const std::string& alias : aliases)
        if (!callback({alias})) break;
    return kSOk;
}

HResult AcmDrivers::DriverDetails(const AcmDriverId& id, AcmDriverDetails& out) const {
    // The cache key alone decides whether the id is valid; the driver's file is checked by
    // DriverOpen, not here. On failure `out` is left as it was.
    if (!registry_.OpenKey(RegRoot::LocalMachine, DriverCacheKey(id.alias)).ok()) return kEInvalidArg;
    const std::string factory = FactoryOf(registry_, kAcmBookKey, id.alias);
    out = {};
    out.cFormatTags = static_cast<uint32_t>(CachedTags(registry_, id.alias).size());
    out.szShortName = factory.empty() ? id.alias : factory;
    out.szLongName = factory.empty() ? id.alias : LongNameOfFactory(registry_, factory);
    return kSOk;
}

HResult AcmDrivers::DriverOpen(const AcmDriverId& id, AcmDriverHandle& out) const {
    std::optional<std::string> file = ReadDrivers32Entry(registry_, id.alias);
    if (!file || !IsFile(*file)) return kEFail;
    out.alias = id.alias;
    // The handle keeps its own copy of the tags, so indexes given to FormatTagDetails stay valid
    // if the cache changes later.
    out.tags = CachedTags(registry_, id.alias);
    return kSOk;
}

HResult AcmDrivers::FormatTagDetails(const AcmDriverHandle& handle, uint32_t index, AcmFormatTagDetails& out) const {
    if (index >= handle.tags.size()) return kEInvalidArg;
    out = {};
    out.dwFormatTagIndex = index;
    out.dwFormatTag = handle.tags[index];
    out.cbFormatSize = 18;
    char suffix[16];
    // At least four hex digits: tag 0x55 gives ":0055". A tag of eight digits needs 10 bytes with
    // its colon and terminator, which fits.
    std::snprintf(suffix, sizeof suffix, ":%04x", out.dwFormatTag);
    const std::string instance = InstancesKey(kCategoryAudioCompressors) + "\\" + handle.alias + suffix;
    out.szFormatTag = TextOf(registry_, RegRoot::ClassesRoot, instance, kFriendlyName).value_or("");
    return kSOk;
}

std::optional<VfwCodecHandle> VfwCodecs::ICOpen(uint32_t fccType, uint32_t fccHandler, uint32_t) const {
    if (fccType != kIcTypeVideo) return std::nullopt;
    std::string fcc = AsciiLowerText(FourccText(fccHandler));
    // Cuts the text at its first NUL; without one, find gives npos and the whole text stays.
    fcc = fcc.substr(0, fcc.find('\0'));
    const std::string alias = "vidc." + fcc;
    std::optional<std::string> file = ReadDrivers32Entry(registry_, alias);
    if (!file || !IsFile(*file)) return std::nullopt;
    PluginEntry plugin;
    if (!plugins_.Find(*file, plugin)) return std::nullopt;
    return VfwCodecHandle{fccType, fccHandler, alias, *file};
}

bool VfwCodecs::ICGetInfo(const VfwCodecHandle& handle, IcInfo& out) const {
    if (handle.alias.empty()) return false;
    // sizeof counts the terminator, so 6 - 1 = 5 characters are dropped: "vidc.h264" becomes
    // "h264".
    const std::string fcc = handle.alias.substr(sizeof "vidc." - 1);
    const std::string factory = FactoryOf(registry_, kVfwBookKey, fcc);
    out = {};
    out.fccType = handle.fccType;
    out.fccHandler = handle.fccHandler;
    out.szName = (factory.empty() ? fcc : factory).substr(0, kIcNameMax);
    out.szDescription = (factory.empty() ? fcc : LongNameOfFactory(registry_, factory)).substr(0, kIcDescriptionMax);
    out.szDriver = handle.file;
    return true;
}

std::optional<DriverHandle> InstallableDrivers::OpenDriver(const std::string& alias) const {
    std::optional<std::string> file = ReadDrivers32Entry(registry_, alias);
    if (!file || !IsFile(*file)) return std::nullopt;
    return DriverHandle{alias, *file};
}

// The book is a snapshot: plugins registered after construction are not found by this object.
PluginVersions::PluginVersions(Registry& registry) : book_(ReadPluginBook(registry)) {}

}  // namespace zimra::media
