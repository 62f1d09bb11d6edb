/*
 * Turns the user's merit choices into GStreamer ranks and sets them on the element factories of
 * this process. UserRankChoices works out the wanted ranks, and ApplyUserRanks sets them and gives
 * back the rank of factories no longer chosen. Both rely on g_ownRanks, guarded by g_mutex, which
 * keeps the rank each changed factory had before, so that repeated calls do not mistake an earlier
 * choice for GStreamer's own rank.
 */
#include "platform/media/user_ranks.h"

#include <gst/gst.h>
#include <map>
#include <mutex>

#include "platform/media/gst_session.h"
#include "platform/media/merit.h"
#include "platform/registry.h"

namespace zimra::media {

namespace {

// The own ranks of the factories this process changed, by name.
std::mutex g_mutex;
std::map<std::string, uint32_t> g_ownRanks;

// Returns a reference that the caller must release with gst_object_unref, or null for an unknown
// factory.
GstPluginFeature* FindFactory(const std::string& name) {
    return gst_registry_find_feature(gst_registry_get(), name.c_str(), GST_TYPE_ELEMENT_FACTORY);
}

// The caller must hold g_mutex, which cannot be locked twice by one thread.
uint32_t OwnRankLocked(const std::string& factory, uint32_t current) {
    auto own = g_ownRanks.find(factory);
    return own == g_ownRanks.end() ? current : own->second;
}

}  // namespace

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
            // The own rank is tested, not the current one. After a first apply the current rank is
            // already NONE; testing that would drop the factory from the choices, and the next
            // apply would give its old rank back.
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
    // Must come before the lock, because UserRankChoices takes the same mutex.
    const std::vector<RankChoice> choices = UserRankChoices(registry);
    std::lock_guard lock(g_mutex);
    std::map<std::string, uint32_t> chosen;
    for (const RankChoice& c : choices) chosen[c.factory] = c.rank;
    for (const auto& [factory, rank] : chosen) {
        GstPluginFeature* feature = FindFactory(factory);
        if (!feature) continue;
        // emplace leaves an existing entry alone, so the first rank seen is kept: a factory ranked
        // 256, set to 0 and later to 128, still has 256 stored.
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
        // The entry goes even when GStreamer no longer knows the factory; erase returns the next
        // position.
        own = g_ownRanks.erase(own);
    }
    return true;
}

bool PrepareMediaFrameworkForGraphs(Registry& registry) { return StartMediaFramework().ok && ApplyUserRanks(registry); }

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

// Two choices give a text like "a:NONE,b:300"; no choices give an empty one.
std::string FeatureRankText(const std::vector<RankChoice>& choices) {
    std::string text;
    for (const RankChoice& c : choices) {
        if (!text.empty()) text += ",";
        text += c.factory + ":" + RankText(c.rank);
    }
    return text;
}

}  // namespace zimra::media
