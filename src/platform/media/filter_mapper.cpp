#include "platform/media/filter_mapper.h"

#include <algorithm>

#include "core/ascii_text.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"

namespace zimra::media {

namespace {

// A null GUID asked for is settled first, so `exact` matters only when a specific one is asked
// for. An absent registered GUID and one of all zeros count as the same. Asked for video against a
// registered null, this gives false when exact and true otherwise.
bool GuidMatches(const Guid& asked, const std::optional<Guid>& registered, bool exact) {
    if (asked.IsNull()) return true;
    const Guid r = registered.value_or(Guid{});
    if (r.IsNull()) return !exact;
    return r == asked;
}

// Major and minor must both match within one registered type. Asked for {video, A}, a pin that
// registers {video, B} and {audio, A} is not taken. One matching pair out of those asked for is
// enough.
bool PinTakes(const RegFilterPins2& pin, const std::vector<MediaTypePair>& asked, bool exact) {
    if (asked.empty()) return true;
    for (const MediaTypePair& a : asked)
        for (const RegPinType& t : pin.mediaTypes)
            if (GuidMatches(a.major, t.major, exact) && GuidMatches(a.minor, t.minor, exact)) return true;
    return false;
}

bool HasPin(const RegFilter2& f, bool output, bool mustRender, const std::vector<MediaTypePair>& asked, bool exact) {
    for (const RegFilterPins2& pin : f.pins2) {
        if (((pin.flags & kPinFlagOutput) != 0) != output) continue;
        if (mustRender && !(pin.flags & kPinFlagRenderer)) continue;
        // A pin without media types is passed over here, because PinTakes would accept it when the
        // query lists no types.
        if (!pin.mediaTypes.empty() && PinTakes(pin, asked, exact)) return true;
    }
    return false;
}

bool OnlyAnyTypes(const std::vector<MediaTypePair>& types) {
    return std::all_of(types.begin(), types.end(),
                       [](const MediaTypePair& t) { return t.major.IsNull() && t.minor.IsNull(); });
}

// `category` is the index into MapperCategories, so the order of that list is also the sort rank.
struct Candidate {
    uint32_t merit;
    size_t category;
    std::string name;
    std::string key;
};

}  // namespace

std::optional<std::string> PropertyBag::ReadText(std::string_view name) const {
    RegQueryResult q = registry_.QueryValue(RegRoot::ClassesRoot, key_, name);
    return q.ok() ? q.value.AsText() : std::nullopt;
}

std::optional<std::vector<uint8_t>> PropertyBag::ReadBytes(std::string_view name) const {
    RegQueryResult q = registry_.QueryValue(RegRoot::ClassesRoot, key_, name);
    // A value of another registry type reads as absent. An instance whose FilterData is a string
    // is therefore skipped, not listed as one that failed to parse.
    if (!q.ok() || q.value.type != kRegBinary) return std::nullopt;
    return q.value.data;
}

std::optional<uint32_t> PropertyBag::ReadDword(std::string_view name) const {
    RegQueryResult q = registry_.QueryValue(RegRoot::ClassesRoot, key_, name);
    return q.ok() ? q.value.AsDword() : std::nullopt;
}

std::vector<Guid> MapperCategories() {
    return {kCategoryDirectShowFilters, kCategoryVideoCompressors, kCategoryAudioCompressors};
}

HResult FilterMapper::EnumMatchingFilters(const FilterQuery& query, std::vector<FilterMoniker>& out) const {
    out.clear();
    std::vector<Candidate> found;
    const std::vector<Guid> categories = MapperCategories();
    for (size_t c = 0; c < categories.size(); ++c) {
        const std::string parent = InstancesKey(categories[c]);
        for (const std::string& name : registry_.EnumKeys(RegRoot::ClassesRoot, parent).names) {
            const std::string key = parent + "\\" + name;
            PropertyBag bag(registry_, key);
            std::optional<std::vector<uint8_t>> blob = bag.ReadBytes(kFilterDataValue);
            if (!blob) continue;
            FilterDataParse parsed = ParseFilterData(*blob);
            if (!parsed.ok) {
                // No merit could be read, so the query's minimum is not applied; the entry gets
                // merit 0 and sorts behind those with a higher one.
                if (!query.render && OnlyAnyTypes(query.inputTypes) && OnlyAnyTypes(query.outputTypes))
                    found.push_back({0, c, name, key});
                continue;
            }
            const RegFilter2& f = parsed.filter;
            if (f.merit < query.minimumMerit) continue;
            // `render` demands an input pin even when `inputNeeded` is false. With neither set,
            // `inputTypes` has no effect on a blob that parsed.
            if (query.inputNeeded || query.render) {
                if (!HasPin(f, false, query.render, query.inputTypes, query.exactMatch)) continue;
            }
            if (query.outputNeeded && !HasPin(f, true, false, query.outputTypes, query.exactMatch)) continue;
            found.push_back({f.merit, c, name, key});
        }
    }
    // Names are compared in upper case, so "abc" comes before "ABD". The stable sort keeps
    // registry order for entries that compare equal.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.merit != b.merit) return a.merit > b.merit;
        if (a.category != b.category) return a.category < b.category;
        return AsciiUpperText(a.name) < AsciiUpperText(b.name);
    });
    for (Candidate& c : found) out.push_back({std::move(c.key)});
    return kSOk;
}

HResult FilterMapper::RegisterFilter(const Guid& clsid, std::string_view name, const RegFilter2& filter) {
    // The blob is built before the batch is opened, so a structure that is refused leaves the
    // registry untouched.
    FilterDataBuild built = CreateFilterData(filter);
    if (!built.ok) return kEInvalidArg;
    const std::string key = InstancesKey(kCategoryDirectShowFilters) + "\\" + GuidText(clsid);
    RegistryBatch batch(registry_);
    (void)registry_.SetValue(RegRoot::ClassesRoot, key, kFriendlyName, RegValue::Sz(name));
    (void)registry_.SetValue(RegRoot::ClassesRoot, key, kClsidValue, RegValue::Sz(GuidText(clsid)));
    (void)registry_.SetValue(RegRoot::ClassesRoot, key, kFilterDataValue, RegValue::Binary(std::move(built.bytes)));
    return batch.Finish().ok() ? kSOk : kEFail;
}

HResult FilterMapper::UnregisterFilter(const Guid& clsid) {
    const std::string key = InstancesKey(kCategoryDirectShowFilters) + "\\" + GuidText(clsid);
    RegResult removed = registry_.DeleteTree(RegRoot::ClassesRoot, key);
    if (removed.status == RegStatus::NotFound) return kEFileNotFound;
    return removed.ok() ? kSOk : kEFail;
}

}  // namespace zimra::media
