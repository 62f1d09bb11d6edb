// The user's codec choices as GStreamer ranks. What the user changed is kept
// in the registry: plugins marked unregistered in the registrar's book, and
// filter instances whose FilterData merit differs from the merit the
// registrar wrote for their element factory. Applied to GStreamer's own
// registry in this process, they make GStreamer's autoplugging (decodebin,
// uridecodebin, playbin) choose as the user chose: every element factory of
// an unregistered plugin gets rank NONE, a factory with a changed merit the
// rank of that merit. Every other factory keeps the rank GStreamer gave it
// (environment overrides included); one changed earlier in this process and
// no longer chosen gets that rank back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zimra {
class Registry;
}

namespace zimra::media {

struct MeritChoices {
    std::vector<std::string> unregisteredPlugins;  // plugin names, in book order
    // (element factory, merit) for each factory whose registered merit the
    // user changed, in factory name order. Where several instances of one
    // factory were changed, its DirectShow filter instance counts first,
    // then its Video for Windows and ACM entries in key order.
    std::vector<std::pair<std::string, uint32_t>> changedMerits;
};

// Reads the choices from the registry alone (no GStreamer needed).
MeritChoices ReadMeritChoices(Registry& registry);

struct RankChoice {
    std::string factory;
    uint32_t rank = 0;
    friend bool operator==(const RankChoice&, const RankChoice&) = default;
};

// The ranks the choices give, by factory name: NONE for every element
// factory of an unregistered plugin that GStreamer knows and ranks above
// NONE on its own, the merit's rank for a changed merit (an unregistered
// plugin's NONE wins). Factories GStreamer does not know are left out.
// Needs a started media framework; empty without one.
std::vector<RankChoice> UserRankChoices(Registry& registry);

// Sets GStreamer's ranks in this process to the user's choices and gives
// back the own rank of every factory no longer chosen. False (and nothing
// changed) when the media framework has not been started.
bool ApplyUserRanks(Registry& registry);

// Starts the media framework and applies the user's ranks: what a program
// calls before it builds a pipeline that GStreamer plugs together itself.
bool PrepareMediaFrameworkForGraphs(Registry& registry);

// The rank GStreamer gave a factory, before this process applied any user
// choice to it; `current` when this process has not changed it.
uint32_t OwnRankOf(const std::string& factory, uint32_t current);

// The choices as a value of GST_PLUGIN_FEATURE_RANK, which GStreamer reads
// at start: "name:rank" pairs joined by commas, the rank as NONE, MARGINAL,
// SECONDARY or PRIMARY where it is exactly one of them, else as a number.
std::string FeatureRankText(const std::vector<RankChoice>& choices);
// One rank as that variable writes it.
std::string RankText(uint32_t rank);

}  // namespace zimra::media
