/*
 * Checks the byte and bit readers and the Load helpers against one eight-byte pattern in which no
 * two bytes are equal, so a wrong order or offset changes the value read. The rule common to them
 * is that a read past the end yields zero instead of touching memory outside the span. The readers
 * also remember the failure in ok(), while the Load helpers take an offset on each call and have
 * only the zero to return.
 */
#include "core/byte_reader.h"

#include <array>
#include <gtest/gtest.h>

namespace zimra {
namespace {

// One known pattern: 0x12 0x34 0x56 0x78 0x9A 0xBC 0xDE 0xF0.
constexpr std::array<uint8_t, 8> kPattern = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

TEST(ByteReader, ReadsBothByteOrders) {
    ByteReader r{Bytes(kPattern)};
    EXPECT_EQ(r.u16le(), 0x3412);
    EXPECT_EQ(r.u16be(), 0x5678);
    EXPECT_EQ(r.u32le(), 0xF0DEBC9Au);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
    ByteReader b{Bytes(kPattern)};
    EXPECT_EQ(b.u24be(), 0x123456u);
    EXPECT_EQ(b.u32be(), 0x789ABCDEu);
    EXPECT_EQ(b.u8(), 0xF0);
    ByteReader c{Bytes(kPattern)};
    EXPECT_EQ(c.u64le(), 0xF0DEBC9A78563412ull);
}

TEST(ByteReader, ReadPastEndFailsAndStaysFailed) {
    ByteReader r{Bytes(kPattern).subspan(0, 5)};
    EXPECT_EQ(r.u32le(), 0x78563412u);
    EXPECT_EQ(r.u16le(), 0);  // one byte left: refused
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);  // sticky, although a byte was left
    EXPECT_FALSE(r.ok());
}

// Seeking to 8, the end itself, is valid and an empty read there succeeds; 9 is past the end and
// fails.
TEST(ByteReader, SeekSkipAndBytes) {
    ByteReader r{Bytes(kPattern)};
    r.seek(6);
    EXPECT_EQ(r.u8(), 0xDE);
    r.seek(8);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.bytes(0).empty());
    r.seek(9);
    EXPECT_FALSE(r.ok());

    ByteReader s{Bytes(kPattern)};
    s.skip(2);
    Bytes mid = s.bytes(3);
    ASSERT_EQ(mid.size(), 3u);
    EXPECT_EQ(mid[0], 0x56);
    // Two bytes skipped and three taken leave three, so asking for four is refused whole instead
    // of returning a shorter span. After that peek gives 0 too, although bytes remain.
    EXPECT_TRUE(s.bytes(4).empty());
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.peek(), 0);
}

TEST(LoadHelpers, RefuseOutOfRange) {
    Bytes d(kPattern);
    EXPECT_EQ(LoadU32le(d, 4), 0xF0DEBC9Au);
    // Four bytes from offset 5 would need offset 8, one past the last.
    EXPECT_EQ(LoadU32le(d, 5), 0u);
    EXPECT_EQ(LoadU16be(d, 7), 0u);
    EXPECT_EQ(LoadU8(d, 8), 0u);
    // Adding the width 4 to this offset would wrap round to 2 and look in range.
    EXPECT_EQ(LoadU32be(d, SIZE_MAX - 1), 0u);  // no wrap-around
}

// The first byte, 0x12, is 0001 0010, so widths 1, 3 and 4 give 0, 1 and 2. The 12 bits after it
// cross into the next byte and give 0x345. The widths add up to 64, which uses up the pattern
// exactly.
TEST(BitReader, ReadsMsbFirstAcrossBytes) {
    BitReader r{Bytes(kPattern)};
    const struct {
        unsigned n;
        uint32_t expected;
    } steps[] = {
        {1, 0}, {3, 1}, {4, 2}, {12, 0x345}, {4, 6}, {8, 0x78}, {32, 0x9ABCDEF0},
    };
    for (const auto& s : steps) EXPECT_EQ(r.bits(s.n), s.expected) << s.n;
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bitsLeft(), 0u);
    EXPECT_EQ(r.bits(1), 0u);
    EXPECT_FALSE(r.ok());
}

TEST(BitReader, EndOfDataAndAlignment) {
    BitReader r{Bytes(kPattern).subspan(0, 2)};
    EXPECT_EQ(r.bits(3), 0u);
    // Three bits are used, so aligning moves from bit 3 to bit 8, and the peek then sees the
    // second byte without moving.
    r.alignToByte();
    EXPECT_EQ(r.bitPos(), 8u);
    EXPECT_EQ(r.peekBits(8), 0x34u);
    EXPECT_EQ(r.bitPos(), 8u);
    EXPECT_EQ(r.bits(9), 0u);  // only 8 left
    EXPECT_FALSE(r.ok());
    BitReader z{Bytes{}};
    EXPECT_EQ(z.bits(0), 0u);
    EXPECT_TRUE(z.ok());
    z.skipBits(1);
    EXPECT_FALSE(z.ok());
    BitReader w{Bytes(kPattern)};
    // All 64 bits are still there, so it is the width alone that makes this read fail.
    EXPECT_EQ(w.bits(33), 0u);  // wider than a word
    EXPECT_FALSE(w.ok());
}

// Every read of 0 to 32 bits from every bit position of the pattern, against
// the pattern's bits taken one at a time: the value, the position after, and
// failure exactly when the read passes the end.
TEST(BitReader, EveryWidthAtEveryPosition) {
    const Bytes data(kPattern);
    const size_t total = data.size() * 8;
    // Bit 0 is the top bit of the first byte. Bit 10, for example, is in byte 1 and is shifted
    // down by 5: 0x34 >> 5 is 1, so the bit is 1.
    auto bitAt = [&](size_t b) { return (data[b / 8] >> (7 - b % 8)) & 1u; };
    for (size_t start = 0; start <= total; ++start) {
        for (unsigned n = 0; n <= 32; ++n) {
            BitReader r(data);
            r.skipBits(start);
            ASSERT_TRUE(r.ok());
            uint32_t got = r.bits(n);
            if (start + n > total) {
                EXPECT_EQ(got, 0u) << start << "+" << n;
                EXPECT_FALSE(r.ok()) << start << "+" << n;
                // A failed read leaves nothing to read, even where some bits remained: 8 bits from
                // position 60 fail with four still unread.
                EXPECT_EQ(r.bitsLeft(), 0u);
                continue;
            }
            uint32_t expected = 0;
            for (unsigned i = 0; i < n; ++i) expected = expected << 1 | bitAt(start + i);
            EXPECT_EQ(got, expected) << start << "+" << n;
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(r.bitPos(), start + n);
        }
    }
}

}  // namespace
}  // namespace zimra
