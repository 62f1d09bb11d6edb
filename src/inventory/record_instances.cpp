/*
 * Finds the registry keys that belong to a record and writes a filter structure back to one of
 * them. RecordInstances passes each parent key to Collect, which keeps the subkeys that
 * IsRecordsInstance accepts and whose FilterData parses. Each result carries its root, key and
 * value type, so WriteInstanceFilterData can write without searching again.
 */
#include "inventory/record_instances.h"

#include <optional>

#include "core/ascii_text.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"

namespace zimra {

namespace {

const RegValue* Find(const std::vector<RegNamedValue>& values, std::string_view name) {
    for (const RegNamedValue& v : values)
        if (RegNamesEqual(v.name, name)) return &v.value;
    return nullptr;
}

std::optional<std::string> Text(const std::vector<RegNamedValue>& values, std::string_view name) {
    const RegValue* v = Find(values, name);
    return v ? v->AsText() : std::nullopt;
}

// The record's kind selects the test, and a kind not listed matches nothing. An empty alias,
// format or CLSID in the record also matches nothing, so an incomplete record cannot claim other
// filters' keys.
bool IsRecordsInstance(const CodecRecord& record, std::string_view name, const std::vector<RegNamedValue>& values) {
    const std::optional<std::string> fcc = Text(values, media::kFccHandlerValue);
    const RegValue* acmId = Find(values, media::kAcmIdValue);
    switch (record.nKind) {
    case kKindAcm: {
        // A value that does not read as a DWORD leaves the tag empty and the instance is refused.
        // Tag and alias must both fit, since several drivers can offer the same tag.
        const std::optional<uint32_t> tag = acmId ? acmId->AsDword() : std::nullopt;
        return !record.szAcmAlias.empty() && tag && *tag == record.acmFormatTag.dwFormatTag &&
               media::IsAcmInstanceOf(name, record.szAcmAlias);
    }
    case kKindVfw: return fcc && !record.szFormat.empty() && EqualsIgnoreCase(*fcc, record.szFormat);
    case kKindDirectShow:
    case kKindVfwWrapper:
    case kKindRenderer: {
        // Either driver value marks the key as a driver's instance, whatever CLSID it carries.
        if (fcc || acmId || record.szClsid.empty()) return false;
        const std::optional<std::string> clsid = Text(values, media::kClsidValue);
        const std::optional<std::string> friendly = Text(values, media::kFriendlyName);
        // A missing friendly name compares as an empty one, so it fits only a record whose own
        // name is empty.
        return clsid && EqualsIgnoreCase(*clsid, record.szClsid) && friendly.value_or("") == record.szFriendlyName;
    }
    default: return false;
    }
}

void Collect(Registry& registry, const CodecRecord& record, RegRoot root, const std::string& parent,
             std::vector<RecordInstance>& out) {
    for (const std::string& name : registry.EnumKeys(root, parent).names) {
        const std::string key = parent + "\\" + name;
        const std::vector<RegNamedValue> values = registry.EnumValues(root, key).values;
        if (!IsRecordsInstance(record, name, values)) continue;
        const RegValue* blob = Find(values, media::kFilterDataValue);
        // The size is checked before parsing, so an oversized value is skipped without being read.
        if (!blob || blob->data.size() > media::kMaxFilterDataBytes) continue;
        media::FilterDataParse parsed = media::ParseFilterData(blob->data);
        if (!parsed.ok) continue;
        out.push_back({root, key, blob->type, std::move(parsed.filter)});
    }
}

}  // namespace

std::vector<RecordInstance> RecordInstances(Registry& registry, const CodecRecord& record) {
    RegistryView view(registry);
    std::vector<RecordInstance> out;
    for (const Guid& category : media::MapperCategories())
        Collect(registry, record, RegRoot::ClassesRoot, media::InstancesKey(category), out);
    const std::string cache(media::kDeviceEnumeratorKey);
    for (const std::string& category : registry.EnumKeys(RegRoot::CurrentUser, cache).names)
        Collect(registry, record, RegRoot::CurrentUser, cache + "\\" + category, out);
    return out;
}

bool WriteInstanceFilterData(Registry& registry, const RecordInstance& instance) {
    // The bytes are built in full before the registry is touched, so a structure that cannot be
    // built leaves the stored value as it was.
    media::FilterDataBuild built = media::CreateFilterData(instance.filter);
    if (!built.ok) return false;
    return registry
        .SetValue(instance.root, instance.key, media::kFilterDataValue,
                  RegValue::Raw(instance.valueType, std::move(built.bytes)))
        .ok();
}

}  // namespace zimra
