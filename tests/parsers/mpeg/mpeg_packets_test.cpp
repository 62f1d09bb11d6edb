/*
 * Checks the lowest layer of MPEG stream parsing: finding start codes, reading pack and system
 * headers, locating a packet's payload and choosing the slot it belongs to. The tests build valid
 * bytes with the support writers, then cut the view or change single bytes and bits, so that the
 * expected answer follows from one known change. The header parsers fill an out-parameter and
 * answer with a HeaderFit: Good, Bad for contents that break the layout, or Short when there are
 * too few bytes to decide. The out-parameter is compared after a Good answer. The tests share no
 * state.
 */
#include "parsers/mpeg/mpeg_packets.h"

#include <gtest/gtest.h>

#include "parsers/mpeg/start_code.h"
#include "support/mpeg_writer.h"

namespace zimra {
namespace {

using namespace test;

// The result is an offset in the whole buffer, not relative to `from`: searching 00 00 01 00 00 01
// from 1 gives 3. With an extra zero in front the prefix begins at the last two zeros, so 00 00 00
// 01 gives 1. A search that starts past the end, 100 in a buffer of 4 bytes, is allowed and finds
// nothing.
TEST(FindStartCode, FirstPrefixInsideTheData) {
    const struct {
        ByteVector bytes;
        size_t from;
        size_t expected;
    } cases[] = {
        {{0, 0, 1, 0xBA}, 0, 0},
        {{0, 0, 0, 1, 0xB3}, 0, 1},
        {{1, 0, 0, 1}, 0, 1},
        {{0, 0, 1, 0, 0, 1}, 1, 3},
        {{0x47, 0, 0, 2, 0, 0, 1}, 0, 4},
        {{0xFF, 0, 1, 0, 1, 1}, 0, kNoStartCode},
        {{0, 0}, 0, kNoStartCode},
        {{0, 0, 1}, 0, 0},
        {{0, 0, 1}, 1, kNoStartCode},
        {{0, 0, 1, 0xB3}, 100, kNoStartCode},
        {{}, 0, kNoStartCode},
    };
    for (const auto& c : cases) EXPECT_EQ(FindStartCode(Bytes(c.bytes), c.from), c.expected);
    // A prefix with no code byte after it is found but is not a start code.
    ByteVector tail = {9, 0, 0, 1};
    EXPECT_EQ(FindStartCode(Bytes(tail), 0), 1u);
    EXPECT_FALSE(StartCodeAt(Bytes(tail), 1));
    // Four bytes are enough for a start code, but 09 00 00 01 does not begin with the prefix.
    // StartCodeAt judges the given position and does not search ahead.
    EXPECT_EQ(StartCodeAt(Bytes(tail).first(4), 0), std::nullopt);
}

TEST(PackHeader, ClockReferenceAndRateRoundTrip) {
    // The clock reference has 33 bits and the rate 22, so both lists end at the largest value of
    // their field. 2^32 + 5 would come back as 5 if the clock passed through 32 bits.
    const uint64_t clocks[] = {0, 1, 90'000, (1ull << 32) + 5, (1ull << 33) - 1};
    const uint32_t rates[] = {1, 3'528, 25'200, (1u << 22) - 1};
    for (bool mpeg2 : {false, true}) {
        for (uint64_t scr : clocks) {
            for (uint32_t rate : rates) {
                ByteVector b = PackHeaderBytes({mpeg2, scr, rate});
                PackHeader p;
                ASSERT_EQ(ParsePackHeader(Bytes(b), p), HeaderFit::Good);
                EXPECT_EQ(p.mpeg2, mpeg2);
                EXPECT_EQ(p.length, mpeg2 ? 14u : 12u);
                EXPECT_TRUE(p.complete);
                EXPECT_EQ(p.scr, static_cast<int64_t>(scr)) << mpeg2;
                EXPECT_EQ(p.muxRate, rate) << mpeg2;
            }
        }
    }
}

TEST(PackHeader, EveryMarkerIsChecked) {
    // Byte and bit of each marker: MPEG-1 and MPEG-2 layouts.
    const struct {
        bool mpeg2;
        size_t byte;
        int bit;
    } markers[] = {
        {false, 4, 0}, {false, 6, 0}, {false, 8, 0}, {false, 9, 7}, {false, 11, 0},
        {true, 6, 2},  {true, 8, 2},  {true, 9, 0},  {true, 12, 0}, {true, 12, 1},
    };
    for (const auto& m : markers) {
        ByteVector b = PackHeaderBytes({m.mpeg2, 12'345});
        // Clears the marker and keeps the other seven bits of the byte, so that a Bad answer comes
        // from this one bit.
        b[m.byte] = static_cast<uint8_t>(b[m.byte] & ~(1 << m.bit));
        PackHeader p;
        EXPECT_EQ(ParsePackHeader(Bytes(b), p), HeaderFit::Bad) << m.mpeg2 << " byte " << m.byte << " bit " << m.bit;
    }
    // Of byte 4 an MPEG-2 pack asks only that it is not zero, which its
    // leading 01 already makes it: the bit after the clock's first three
    // bits is not looked at.
    for (uint8_t b4 : {0x40, 0x44, 0x7B}) {
        // 0x40 and 0x7B have bit 2 clear, 0x44 has it set; the three share the leading 01 and must
        // pass alike.
        ByteVector b = PackHeaderBytes({true, 12'345});
        b[4] = b4;
        PackHeader p;
        EXPECT_EQ(ParsePackHeader(Bytes(b), p), HeaderFit::Good) << int(b4);
        EXPECT_TRUE(p.mpeg2);
    }
    // The top bits of byte 4 select the layout: 01 for MPEG-2, 0010 for MPEG-1. These values begin
    // with 0000, 0001, 0011, 11 and 10, so neither layout applies.
    for (uint8_t layout : {0x00, 0x10, 0x30, 0xC4, 0x84}) {
        ByteVector b = PackHeaderBytes({true});
        b[4] = layout;
        PackHeader p;
        EXPECT_EQ(ParsePackHeader(Bytes(b), p), HeaderFit::Bad) << int(layout);
    }
}

TEST(PackHeader, StuffingAndShortData) {
    ByteVector b = PackHeaderBytes({true, 0, 25'200, 5});
    PackHeader p;
    ASSERT_EQ(ParsePackHeader(Bytes(b), p), HeaderFit::Good);
    EXPECT_EQ(p.length, 19u);
    EXPECT_TRUE(p.complete);
    // Sixteen bytes hold the 14 fixed ones and 2 of the 5 stuffing bytes. The header still counts
    // as Good and reports its full length of 19; `complete` is what tells the caller that the
    // stuffing runs past the data.
    ASSERT_EQ(ParsePackHeader(Bytes(b).first(16), p), HeaderFit::Good);
    EXPECT_EQ(p.length, 19u);
    EXPECT_FALSE(p.complete);
    // Below the fixed size, down to an empty view, the answer is Short and not Bad, because more
    // data could still make the header good.
    for (size_t n = 0; n < 14; ++n) EXPECT_EQ(ParsePackHeader(Bytes(b).first(n), p), HeaderFit::Short) << n;
    ByteVector m1 = PackHeaderBytes({false});
    for (size_t n = 0; n < 12; ++n) EXPECT_EQ(ParsePackHeader(Bytes(m1).first(n), p), HeaderFit::Short) << n;
}

// The rate counts units of 50 bytes a second, or 0.4 kbit/s, and the result is rounded to the
// nearest: 1 gives 0.4 and so 0, 2 gives 0.8 and so 1, 3,528 gives 1,411.2 and so 1,411. From
// 4,161,536 the tested values give 0, the same as no rate.
TEST(PackHeader, MuxRateInKilobits) {
    const struct {
        uint32_t rate;
        int kbps;
    } cases[] = {
        {0, 0},         {1, 0},         {2, 1}, {3'528, 1'411}, {25'200, 10'080}, {4'161'535, 1'664'614},
        {4'161'536, 0}, {4'194'303, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MuxRateKbps(c.rate), c.kbps) << c.rate;
}

TEST(SystemHeader, FixedFlagMarkersAndLength) {
    for (bool fixed : {false, true}) {
        SystemHeaderSpec spec;
        spec.fixed = fixed;
        ByteVector b = SystemHeaderBytes(spec);
        SystemHeader h;
        ASSERT_EQ(ParseSystemHeader(Bytes(b), h), HeaderFit::Good);
        EXPECT_EQ(h.fixed, fixed);
        EXPECT_EQ(h.length, b.size());
    }
    const struct {
        size_t byte;
        int bit;
    } markers[] = {{6, 7}, {8, 0}, {10, 5}};
    for (const auto& m : markers) {
        ByteVector b = SystemHeaderBytes({});
        b[m.byte] = static_cast<uint8_t>(b[m.byte] & ~(1 << m.bit));
        SystemHeader h;
        EXPECT_EQ(ParseSystemHeader(Bytes(b), h), HeaderFit::Bad) << m.byte;
    }
    // Ten bytes end just before byte 10, which holds the last marker tested above, so the header
    // cannot be judged yet.
    ByteVector b = SystemHeaderBytes({});
    SystemHeader h;
    EXPECT_EQ(ParseSystemHeader(Bytes(b).first(10), h), HeaderFit::Short);
}

// One packet and the answer LocatePayload must give. The kind of multiplex matters even for the
// same stream id: padding has a header in MPEG-1 and none in MPEG-2. `verify` asks for the
// optional fields to be checked. `offset` counts from the start code; for a Bad packet offset and
// length are not compared.
struct PayloadCase {
    const char* name;
    ByteVector packet;
    bool mpeg2Multiplex;
    bool verify;
    HeaderFit fit;
    size_t offset;
    size_t length;
};

// The expected offsets add up from the header parts. MPEG-1 has 6 bytes of start code and length,
// then 1 byte without stamps (7), 5 for a PTS (11) or 10 for PTS and DTS (16); 3 bytes of stuffing
// and the 2-byte buffer field bring that to 21. MPEG-2 has 9 fixed bytes, then 5 for a PTS (14),
// or 10 and 2 of stuffing (21).
TEST(LocatePayload, HeaderLayouts) {
    const ByteVector data = Filler(40);
    auto pes = [&](PesSpec s) { return PesPacket(s, data); };
    PesSpec m1;
    m1.mpeg2 = false;
    PesSpec m1Pts = m1;
    m1Pts.pts = 3600;
    PesSpec m1PtsDts = m1Pts;
    m1PtsDts.dts = 1800;
    PesSpec m1Stuffed = m1PtsDts;
    m1Stuffed.stuffing = 3;
    m1Stuffed.stdBuffer = true;
    PesSpec m1BadPts = m1Pts;
    m1BadPts.breakMarker = true;
    PesSpec m2;
    PesSpec m2Pts = m2;
    m2Pts.pts = 3600;
    PesSpec m2PtsDts = m2Pts;
    m2PtsDts.dts = 1800;
    m2PtsDts.stuffing = 2;
    PesSpec m2BadPts = m2Pts;
    m2BadPts.breakMarker = true;
    PesSpec padding;
    padding.streamId = 0xBE;
    padding.noHeader = true;
    PesSpec ps2 = padding;
    ps2.streamId = 0xBF;
    PesSpec m1Padding = m1;
    m1Padding.streamId = 0xBE;

    ByteVector dtsWithoutPts = pes(m1);
    // 0001 in the top four bits marks a DTS, which is valid only after a PTS.
    dtsWithoutPts[6] = 0x1F;
    ByteVector mpeg2AfterStuffing = pes(m2);
    mpeg2AfterStuffing.insert(mpeg2AfterStuffing.begin() + 6, 0xFF);
    // The length field must grow with the inserted byte, or the packet would end one byte early;
    // its low byte goes from 43 to 44, so there is no carry.
    mpeg2AfterStuffing[5]++;
    ByteVector headerPastPacket = pes(m2);
    // The payload would start at 9 + 200 = 209 in a packet of 49 bytes. With `verify` off this is
    // still Good, and the length must come out as 0 instead of wrapping below zero.
    headerPastPacket[8] = 200;
    ByteVector endlessStuffing = PesPacket(padding, ByteVector(200, 0xFF));
    // A good packet follows the short one, so a stuffing scan that ran over the packet's end would
    // find more bytes there instead of the end of the data.
    ByteVector shortStuffedPacket = Concat({PesPacket(m1Padding, ByteVector(2, 0xFF)), pes(m1)});
    shortStuffedPacket[6] = 0xFF;  // the whole packet is stuffing
    ByteVector forbiddenPtsFlags = pes(m2Pts);
    forbiddenPtsFlags[7] = 0x40;

    const PayloadCase cases[] = {
        {"MPEG-1 without timestamps", pes(m1), false, true, HeaderFit::Good, 7, 40},
        {"MPEG-1 with PTS", pes(m1Pts), false, true, HeaderFit::Good, 11, 40},
        {"MPEG-1 with PTS and DTS", pes(m1PtsDts), false, true, HeaderFit::Good, 16, 40},
        {"MPEG-1 stuffing and buffer field", pes(m1Stuffed), false, true, HeaderFit::Good, 21, 40},
        {"MPEG-1 PTS marker", pes(m1BadPts), false, true, HeaderFit::Bad, 0, 0},
        {"MPEG-1 DTS without PTS", dtsWithoutPts, false, true, HeaderFit::Bad, 0, 0},
        {"MPEG-2 without timestamps", pes(m2), true, true, HeaderFit::Good, 9, 40},
        {"MPEG-2 with PTS", pes(m2Pts), true, true, HeaderFit::Good, 14, 40},
        {"MPEG-2 with PTS, DTS and stuffing", pes(m2PtsDts), true, true, HeaderFit::Good, 21, 40},
        {"MPEG-2 PTS marker checked", pes(m2BadPts), true, true, HeaderFit::Bad, 0, 0},
        {"MPEG-2 PTS marker not checked", pes(m2BadPts), true, false, HeaderFit::Good, 14, 40},
        {"MPEG-2 forbidden PTS flags", forbiddenPtsFlags, true, true, HeaderFit::Bad, 0, 0},
        {"MPEG-2 header after stuffing", mpeg2AfterStuffing, true, true, HeaderFit::Bad, 0, 0},
        {"MPEG-2 header data past the packet", headerPastPacket, true, false, HeaderFit::Good, 209, 0},
        {"MPEG-2 padding has no header", pes(padding), true, true, HeaderFit::Good, 6, 40},
        {"private stream 2 has no header", pes(ps2), false, true, HeaderFit::Good, 6, 40},
        {"MPEG-1 padding has a header", pes(m1Padding), false, true, HeaderFit::Good, 7, 40},
        {"MPEG-2 style padding in an MPEG-1 multiplex", endlessStuffing, false, true, HeaderFit::Bad, 0, 0},
        {"stuffing never read past its packet", shortStuffedPacket, false, true, HeaderFit::Bad, 0, 0},
    };
    for (const PayloadCase& c : cases) {
        PacketPayload p;
        HeaderFit fit = LocatePayload(Bytes(c.packet), c.mpeg2Multiplex, c.verify, p);
        EXPECT_EQ(fit, c.fit) << c.name;
        if (fit != HeaderFit::Good) continue;
        EXPECT_EQ(p.offset, c.offset) << c.name;
        EXPECT_EQ(p.length, c.length) << c.name;
        // The length field counts what comes after it, so the 4 bytes of start code and its own 2
        // are added: 43 + 6 = 49 for a plain MPEG-2 packet here.
        EXPECT_EQ(p.packetLength, size_t{LoadU16be(Bytes(c.packet), 4)} + 6) << c.name;
    }
}

TEST(LocatePayload, PresentationTimeStamps) {
    const ByteVector data = Filler(20);
    const uint64_t stamps[] = {0, 1, 3'600, (1ull << 32) + 7, (1ull << 33) - 1};
    for (bool mpeg2 : {false, true}) {
        for (uint64_t pts : stamps) {
            for (bool dts : {false, true}) {
                PesSpec s;
                s.mpeg2 = mpeg2;
                s.pts = pts;
                // Half the PTS differs from it for the stamps above 0, so a DTS taken for the PTS
                // would show.
                if (dts) s.dts = pts / 2;
                PacketPayload p;
                ASSERT_EQ(LocatePayload(Bytes(PesPacket(s, data)), mpeg2, true, p), HeaderFit::Good);
                EXPECT_EQ(p.pts, static_cast<int64_t>(pts)) << mpeg2 << " " << pts << " " << dts;
            }
        }
        PesSpec none;
        none.mpeg2 = mpeg2;
        PacketPayload p;
        ASSERT_EQ(LocatePayload(Bytes(PesPacket(none, data)), mpeg2, true, p), HeaderFit::Good);
        EXPECT_EQ(p.pts, -1) << "no stamp: " << mpeg2;
    }
    // A stamp whose marker bit is clear is no stamp, also where the packet is
    // taken without its optional fields checked.
    PesSpec broken;
    broken.pts = 3'600;
    broken.breakMarker = true;
    PacketPayload p;
    ASSERT_EQ(LocatePayload(Bytes(PesPacket(broken, data)), true, false, p), HeaderFit::Good);
    EXPECT_EQ(p.pts, -1);
    // A stamp cut off by the end of the data.
    PesSpec cut;
    cut.pts = 3'600;
    ByteVector packet = PesPacket(cut, data);
    // The stamp takes bytes 9 to 13, so 12 bytes hold three of its five. The packet is still
    // accepted because `verify` is off.
    ASSERT_EQ(LocatePayload(Bytes(packet).first(12), true, false, p), HeaderFit::Good);
    EXPECT_EQ(p.pts, -1);
}

// The loops stop where the headers become whole: 9 + 5 + 5 = 19 bytes for MPEG-2, and 6 + 4 of
// stuffing + 10 of stamps = 20 for MPEG-1.
TEST(LocatePayload, CutHeadersAreShort) {
    PesSpec s;
    s.pts = 90'000;
    s.dts = 87'000;
    ByteVector m2 = PesPacket(s, Filler(10));
    s.mpeg2 = false;
    s.stuffing = 4;
    ByteVector m1 = PesPacket(s, Filler(10));
    PacketPayload p;
    for (size_t n = 0; n < 19; ++n) EXPECT_EQ(LocatePayload(Bytes(m2).first(n), true, true, p), HeaderFit::Short) << n;
    for (size_t n = 0; n < 20; ++n) EXPECT_EQ(LocatePayload(Bytes(m1).first(n), false, true, p), HeaderFit::Short) << n;
}

// Plain stream ids map to id - 0xBC, so 0xC0 gives 4 and 0xFF gives 67. Within 0xBD, first payload
// bytes 0x80 to 0xAF get slots of their own from 68 up: 0x88 gives 68 + 8 = 76. Other first bytes
// stay in slot 1 with nothing to skip, though the byte is still reported as substreamId.
TEST(SlotFor, StreamIdsAndSubstreams) {
    const struct {
        uint8_t id;
        std::optional<uint8_t> first;
        int slot, sub, kind;
        size_t skip;
    } cases[] = {
        {0xBD, 0x80, 68, 0x80, 1, 4},  {0xBD, 0x87, 75, 0x87, 1, 4},     {0xBD, 0x88, 76, 0x88, 2, 4},
        {0xBD, 0x8F, 83, 0x8F, 2, 4},  {0xBD, 0x90, 84, 0x90, 3, 7},     {0xBD, 0xA0, 100, 0xA0, 3, 7},
        {0xBD, 0xAF, 115, 0xAF, 3, 7}, {0xBD, 0x20, 1, 0x20, 0, 0},      {0xBD, 0xB0, 1, 0xB0, 0, 0},
        {0xBD, 0x00, 1, 0x00, 0, 0},   {0xBC, std::nullopt, 0, 0, 0, 0}, {0xBE, 0x55, 2, 0, 0, 0},
        {0xBF, 0x00, 3, 0, 0, 0},      {0xC0, 0xFF, 4, 0, 0, 0},         {0xDF, 0xFF, 35, 0, 0, 0},
        {0xE1, 0x00, 37, 0, 0, 0},     {0xFF, 0x00, 67, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::optional<SlotChoice> s = SlotFor(c.id, c.first);
        ASSERT_TRUE(s) << int(c.id);
        EXPECT_EQ(s->slot, c.slot) << int(c.id);
        EXPECT_EQ(s->substreamId, c.sub) << int(c.id);
        EXPECT_EQ(s->substreamKind, c.kind) << int(c.id);
        EXPECT_EQ(s->headerBytes, c.skip) << int(c.id);
    }
    EXPECT_FALSE(SlotFor(0xE0, 0x00)) << "video goes to the video stream";
    EXPECT_FALSE(SlotFor(0xBD, std::nullopt)) << "no payload names no substream";
    EXPECT_FALSE(SlotFor(0xBB, 0x00));
}

}  // namespace
}  // namespace zimra
