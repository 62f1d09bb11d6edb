/*
 * Answers DMO queries straight from the registry on each call, with no cache. DMOEnum lists the
 * class ids under a category key and looks up each one's name; DMOGetTypes takes such an id and
 * decodes its two binary type lists.
 */
#include "platform/media/dmo_services.h"

#include <span>

#include "platform/media/media_keys.h"
#include "platform/registry.h"

namespace zimra::media {

namespace {

constexpr size_t kTypePairBytes = 32;

// Each pair is 32 bytes, major GUID then minor GUID. A tail shorter than that is ignored: 70 bytes
// give two pairs and leave 6 bytes unread.
std::vector<MediaTypePair> TypePairs(const std::vector<uint8_t>& data, size_t max) {
    std::vector<MediaTypePair> pairs;
    for (size_t at = 0; at + kTypePairBytes <= data.size() && pairs.size() < max; at += kTypePairBytes) {
        std::span<const uint8_t, 16> major(data.data() + at, 16);
        std::span<const uint8_t, 16> minor(data.data() + at + 16, 16);
        pairs.push_back({Guid::FromBytes(major), Guid::FromBytes(minor)});
    }
    return pairs;
}

}  // namespace

HResult DmoServices::DMOEnum(const Guid& category, uint32_t, std::vector<DmoEntry>& out) const {
    out.clear();
    const std::string key = std::string(kDmoCategoriesKey) + "\\" + GuidText(category);
    for (const std::string& name : registry_.EnumKeys(RegRoot::ClassesRoot, key).names) {
        std::optional<Guid> clsid = Guid::Parse(name);
        // Subkeys whose names are not GUIDs are skipped.
        if (!clsid) continue;
        RegQueryResult q = registry_.QueryValue(RegRoot::ClassesRoot, std::string(kDmoKey) + "\\" + name, "");
        std::optional<std::string> dmoName = q.ok() ? q.value.AsText() : std::nullopt;
        // A DMO without a readable name is still listed, with an empty one.
        out.push_back({*clsid, dmoName.value_or("")});
    }
    return kSOk;
}

HResult DmoServices::DMOGetTypes(const Guid& clsid, size_t maxInput, std::vector<MediaTypePair>& inputs,
                                 size_t maxOutput, std::vector<MediaTypePair>& outputs) const {
    const std::string key = std::string(kDmoKey) + "\\" + GuidText(clsid);
    // Only a missing class key is an error; a missing type value just gives an empty list.
    if (!registry_.OpenKey(RegRoot::ClassesRoot, key).ok()) return kEFail;
    RegQueryResult in = registry_.QueryValue(RegRoot::ClassesRoot, key, "InputTypes");
    RegQueryResult outTypes = registry_.QueryValue(RegRoot::ClassesRoot, key, "OutputTypes");
    inputs = in.ok() ? TypePairs(in.value.data, maxInput) : std::vector<MediaTypePair>{};
    outputs = outTypes.ok() ? TypePairs(outTypes.value.data, maxOutput) : std::vector<MediaTypePair>{};
    return kSOk;
}

}  // namespace zimra::media
