// DTS scanners: one core header describes the stream.
#include "parsers/mpeg/dts.h"

#include "core/byte_search.h"
#include "parsers/mpeg/audio_scanners.h"

namespace zimra {
namespace {

// Core sampling frequency by SFREQ. ETSI TS 102 114, core header.
constexpr std::array<int, 16> kDtsSampleRates = {0,     8000, 16000, 32000, 0,     0,     11025, 22050,
                                                 44100, 0,    0,     12000, 24000, 48000, 0,     0};
// Transmission bit rate by RATE, in bits per second; codes 29 (open),
// 30 (variable) and 31 (lossless) give none. ETSI TS 102 114, core header.
constexpr std::array<int, 32> kDtsBitrates = {32000,   56000,   64000,   96000,   112000,  128000,  192000,  224000,
                                              256000,  320000,  384000,  448000,  512000,  576000,  640000,  768000,
                                              960000,  1024000, 1152000, 1280000, 1344000, 1408000, 1411200, 1472000,
                                              1536000, 1920000, 2048000, 3072000, 3840000, 0,       0,       0};

// The smallest core frame (FSIZE 95) and the fewest blocks (NBLKS 5) the
// format allows; a header found away from the start must respect them.
constexpr int kDtsMinFrameBytes = 96;
constexpr int kDtsMinBlocks = 6;
// The core sync word, kDtsCoreSync in file order.
constexpr BytePattern<4> kDtsSync{{0x7F, 0xFE, 0x80, 0x01}, {0xFF, 0xFF, 0xFF, 0xFF}};

bool Plausible(const DtsCoreHeader& h) {
    return h.frameBytes >= kDtsMinFrameBytes && h.blocks >= kDtsMinBlocks && h.sampleRate > 0;
}

void Fill(const DtsCoreHeader& h, AudioSummary& record) {
    record.nSampleFreq = h.sampleRate;
    record.nBitrate1 = h.bitrateKbps;
    if (h.amode < static_cast<int>(kDtsModeNames.size())) {
        record.MPEG_STEREO_TYPE = kDtsModeNames[static_cast<size_t>(h.amode)];
        record.Channels = kDtsModeChannels[static_cast<size_t>(h.amode)];
    } else {
        record.MPEG_STEREO_TYPE = kDtsUserDefinedMode;
    }
    record.nSourceKind = kAudioDts;
}

}  // namespace

bool ReadDtsCoreHeader(Bytes data, size_t pos, DtsCoreHeader& h) {
    h = DtsCoreHeader{};
    if (pos > data.size() || data.size() - pos < kDtsHeaderBytes) return false;
    BitReader r(data.subspan(pos, kDtsHeaderBytes));
    if (r.bits(32) != kDtsCoreSync) return false;
    r.skipBits(1 + 5 + 1);  // frame type, deficit sample count, CRC present
    h.blocks = static_cast<int>(r.bits(7)) + 1;
    h.frameBytes = static_cast<int>(r.bits(14)) + 1;
    h.amode = static_cast<int>(r.bits(6));
    h.sampleRate = kDtsSampleRates[r.bits(4)];
    h.bitrateKbps = kDtsBitrates[r.bits(5)] / 1000;
    return r.ok();
}

bool ScanDts(Bytes data, AudioSummary& record) {
    record.Clear();
    DtsCoreHeader h;
    if (!ReadDtsCoreHeader(data, 0, h)) return false;
    Fill(h, record);
    return true;
}

bool ScanDtsSubstream(Bytes data, AudioSummary& record) {
    if (ScanDts(data, record)) return true;
    // The first packet of a substream may begin inside a frame: the first
    // core header that the next frame's sync word confirms.
    DtsCoreHeader h;
    for (size_t p = FindPattern<kDtsSync>(data, 1); p != kByteNotFound && p + kDtsHeaderBytes <= data.size();
         p = FindPattern<kDtsSync>(data, p + 1)) {
        if (!ReadDtsCoreHeader(data, p, h) || !Plausible(h)) continue;
        DtsCoreHeader next;
        if (ReadDtsCoreHeader(data, p + static_cast<size_t>(h.frameBytes), next)) {
            Fill(h, record);
            return true;
        }
    }
    return false;
}

}  // namespace zimra
