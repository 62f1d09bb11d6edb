#include "parsers/mpeg/mpeg_packets.h"

#include <algorithm>

namespace zimra {

namespace {

constexpr size_t kTimestampBytes = 5;
constexpr size_t kEscrBytes = 6;
constexpr size_t kEsRateBytes = 3;

// A 33-bit PTS or DTS in its five bytes, behind the field's four prefix bits:
// its value, and whether its three marker bits are set.
struct Timestamp {
    int64_t value = 0;
    bool markers = false;
};

Timestamp ReadTimestamp(Bytes field) {
    BitReader r(field);
    r.skipBits(4);
    int64_t value = int64_t{r.bits(3)} << 30;
    const bool m1 = r.flag();
    value |= int64_t{r.bits(15)} << 15;
    const bool m2 = r.flag();
    value |= r.bits(15);
    const bool m3 = r.flag();
    return {value, r.ok() && m1 && m2 && m3};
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
    ByteReader r(header);
    bool valid = true;
    switch (flags >> 6) {  // PTS_DTS_flags
    case 1: return false;  // forbidden
    case 2: valid = ReadTimestamp(r.bytes(kTimestampBytes)).markers; break;
    case 3:
        valid = ReadTimestamp(r.bytes(kTimestampBytes)).markers;
        valid = ReadTimestamp(r.bytes(kTimestampBytes)).markers && valid;
        break;
    default: break;
    }
    if (flags & 0x20) valid = EscrMarkersSet(r.bytes(kEscrBytes)) && valid;
    if (flags & 0x10) {  // ES rate: marker, 22 bits, marker
        BitReader rate(r.bytes(kEsRateBytes));
        const bool first = rate.flag();
        rate.skipBits(22);
        valid = rate.ok() && first && rate.flag() && valid;
    }
    if (flags & 0x08) r.skip(1);  // DSM trick mode
    if (flags & 0x04) {           // additional copy info: marker, 7 bits
        valid = (r.u8() & 0x80) != 0 && valid;
    }
    return r.ok() && valid;
}

}  // namespace

HeaderFit ParsePackHeader(Bytes at, PackHeader& pack) {
    pack = PackHeader{};
    BitReader r(at);
    r.skipBits(32);  // the start code
    const uint32_t prefix = r.peekBits(4);
    if (!r.ok() || r.bitsLeft() == 0) return HeaderFit::Short;
    if (prefix == 0x2) {
        r.skipBits(4);
        int64_t scr = int64_t{r.bits(3)} << 30;
        const bool m1 = r.flag();
        scr |= int64_t{r.bits(15)} << 15;
        const bool m2 = r.flag();
        scr |= r.bits(15);
        const bool m3 = r.flag();
        const bool m4 = r.flag();
        const uint32_t muxRate = r.bits(22);
        const bool m5 = r.flag();
        if (!r.ok()) return HeaderFit::Short;
        if (!(m1 && m2 && m3 && m4 && m5)) return HeaderFit::Bad;
        pack.length = kMpeg1PackBytes;
        pack.complete = true;
        pack.scr = scr;
        pack.muxRate = muxRate;
        return HeaderFit::Good;
    }
    if ((prefix >> 2) == 0x1) {
        // The marker bit after SCR[32..30] is not looked at: streams that
        // clear it are still read.
        r.skipBits(2);
        int64_t scr = int64_t{r.bits(3)} << 30;
        r.skipBits(1);
        scr |= int64_t{r.bits(15)} << 15;
        const bool m2 = r.flag();
        scr |= r.bits(15);
        const bool m3 = r.flag();
        r.skipBits(9);  // SCR extension
        const bool m4 = r.flag();
        const uint32_t muxRate = r.bits(22);
        const uint32_t markers = r.bits(2);
        r.skipBits(5);  // reserved
        const uint32_t stuffing = r.bits(3);
        if (!r.ok()) return HeaderFit::Short;
        if (!m2 || !m3 || !m4 || markers != 3) return HeaderFit::Bad;
        pack.mpeg2 = true;
        pack.length = kMpeg2PackBytes + stuffing;
        pack.complete = pack.length <= at.size();
        pack.scr = scr;
        pack.muxRate = muxRate;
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
    BitReader r(at);
    r.skipBits(32);  // the start code
    const uint32_t length = r.bits(16);
    const bool m1 = r.flag();
    r.skipBits(22);  // rate bound
    const bool m2 = r.flag();
    r.skipBits(6);  // audio bound
    const bool fixed = r.flag();
    r.skipBits(1 + 1 + 1);  // CSPS flag, audio and video locks
    const bool m3 = r.flag();
    r.skipBits(5);  // video bound
    if (!r.ok()) return HeaderFit::Short;
    if (!m1 || !m2 || !m3) return HeaderFit::Bad;
    header.fixed = fixed;
    header.length = size_t{length} + kPacketHeaderBytes;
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
    ByteReader r(at);
    r.skip(3);  // the start code prefix
    const uint8_t streamId = r.u8();
    const size_t declared = r.u16be();
    if (!r.ok()) return HeaderFit::Short;
    const size_t packetEnd = declared + kPacketHeaderBytes;
    payload.packetLength = packetEnd;
    if (PacketHasNoHeader(streamId, mpeg2Multiplex)) {
        payload.offset = kPacketHeaderBytes;
        payload.length = declared;
        payload.mpeg2 = mpeg2Multiplex;
        return HeaderFit::Good;
    }

    bool mpeg1Fields = false;  // stuffing or an STD buffer field was seen
    const size_t stuffingEnd = std::min(kMaxStuffingScan, packetEnd);
    while (r.pos() < stuffingEnd && r.peek() == 0xFF) {
        r.skip(1);
        mpeg1Fields = true;
    }
    if (r.atEnd()) return HeaderFit::Short;
    if (r.pos() >= packetEnd) return HeaderFit::Bad;
    if ((r.peek() & 0xC0) == 0x40) {  // STD_buffer_scale and size
        r.skip(2);
        mpeg1Fields = true;
        if (!r.ok() || r.atEnd()) return HeaderFit::Short;
        if (r.pos() >= packetEnd) return HeaderFit::Bad;
    }

    if ((r.peek() & 0xC0) == 0x80) {
        if (mpeg1Fields) return HeaderFit::Bad;
        r.skip(1);
        const uint8_t flags = r.u8();
        const size_t headerData = r.u8();
        if (!r.ok()) return HeaderFit::Short;
        payload.mpeg2 = true;
        payload.offset = kMpeg2PesHeaderBytes + headerData;
        payload.length = declared >= headerData + 3 ? declared - headerData - 3 : 0;
        if ((flags >> 6) >= 2 && headerData >= kTimestampBytes) {
            // The PTS counts when its bytes are in the data, even where the
            // rest of the header data is not.
            ByteReader ahead = r;
            const Timestamp pts = ReadTimestamp(ahead.bytes(kTimestampBytes));
            if (pts.markers) payload.pts = pts.value;
        }
        const Bytes fields = r.bytes(headerData);
        if (verifyOptionalFields) {
            if (!r.ok()) return HeaderFit::Short;
            if (!OptionalFieldsValid(fields, flags)) return HeaderFit::Bad;
        }
        return HeaderFit::Good;
    }

    const uint8_t f = r.peek();
    if ((f & 0xC0) != 0 || (f & 0x30) == 0x10 || !(f & 1)) return HeaderFit::Bad;
    if (f & 0x20) {  // PTS: the flags byte and four more, markers in the second and fourth
        const Timestamp pts = ReadTimestamp(r.bytes(kTimestampBytes));
        if (!r.ok()) return HeaderFit::Short;
        if (!pts.markers) return HeaderFit::Bad;
        payload.pts = pts.value;
    } else {
        r.skip(1);
    }
    if (f & 0x10) {  // DTS: five bytes with three markers
        const Timestamp dts = ReadTimestamp(r.bytes(kTimestampBytes));
        if (!r.ok()) return HeaderFit::Short;
        if (!dts.markers) return HeaderFit::Bad;
    }
    if (r.pos() > packetEnd) return HeaderFit::Bad;
    payload.offset = r.pos();
    payload.length = packetEnd - r.pos();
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
