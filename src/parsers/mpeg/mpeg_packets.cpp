/*
 * Reads pack headers, system headers and packet headers of both MPEG styles from their bit
 * layouts, and maps stream ids to slots. The three header parsers clear their result first, then
 * return Short when bytes they must test are absent and Bad when a marker or prefix is wrong, so a
 * caller can tell cut-off data from a false start code. Lengths come from the declared fields and
 * can reach past the data given, so a caller has to clip them.
 */
#include "parsers/mpeg/mpeg_packets.h"

#include <algorithm>

namespace zimra {

namespace {

constexpr size_t kTimestampBytes = 5;
constexpr size_t kEscrBytes = 6;
constexpr size_t kEsRateBytes = 3;

bool Bit(uint8_t b, int n) { return (b >> n) & 1; }

// A 33-bit PTS or DTS in its five bytes: three marker bits, each bit 0.
bool TimestampMarkersSet(Bytes t) { return Bit(t[0], 0) && Bit(t[2], 0) && Bit(t[4], 0); }

// The 33-bit value of a PTS or DTS field; -1 when its bytes are not all in
// the data or a marker bit is clear.
int64_t TimestampValue(Bytes at, size_t offset) {
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (offset > at.size() || at.size() - offset < kTimestampBytes) return -1;
    Bytes t = at.subspan(offset, kTimestampBytes);
    if (!TimestampMarkersSet(t)) return -1;
    // Joins 3, 8, 7, 8 and 7 bits around the markers: bytes 21 00 05 BF 21 (hex) give 2 << 15 |
    // 191 << 7 | 16 = 90000, one second.
    return int64_t{(t[0] >> 1) & 7} << 30 | int64_t{t[1]} << 22 | int64_t{t[2] >> 1} << 15 | int64_t{t[3]} << 7 |
           int64_t{t[4] >> 1};
}

bool EscrMarkersSet(Bytes e) {
    BitReader r(e);
    r.skipBits(2 + 3);  // reserved, ESCR_base[32..30]
    bool m1 = r.flag();
    r.skipBits(15);
    bool m2 = r.flag();
    r.skipBits(15);
    bool m3 = r.flag();
    r.skipBits(9);  // ESCR_extension
    bool m4 = r.flag();
    return r.ok() && m1 && m2 && m3 && m4;
}

// The optional fields of an MPEG-2 style header, which lie between byte 9
// and the end of the header data (`header`).
bool OptionalFieldsValid(Bytes header, uint8_t flags) {
    // The fields carry no tags of their own, so they must be taken in this order. q stays within
    // the header, and bytes left after the last tested flag are accepted unread.
    size_t q = 0;
    auto take = [&](size_t n, Bytes& out) {
        if (n > header.size() - q) return false;
        out = header.subspan(q, n);
        q += n;
        return true;
    };
    Bytes f;
    switch (flags >> 6) {  // PTS_DTS_flags
    case 1: return false;  // forbidden
    case 2:
        if (!take(kTimestampBytes, f) || !TimestampMarkersSet(f)) return false;
        break;
    case 3:
        if (!take(kTimestampBytes, f) || !TimestampMarkersSet(f)) return false;
        if (!take(kTimestampBytes, f) || !TimestampMarkersSet(f)) return false;
        break;
    default: break;
    }
    if (flags & 0x20) {  // ESCR
        if (!take(kEscrBytes, f) || !EscrMarkersSet(f)) return false;
    }
    if (flags & 0x10) {  // ES rate: marker, 22 bits, marker
        if (!take(kEsRateBytes, f) || !Bit(f[0], 7) || !Bit(f[2], 0)) return false;
    }
    if (flags & 0x08) {  // DSM trick mode
        if (!take(1, f)) return false;
    }
    if (flags & 0x04) {  // additional copy info: marker, 7 bits
        if (!take(1, f) || !Bit(f[0], 7)) return false;
    }
    return true;
}

}  // namespace

HeaderFit ParsePackHeader(Bytes at, PackHeader& pack) {
    pack = PackHeader{};
    if (at.size() < 5) return HeaderFit::Short;
    const uint8_t b4 = at[4];
    if ((b4 & 0xF0) == 0x20) {
        if (at.size() < kMpeg1PackBytes) return HeaderFit::Short;
        if (!Bit(b4, 0) || !Bit(at[6], 0) || !Bit(at[8], 0) || !Bit(at[11], 0) || !Bit(at[9], 7))
            return HeaderFit::Bad;
        pack.length = kMpeg1PackBytes;
        pack.complete = true;
        pack.scr = int64_t{(b4 >> 1) & 7} << 30 | int64_t{at[5]} << 22 | int64_t{at[6] >> 1} << 15 |
                   int64_t{at[7]} << 7 | int64_t{at[8] >> 1};
        pack.muxRate = uint32_t{at[9] & 0x7Fu} << 15 | uint32_t{at[10]} << 7 | uint32_t{at[11]} >> 1;
        return HeaderFit::Good;
    }
    if ((b4 & 0xC0) == 0x40) {
        if (at.size() < kMpeg2PackBytes) return HeaderFit::Short;
        if (b4 == 0 || !Bit(at[6], 2) || !Bit(at[8], 2) || !Bit(at[9], 0) || (at[12] & 3) != 3)
            return HeaderFit::Bad;
        pack.mpeg2 = true;
        // The three low bits give 0 to 7 stuffing bytes, so the length is 14 to 21. A header whose
        // stuffing is cut off still returns Good, with complete false.
        pack.length = kMpeg2PackBytes + (at[13] & 7);
        pack.complete = pack.length <= at.size();
        // The base is split into 3, 2, 8, 5, 2, 8 and 5 bits around the markers. The clock
        // extension after it is dropped, so both pack styles yield 90 kHz units.
        pack.scr = int64_t{(b4 >> 3) & 7} << 30 | int64_t{b4 & 3} << 28 | int64_t{at[5]} << 20 |
                   int64_t{at[6] >> 3} << 15 | int64_t{at[6] & 3} << 13 | int64_t{at[7]} << 5 |
                   int64_t{at[8] >> 3};
        pack.muxRate = uint32_t{at[10]} << 14 | uint32_t{at[11]} << 6 | uint32_t{at[12]} >> 2;
        return HeaderFit::Good;
    }
    return HeaderFit::Bad;
}

int MuxRateKbps(uint32_t muxRate) {
    if (muxRate >= kMuxRateLimit) return 0;
    // One unit is 50 bytes/s, or 0.4 kb/s: a rate of 25200 gives (100800 + 5) / 10 = 10080.
    return static_cast<int>((muxRate * 4 + 5) / 10);
}

HeaderFit ParseSystemHeader(Bytes at, SystemHeader& header) {
    header = SystemHeader{};
    if (at.size() < kSystemHeaderBytes) return HeaderFit::Short;
    if (!Bit(at[6], 7) || !Bit(at[8], 0) || !Bit(at[10], 5)) return HeaderFit::Bad;
    header.fixed = Bit(at[9], 1);
    header.length = size_t{LoadU16be(at, 4)} + kPacketHeaderBytes;
    return HeaderFit::Good;
}

bool PacketHasNoHeader(uint8_t streamId, bool mpeg2Multiplex) {
    if (streamId == kPrivateStream2) return true;
    if (!mpeg2Multiplex) return false;
    switch (streamId) {
    case kProgramStreamMap:
    case kPaddingStream:
    case 0xF0:  // ECM
    case 0xF1:  // EMM
    case 0xF2:  // DSM-CC
    case 0xF8:  // H.222.1 type E
    case 0xFF:  // program stream directory
        return true;
    default: return false;
    }
}

HeaderFit LocatePayload(Bytes at, bool mpeg2Multiplex, bool verifyOptionalFields, PacketPayload& payload) {
    payload = PacketPayload{};
    if (at.size() < kPacketHeaderBytes) return HeaderFit::Short;
    const size_t declared = LoadU16be(at, 4);
    const size_t packetEnd = declared + kPacketHeaderBytes;
    payload.packetLength = packetEnd;
    if (PacketHasNoHeader(at[3], mpeg2Multiplex)) {
        payload.offset = kPacketHeaderBytes;
        payload.length = declared;
        payload.mpeg2 = mpeg2Multiplex;
        return HeaderFit::Good;
    }

    size_t i = kPacketHeaderBytes;
    bool mpeg1Fields = false;  // stuffing or an STD buffer field was seen
    // Offsets 6 to 98 can be skipped as stuffing. A further FF byte after that fits no header form
    // and ends in Bad.
    const size_t stuffingEnd = std::min(kMaxStuffingScan, packetEnd);
    while (i < stuffingEnd && i < at.size() && at[i] == 0xFF) {
        ++i;
        mpeg1Fields = true;
    }
    if (i >= at.size()) return HeaderFit::Short;
    // A declared length of 0 ends here when more data follows, as these packets need at least one
    // header byte.
    if (i >= packetEnd) return HeaderFit::Bad;
    if ((at[i] & 0xC0) == 0x40) {  // STD_buffer_scale and size
        i += 2;
        mpeg1Fields = true;
        if (i >= at.size()) return HeaderFit::Short;
        if (i >= packetEnd) return HeaderFit::Bad;
    }

    if ((at[i] & 0xC0) == 0x80) {
        if (mpeg1Fields) return HeaderFit::Bad;
        if (at.size() < kMpeg2PesHeaderBytes) return HeaderFit::Short;
        const size_t headerData = at[8];
        payload.mpeg2 = true;
        payload.offset = kMpeg2PesHeaderBytes + headerData;
        // Three of the declared bytes are the two flag bytes and the header data length: 2028
        // declared with 10 header bytes gives offset 19 and 2015 payload bytes. The test keeps the
        // unsigned difference from wrapping.
        payload.length = declared >= headerData + 3 ? declared - headerData - 3 : 0;
        if ((at[7] >> 6) >= 2 && headerData >= kTimestampBytes) payload.pts = TimestampValue(at, kMpeg2PesHeaderBytes);
        if (verifyOptionalFields) {
            if (at.size() < payload.offset) return HeaderFit::Short;
            if (!OptionalFieldsValid(at.subspan(kMpeg2PesHeaderBytes, headerData), at[7])) return HeaderFit::Bad;
        }
        return HeaderFit::Good;
    }

    const uint8_t f = at[i++];
    // The accepted high nibbles are 0 for no stamp, 2 for a PTS and 3 for PTS and DTS. A DTS alone
    // is refused, so the DTS step below can rely on the PTS having been passed.
    if ((f & 0xC0) != 0 || (f & 0x30) == 0x10 || !(f & 1)) return HeaderFit::Bad;
    if (f & 0x20) {  // PTS: four more bytes, markers in the second and fourth
        if (at.size() < i + 4) return HeaderFit::Short;
        if (!Bit(at[i + 1], 0) || !Bit(at[i + 3], 0)) return HeaderFit::Bad;
        payload.pts = TimestampValue(at, i - 1);
        i += 4;
    }
    if (f & 0x10) {  // DTS: five bytes with three markers
        if (at.size() < i + kTimestampBytes) return HeaderFit::Short;
        if (!TimestampMarkersSet(at.subspan(i, kTimestampBytes))) return HeaderFit::Bad;
        i += kTimestampBytes;
    }
    // The stamps may run past the declared end; stopping here keeps the next subtraction from
    // wrapping. Ending exactly there is a valid empty payload.
    if (i > packetEnd) return HeaderFit::Bad;
    payload.offset = i;
    payload.length = packetEnd - i;
    return HeaderFit::Good;
}

std::optional<SlotChoice> SlotFor(uint8_t streamId, std::optional<uint8_t> firstPayloadByte) {
    if (streamId < kProgramStreamMap || streamId == kVideoStream) return std::nullopt;
    // Ids BC to FF map to slots 0 to 67 and substreams 80 to AF to slots 68 to 115, so the two
    // ranges do not meet. Other private stream 1 data lands in slot 1, the place its own stream id
    // would give.
    if (streamId != kPrivateStream1) return SlotChoice{streamId - kProgramStreamMap, 0, 0, 0};
    if (!firstPayloadByte) return std::nullopt;
    const int b = *firstPayloadByte;
    if (b >= 0x80 && b <= 0x87) return SlotChoice{b - kSubstreamSlotBias, b, 1, 4};
    if (b >= 0x88 && b <= 0x8F) return SlotChoice{b - kSubstreamSlotBias, b, 2, 4};
    if (b >= 0x90 && b <= 0xAF) return SlotChoice{b - kSubstreamSlotBias, b, 3, 7};
    return SlotChoice{kPrivateOtherSlot, b, 0, 0};
}

}  // namespace zimra
