// AC-3 frame scanner: follows sync frames from frame to frame and takes the
// stream's layout from their bit stream information.
#include "parsers/mpeg/ac3.h"

#include "core/byte_search.h"
#include "parsers/mpeg/audio_scanners.h"

namespace zimra {
namespace {

struct Ac3SizeRow {
    int kbps;
    std::array<int, 3> words;  // 16-bit words per sync frame at 48, 44.1 and 32 kHz
};

// Sync frame size and nominal bit rate by frmsizecod. ATSC A/52, frame size
// code table.
constexpr std::array<Ac3SizeRow, 38> kAc3FrameSizes = {{
    {32, {64, 69, 96}},        {32, {64, 70, 96}},        {40, {80, 87, 120}},       {40, {80, 88, 120}},
    {48, {96, 104, 144}},      {48, {96, 105, 144}},      {56, {112, 121, 168}},     {56, {112, 122, 168}},
    {64, {128, 139, 192}},     {64, {128, 140, 192}},     {80, {160, 174, 240}},     {80, {160, 175, 240}},
    {96, {192, 208, 288}},     {96, {192, 209, 288}},     {112, {224, 243, 336}},    {112, {224, 244, 336}},
    {128, {256, 278, 384}},    {128, {256, 279, 384}},    {160, {320, 348, 480}},    {160, {320, 349, 480}},
    {192, {384, 417, 576}},    {192, {384, 418, 576}},    {224, {448, 487, 672}},    {224, {448, 488, 672}},
    {256, {512, 557, 768}},    {256, {512, 558, 768}},    {320, {640, 696, 960}},    {320, {640, 697, 960}},
    {384, {768, 835, 1152}},   {384, {768, 836, 1152}},   {448, {896, 975, 1344}},   {448, {896, 976, 1344}},
    {512, {1024, 1114, 1536}}, {512, {1024, 1115, 1536}}, {576, {1152, 1253, 1728}}, {576, {1152, 1254, 1728}},
    {640, {1280, 1393, 1920}}, {640, {1280, 1394, 1920}},
}};

// Sampling rate by fscod; 3 is reserved. ATSC A/52, fscod.
constexpr std::array<int, 4> kAc3SampleRates = {48000, 44100, 32000, 0};

// Bytes 0 to 6 of a sync frame: sync word, CRC, fscod/frmsizecod, bsid/bsmod, acmod.
constexpr size_t kAc3HeaderBytes = 7;

constexpr BytePattern<2> kAc3Sync{{0x0B, 0x77}, {0xFF, 0xFF}};

constexpr int kMinGoodFrames = 5;
constexpr int kGoodRatioNum = 224, kGoodRatioDen = 256;

// The fields of a sync frame's first bytes that the scan uses.
struct Ac3Header {
    uint32_t syncword = 0;
    uint8_t rateAndSize = 0;  // fscod and frmsizecod
    uint32_t bsid = 0;
    uint32_t bsmod = 0;
    uint32_t acmod = 0;
};

// False when fewer than kAc3HeaderBytes bytes remain: syncword (16 bits),
// crc1 (16), fscod and frmsizecod (8), bsid (5), bsmod (3), acmod (3).
bool ReadAc3Header(Bytes frame, Ac3Header& h) {
    ByteReader r(frame);
    h.syncword = r.u16be();
    r.skip(2);  // crc1
    h.rateAndSize = r.u8();
    const uint8_t idAndMode = r.u8();
    const uint8_t coding = r.u8();
    h.bsid = idAndMode >> 3;
    h.bsmod = idAndMode & 7u;
    h.acmod = coding >> 5;
    return r.ok();
}

}  // namespace

Ac3SyncFrame Ac3FrameSize(uint8_t byte4) {
    Ac3SyncFrame f;
    size_t fscod = byte4 >> 6;
    size_t frmsizecod = byte4 & 0x3F;
    f.nSampleFreq = kAc3SampleRates[fscod];
    if (fscod == 3 || frmsizecod >= kAc3FrameSizes.size()) return f;
    f.nBitrate = kAc3FrameSizes[frmsizecod].kbps;
    f.nBytes = 2 * kAc3FrameSizes[frmsizecod].words[fscod];
    return f;
}

bool ScanAc3(Bytes data, AudioSummary& record) {
    record.Clear();
    int good = 0, bad = 0;
    bool searching = false;     // sync lost after a counted frame; the loss is counted once
    size_t lastEnd = SIZE_MAX;  // end of the last counted frame

    const size_t n = data.size();
    size_t p = 0;
    while (p + kAc3HeaderBytes <= n) {
        Ac3SyncFrame f;
        Ac3Header h;
        if (ReadAc3Header(data.subspan(p), h) && h.syncword == 0x0B77 && h.bsid <= uint32_t{kAc3MaxBsid})
            f = Ac3FrameSize(h.rateAndSize);
        if (f.nBytes == 0) {
            if (good > 0 && !searching) {
                ++bad;
                searching = true;
            }
            // Only a sync word can start the next frame.
            p = FindPattern<kAc3Sync>(data, p + 1);
            if (p == kByteNotFound) break;
            continue;
        }

        ++good;
        searching = false;
        // A frame right behind the previous one, or the first, describes the
        // stream; a lone header found while searching does not.
        if (good == 1 || p == lastEnd) {
            record.Usage = kAc3ServiceNames[h.bsmod];
            record.MPEG_STEREO_TYPE = kAc3ModeNames[h.acmod];
            record.Channels = kAc3ModeChannels[h.acmod];
            record.nBitrate1 = f.nBitrate;
            record.nSampleFreq = f.nSampleFreq;
        }
        p += static_cast<size_t>(f.nBytes);
        lastEnd = p;
        record.SetFrameBound(static_cast<size_t>(good), static_cast<uint32_t>(p));
    }

    if (good >= kMinGoodFrames && int64_t(good) * kGoodRatioDen / (int64_t(good) + bad) >= kGoodRatioNum &&
        record.nSampleFreq > 0) {
        record.nSourceKind = kAudioAc3;
        record.BITRATE_TYPE = 1;
        record.nGoodSamples = good;
        record.nBadSamples = bad;
        record.nFramePeriod = static_cast<int>(int64_t(kAc3SamplesPerFrame) * 1'000'000 / record.nSampleFreq);
        return true;
    }
    record.Clear();
    return false;
}

}  // namespace zimra
