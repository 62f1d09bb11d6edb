/*
 * Both functions work piecewise with the break at SECONDARY, and from MARGINAL up they undo each
 * other until the merit saturates.
 */
#include "platform/media/merit.h"

namespace zimra::media {

namespace {
constexpr uint32_t kStepLow = 0x8000;
constexpr uint32_t kStepHigh = 0x4000;
}  // namespace

uint32_t MeritFromRank(uint32_t rank) {
    if (rank <= kRankSecondary) return kMeritDoNotUse + rank * kStepLow;
    // Summed in 64 bits, since rank 0x40000 already gives a product near 2^32 and would wrap.
    uint64_t merit = uint64_t{kMeritNormal} + uint64_t{rank - kRankSecondary} * kStepHigh;
    return merit > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(merit);
}

uint32_t RankFromMerit(uint32_t merit) {
    if (merit <= kMeritDoNotUse) return kRankNone;
    uint32_t rank = merit <= kMeritNormal ? (merit - kMeritDoNotUse) / kStepLow
                                          : kRankSecondary + (merit - kMeritNormal) / kStepHigh;
    return rank < kRankMarginal ? kRankMarginal : rank;
}

}  // namespace zimra::media
