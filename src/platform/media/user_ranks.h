// The user's codec choices (merit_choices.h) as GStreamer ranks. Applied to
// GStreamer's own registry in this process, they make GStreamer's autoplugging (decodebin,
// uridecodebin, playbin) choose as the user chose: every element factory of
// an unregistered plugin gets rank NONE, a factory with a changed merit the
// rank of that merit. Every other factory keeps the rank GStreamer gave it
// (environment overrides included); one changed earlier in this process and
// no longer chosen gets that rank back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/merit_choices.h"

namespace zimra::media {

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
