/*
 * Builds synthetic audio frames and headers byte by byte from raw field codes. The bit-packed
 * headers go through BitWriter, which hands over its bytes once the last field is in; the frame is
 * then padded with zeros to the length that the size functions or the length parameter give. Xing
 * and VBRI data is instead patched in at byte offsets of a finished MPEG frame. Field codes are
 * not validated: one too wide for its field loses its high bits, and one that gives no frame
 * length leaves only a short header.
 */
#include "support/audio_frames.h"

#include <array>

namespace zimra::test {
namespace {

// MSB-first bit writer.
class BitWriter {
public:
    // Writes the low `bits` bits of `value`, highest first; higher bits are dropped. A new zero
    // byte is added only when the last one is full, so only one-bits need setting. On a fresh
    // writer Put(5, 3) gives 0xA0, and Put(1, 1) after it makes that 0xB0 with `used_` at 4.
    void Put(uint64_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() = static_cast<uint8_t>(bytes_.back() | (0x80 >> used_));
            used_ = (used_ + 1) & 7;
        }
    }
    void PutText(const std::string& text) {
        for (char c : text) Put(static_cast<uint8_t>(c), 8);
    }
    // The unused bits of the last byte are already zero, so clearing the count is enough: the next
    // Put starts a new byte. On a byte boundary this adds nothing.
    void Align() { used_ = 0; }
    // Must be the last call on a writer, since the bytes are moved out while `used_` keeps its old
    // value.
    ByteVec Take() { return std::move(bytes_); }

private:
    ByteVec bytes_;
    int used_ = 0;  // bits used in the last byte
};

// Overwrites in place and grows the buffer, zero-filled, only when the field would run past its
// end; bytes after the field keep their values.
void PutU32be(ByteVec& out, size_t pos, uint32_t v) {
    if (out.size() < pos + 4) out.resize(pos + 4, 0);
    for (int i = 0; i < 4; ++i) out[pos + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

void PutText(ByteVec& out, size_t pos, const std::string& text) {
    if (out.size() < pos + text.size()) out.resize(pos + text.size(), 0);
    for (size_t i = 0; i < text.size(); ++i) out[pos + i] = static_cast<uint8_t>(text[i]);
}

bool IsMpeg1(const MpegFrameParams& s) { return s.versionBits == 3; }

}  // namespace

// `more` must not be `out` itself, because the insert may move the storage it is reading from.
void Append(ByteVec& out, const ByteVec& more) { out.insert(out.end(), more.begin(), more.end()); }

void AppendRepeated(ByteVec& out, const ByteVec& frame, int count) {
    for (int i = 0; i < count; ++i) Append(out, frame);
}

// Compares field by field, so a field added to the record must be added here too, or a leftover
// value in it goes unnoticed. Every character of the tag is checked, including those after a
// terminator.
bool IsZeroRecord(const AudioSummary& r) {
    for (char c : r.szVbrTag)
        if (c != 0) return false;
    for (uint32_t b : r.dwFrameBound)
        if (b != 0) return false;
    return r.nSourceKind == 0 && r.wFormatTag == 0 && r.Channels == 0 && r.BITRATE_TYPE == 0 && r.MP3_VER == 0 &&
           r.MP3_LAYER == 0 && r.Profile.empty() && r.MPEG_STEREO_TYPE.empty() && r.Usage.empty() &&
           r.nGoodSamples == 0 && r.nBadSamples == 0 && r.nFramePeriod == 0 && r.nFrameCount == 0 && r.nBitrate1 == 0 &&
           r.nBitrate2 == 0 && r.nSampleFreq == 0 && r.nInterleaveSplit == 0 && r.bAdif == 0;
}

ByteVec Repeated(const ByteVec& frame, int count) {
    ByteVec out;
    AppendRepeated(out, frame, count);
    return out;
}

// --- MPEG audio ----------------------------------------------------------

int MpegBitrateKbps(const MpegFrameParams& s) {
    // Per version and layer, ISO/IEC 11172-3 and 13818-3.
    static constexpr int kV1L1[] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
    static constexpr int kV1L2[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    static constexpr int kV1L3[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kV2L1[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
    static constexpr int kV2L23[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    // Index 0 (free format) and 15 (reserved) pass this check and get their 0 from the ends of the
    // tables.
    if (s.versionBits == 1 || s.layerBits == 0 || s.bitrateIndex < 0 || s.bitrateIndex > 15) return 0;
    // MPEG-2.5 shares the MPEG-2 rows, and there Layers II and III share one row.
    const int* row = IsMpeg1(s) ? (s.layerBits == 3   ? kV1L1
                                   : s.layerBits == 2 ? kV1L2
                                                      : kV1L3)
                                : (s.layerBits == 3 ? kV2L1 : kV2L23);
    return row[s.bitrateIndex];
}

int MpegSampleRate(const MpegFrameParams& s) {
    static constexpr int kMpeg1[] = {44100, 48000, 32000};
    if (s.rateIndex < 0 || s.rateIndex > 2 || s.versionBits == 1) return 0;
    int base = kMpeg1[s.rateIndex];
    if (s.versionBits == 3) return base;
    return s.versionBits == 2 ? base / 2 : base / 4;
}

int MpegSamplesPerFrame(const MpegFrameParams& s) {
    if (s.layerBits == 3) return 384;
    if (s.layerBits == 1 && !IsMpeg1(s)) return 576;
    return 1152;
}

int MpegFrameBytes(const MpegFrameParams& s) {
    int kbps = MpegBitrateKbps(s), rate = MpegSampleRate(s);
    // Also keeps a zero rate out of the divisions below.
    if (kbps == 0 || rate == 0) return 0;
    // Slots per frame = samples / 8 * bit rate / rate; a Layer I slot is 4 bytes.
    int samples = MpegSamplesPerFrame(s);
    if (s.layerBits == 3) return (samples / 32 * kbps * 1000 / rate + s.padding) * 4;
    return samples / 8 * kbps * 1000 / rate + s.padding;
}

// The widths add up to 32 bits, and the default codes give FF FB 90 04.
ByteVec MpegAudioHeaderBytes(const MpegFrameParams& s) {
    BitWriter w;
    w.Put(0x7FF, 11);
    w.Put(static_cast<uint64_t>(s.versionBits), 2);
    w.Put(static_cast<uint64_t>(s.layerBits), 2);
    // The bit is inverted in the stream: 0 announces a checksum. Only the bit is set; no checksum
    // bytes are added.
    w.Put(s.crc ? 0 : 1, 1);
    w.Put(static_cast<uint64_t>(s.bitrateIndex), 4);
    w.Put(static_cast<uint64_t>(s.rateIndex), 2);
    w.Put(static_cast<uint64_t>(s.padding), 1);
    w.Put(0, 1);  // private
    w.Put(static_cast<uint64_t>(s.mode), 2);
    w.Put(0, 2);  // mode extension
    w.Put(0, 1);  // copyright
    w.Put(1, 1);  // original
    w.Put(static_cast<uint64_t>(s.emphasis), 2);
    return w.Take();
}

ByteVec MpegAudioFrame(const MpegFrameParams& s) {
    ByteVec frame = MpegAudioHeaderBytes(s);
    size_t len = static_cast<size_t>(MpegFrameBytes(s));
    if (frame.size() < len) frame.resize(len, 0);
    return frame;
}

// Optional fields are packed without gaps, so the position of each depends on the flags before it.
// For MPEG-1 stereo the id is at 36, and with all four flags the encoder text starts at 156. A
// frame too short for the fields grows beyond its nominal length.
ByteVec XingFrame(const MpegFrameParams& s, const XingParams& x) {
    ByteVec frame = MpegAudioFrame(s);
    bool mono = s.mode == 3;
    // Skips the 4 header bytes and the side information, whose size depends on version and channel
    // mode.
    size_t pos = 4 + (IsMpeg1(s) ? (mono ? 17 : 32) : (mono ? 9 : 17));
    PutText(frame, pos, x.id);
    PutU32be(frame, pos + 4, x.flags);
    pos += 8;
    if (x.flags & 1) {
        PutU32be(frame, pos, x.frames);
        pos += 4;
    }
    if (x.flags & 2) {
        PutU32be(frame, pos, x.bytes);
        pos += 4;
    }
    if (x.flags & 4) {
        if (frame.size() < pos + 100) frame.resize(pos + 100, 0);
        for (size_t i = 0; i < 100; ++i) frame[pos + i] = static_cast<uint8_t>(i * 2);
        pos += 100;
    }
    if (x.flags & 8) {
        PutU32be(frame, pos, 78);
        pos += 4;
    }
    if (!x.encoder.empty()) {
        PutText(frame, pos, x.encoder);
        pos += x.encoder.size();
        if (frame.size() < pos + 1) frame.resize(pos + 1, 0);
        frame[pos] = x.afterEncoder;
    }
    return frame;
}

// Unlike the Xing position, 36 holds for every version and mode. The byte count comes before the
// frame count, the reverse of the parameter order.
ByteVec VbriFrame(const MpegFrameParams& s, uint32_t frames, uint32_t bytes) {
    ByteVec frame = MpegAudioFrame(s);
    PutText(frame, 36, "VBRI");
    frame[40] = 0, frame[41] = 1;  // version
    PutU32be(frame, 46, bytes);
    PutU32be(frame, 50, frames);
    return frame;
}

// --- AC-3 ----------------------------------------------------------------

int Ac3BitrateKbps(int frmsizecod) {
    static constexpr int kRates[] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                     192, 224, 256, 320, 384, 448, 512, 576, 640};
    // Two neighbouring codes share each rate, so 38 codes map to 19 entries.
    if (frmsizecod < 0 || frmsizecod >= 38) return 0;
    return kRates[frmsizecod / 2];
}

// At 448 kb/s, code 30 gives 1792 bytes at 48 kHz, 1950 at 44.1 kHz and 2688 at 32 kHz; code 31
// differs only at 44.1 kHz, with 1952.
int Ac3FrameBytes(int fscod, int frmsizecod) {
    int kbps = Ac3BitrateKbps(frmsizecod);
    if (kbps == 0 || fscod < 0 || fscod > 2) return 0;
    // 1536 samples per frame; 16-bit words. At 44.1 kHz the odd codes add a word.
    switch (fscod) {
    case 0: return 2 * (kbps * 1536 / 48 / 16);
    case 1: return 2 * (kbps * 1536000 / 44100 / 16 + (frmsizecod & 1));
    default: return 2 * (kbps * 1536 / 32 / 16);
    }
}

ByteVec Ac3Frame(const Ac3FrameParams& s) {
    BitWriter w;
    w.Put(0x0B77, 16);
    w.Put(0, 16);  // crc1
    w.Put(static_cast<uint64_t>(s.fscod), 2);
    w.Put(static_cast<uint64_t>(s.frmsizecod), 6);
    w.Put(static_cast<uint64_t>(s.bsid), 5);
    w.Put(static_cast<uint64_t>(s.bsmod), 3);
    w.Put(static_cast<uint64_t>(s.acmod), 3);
    // The mix level fields exist only for some channel modes, and each one shifts `lfeon` and what
    // follows. Mode 7 has both levels, mode 2 has only dsurmod. In all eight modes the header ends
    // within its eighth byte.
    if ((s.acmod & 1) && s.acmod != 1) w.Put(0, 2);  // cmixlev
    if (s.acmod & 4) w.Put(0, 2);                    // surmixlev
    if (s.acmod == 2) w.Put(0, 2);                   // dsurmod
    w.Put(static_cast<uint64_t>(s.lfeon), 1);
    w.Put(27, 5);  // dialnorm
    ByteVec frame = w.Take();
    int len = Ac3FrameBytes(s.fscod, s.frmsizecod);
    frame.resize(len > 0 ? static_cast<size_t>(len) : 8, 0);
    return frame;
}

// --- DTS -----------------------------------------------------------------

ByteVec DtsFrame(const DtsFrameParams& s) {
    BitWriter w;
    w.Put(0x7FFE8001, 32);
    w.Put(1, 1);   // normal frame
    w.Put(31, 5);  // no deficit samples
    w.Put(0, 1);   // no CRC
    w.Put(static_cast<uint64_t>(s.nblks), 7);
    w.Put(static_cast<uint64_t>(s.fsize), 14);
    w.Put(static_cast<uint64_t>(s.amode), 6);
    w.Put(static_cast<uint64_t>(s.sfreq), 4);
    w.Put(static_cast<uint64_t>(s.rate), 5);
    // Ten zero bits, with the width of each skipped field spelled out so that `lff` lands in its
    // place.
    w.Put(0, 1 + 1 + 1 + 1 + 1 + 3 + 1 + 1);  // fixed bit to ASPF
    w.Put(static_cast<uint64_t>(s.lff), 2);
    ByteVec frame = w.Take();
    // The stream stores the length minus one: 2047 makes a frame of 2048 bytes. The header fills
    // 11 bytes, and shorter frames are padded to 16.
    size_t len = static_cast<size_t>(s.fsize) + 1;
    frame.resize(len > 16 ? len : 16, 0);
    return frame;
}

// --- AAC -----------------------------------------------------------------

ByteVec AdtsFrame(const AdtsFrameParams& s) {
    BitWriter w;
    w.Put(0xFFF, 12);
    w.Put(static_cast<uint64_t>(s.id), 1);
    w.Put(static_cast<uint64_t>(s.layer), 2);
    w.Put(1, 1);  // no CRC
    w.Put(static_cast<uint64_t>(s.profile), 2);
    w.Put(static_cast<uint64_t>(s.rateIndex), 4);
    w.Put(0, 1);
    w.Put(static_cast<uint64_t>(s.channelConfig), 3);
    w.Put(0, 4);
    w.Put(static_cast<uint64_t>(s.frameBytes), 13);
    w.Put(0x7FF, 11);
    w.Put(static_cast<uint64_t>(s.rawBlocks - 1), 2);
    ByteVec frame = w.Take();
    // The fields above fill exactly 7 bytes. A smaller declared length is still written to the
    // header, but the 7 bytes stay.
    if (s.frameBytes > 7) frame.resize(static_cast<size_t>(s.frameBytes), 0);
    return frame;
}

// The layout has no fixed offsets after the first flag, so fields must be written in stream order.
// The default parameters give 131 bits, aligned to 17 bytes, then the comment length and 64 zero
// bytes: 82 in all.
ByteVec AdifHeader(const AdifParams& s) {
    BitWriter w;
    w.PutText("ADIF");
    w.Put(s.copyrightId ? 1 : 0, 1);
    if (s.copyrightId) {
        w.Put(0x12345678, 32);
        w.Put(0x9ABCDEF0, 32);
        w.Put(0x55, 8);
    }
    w.Put(0, 1);  // original/copy
    w.Put(0, 1);  // home
    w.Put(static_cast<uint64_t>(s.bitstreamType), 1);
    w.Put(s.bitrate, 23);
    w.Put(0, 4);  // one program config element
    // The buffer fullness field is present only in constant rate streams.
    if (s.bitstreamType == 0) w.Put(0x12345, 20);
    // program_config_element
    w.Put(0, 4);  // element instance tag
    w.Put(static_cast<uint64_t>(s.objectType), 2);
    w.Put(static_cast<uint64_t>(s.rateIndex), 4);
    // The counts must match the elements written below, so each list can hold at most 15 entries
    // and `lfe` at most 3.
    w.Put(s.front.size(), 4);
    w.Put(s.side.size(), 4);
    w.Put(s.back.size(), 4);
    w.Put(static_cast<uint64_t>(s.lfe), 2);
    // This count and the next one promise the two elements written after the LFE tags.
    w.Put(1, 3);  // associated data elements
    w.Put(1, 4);  // coupling channel elements
    if (s.mixdowns) {
        w.Put(0x13, 5);  // mono mixdown present, element 3
        w.Put(0x15, 5);  // stereo mixdown present, element 5
        w.Put(0xD, 4);   // matrix mixdown present, index 2, pseudo surround
    } else {
        // Three absent flags, one for each mixdown.
        w.Put(0, 3);
    }
    // Numbering runs on through front, side and back, and wraps after 15; LFE elements count from
    // 0 on their own.
    int tag = 0;
    for (const std::vector<bool>* elements : {&s.front, &s.side, &s.back})
        for (bool pair : *elements) {
            w.Put(pair ? 1 : 0, 1);
            w.Put(static_cast<uint64_t>(tag++ & 15), 4);
        }
    for (int i = 0; i < s.lfe; ++i) w.Put(static_cast<uint64_t>(i), 4);
    w.Put(0, 4);     // associated data element tag
    w.Put(0x10, 5);  // an independently switched coupling element, tag 0
    // The comment length has to start on a byte boundary.
    w.Align();
    w.Put(0, 8);  // comment bytes
    ByteVec out = w.Take();
    out.resize(out.size() + 64, 0);
    return out;
}

}  // namespace zimra::test
