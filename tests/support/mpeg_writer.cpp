/*
 * Builds MPEG program streams, CD-XA files and video streams in memory, byte by byte, for tests.
 * The header functions write their fields in order into a BitWriter and return the result of Take,
 * while ProgramStream, VideoElementaryStream, Mpeg4Stream and H264Stream join such pieces into
 * whole streams. Some spec fields clear a marker bit or replace a length, so that a test can spoil
 * one field and keep the rest. Slices, VOPs and NAL units are filled by Filler, not by coded
 * pictures.
 */
#include "support/mpeg_writer.h"

#include <algorithm>

namespace zimra::test {

// Writes the low `bits` bits of `value`, highest first, and ignores the bits above them, so
// callers can pass shifted values unmasked. `bit_` counts the bits used in the last byte, and 0
// means that the next bit opens a new byte. On an empty writer Put(5, 3) leaves the byte 0xA0 and
// `bit_` at 3.
void BitWriter::Put(uint64_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
        if (bit_ == 0) bytes_.push_back(0);
        if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> bit_);
        bit_ = (bit_ + 1) & 7;
    }
}

// Bytes start out as zero, so resetting the position is enough to pad with zeros. An aligned
// writer gains nothing.
void BitWriter::AlignZero() { bit_ = 0; }

// Writes a zero and then ones up to the byte boundary. An aligned writer therefore gains a whole
// byte, 0x7F.
void BitWriter::Mpeg4Stuffing() {
    Put(0, 1);
    while (bit_ != 0) Put(1, 1);
}

// The swap empties the writer, so it can be used again from a byte boundary.
ByteVector BitWriter::Take() {
    bit_ = 0;
    ByteVector out;
    out.swap(bytes_);
    return out;
}

ByteVector Concat(std::initializer_list<ByteVector> parts) {
    ByteVector out;
    for (const ByteVector& p : parts) Extend(out, p);
    return out;
}

// `to` and `from` must be different vectors, since insert may not read from the vector it changes.
void Extend(ByteVector& to, const ByteVector& from) { to.insert(to.end(), from.begin(), from.end()); }

// Values run from 2 to 251. With no 0 or 1 among them, the filler cannot contain the 00 00 01 that
// begins a start code.
ByteVector Filler(size_t n, uint8_t seed) {
    ByteVector out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(2 + (seed + i) % 250);
    return out;
}

namespace {

// Code 0xBA gives the bytes 00 00 01 BA.
void StartCode(BitWriter& w, uint8_t code) { w.Put(0x100u | code, 32); }

// A PTS or DTS with its four-bit prefix and three marker bits.
void Timestamp(BitWriter& w, unsigned prefix, uint64_t t, bool breakLastMarker) {
    // Splits a 33-bit time into 3, 15 and 15 bits, 40 bits in all with prefix and markers. For
    // 90000 the parts are 0, 2 and 24464, as 2 * 32768 + 24464 = 90000.
    w.Put(prefix, 4);
    w.Put(t >> 30, 3);
    w.Marker();
    w.Put(t >> 15, 15);
    w.Marker();
    w.Put(t, 15);
    w.Put(breakLastMarker ? 0 : 1, 1);
}

}  // namespace

// Both forms fill whole bytes, so no alignment is needed: 14 bytes plus stuffing for MPEG-2, and
// 12 for MPEG-1.
ByteVector PackHeaderBytes(const PackSpec& s) {
    BitWriter w;
    StartCode(w, 0xBA);
    // The first bits after the start code tell the kinds apart: 01 for MPEG-2, 0010 for MPEG-1.
    if (s.mpeg2) {
        w.Put(1, 2);
        w.Put(s.scr >> 30, 3);
        w.Put(s.breakMarker ? 0 : 1, 1);
        w.Put(s.scr >> 15, 15);
        w.Marker();
        w.Put(s.scr, 15);
        w.Marker();
        w.Put(0, 9);  // SCR extension
        w.Marker();
        w.Put(s.muxRate, 22);
        w.Put(3, 2);
        w.Put(0x1F, 5);
        // The count has three bits, so `stuffing` must be 0 to 7 to agree with the bytes that
        // follow.
        w.Put(static_cast<uint64_t>(s.stuffing), 3);
        for (int i = 0; i < s.stuffing; ++i) w.Put(0xFF, 8);
    } else {
        w.Put(2, 4);
        w.Put(s.scr >> 30, 3);
        w.Put(s.breakMarker ? 0 : 1, 1);
        w.Put(s.scr >> 15, 15);
        w.Marker();
        w.Put(s.scr, 15);
        w.Marker();
        w.Marker();
        w.Put(s.muxRate, 22);
        w.Marker();
    }
    return w.Take();
}

ByteVector SystemHeaderBytes(const SystemHeaderSpec& s) {
    BitWriter w;
    StartCode(w, 0xBB);
    // Counts the bytes after this field: six fixed ones and three for each stream, so two streams
    // give 12.
    w.Put(6 + 3 * s.streams.size(), 16);
    w.Marker();
    w.Put(s.rateBound, 22);
    w.Put(s.breakMarker ? 0 : 1, 1);
    w.Put(static_cast<uint64_t>(s.audioBound), 6);
    w.Put(s.fixed ? 1 : 0, 1);
    w.Put(0, 1);  // CSPS
    w.Put(3, 2);  // audio and video locks
    w.Marker();
    w.Put(static_cast<uint64_t>(s.videoBound), 5);
    w.Put(0x7F, 8);  // packet rate restriction and reserved bits
    for (uint8_t id : s.streams) {
        w.Put(id, 8);
        w.Put(3, 2);
        w.Put(id >= 0xE0 ? 1 : 0, 1);
        // The scale bit before this sets the unit: video counts 232 units of 1,024 bytes, the
        // others 32 units of 128 bytes.
        w.Put(id >= 0xE0 ? 232 : 32, 13);
    }
    return w.Take();
}

// The part after the length field is built first in `h`, because the length written ahead of it
// must include it.
ByteVector PesPacket(const PesSpec& s, const ByteVector& payload) {
    BitWriter h;
    if (s.noHeader) {
        // nothing between the length and the data
    } else if (s.mpeg2) {
        // A DTS is written only together with a PTS; `dts` alone is ignored.
        size_t optional = (s.pts ? 5 : 0) + (s.pts && s.dts ? 5 : 0);
        h.Put(2, 2);
        h.Put(0, 4);  // scrambling, priority, alignment
        h.Put(0, 2);  // copyright, original
        h.Put(s.pts ? (s.dts ? 3 : 2) : 0, 2);
        h.Put(0, 6);
        // This count covers timestamps and stuffing, and must fit in a byte. A PTS with two
        // stuffing bytes gives 7.
        h.Put(optional + static_cast<size_t>(s.stuffing), 8);
        if (s.pts) Timestamp(h, s.dts ? 3 : 2, *s.pts, s.breakMarker);
        if (s.pts && s.dts) Timestamp(h, 1, *s.dts, false);
        for (int i = 0; i < s.stuffing; ++i) h.Put(0xFF, 8);
    } else {
        // MPEG-1 has no header length, so stuffing goes first and a reader skips the 0xFF bytes.
        // In MPEG-2 it comes after the timestamps.
        for (int i = 0; i < s.stuffing; ++i) h.Put(0xFF, 8);
        if (s.stdBuffer) {
            h.Put(1, 2);
            h.Put(1, 1);
            h.Put(46, 13);
        }
        if (s.pts) {
            Timestamp(h, s.dts ? 3 : 2, *s.pts, s.breakMarker);
            if (s.dts) Timestamp(h, 1, *s.dts, false);
        } else {
            // In MPEG-1 this byte says that there are no timestamps, so the header has at least
            // one byte.
            h.Put(0x0F, 8);
        }
    }
    ByteVector header = h.Take();
    size_t length = header.size() + payload.size();
    BitWriter w;
    StartCode(w, s.streamId);
    // `declaredLength` changes only the number written, not the data. A computed length must stay
    // within 65,535 to fit the field.
    w.Put(s.declaredLength ? static_cast<uint64_t>(*s.declaredLength) : length, 16);
    return Concat({w.Take(), header, payload});
}

// Puts four bytes before the data, and three more for ids 0xA0 to 0xAF. ProgramStream reserves the
// same 4 or 7 bytes, so the two must change together.
ByteVector SubstreamPayload(uint8_t substreamId, const ByteVector& data) {
    ByteVector out = {substreamId, 1, 0, 1};
    if (substreamId >= 0xA0 && substreamId <= 0xAF) {
        out.push_back(0x00);  // emphasis, mute, frame number
        out.push_back(0x01);  // 16 bits, 48 kHz, two channels
        out.push_back(0x80);  // dynamic range
    }
    Extend(out, data);
    return out;
}

// Writes one data packet per pack and takes the streams in turn, skipping those that are finished.
// If A needs three packs and B one, the order is A, B, A, A.
ByteVector ProgramStream(const MuxSpec& spec) {
    ByteVector out;
    std::vector<size_t> sent(spec.streams.size(), 0);
    std::vector<uint64_t> packets(spec.streams.size(), 0);
    size_t next = 0;
    for (uint64_t pack = 0;; ++pack) {
        size_t chosen = spec.streams.size();
        for (size_t k = 0; k < spec.streams.size(); ++k) {
            size_t s = (next + k) % spec.streams.size();
            if (sent[s] < spec.streams[s].data.size()) {
                chosen = s;
                break;
            }
        }
        // No stream has data left. An empty stream list ends here at once, too.
        if (chosen == spec.streams.size()) break;
        next = chosen + 1;

        // The clock advances by `scrStep` for every pack, whichever stream fills it.
        ByteVector bytes = PackHeaderBytes({spec.mpeg2, spec.scrStart + pack * spec.scrStep, spec.muxRate, 0, false});
        if (pack == 0 && spec.systemHeader) {
            SystemHeaderSpec sys;
            sys.fixed = spec.fixed;
            sys.rateBound = spec.muxRate;
            Extend(bytes, SystemHeaderBytes(sys));
        }
        const MuxStream& stream = spec.streams[chosen];
        // Packets with these ids have no flags or timestamps after the length. MPEG-1 padding does
        // have its header byte, hence the test for MPEG-2.
        const bool noHeader =
            stream.streamId == 0xBF || (spec.mpeg2 && (stream.streamId == 0xBE || stream.streamId == 0xBC));
        size_t substreamHeader = 0;
        if (stream.substreamId) substreamHeader = *stream.substreamId >= 0xA0 && *stream.substreamId <= 0xAF ? 7 : 4;
        const bool stamped = stream.ptsStart && !noHeader;
        // The 6 is start code and length. An MPEG-1 PTS adds 4, not 5, because its first byte
        // replaces the 0x0F already counted. A stamped MPEG-2 packet without a substream needs 6 +
        // 3 + 5 = 14.
        size_t overhead =
            6 + (noHeader ? 0 : (spec.mpeg2 ? 3 : 1)) + (stamped ? (spec.mpeg2 ? 5 : 4) : 0) + substreamHeader;
        // The comparison keeps the unsigned subtraction from wrapping. When the headers alone fill
        // the pack, one byte is still sent so that the loop moves on, and the pack exceeds
        // `packSize`.
        size_t room = spec.packSize > bytes.size() + overhead ? spec.packSize - bytes.size() - overhead : 1;
        size_t n = std::min(room, stream.data.size() - sent[chosen]);
        // A padding packet needs room for its own header.
        constexpr size_t kMinPadding = 8;
        // With room for 2,020 bytes and 2,015 left to send, the gap of 5 is too small, so 2,012 go
        // out now and 3 wait for a later pack.
        if (spec.padPacks && room - n > 0 && room - n < kMinPadding) n = room > kMinPadding ? room - kMinPadding : 0;
        ByteVector chunk(stream.data.begin() + static_cast<std::ptrdiff_t>(sent[chosen]),
                         stream.data.begin() + static_cast<std::ptrdiff_t>(sent[chosen] + n));
        sent[chosen] += n;
        if (stream.substreamId) chunk = SubstreamPayload(*stream.substreamId, chunk);
        PesSpec pes;
        pes.streamId = stream.streamId;
        pes.mpeg2 = spec.mpeg2;
        pes.noHeader = noHeader;
        // Timestamps follow the stream's own packet count, not the pack number, so other streams
        // do not shift them.
        if (stamped) pes.pts = *stream.ptsStart + packets[chosen] * stream.ptsStep;
        ++packets[chosen];
        Extend(bytes, PesPacket(pes, chunk));
        if (spec.padPacks && bytes.size() + kMinPadding <= spec.packSize) {
            PesSpec pad;
            pad.streamId = 0xBE;
            pad.mpeg2 = spec.mpeg2;
            pad.noHeader = spec.mpeg2;
            size_t gap = spec.packSize - bytes.size();
            // Subtracts the padding packet's own header, 6 bytes in MPEG-2 and 7 in MPEG-1 with
            // its 0x0F, so the pack ends exactly at `packSize`.
            Extend(bytes, PesPacket(pad, ByteVector(gap - (spec.mpeg2 ? 6 : 7), 0xFF)));
        }
        Extend(out, bytes);
    }
    if (spec.programEnd) Extend(out, {0, 0, 1, 0xB9});
    return out;
}

ByteVector CdxaFile(const ByteVector& track) {
    constexpr size_t kSector = 2352;
    // Rounds up to whole sectors; the unused end of the last one stays zero. An empty track gives
    // no sectors and an empty data chunk.
    size_t sectors = (track.size() + kForm2UserBytes - 1) / kForm2UserBytes;
    ByteVector data(sectors * kSector, 0);
    for (size_t s = 0; s < sectors; ++s) {
        uint8_t* sector = data.data() + s * kSector;
        sector[0] = 0;
        // Ten 0xFF bytes between two zeros form the sync pattern that opens a raw CD sector.
        std::fill(sector + 1, sector + 11, 0xFF);
        sector[11] = 0;
        sector[15] = 2;                  // mode 2
        // The subheader is stored twice, in bytes 16 to 19 and 20 to 23, so both copies get the
        // same value.
        sector[18] = sector[22] = 0x64;  // Form 2, real-time video
        size_t from = s * kForm2UserBytes;
        size_t n = std::min(kForm2UserBytes, track.size() - from);
        std::copy_n(track.begin() + static_cast<std::ptrdiff_t>(from), n, sector + 24);
    }
    auto le32 = [](uint32_t v) { return ByteVector{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
    ByteVector fmt = {0, 0, 0, 0, 0x11, 0x15, 'X', 'A', 1, 0, 0, 0, 0, 0, 0, 0};
    ByteVector out = {'R', 'I', 'F', 'F'};
    // A RIFF size leaves out its own eight bytes. One sector gives 4 + 8 + 16 + 8 + 2352 = 2388.
    Extend(out, le32(static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size())));
    Extend(out, {'C', 'D', 'X', 'A', 'f', 'm', 't', ' '});
    Extend(out, le32(static_cast<uint32_t>(fmt.size())));
    Extend(out, fmt);
    Extend(out, {'d', 'a', 't', 'a'});
    Extend(out, le32(static_cast<uint32_t>(data.size())));
    Extend(out, data);
    return out;
}

// --- MPEG-1/2 video -----------------------------------------------------------

ByteVector SequenceHeader(const SequenceSpec& s) {
    BitWriter w;
    StartCode(w, 0xB3);
    w.Put(static_cast<uint64_t>(s.width), 12);
    w.Put(static_cast<uint64_t>(s.height), 12);
    // Aspect and frame rate are code numbers, not real values: frame rate code 3 means 25 pictures
    // a second.
    w.Put(static_cast<uint64_t>(s.aspect), 4);
    w.Put(static_cast<uint64_t>(s.frameRate), 4);
    // The unit is 400 bits per second, so 2500 stands for 1,000,000.
    w.Put(s.bitrateValue, 18);
    w.Put(s.marker ? 1 : 0, 1);
    w.Put(static_cast<uint64_t>(s.vbv), 10);
    w.Put(0, 1);  // constrained parameters
    w.Put(s.intraMatrix ? 1 : 0, 1);
    // The matrix starts one bit before a byte boundary, so its values straddle bytes. The flag
    // after it restores the alignment.
    if (s.intraMatrix)
        for (int i = 0; i < 64; ++i) w.Put(static_cast<uint64_t>(8 + i), 8);
    w.Put(s.nonIntraMatrix ? 1 : 0, 1);
    if (s.nonIntraMatrix)
        for (int i = 0; i < 64; ++i) w.Put(16, 8);
    return w.Take();
}

ByteVector SequenceExtension(const SequenceExtensionSpec& s) {
    BitWriter w;
    StartCode(w, 0xB5);
    w.Put(static_cast<uint64_t>(s.id), 4);
    w.Put(static_cast<uint64_t>(s.profileLevel), 8);
    w.Put(s.progressive ? 1 : 0, 1);
    w.Put(static_cast<uint64_t>(s.chroma), 2);
    // These zero extensions leave the sizes to the 12-bit fields of SequenceHeader, which end at
    // 4,095.
    w.Put(0, 2);   // horizontal size extension
    w.Put(0, 2);   // vertical size extension
    w.Put(0, 12);  // bit rate extension
    w.Marker();
    w.Put(0, 8);  // vbv buffer size extension
    w.Put(0, 1);  // low delay
    w.Put(0, 2);  // frame rate extension n
    w.Put(0, 5);  // frame rate extension d
    return w.Take();
}

ByteVector SequenceDisplayExtension(int width, int height) {
    BitWriter w;
    StartCode(w, 0xB5);
    w.Put(2, 4);
    w.Put(1, 3);  // PAL
    w.Put(0, 1);  // no colour description
    w.Put(static_cast<uint64_t>(width), 14);
    w.Marker();
    w.Put(static_cast<uint64_t>(height), 14);
    // The 37 bits so far are filled up to five bytes.
    w.AlignZero();
    return w.Take();
}

ByteVector GopHeader(const GopSpec& s) {
    BitWriter w;
    StartCode(w, 0xB8);
    w.Put(0, 1);  // drop frame
    w.Put(static_cast<uint64_t>(s.hours), 5);
    w.Put(static_cast<uint64_t>(s.minutes), 6);
    w.Put(s.marker ? 1 : 0, 1);
    w.Put(static_cast<uint64_t>(s.seconds), 6);
    w.Put(static_cast<uint64_t>(s.pictures), 6);
    w.Put(1, 1);  // closed
    w.Put(0, 1);  // broken link
    w.AlignZero();
    return w.Take();
}

ByteVector PictureHeader(int temporalReference, int codingType) {
    BitWriter w;
    StartCode(w, 0x00);
    w.Put(static_cast<uint64_t>(temporalReference), 10);
    w.Put(static_cast<uint64_t>(codingType), 3);
    w.Put(0xFFFF, 16);  // vbv delay
    if (codingType == 2 || codingType == 3) w.Put(7, 4);
    if (codingType == 3) w.Put(7, 4);
    w.Put(0, 1);  // extra bit
    w.AlignZero();
    return w.Take();
}

ByteVector PictureCodingExtension(const PictureCodingSpec& s) {
    BitWriter w;
    StartCode(w, 0xB5);
    w.Put(static_cast<uint64_t>(s.id), 4);
    w.Put(0xFFFF, 16);  // f codes
    w.Put(0, 2);        // intra dc precision
    w.Put(static_cast<uint64_t>(s.structure), 2);
    w.Put(s.topFieldFirst ? 1 : 0, 1);
    // Structure 3 is a whole frame. The flag must be 0 for a single field.
    w.Put(s.structure == 3 ? 1 : 0, 1);  // frame pred frame dct
    w.Put(0, 4);                         // concealment, q scale type, intra vlc, alternate scan
    w.Put(s.repeatFirstField ? 1 : 0, 1);
    w.Put(1, 1);  // chroma 420 type
    w.Put(s.progressiveFrame ? 1 : 0, 1);
    w.Put(s.composite ? 1 : 0, 1);
    if (s.composite) {
        w.Put(0, 1);  // v axis
        w.Put(0, 3);  // field sequence
        w.Put(0, 1);  // sub carrier
        w.Put(0x55, 7);
        w.Put(0x33, 8);
    }
    w.AlignZero();
    return w.Take();
}

// The number is itself the start code, so it must lie from 1 to 0xAF to be read as a slice. It
// also seeds the filler, so slices differ.
ByteVector Slice(int number, size_t bytes) {
    ByteVector out = {0, 0, 1, static_cast<uint8_t>(number)};
    Extend(out, Filler(bytes, static_cast<uint8_t>(number)));
    return out;
}

// The bytes go in as they are; a 00 00 01 among them would read as a new start code.
ByteVector UserData(std::string_view bytes) {
    ByteVector out = {0, 0, 1, 0xB2};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

ByteVector SequenceEnd() { return {0, 0, 1, 0xB7}; }

ByteVector VideoElementaryStream(const VideoStreamSpec& spec) {
    ByteVector out = SequenceHeader(spec.sequence);
    // A sequence extension marks the stream as MPEG-2, so its presence also adds a coding
    // extension to each picture below.
    if (spec.extension) Extend(out, SequenceExtension(*spec.extension));
    if (spec.displayExtension) Extend(out, SequenceDisplayExtension(spec.sequence.width, spec.sequence.height));
    if (!spec.userData.empty()) Extend(out, UserData(spec.userData));
    int temporal = 0;
    for (const GopSpec& gop : spec.gops) {
        Extend(out, GopHeader(gop));
        // Each GOP repeats the same picture list: two GOPs and three pictures make six, numbered 0
        // to 5.
        for (const PictureCodingSpec& p : spec.pictures) {
            Extend(out, PictureHeader(temporal++ & 0x3FF));
            if (spec.extension) Extend(out, PictureCodingExtension(p));
            Extend(out, Slice(1, spec.sliceBytes));
            if (p.structure != 3) Extend(out, Slice(2, spec.sliceBytes));
        }
    }
    if (spec.sequenceEnd) Extend(out, SequenceEnd());
    return out;
}

// --- MPEG-4 visual --------------------------------------------------------------

ByteVector VideoObjectLayer(const VolSpec& s) {
    // Nearly all fields are optional or vary in width, and earlier flags decide what follows. A
    // field added or dropped shifts all later ones for a reader.
    BitWriter w;
    w.Put(0x100, 32);
    w.Put(s.layerStartCode, 32);
    w.Put(0, 1);  // random accessible
    w.Put(static_cast<uint64_t>(s.objectType), 8);
    // Zero leaves the identifier out, and a reader then assumes version 1. Other versions add the
    // fields guarded by `verid != 1` below.
    const int verid = s.verid == 0 ? 1 : s.verid;
    if (s.verid != 0) {
        w.Put(1, 1);
        w.Put(static_cast<uint64_t>(s.verid), 4);
        w.Put(1, 3);
    } else {
        w.Put(0, 1);
    }
    w.Put(static_cast<uint64_t>(s.aspect), 4);
    // Aspect 15 announces an explicit ratio, here 11 to 10 in one byte each.
    if (s.aspect == 15) w.Put(0x0B0A, 16);
    w.Put(s.volControl ? 1 : 0, 1);
    if (s.volControl) {
        w.Put(1, 2);  // 4:2:0
        w.Put(s.lowDelay ? 1 : 0, 1);
        w.Put(s.vbvParameters ? 1 : 0, 1);
        if (s.vbvParameters) {
            w.Put(100, 15);
            w.Marker();
            w.Put(200, 15);
            w.Marker();
            w.Put(3, 15);
            w.Marker();
            w.Put(1, 3);
            w.Put(5, 11);
            w.Marker();
            w.Put(6, 15);
            w.Marker();
        }
    }
    w.Put(static_cast<uint64_t>(s.shape), 2);
    if (s.shape == 3 && verid != 1) w.Put(0, 4);
    w.Marker();
    w.Put(s.resolution, 16);
    w.Put(s.breakMarker ? 0 : 1, 1);
    w.Put(s.fixedRate ? 1 : 0, 1);
    if (s.fixedRate) {
        unsigned bits = 0;
        // Counts the bits needed for resolution - 1. For 25 that is 24, or five bits; for 30000 it
        // is 15. Resolutions 0 and 1 count none, so one bit is written.
        for (uint32_t r = s.resolution > 0 ? s.resolution - 1 : 0; r; r >>= 1) ++bits;
        w.Put(s.fixedIncrement, bits > 0 ? bits : 1);
    }
    if (s.shape != 2) {
        // Only a rectangular layer (shape 0) states its size here.
        if (s.shape == 0) {
            w.Marker();
            w.Put(static_cast<uint64_t>(s.width), 13);
            w.Marker();
            w.Put(static_cast<uint64_t>(s.height), 13);
            w.Marker();
        }
        w.Put(0, 1);  // interlaced
        w.Put(1, 1);  // obmc disable
        // Version 1 has one bit for this, so sprite 2 needs a later `verid`; one bit would store
        // it as 0 while its fields still followed.
        w.Put(static_cast<uint64_t>(s.sprite), verid == 1 ? 1 : 2);
        if (s.sprite == 1 || s.sprite == 2) {
            if (s.sprite == 1)
                for (int i = 0; i < 4; ++i) {
                    w.Put(64, 13);
                    w.Marker();
                }
            w.Put(static_cast<uint64_t>(s.warpingPoints), 6);
            w.Put(0, 2);
            w.Put(0, 1);
            if (s.sprite == 1) w.Put(0, 1);
        }
        if (verid != 1 && s.shape != 0) w.Put(1, 1);  // sadct disable
        w.Put(0, 1);                                  // not 8 bit
        if (s.shape == 3) w.Put(0, 3);
        w.Put(s.quantType ? 1 : 0, 1);
        if (s.quantType) {
            w.Put(s.intraMatrix ? 1 : 0, 1);
            if (s.intraMatrix) {
                // The values are 8 or more, so none is taken for the zero that ends a short
                // matrix. A full 64 needs no end mark.
                for (int i = 0; i < s.intraMatrixValues; ++i) w.Put(static_cast<uint64_t>(8 + i % 200), 8);
                if (s.intraMatrixValues < 64) w.Put(0, 8);  // ends the matrix early
            }
            w.Put(0, 1);
        }
        if (verid != 1) w.Put(s.quarterSample ? 1 : 0, 1);
        w.Put(s.complexityEstimationDisable ? 1 : 0, 1);
        w.Put(1, 1);  // resync marker disable
        w.Put(s.dataPartitioned ? 1 : 0, 1);
        if (s.dataPartitioned) w.Put(0, 1);
        if (verid != 1) {
            w.Put(0, 1);  // newpred
            w.Put(0, 1);  // reduced resolution
        }
        w.Put(0, 1);  // scalability
    } else {
        if (verid != 1) w.Put(0, 1);
        w.Put(1, 1);
    }
    w.Mpeg4Stuffing();
    return w.Take();
}

ByteVector VisualObjectSequence() { return {0, 0, 1, 0xB0, 0xF5, 0, 0, 1, 0xB5, 0x09}; }

// The seed makes the first body byte 0x42, whose top two bits, 01, are the coding type of a
// predicted picture.
ByteVector Vop(size_t bytes) {
    ByteVector out = {0, 0, 1, 0xB6};
    Extend(out, Filler(bytes, 0x40));
    return out;
}

ByteVector Mpeg4Stream(const VolSpec& spec, int vops, size_t vopBytes) {
    ByteVector out = Concat({VisualObjectSequence(), VideoObjectLayer(spec)});
    for (int i = 0; i < vops; ++i) Extend(out, Vop(vopBytes));
    return out;
}

ByteVector NalUnit(uint8_t header, size_t bytes, uint8_t profile) {
    ByteVector out = {0, 0, 0, 1, header};
    ByteVector body = Filler(bytes, header);
    // Type 7 is a sequence parameter set, which begins with the profile. Other types ignore
    // `profile`, and an empty body has no place for it.
    if ((header & 0x1F) == 7 && !body.empty()) body[0] = profile;
    Extend(out, body);
    return out;
}

// Opens with delimiter, sequence and picture parameter sets and an IDR slice, and then adds a
// delimiter and a plain slice for each further picture. Three pictures make 4 + 2 * 2 = 8 units;
// the first is written even when `pictures` is 0.
ByteVector H264Stream(int pictures, size_t sliceBytes, uint8_t profile) {
    ByteVector out =
        Concat({NalUnit(0x09, 1), NalUnit(0x67, 12, profile), NalUnit(0x68, 4), NalUnit(0x65, sliceBytes)});
    for (int i = 1; i < pictures; ++i) Extend(out, Concat({NalUnit(0x09, 1), NalUnit(0x41, sliceBytes)}));
    return out;
}

}  // namespace zimra::test
