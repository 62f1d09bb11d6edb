#include "core/byte_search.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace zimra {
namespace {

constexpr BytePattern<3> kStartCode{{0x00, 0x00, 0x01}, {0xFF, 0xFF, 0xFF}};
constexpr BytePattern<2> kSync12{{0xFF, 0xF0}, {0xFF, 0xF0}};
constexpr BytePattern<1> kOne{{0x0B}, {0xFF}};
constexpr BytePattern<6> kLong{{0x01, 'C', 'D', '0', '0', '1'}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// The first match at or after `from`, one position at a time.
template <size_t N>
size_t Reference(Bytes d, size_t from, const BytePattern<N>& p) {
    for (size_t i = from; i < d.size() && d.size() - i >= N; ++i) {
        bool match = true;
        for (size_t k = 0; k < N; ++k) match = match && (d[i + k] & p.mask[k]) == p.value[k];
        if (match) return i;
    }
    return kByteNotFound;
}

// The last match at or before `upTo`, one position at a time.
template <size_t N>
size_t ReferenceLast(Bytes d, size_t upTo, const BytePattern<N>& p) {
    if (d.size() < N) return kByteNotFound;
    for (size_t i = std::min(upTo, d.size() - N) + 1; i-- > 0;) {
        bool match = true;
        for (size_t k = 0; k < N; ++k) match = match && (d[i + k] & p.mask[k]) == p.value[k];
        if (match) return i;
    }
    return kByteNotFound;
}

// Data made of a few byte values only, so that matches, near misses and
// matches cut by the end of the data all occur often.
std::vector<uint8_t> FewValues(size_t n, std::vector<uint8_t> values, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> d(n);
    for (uint8_t& b : d) b = values[rng() % values.size()];
    return d;
}

template <auto P>
void CheckEveryStartAndLength(const std::vector<uint8_t>& data) {
    // Every length up to a few blocks, and every start in it, so that each
    // match lands at every place of a block and of the tail.
    for (size_t n = 0; n <= std::min<size_t>(data.size(), 100); ++n) {
        // A copy of exactly n bytes: the sanitizer build sees any read past it.
        const std::vector<uint8_t> exact(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        Bytes d(exact);
        for (size_t from = 0; from <= n + 1; ++from) {
            ASSERT_EQ(FindPattern<P>(d, from), Reference(d, from, P)) << "n " << n << " from " << from;
            ASSERT_EQ(FindLastPattern<P>(d, from), ReferenceLast(d, from, P)) << "n " << n << " up to " << from;
        }
    }
    Bytes all(data);
    for (size_t from = 0; from < all.size(); from += 7) {
        ASSERT_EQ(FindPattern<P>(all, from), Reference(all, from, P));
        ASSERT_EQ(FindLastPattern<P>(all, from), ReferenceLast(all, from, P));
    }
}

TEST(FindPattern, AgreesWithAPlainSearchBothWays) {
    CheckEveryStartAndLength<kStartCode>(FewValues(4000, {0x00, 0x00, 0x01, 0x02}, 1));
    CheckEveryStartAndLength<kSync12>(FewValues(4000, {0xFF, 0xF1, 0xEF, 0x0F, 0x00}, 2));
    CheckEveryStartAndLength<kOne>(FewValues(4000, {0x0B, 0x0A, 0x1B, 0x00, 0x00, 0x00}, 3));
    std::vector<uint8_t> sigs = FewValues(4000, {0x00, 0x01, 'C', 'D', '0', '1'}, 4);
    const uint8_t sig[] = {0x01, 'C', 'D', '0', '0', '1'};
    for (size_t at : {5u, 33u, 64u, 1000u, 3994u}) std::copy(std::begin(sig), std::end(sig), sigs.begin() + at);
    CheckEveryStartAndLength<kLong>(sigs);
}

TEST(FindPattern, AMatchCutByTheEndIsNone) {
    const uint8_t d[] = {0x00, 0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(FindPattern<kStartCode>(Bytes(d), 0), 0u);
    EXPECT_EQ(FindPattern<kStartCode>(Bytes(d), 1), kByteNotFound);
    EXPECT_EQ(FindPattern<kStartCode>(Bytes(d).first(2), 0), kByteNotFound);
    EXPECT_EQ(FindPattern<kStartCode>(Bytes{}, 0), kByteNotFound);
    EXPECT_EQ(FindPattern<kStartCode>(Bytes(d), SIZE_MAX), kByteNotFound);
    // Bytes past the span's end are never looked at, even inside a block.
    std::vector<uint8_t> big(64, 0x00);
    big[40] = 0x01;
    EXPECT_EQ(FindPattern<kStartCode>(Bytes(big).first(40), 0), kByteNotFound);
    EXPECT_EQ(FindPattern<kStartCode>(Bytes(big).first(41), 0), 38u);
}

TEST(FindLastPattern, AMatchCutByTheEndIsNone) {
    const uint8_t d[] = {0x00, 0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(FindLastPattern<kStartCode>(Bytes(d), SIZE_MAX), 0u);
    EXPECT_EQ(FindLastPattern<kStartCode>(Bytes(d), 0), 0u);
    EXPECT_EQ(FindLastPattern<kStartCode>(Bytes(d).first(2), SIZE_MAX), kByteNotFound);
    EXPECT_EQ(FindLastPattern<kStartCode>(Bytes{}, 0), kByteNotFound);
    // A match whose last byte lies past the span is not one, even inside a block.
    std::vector<uint8_t> big(64, 0x00);
    big[40] = 0x01;
    EXPECT_EQ(FindLastPattern<kStartCode>(Bytes(big).first(40), SIZE_MAX), kByteNotFound);
    EXPECT_EQ(FindLastPattern<kStartCode>(Bytes(big).first(41), SIZE_MAX), 38u);
    EXPECT_EQ(FindLastPattern<kStartCode>(Bytes(big), 37), kByteNotFound);
}

}  // namespace
}  // namespace zimra
