/*
 * Compares the two conversions between GStreamer ranks and DirectShow merits with fixed tables,
 * then runs ranks through both in turn. Ranks from marginal up must come back unchanged; lower
 * ones other than none come back as marginal.
 */
#include "platform/media/merit.h"

#include <gtest/gtest.h>

namespace zimra::media {
namespace {

TEST(Merit, RanksMapToTheMeritsOfTheSameStanding) {
    struct Case {
        uint32_t rank, merit;
    };
    // Above the secondary rank a step is worth 0x4000: from 129 to 258 is 129 steps, or 0x204000,
    // which takes 0x604000 to 0x808000. Results too large for 32 bits stop at 0xFFFFFFFF.
    const Case cases[] = {
        {kRankNone, kMeritDoNotUse},
        {kRankMarginal, kMeritUnlikely},
        {kRankSecondary, kMeritNormal},
        {kRankPrimary, kMeritPreferred},
        {258, 0x808000},
        {1, 0x208000},
        {129, 0x604000},
        {0xFFFFFFFF, 0xFFFFFFFF},
        {0x4000000, 0xFFFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(MeritFromRank(c.rank), c.merit) << c.rank;
}

TEST(Merit, MeritsMapBackToRanks) {
    struct Case {
        uint32_t merit, rank;
    };
    const Case cases[] = {
        {0, kRankNone},
        {kMeritDoNotUse, kRankNone},
        // Any merit above MERIT_DO_NOT_USE stays one that GStreamer plugs in.
        {kMeritDoNotUse + 1, kRankMarginal},
        {0x208000, kRankMarginal},
        {kMeritUnlikely, kRankMarginal},
        {kMeritNormal - 1, kRankSecondary - 1},
        {kMeritNormal, kRankSecondary},
        {kMeritPreferred, kRankPrimary},
        {0x808000, 258},
        {0xFFFFFFFF, kRankSecondary + (0xFFFFFFFFu - kMeritNormal) / 0x4000},
    };
    for (const Case& c : cases) EXPECT_EQ(RankFromMerit(c.merit), c.rank) << std::hex << c.merit;
}

TEST(Merit, EveryRankFromMarginalUpSurvivesTheRoundTrip) {
    // The assertion stops at the first mismatch instead of reporting up to 100000 of them.
    for (uint32_t rank = kRankMarginal; rank < 100000; ++rank)
        ASSERT_EQ(RankFromMerit(MeritFromRank(rank)), rank) << rank;
    EXPECT_EQ(RankFromMerit(MeritFromRank(kRankNone)), kRankNone);
    for (uint32_t rank = 1; rank < kRankMarginal; ++rank) EXPECT_EQ(RankFromMerit(MeritFromRank(rank)), kRankMarginal);
}

}  // namespace
}  // namespace zimra::media
