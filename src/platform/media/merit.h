// DirectShow merits and GStreamer ranks, one scale on the other: NONE is
// MERIT_DO_NOT_USE, MARGINAL MERIT_UNLIKELY, SECONDARY MERIT_NORMAL and
// PRIMARY MERIT_PREFERRED, in steps of 0x8000 per rank up to SECONDARY and of
// 0x4000 above it.
#pragma once

#include <cstdint>

namespace zimra::media {

inline constexpr uint32_t kMeritDoNotUse = 0x200000;
inline constexpr uint32_t kMeritUnlikely = 0x400000;
inline constexpr uint32_t kMeritNormal = 0x600000;
inline constexpr uint32_t kMeritPreferred = 0x800000;

// GStreamer's ranks NONE, MARGINAL, SECONDARY and PRIMARY.
inline constexpr uint32_t kRankNone = 0;
inline constexpr uint32_t kRankMarginal = 64;
inline constexpr uint32_t kRankSecondary = 128;
inline constexpr uint32_t kRankPrimary = 256;

// A rank too large for the scale gives the largest merit.
uint32_t MeritFromRank(uint32_t rank);
// Merits up to MERIT_DO_NOT_USE give NONE; every merit above it gives at
// least MARGINAL, so that such a filter stays one GStreamer plugs in itself.
uint32_t RankFromMerit(uint32_t merit);

}  // namespace zimra::media
