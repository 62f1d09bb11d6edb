// AAC scanner: follows ADTS frames, or reads the one ADIF header.
#include "parsers/mpeg/aac.h"

#include <climits>

#include "core/byte_search.h"
#include "parsers/container/signatures.h"
#include "parsers/mpeg/audio_scanners.h"

namespace zimra {
namespace {

constexpr size_t kAdifIdBytes = 4;
// A frame counts only when a whole header could stand behind it.
constexpr size_t kAdtsEndMargin = 8;

constexpr int kMinGoodFrames = 5;
constexpr int kGoodRatioNum = 224, kGoodRatioDen = 256;

constexpr BytePattern<2> kAdtsSync{{0xFF, 0xF0}, {0xFF, 0xF0}};

bool IsAdtsSync12(Bytes data, size_t pos) {
    return pos + 1 < data.size() && data[pos] == 0xFF && (data[pos + 1] & 0xF0) == 0xF0;
}

// a * b / c in 128 bits, saturated to int.
int MulDivToInt(uint64_t a, uint64_t b, uint64_t c) {
    if (c == 0) return 0;
    __extension__ using U128 = unsigned __int128;
    U128 v = U128(a) * b / c;
    return v > U128(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

// The channels of a program config element, read from its element counts
// on: one per single channel element, two per channel pair, one per LFE
// element (ISO/IEC 14496-3 program_config_element). 0 when the element is
// cut short.
int ProgramConfigChannels(BitReader& r) {
    uint32_t front = r.bits(4), side = r.bits(4), back = r.bits(4);
    uint32_t lfe = r.bits(2);
    r.skipBits(3 + 4);                // associated data and coupling channel element counts
    if (r.flag()) r.skipBits(4);      // mono mixdown element
    if (r.flag()) r.skipBits(4);      // stereo mixdown element
    if (r.flag()) r.skipBits(2 + 1);  // matrix mixdown index, pseudo surround
    int channels = static_cast<int>(lfe);
    for (uint32_t i = 0; i < front + side + back; ++i) {
        channels += r.flag() ? 2 : 1;  // is_cpe
        r.skipBits(4);                 // element tag
    }
    return r.ok() ? channels : 0;
}

}  // namespace

bool ReadAdtsHeader(Bytes data, size_t pos, AdtsHeader& h) {
    h = AdtsHeader{};
    if (pos > data.size() || data.size() - pos < kAdtsHeaderBytes || !IsAdtsSync12(data, pos)) return false;
    BitReader r(data.subspan(pos, kAdtsHeaderBytes));
    r.skipBits(12);
    h.id = static_cast<int>(r.bits(1));
    h.layer = static_cast<int>(r.bits(2));
    h.crcAbsent = r.flag();
    h.profile = static_cast<int>(r.bits(2));
    h.rateIndex = static_cast<int>(r.bits(4));
    h.sampleRate = kAacSampleRates[static_cast<size_t>(h.rateIndex)];
    r.skipBits(1);  // private bit
    h.channelConfig = static_cast<int>(r.bits(3));
    r.skipBits(4);  // original/copy, home, copyright id bit and start
    h.frameBytes = static_cast<int>(r.bits(13));
    r.skipBits(11);  // buffer fullness
    h.rawBlocks = static_cast<int>(r.bits(2)) + 1;
    return r.ok();
}

int AdtsChannels(int channelConfig) {
    if (channelConfig >= 1 && channelConfig <= 6) return channelConfig;
    return channelConfig == 7 ? 8 : 0;
}

void ParseAdif(Bytes header, AudioSummary& record) {
    BitReader r(header);
    if (r.flag()) r.skipBits(72);  // copyright id
    r.skipBits(2);                 // original/copy, home
    uint32_t bitstreamType = r.bits(1);
    uint32_t bitrate = r.bits(23);
    r.skipBits(4);  // program config elements - 1
    if (!r.ok()) return;
    record.nBitrate1 = static_cast<int>(bitrate / 1000);
    if (bitstreamType == 0) r.skipBits(20);  // buffer fullness of a constant-rate stream
    // The first program config element.
    r.skipBits(4);  // element instance tag
    uint32_t objectType = r.bits(2);
    uint32_t rateIndex = r.bits(4);
    if (!r.ok()) return;
    record.Profile = kAacProfileNames[objectType];
    record.nSampleFreq = kAacSampleRates[rateIndex];
    record.Channels = ProgramConfigChannels(r);
}

AacScan ScanAac(Bytes data, AudioSummary& record, const ContainerRecord& container, int64_t fileSize) {
    record.Clear();
    if (container.nContainerType == kContainerAacAdif) {
        if (data.size() < kAdifIdBytes || data[0] != 'A' || data[1] != 'D' || data[2] != 'I' || data[3] != 'F')
            return {};
        ParseAdif(data.subspan(kAdifIdBytes), record);
        record.nSourceKind = kAudioAac;
        record.bAdif = 1;
        return {true, std::nullopt};
    }

    int good = 0, bad = 0;
    bool searching = false;  // sync lost after a counted frame; the loss is counted once
    uint64_t total = 0;      // bytes of the counted frames
    const size_t n = data.size();
    size_t p = 0;
    while (p + kAdtsHeaderBytes <= n) {
        AdtsHeader h;
        if (ReadAdtsHeader(data, p, h)) {
            size_t end = p + static_cast<size_t>(h.frameBytes);
            if (end + kAdtsEndMargin >= n) break;
            if (h.frameBytes >= static_cast<int>(kAdtsHeaderBytes) && h.sampleRate > 0 && h.layer == 0 &&
                IsAdtsSync12(data, end)) {
                ++good;
                searching = false;
                total += static_cast<uint64_t>(h.frameBytes);
                // The stream is described by its counted frames only.
                record.nSampleFreq = h.sampleRate;
                record.MP3_VER = h.id == 1 ? kVersionMpeg2 : kVersionMpeg4;
                record.Profile = kAacProfileNames[static_cast<size_t>(h.profile)];
                record.Channels = AdtsChannels(h.channelConfig);
                p = end;
                continue;
            }
        }
        if (good > 0 && !searching) {
            ++bad;
            searching = true;
        }
        // Only a 12-bit sync can start the next header.
        p = FindPattern<kAdtsSync>(data, p + 1);
        if (p == kByteNotFound) break;
    }

    if (good >= kMinGoodFrames && int64_t(good) * kGoodRatioDen / (int64_t(good) + bad) >= kGoodRatioNum &&
        record.nSampleFreq > 0 && total > 0) {
        AacScan scan{true, std::nullopt};
        uint64_t rate = static_cast<uint64_t>(record.nSampleFreq);
        record.nFramePeriod = static_cast<int>(uint64_t(kAacSamplesPerFrame) * 1'000'000 / rate);
        record.nBitrate1 = MulDivToInt(total, 8'000'000, uint64_t(record.nFramePeriod) * uint64_t(good) * 1000);
        // The play time scales to the whole file only when the file is this stream.
        if (container.nMpegType != kMpegSystem && container.nMpegType != kMpegProgram && fileSize > 0)
            scan.playTimeMs =
                MulDivToInt(uint64_t(fileSize), uint64_t(good) * kAacSamplesPerFrame * 1000, rate * total);
        record.nGoodSamples = good;
        record.nBadSamples = bad;
        record.nSourceKind = kAudioAac;
        record.bAdif = 0;
        return scan;
    }
    record.Clear();
    return {};
}

}  // namespace zimra
