#include "inventory/acm_enumeration.h"

#include <algorithm>
#include <cstdio>

#include "core/ascii_text.h"
#include "inventory/directshow_enumeration.h"
#include "platform/crash/crash_record.h"
#include "platform/crash/intercept.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"

namespace zimra {

namespace {

constexpr uint32_t kWavePcm = 1;
// Further tags in an alias's cache entry are ignored.
constexpr size_t kMaxCachedTags = 10;
constexpr size_t kTagCacheEntryBytes = 8;
constexpr size_t kAliasMax = 127;

// The format tags of a driver-cache key, as step 4 of the walk takes them.
std::optional<std::vector<uint32_t>> CacheTags(Registry& reg, const std::string& key) {
    RegQueryResult count = reg.QueryValue(RegRoot::LocalMachine, key, "cFormatTags");
    RegQueryResult cache = reg.QueryValue(RegRoot::LocalMachine, key, "aFormatTagCache");
    if (!count.ok() || !cache.ok()) return std::nullopt;
    // The smallest of three bounds, so that a wrong count never reads past the data. With a count
    // of 12 and 36 bytes of cache, 36 / 8 gives 4 whole entries: four tags are read and the last 4
    // bytes ignored. A count that is no DWORD is taken as 0.
    const size_t n = std::min({static_cast<size_t>(count.value.AsDword().value_or(0)),
                               cache.value.data.size() / kTagCacheEntryBytes, kMaxCachedTags});
    std::vector<uint32_t> tags;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = cache.value.data.data() + i * kTagCacheEntryBytes;
        // The tag is the first four bytes of the entry, low byte first. Joining single bytes needs
        // no alignment: 55 00 00 00 gives 0x55.
        tags.push_back(uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24);
    }
    return tags;
}

// Copies the FilterData of the driver's own instance of the tag (the first
// in the search order) into the record; false when it has none.
bool CopyOwnAcmEntry(LoadContext& ctx, const std::string& alias, uint32_t tag, CodecRecord& record) {
    for (const InstanceKeys::Parent& parent : ctx.Instances().parents) {
        for (const InstanceKeys::Instance& instance : parent.instances) {
            // For a key without a backslash rfind gives npos, and npos + 1 is 0, so the whole key
            // serves as the name.
            const std::string_view name = std::string_view(instance.key).substr(instance.key.rfind('\\') + 1);
            if (!media::IsAcmInstanceOf(name, alias)) continue;
            const RegValue* id = instance.Find(media::kAcmIdValue);
            const RegValue* blob = instance.Find(media::kFilterDataValue);
            // An instance with another tag, without data or with too much of it is passed over,
            // not treated as a failure, so a later instance can still supply the entry.
            if (!id || id->AsDword() != tag || !blob || blob->data.size() > media::kMaxFilterDataBytes) continue;
            media::FilterDataParse parsed = media::ParseFilterData(blob->data);
            if (!parsed.ok) continue;
            CopyFilterData(parsed.filter, record);
            return true;
        }
    }
    return false;
}

// Finds the driver's file and version first, then matches its cached tags to records. A driver
// without readable version strings ends as at most one orphan record, and its cached tags are not
// looked at.
void WalkOneCacheKey(LoadContext& ctx, const std::string& alias) {
    CCodecInventory& inv = ctx.inventory;
    auto [priority, disabled] = media::AcmPriorityOf(ctx.registry, alias);

    std::string file;
    VersionStrings version;
    bool present = false;
    // The driver is opened only to learn its file. `present` stays false both when it does not
    // open and when the file yields no version strings.
    if (std::optional<media::DriverHandle> driver = ctx.drivers.OpenDriver(alias)) {
        file = CutToField(ctx.drivers.DriverModuleFile(*driver), kPathTextSize);
        present = ReadVersionStrings(ctx, file, version);
        ctx.drivers.CloseDriver(*driver);
    }
    if (!present) {
        std::optional<std::string> listed = ReadDrivers32(ctx, alias);
        // Neither a usable file nor a Drivers32 entry: there is nothing to show for this alias.
        if (!listed) return;
        CodecRecord* r = inv.Slot(inv.nCapacity);
        if (!r) return;
        *r = CodecRecord{};
        r->nKind = kKindAcm;
        r->szAcmAlias = CutToField(alias, kAcmAliasSize);
        r->szPath = CutToField(*listed, kPathTextSize);
        r->nProblem = 2;
        r->szProblem = CutToField("** Missing file: " + *listed, kProblemTextSize);
        r->acmDriver.szLongName = "[Orphaned Driver32 Entry]";
        inv.Commit();
        return;
    }

    std::optional<std::vector<uint32_t>> tags =
        CacheTags(ctx.registry, std::string(media::kDriverCacheKey) + "\\" + alias);
    if (!tags) return;
    for (uint32_t tag : *tags) {
        if (tag == kWavePcm) continue;
        CodecRecord* r = nullptr;
        // An empty path marks a record no alias has claimed yet. If the enumeration left one
        // record for tag 0x55 and two aliases cache that tag, the first alias takes it, and the
        // second finds its path set and gets a record of its own. Record 0 is never in use, hence
        // the start at 1.
        for (int i = 1; i < inv.Count(); ++i) {
            CodecRecord& c = inv.records[static_cast<size_t>(i)];
            if (c.acmFormatTag.dwFormatTag == tag && c.szPath.empty()) {
                r = &c;
                break;
            }
        }
        if (r) {
            r->version = version;
            r->szPath = file;
            r->szDriverText = CutToField(inv.pszAcmWrapperFile + " --> " + FileNamePart(file), kDriverTextSize);
            r->szAcmAlias = CutToField(alias, kAcmAliasSize);
            r->bAcmDisabled = disabled;
            r->nAcmPriority = priority;
            r->szName = CutToField(version.FileDescription, kNameTextSize);
        } else if ((r = inv.Slot(inv.nCapacity))) {
            *r = CodecRecord{};
            r->nKind = kKindAcm;
            r->acmFormatTag.dwFormatTag = tag;
            r->version = version;
            r->szPath = file;
            r->szAcmAlias = CutToField(alias, kAcmAliasSize);
            r->bAcmDisabled = disabled;
            r->nAcmPriority = priority;
            r->szName = CutToField(version.FileDescription, kNameTextSize);
            // No details from the driver manager are at hand here, so the file description stands
            // in for the driver's long name.
            r->acmDriver.szLongName = r->szName;
            // The record array does not move, so r still points at this record when the merit is
            // copied below.
            inv.Commit();
        } else {
            continue;  // no record found and no room: nothing to give a merit to
        }
        // The merit (and pins, which the finishing pass replaces) of this
        // driver's own DirectShow entry for the tag; where it has none, of
        // the entry any driver registered for the tag.
        if (!CopyOwnAcmEntry(ctx, alias, tag, *r)) FindFilterData(ctx, "AcmId", "", r, nullptr, nullptr, false, tag);
    }
}

}  // namespace

std::optional<std::string> ReadDrivers32(LoadContext& ctx, const std::string& valueName) {
    return media::ReadDrivers32Entry(ctx.registry, valueName);
}

void EnumerateAcmDrivers(LoadContext& ctx) {
    CCodecInventory& inv = ctx.inventory;
    (void)ctx.acm.DriverEnum([&](const media::AcmDriverId& id) {
        // Declared outside the guarded part so that the crash handler can still name the driver.
        media::AcmDriverDetails details;
        bool goOn = true;
        Intercept(
            [&] {
                if (media::Failed(ctx.acm.DriverDetails(id, details))) return;
                media::AcmDriverHandle handle;
                if (media::Failed(ctx.acm.DriverOpen(id, handle))) return;
                // The room is checked before each tag; a full inventory ends the loop but still
                // reaches DriverClose.
                for (uint32_t index = 0; index < details.cFormatTags && inv.Count() < inv.nCapacity; ++index) {
                    media::AcmFormatTagDetails tag;
                    if (media::Failed(ctx.acm.FormatTagDetails(handle, index, tag)) || tag.dwFormatTag == kWavePcm)
                        continue;
                    CodecRecord* r = inv.Slot(inv.nCapacity);
                    if (!r) break;
                    *r = CodecRecord{};
                    r->acmFormatTag.dwFormatTag = tag.dwFormatTag;
                    r->acmFormatTag.szFormatTag = tag.szFormatTag;
                    r->acmDriver.cFormatTags = details.cFormatTags;
                    r->acmDriver.szLongName = details.szLongName;
                    r->nKind = kKindAcm;
                    inv.Commit();
                }
                ctx.acm.DriverClose(handle);
            },
            [&](const CrashInfo& crash) {
                RecordCrash(kCrashCollecting, details.szLongName, crash.module);
                goOn = false;
            });
        // A driver that only fails to answer or open is skipped; after a crash, false asks for the
        // enumeration to stop.
        return goOn;
    });
}

bool WalkAcmDriverCache(LoadContext& ctx) {
    RegKeyList aliases = ctx.registry.EnumKeys(RegRoot::LocalMachine, media::kDriverCacheKey);
    // False also when the cache key cannot be listed, not only after a crash.
    if (!aliases.ok()) return false;
    for (const std::string& name : aliases.names) {
        const std::string alias = name.substr(0, kAliasMax);
        bool crashed = false;
        Intercept([&] { WalkOneCacheKey(ctx, alias); },
                  [&](const CrashInfo& crash) {
                      // The crash is put down to the file Drivers32 lists for the alias; the
                      // crashing module is named only where there is no such entry.
                      std::optional<std::string> file = ReadDrivers32(ctx, alias);
                      RecordCrash(kCrashCollecting, alias, file.value_or(crash.module));
                      crashed = true;
                  });
        // The remaining aliases are not visited, but records already committed stay.
        if (crashed) return false;
    }
    return true;
}

void CompleteVfwRecord(LoadContext& ctx, CodecRecord& record) {
    const uint32_t handler = FourccCode(record.szFormat.substr(0, 4));
    Intercept(
        [&] {
            std::optional<media::VfwCodecHandle> codec =
                ctx.vfw.ICOpen(media::kIcTypeVideo, handler, media::kIcModeQuery);
            if (!codec) return;
            media::IcInfo info;
            if (ctx.vfw.ICGetInfo(*codec, info)) {
                record.szVfwName = CutToField(info.szName, kNameTextSize);
                record.szVfwDescription = CutToField(info.szDescription, kNameTextSize);
                record.szPath = CutToField(info.szDriver, kPathTextSize);
            }
            ctx.vfw.ICClose(*codec);
        },
        [&](const CrashInfo& crash) {
            char text[16];
            std::snprintf(text, sizeof text, "4CC: %c%c%c%c", static_cast<char>(handler),
                          static_cast<char>(handler >> 8), static_cast<char>(handler >> 16),
                          static_cast<char>(handler >> 24));
            RecordCrash(kCrashCollecting, text, crash.module);
        });
}

}  // namespace zimra
