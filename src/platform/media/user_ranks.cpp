#include "platform/media/user_ranks.h"

#include <gst/gst.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "platform/media/filter_data.h"
#include "platform/media/gst_session.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/media/merit.h"
#include "platform/media/plugin_book.h"
#include "platform/registry.h"

namespace zimra::media {

namespace {

// The own ranks of the factories this process changed, by name.
std::mutex g_mutex;
std::map<std::string, uint32_t> g_ownRanks;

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

GstPluginFeature* FindFactory(const std::string& name) {
    return gst_registry_find_feature(gst_registry_get(), name.c_str(), GST_TYPE_ELEMENT_FACTORY);
}

uint32_t OwnRankLocked(const std::string& factory, uint32_t current) {
    auto own = g_ownRanks.find(factory);
    return own == g_ownRanks.end() ? current : own->second;
}

}  // namespace

MeritChoices ReadMeritChoices(Registry& registry) {
    RegistryView view(registry);
    MeritChoices choices;
    for (const PluginEntry& e : ReadPluginBook(registry))
        if (!e.registered) choices.unregisteredPlugins.push_back(e.name);

    // The merit the registrar wrote, per factory (built-ins, named with a
    // ':', are no GStreamer factories).
    std::map<std::string, uint32_t> written;
    std::map<std::string, std::vector<std::string>> instances;  // factory -> its instance keys, in counting order
    for (const std::string& factory : registry.EnumKeys(RegRoot::LocalMachine, kFactoriesKey).names) {
        if (factory.find(':') != std::string::npos) continue;
        const std::string book = std::string(kFactoriesKey) + "\\" + factory;
        RegQueryResult merit = registry.QueryValue(RegRoot::LocalMachine, book, "Merit");
        RegQueryResult clsid = registry.QueryValue(RegRoot::LocalMachine, book, "CLSID");
        if (!merit.ok() || !merit.value.AsDword()) continue;
        written[factory] = *merit.value.AsDword();
        if (std::optional<std::string> text = clsid.ok() ? clsid.value.AsText() : std::nullopt)
            instances[factory].push_back(InstancesKey(kCategoryDirectShowFilters) + "\\" + *text);
    }
    std::map<std::string, std::vector<std::string>> entries;  // factory -> VFW and ACM instance keys
    for (const auto& [fcc, factory] : BookTexts(registry, kVfwBookKey))
        entries[factory].push_back(InstancesKey(kCategoryVideoCompressors) + "\\" + fcc);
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
            if (now && *now != merit) {
                choices.changedMerits.emplace_back(factory, *now);
                break;
            }
        }
    }
    return choices;
}

std::vector<RankChoice> UserRankChoices(Registry& registry) {
    std::vector<RankChoice> out;
    if (!MediaFrameworkStarted()) return out;
    const MeritChoices choices = ReadMeritChoices(registry);
    std::map<std::string, uint32_t> ranks;
    std::lock_guard lock(g_mutex);
    for (const std::string& plugin : choices.unregisteredPlugins) {
        GList* features = gst_registry_get_feature_list_by_plugin(gst_registry_get(), plugin.c_str());
        for (GList* l = features; l; l = l->next) {
            auto* feature = GST_PLUGIN_FEATURE(l->data);
            if (!GST_IS_ELEMENT_FACTORY(feature)) continue;
            const std::string name = gst_plugin_feature_get_name(feature);
            if (OwnRankLocked(name, gst_plugin_feature_get_rank(feature)) > kRankNone) ranks[name] = kRankNone;
        }
        gst_plugin_feature_list_free(features);
    }
    for (const auto& [factory, merit] : choices.changedMerits) {
        if (GstPluginFeature* feature = FindFactory(factory)) {
            ranks.emplace(factory, RankFromMerit(merit));  // an unregistered plugin's NONE stays
            gst_object_unref(feature);
        }
    }
    for (const auto& [factory, rank] : ranks) out.push_back({factory, rank});
    return out;
}

bool ApplyUserRanks(Registry& registry) {
    if (!MediaFrameworkStarted()) return false;
    const std::vector<RankChoice> choices = UserRankChoices(registry);
    std::lock_guard lock(g_mutex);
    std::map<std::string, uint32_t> chosen;
    for (const RankChoice& c : choices) chosen[c.factory] = c.rank;
    for (const auto& [factory, rank] : chosen) {
        GstPluginFeature* feature = FindFactory(factory);
        if (!feature) continue;
        g_ownRanks.emplace(factory, gst_plugin_feature_get_rank(feature));
        gst_plugin_feature_set_rank(feature, rank);
        gst_object_unref(feature);
    }
    for (auto own = g_ownRanks.begin(); own != g_ownRanks.end();) {
        if (chosen.count(own->first)) {
            ++own;
            continue;
        }
        if (GstPluginFeature* feature = FindFactory(own->first)) {
            gst_plugin_feature_set_rank(feature, own->second);
            gst_object_unref(feature);
        }
        own = g_ownRanks.erase(own);
    }
    return true;
}

bool PrepareMediaFrameworkForGraphs(Registry& registry) {
    return StartMediaFramework().ok && ApplyUserRanks(registry);
}

uint32_t OwnRankOf(const std::string& factory, uint32_t current) {
    std::lock_guard lock(g_mutex);
    return OwnRankLocked(factory, current);
}

std::string RankText(uint32_t rank) {
    switch (rank) {
    case kRankNone: return "NONE";
    case kRankMarginal: return "MARGINAL";
    case kRankSecondary: return "SECONDARY";
    case kRankPrimary: return "PRIMARY";
    default: return std::to_string(rank);
    }
}

std::string FeatureRankText(const std::vector<RankChoice>& choices) {
    std::string text;
    for (const RankChoice& c : choices) {
        if (!text.empty()) text += ",";
        text += c.factory + ":" + RankText(c.rank);
    }
    return text;
}

}  // namespace zimra::media
