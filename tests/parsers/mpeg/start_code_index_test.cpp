#include "parsers/mpeg/start_code_index.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "parsers/mpeg/start_code.h"

namespace zimra {
namespace {

// Bytes that hold start code prefixes often, back to back and cut by the end.
std::vector<uint8_t> Dense(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    const uint8_t values[] = {0x00, 0x00, 0x00, 0x01, 0xB3, 0x47};
    std::vector<uint8_t> d(n);
    for (uint8_t& b : d) b = values[rng() % std::size(values)];
    return d;
}

TEST(StartCodeIndex, FindsWhatTheSearchFindsInAnyOrderOfLookups) {
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 17u, 300u, 5000u}) {
        const std::vector<uint8_t> bytes = Dense(n, static_cast<uint32_t>(n));
        const Bytes data(bytes);
        StartCodeIndex codes(data);
        // Forwards one by one, as the walks go.
        for (size_t from = 0; from <= n + 2; ++from) ASSERT_EQ(codes.Find(from), FindStartCode(data, from)) << n;
        // Then jumps both ways, near and far.
        std::mt19937 rng(7);
        for (int i = 0; i < 2000; ++i) {
            size_t from = rng() % (n + 3);
            ASSERT_EQ(codes.Find(from), FindStartCode(data, from)) << n << " from " << from;
        }
        size_t count = 0;
        for (size_t p = FindStartCode(data, 0); p != kNoStartCode; p = FindStartCode(data, p + 1)) ++count;
        EXPECT_EQ(codes.Count(), count);
    }
}

TEST(StartCodeIndex, OverlappingAndCutPrefixes) {
    // Prefixes that overlap (00 00 00 01) and one cut by the end.
    const std::vector<uint8_t> bytes = {0x00, 0x00, 0x00, 0x01, 0xB3, 0x00, 0x00, 0x01, 0x00, 0x00};
    StartCodeIndex codes{Bytes(bytes)};
    EXPECT_EQ(codes.Count(), 2u);
    EXPECT_EQ(codes.Find(0), 1u);
    EXPECT_EQ(codes.Find(2), 5u);
    EXPECT_EQ(codes.Find(6), kNoStartCode);
    EXPECT_EQ(codes.Find(1), 1u);
    EXPECT_EQ(codes.Find(SIZE_MAX), kNoStartCode);
}

}  // namespace
}  // namespace zimra
