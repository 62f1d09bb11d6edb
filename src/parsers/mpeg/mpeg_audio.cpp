// MPEG audio frame scanner: finds a run of consistent frame headers, measures
// it, and reads the encoder header of its first frame.
#include "parsers/mpeg/mpeg_audio.h"

#include <cstring>
#include <optional>

#include "core/byte_search.h"
#include "parsers/mpeg/audio_scanners.h"

namespace zimra {
namespace {

// Bit rates in kb/s by bit-rate index; index 0 (free format) and 15 are not
// usable. ISO/IEC 11172-3 2.4.2.3 (MPEG-1) and ISO/IEC 13818-3 2.4.2.3 (the
// lower sampling frequencies, shared by MPEG-2 and MPEG-2.5).
constexpr std::array<std::array<int, 16>, 3> kMpeg1Bitrates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // Layer III
}};
constexpr std::array<std::array<int, 16>, 2> kLsfBitrates = {{
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // Layers II, III
}};

// Sampling rates in Hz by sampling index; index 3 is reserved. ISO/IEC
// 11172-3, ISO/IEC 13818-3 and the MPEG-2.5 extension (half the MPEG-2 rates).
constexpr std::array<std::array<int, 4>, 3> kSampleRates = {{
    {44100, 48000, 32000, 0},  // MPEG-1
    {22050, 24000, 16000, 0},  // MPEG-2
    {11025, 12000, 8000, 0},   // MPEG-2.5
}};

// Version index by the header's two version bits (01 is reserved).
constexpr std::array<int, 4> kVersionByCode = {kVersionMpeg25, 0, kVersionMpeg2, kVersionMpeg1};
// Layer index by the two layer bits (00 is reserved).
constexpr std::array<int, 4> kLayerByCode = {0, kLayer3, kLayer2, kLayer1};

// Layer III side information size, which puts a Xing or Info header behind
// it: [MPEG-1][mono].
constexpr int kSideInfoBytes[2][2] = {{17, 9}, {32, 17}};
constexpr size_t kHeaderBytes = 4;
// The 11-bit frame sync.
constexpr BytePattern<2> kFrameSync{{0xFF, 0xE0}, {0xFF, 0xE0}};
// A VBRI header stands 32 bytes after the header whatever the mode.
constexpr size_t kVbriOffset = kHeaderBytes + 32;

// Xing header flags and field sizes.
constexpr uint32_t kXingFrames = 1, kXingBytes = 2, kXingToc = 4, kXingQuality = 8;
constexpr size_t kXingTocBytes = 100;

// Frame scan thresholds: three frames in a row lock the scan; a stream needs
// five good frames and at least seven in eight good.
constexpr int kLockFrames = 3;
constexpr int kMinGoodFrames = 5;
constexpr int kGoodRatioNum = 224, kGoodRatioDen = 256;

// Mean bit rate in kb/s, to the nearest, of `frames` frames of `samples`
// samples at `rate` Hz that take `bytes` bytes; 0 when a figure is missing.
int MeanBitrateKbps(uint64_t bytes, uint64_t frames, int samples, int rate) {
    if (bytes == 0 || frames == 0 || samples <= 0 || rate <= 0) return 0;
    // Both products stay far below 2^64: bytes and frames are 32-bit counts.
    uint64_t bits = bytes * 8 * static_cast<uint64_t>(rate);
    uint64_t perKbps = frames * static_cast<uint64_t>(samples) * 1000;
    uint64_t kbps = (bits + perKbps / 2) / perKbps;
    return kbps > INT32_MAX ? INT32_MAX : static_cast<int>(kbps);
}

bool EqualsIgnoreCase(Bytes data, size_t pos, std::string_view text) {
    if (pos > data.size() || data.size() - pos < text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t c = data[pos + i];
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        char t = text[i];
        if (t >= 'a' && t <= 'z') t = static_cast<char>(t - 'a' + 'A');
        if (c != static_cast<uint8_t>(t)) return false;
    }
    return true;
}

bool EqualsExact(Bytes data, size_t pos, std::string_view text) {
    if (pos > data.size() || data.size() - pos < text.size()) return false;
    return std::memcmp(data.data() + pos, text.data(), text.size()) == 0;
}

// The encoder text of a LAME tag: printable characters up to the first blank,
// zero or binary byte, at most kVbrTagSize - 1 of them.
void CopyEncoderText(Bytes data, size_t pos, char (&out)[kVbrTagSize]) {
    size_t n = 0;
    while (n + 1 < kVbrTagSize && pos + n < data.size()) {
        uint8_t c = data[pos + n];
        if (c <= ' ' || c > '~') break;
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
}

// The four header bytes at `pos` as one big-endian word: sync (11 bits),
// version (2), layer (2), protection (1), bit-rate index (4), sampling index
// (2), padding (1), private (1), mode (2), mode extension (2), copyright (1),
// original (1), emphasis (2). Nothing when fewer than four bytes remain.
std::optional<uint32_t> HeaderWord(Bytes data, size_t pos) {
    ByteReader r(data);
    r.seek(pos);
    const uint32_t w = r.u32be();
    return r.ok() ? std::optional<uint32_t>(w) : std::nullopt;
}

constexpr uint32_t Field(uint32_t word, unsigned shift, uint32_t mask) { return (word >> shift) & mask; }

}  // namespace

bool IsMpegAudioSync(Bytes data, size_t pos) {
    return pos + 1 < data.size() && data[pos] == 0xFF && (data[pos + 1] & 0xE0) == 0xE0;
}

MpegHeaderStatus DecodeMpegAudioHeader(Bytes data, size_t pos, MpegAudioHeader& h) {
    h = MpegAudioHeader{};
    const std::optional<uint32_t> word = IsMpegAudioSync(data, pos) ? HeaderWord(data, pos) : std::nullopt;
    if (!word) return MpegHeaderStatus::kNoSync;
    const uint32_t w = *word;

    h.version = kVersionByCode[Field(w, 19, 3)];
    h.layer = kLayerByCode[Field(w, 17, 3)];
    h.crc = Field(w, 16, 1) == 0;
    const size_t bitrateIndex = Field(w, 12, 15);
    const size_t rateIndex = Field(w, 10, 3);
    h.padding = static_cast<int>(Field(w, 9, 1));
    h.channelMode = static_cast<int>(Field(w, 6, 3));
    h.modeExtension = static_cast<int>(Field(w, 4, 3));
    h.copyright = Field(w, 3, 1) != 0;
    h.original = Field(w, 2, 1) != 0;
    h.emphasis = static_cast<int>(Field(w, 0, 3));
    if (h.version == 0 || h.layer == 0) return MpegHeaderStatus::kBad;

    bool mpeg1 = h.version == kVersionMpeg1;
    size_t layerRow = h.layer == kLayer1 ? 0 : h.layer == kLayer2 ? 1 : 2;
    h.bitrateKbps = mpeg1 ? kMpeg1Bitrates[layerRow][bitrateIndex] : kLsfBitrates[layerRow == 0 ? 0 : 1][bitrateIndex];
    h.sampleRate = kSampleRates[static_cast<size_t>(h.version - kVersionMpeg1)][rateIndex];
    if (h.bitrateKbps <= 0 || h.sampleRate <= 0) return MpegHeaderStatus::kBad;

    // Frame length in bytes (ISO/IEC 11172-3 2.4.3.1): Layer I counts 4-byte
    // slots of 384 samples, the other layers bytes; Layer III of the lower
    // sampling frequencies carries 576 samples, half a frame.
    int bps = h.bitrateKbps * 1000;
    if (h.layer == kLayer1) {
        h.samplesPerFrame = 384;
        h.frameBytes = (12 * bps / h.sampleRate + h.padding) * 4;
    } else if (h.layer == kLayer3 && !mpeg1) {
        h.samplesPerFrame = 576;
        h.frameBytes = 72 * bps / h.sampleRate + h.padding;
    } else {
        h.samplesPerFrame = 1152;
        h.frameBytes = 144 * bps / h.sampleRate + h.padding;
    }
    return MpegHeaderStatus::kValid;
}

bool HasReservedMpegAudioCodes(Bytes data, size_t pos) {
    const std::optional<uint32_t> word = IsMpegAudioSync(data, pos) ? HeaderWord(data, pos) : std::nullopt;
    if (!word) return false;
    const uint32_t bitrate = Field(*word, 12, 15);
    // Version 01, layer 00, the free format and bit-rate index 15, sampling
    // index 3: the codes the tables hold no value for.
    return Field(*word, 19, 3) == 1 || Field(*word, 17, 3) == 0 || bitrate == 0 || bitrate == 15 ||
           Field(*word, 10, 3) == 3;
}

VbrHeader ReadVbrHeader(Bytes data, size_t frameStart, const MpegAudioHeader& h) {
    VbrHeader v;
    if (h.layer != kLayer3 || frameStart >= data.size()) return v;
    // Only the frame's own bytes can hold its header.
    size_t avail = data.size() - frameStart;
    size_t frameBytes = static_cast<size_t>(h.frameBytes);
    Bytes frame = data.subspan(frameStart, frameBytes < avail ? frameBytes : avail);

    if (EqualsIgnoreCase(frame, kVbriOffset, "VBRI")) {
        // VBRI: id, version (2), delay (2), quality (2), bytes (4), frames (4).
        ByteReader r(frame);
        r.seek(kVbriOffset + 10);
        uint32_t bytes = r.u32be(), frames = r.u32be();
        v.kind = VbrHeaderKind::kVbri;
        if (r.ok()) {
            v.bytes = bytes;
            v.frames = frames;
        }
        std::memcpy(v.encoder, "Frau", 5);
        return v;
    }

    size_t xing =
        kHeaderBytes +
        static_cast<size_t>(kSideInfoBytes[h.version == kVersionMpeg1 ? 1 : 0][h.channelMode == kMpegModeMono ? 1 : 0]);
    if (EqualsIgnoreCase(frame, xing, "Xing")) v.kind = VbrHeaderKind::kXing;
    else if (EqualsIgnoreCase(frame, xing, "Info")) v.kind = VbrHeaderKind::kInfo;
    else return v;

    ByteReader r(frame);
    r.seek(xing + 4);
    uint32_t flags = r.u32be();
    if (flags & kXingFrames) v.frames = r.u32be();
    if (flags & kXingBytes) v.bytes = r.u32be();
    if (flags & kXingToc) r.skip(kXingTocBytes);
    if (flags & kXingQuality) r.skip(4);
    if (!r.ok()) {
        v.frames = v.bytes = 0;
        return v;
    }
    // A LAME tag follows the fields of a Xing header; its first bytes name
    // the encoder. (The tag behind an Info header is not read.)
    if (v.kind == VbrHeaderKind::kXing && EqualsExact(frame, r.pos(), "LAME"))
        CopyEncoderText(frame, r.pos(), v.encoder);
    return v;
}

bool ScanMpegAudio(Bytes data, AudioSummary& record) {
    static_assert(sizeof(record.szVbrTag) == kVbrTagSize);
    record.Clear();
    int prevBitrate = -1, prevRate = -1, prevLayer = -1, prevVersion = -1;
    int changes = 0, good = 0, bad = 0;
    uint64_t goodBytes = 0;    // bytes of the counted frames
    size_t runStart = 0;       // first frame of the current run
    MpegAudioHeader runFirst;  // its header
    int lockedSamples = 0;     // samples per frame of the locked run

    // One loss per break in the run: the headers rejected and the bytes
    // skipped until the next accepted frame belong to the same loss.
    bool searching = false;
    auto lost = [&] {
        if (searching) return;
        searching = true;
        if (good >= kLockFrames) {
            ++bad;
        } else {
            good = 0;
            goodBytes = 0;
        }
    };

    size_t p = 0;
    const size_t n = data.size();
    while (p < n) {
        MpegAudioHeader h;
        // Most candidates in other data carry reserved codes; they need no decoding.
        MpegHeaderStatus status =
            HasReservedMpegAudioCodes(data, p) ? MpegHeaderStatus::kBad : DecodeMpegAudioHeader(data, p, h);
        if (status == MpegHeaderStatus::kNoSync) {
            if (IsMpegAudioSync(data, p)) break;  // a sync too close to the end for a header
            // Resynchronise on the next 0xFF followed by three set bits; the
            // pair at p is not looked at again.
            size_t q = FindPattern<kFrameSync>(data, p + 1);
            if (q == kByteNotFound) break;
            lost();
            p = q;
            continue;
        }
        if (status == MpegHeaderStatus::kBad) {
            lost();
            ++p;
            continue;
        }

        if (good >= kLockFrames && prevBitrate > 0 && h.bitrateKbps != prevBitrate) ++changes;
        prevBitrate = h.bitrateKbps;
        bool accepted = prevRate < 0 || (h.sampleRate == prevRate && h.layer == prevLayer && h.version == prevVersion);
        prevRate = h.sampleRate;
        prevLayer = h.layer;
        prevVersion = h.version;
        if (!accepted) {
            lost();
            ++p;
            continue;
        }

        ++good;
        searching = false;
        if (good == 1) {
            runStart = p;
            runFirst = h;
        }
        size_t end = p + static_cast<size_t>(h.frameBytes);
        goodBytes += static_cast<uint64_t>(h.frameBytes);
        record.SetFrameBound(static_cast<size_t>(good), static_cast<uint32_t>(end));
        if (good == kLockFrames) {
            record.MP3_VER = h.version;
            record.MP3_LAYER = h.layer;
            record.MPEG_STEREO_TYPE = kMpegChannelModeNames[static_cast<size_t>(h.channelMode)];
            record.Channels = h.Channels();
            record.nSampleFreq = h.sampleRate;
            record.nBitrate1 = h.bitrateKbps;
            lockedSamples = h.samplesPerFrame;
        }
        p = end;
    }

    bool tagged = false;
    VbrHeader vbr;
    if (good >= kLockFrames) {
        vbr = ReadVbrHeader(data, runStart, runFirst);
        // An Info header is the same header written into a constant-rate stream.
        tagged = vbr.kind == VbrHeaderKind::kXing || vbr.kind == VbrHeaderKind::kVbri;
        std::memcpy(record.szVbrTag, vbr.encoder, kVbrTagSize);
        record.nFrameCount = static_cast<int>(vbr.frames > INT32_MAX ? 0 : vbr.frames);
    }

    if (tagged) record.BITRATE_TYPE = 2;
    else if (record.nBitrate1 <= 0) record.BITRATE_TYPE = 0;
    else record.BITRATE_TYPE = changes > 0 ? 2 : 1;
    // The frame period of the locked stream, not of a stray header met later.
    if (record.nSampleFreq > 0)
        record.nFramePeriod = static_cast<int>(int64_t(lockedSamples) * 1'000'000 / record.nSampleFreq);
    // One frame's rate is not a variable stream's rate: its mean is, as the
    // encoder's header counts the stream (frames and bytes), or else as the
    // counted frames give it.
    if (record.BITRATE_TYPE == 2 && good > 0) {
        int mean = 0;
        if (tagged) mean = MeanBitrateKbps(vbr.bytes, vbr.frames, lockedSamples, record.nSampleFreq);
        if (mean == 0)
            mean = MeanBitrateKbps(goodBytes, static_cast<uint64_t>(good), lockedSamples, record.nSampleFreq);
        record.nBitrate1 = mean;
    }

    if (good >= kMinGoodFrames && int64_t(good) * kGoodRatioDen / (int64_t(good) + bad) >= kGoodRatioNum) {
        record.nGoodSamples = good;
        record.nBadSamples = bad;
        record.nSourceKind = kAudioMp3;
        return true;
    }
    record.Clear();
    return false;
}

}  // namespace zimra
