/*
 * Compares the merits now in the filter instances with those the registrar noted in its book, and
 * reports the differences. It first gathers each factory's noted merit and the instance keys that
 * belong to it, then walks the factories and takes the first instance whose merit differs. The
 * registry is read and not written.
 */
#include "platform/media/merit_choices.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/media/filter_data.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/media/plugin_book.h"
#include "platform/registry.h"

namespace zimra::media {

namespace {

// Gives no merit when the value is missing or does not parse, so a damaged instance is passed over
// and does not count as a changed one.
std::optional<uint32_t> InstanceMerit(Registry& registry, const std::string& key) {
    RegQueryResult q = registry.QueryValue(RegRoot::ClassesRoot, key, kFilterDataValue);
    if (!q.ok()) return std::nullopt;
    FilterDataParse parsed = ParseFilterData(q.value.data);
    if (!parsed.ok) return std::nullopt;
    return parsed.filter.merit;
}

// Values of a book key: (value name, text).
std::vector<std::pair<std::string, std::string>> BookTexts(Registry& registry, std::string_view key) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const RegNamedValue& v : registry.EnumValues(RegRoot::LocalMachine, key).values)
        if (std::optional<std::string> t = v.value.AsText()) out.emplace_back(v.name, *t);
    return out;
}

}  // namespace

MeritChoices ReadMeritChoices(Registry& registry) {
    // Plugins without an entry in the book do not show up here, as the list comes from the book
    // alone.
    RegistryView view(registry);
    MeritChoices choices;
    for (const PluginEntry& e : ReadPluginBook(registry))
        if (!e.registered) choices.unregisteredPlugins.push_back(e.name);

    // The merit the registrar wrote, per factory (built-ins, named with a
    // ':', are no GStreamer factories).
    std::map<std::string, uint32_t> written;
    // The order within a vector is the order of precedence: the filter instance is put in first,
    // the sorted others after it.
    std::map<std::string, std::vector<std::string>> instances;  // factory -> its instance keys, in counting order
    for (const std::string& factory : registry.EnumKeys(RegRoot::LocalMachine, kFactoriesKey).names) {
        if (factory.find(':') != std::string::npos) continue;
        const std::string book = std::string(kFactoriesKey) + "\\" + factory;
        RegQueryResult merit = registry.QueryValue(RegRoot::LocalMachine, book, "Merit");
        RegQueryResult clsid = registry.QueryValue(RegRoot::LocalMachine, book, "CLSID");
        // Without a noted merit there is nothing to compare with, so the factory is left out
        // altogether.
        if (!merit.ok() || !merit.value.AsDword()) continue;
        written[factory] = *merit.value.AsDword();
        if (std::optional<std::string> text = clsid.ok() ? clsid.value.AsText() : std::nullopt)
            instances[factory].push_back(InstancesKey(kCategoryDirectShowFilters) + "\\" + *text);
    }
    std::map<std::string, std::vector<std::string>> entries;  // factory -> VFW and ACM instance keys
    for (const auto& [fcc, factory] : BookTexts(registry, kVfwBookKey))
        entries[factory].push_back(InstancesKey(kCategoryVideoCompressors) + "\\" + fcc);
    // An ACM driver has one instance per format tag, so the keys are listed once and matched
    // against each alias.
    const std::string acmParent = InstancesKey(kCategoryAudioCompressors);
    const std::vector<std::string> acmInstances = registry.EnumKeys(RegRoot::ClassesRoot, acmParent).names;
    for (const auto& [alias, factory] : BookTexts(registry, kAcmBookKey))
        for (const std::string& name : acmInstances)
            if (IsAcmInstanceOf(name, alias)) entries[factory].push_back(acmParent + "\\" + name);
    for (auto& [factory, keys] : entries) {
        std::sort(keys.begin(), keys.end());
        instances[factory].insert(instances[factory].end(), keys.begin(), keys.end());
    }

    for (const auto& [factory, merit] : written) {
        for (const std::string& key : instances[factory]) {
            std::optional<uint32_t> now = InstanceMerit(registry, key);
            // With 0x600000 noted, a filter instance still at 0x600000 and a VFW instance at
            // 0x800000, the result is 0x800000.
            if (now && *now != merit) {
                choices.changedMerits.emplace_back(factory, *now);
                break;
            }
        }
    }
    return choices;
}

}  // namespace zimra::media
