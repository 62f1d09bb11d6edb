// Summary records: what the parsers found about each stream, per source, and
// the containers that hold them. The presentation reads only these.
//
// A value of 0 (or an empty text) means "not found" everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/byte_reader.h"

namespace zimra {

// Every gathered stream keeps at most its first mebibyte.
inline constexpr size_t kStreamBufferSize = 1'048'576;

// A buffer capped at kStreamBufferSize. Its first append reserves storage for
// the whole cap, so that it never moves or copies what it holds; only the
// pages a stream actually fills take memory, so a multiplex with many small
// streams stays small.
class StreamBuffer {
public:
    size_t size() const { return bytes_.size(); }
    size_t room() const { return kStreamBufferSize - bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    Bytes view() const { return Bytes(bytes_.data(), bytes_.size()); }
    // Appends as much of `data` as there is room for; returns the count taken.
    size_t Append(Bytes data) {
        size_t n = data.size() < room() ? data.size() : room();
        if (n > 0 && bytes_.capacity() < kStreamBufferSize) bytes_.reserve(kStreamBufferSize);
        bytes_.insert(bytes_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    void Clear() {
        bytes_.clear();
        bytes_.shrink_to_fit();
    }
    // Empties the buffer but keeps its storage, for a buffer that serves file
    // after file.
    void Empty() { bytes_.clear(); }

private:
    std::vector<uint8_t> bytes_;
};

// --- Video --------------------------------------------------------------

struct VideoSummary {
    int nMpegVer = 0;            // index into kVersionNames (only the MPEG source)
    char fourCC[4] = {};         // file order
    uint32_t dwFramePeriod = 0;  // microseconds
    uint32_t dwFrameCount = 0;
    uint32_t dwRunTime = 0;     // milliseconds
    uint32_t dwMinRunTime = 0;  // milliseconds, lower bound
    int32_t nBitrateAvg = 0;    // kb/s; -1 = variable, to be estimated
    uint32_t dwBitrateMax = 0;  // bits per second
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
    uint32_t dwSarX = 0, dwSarY = 0;
    uint32_t dwDarX = 0, dwDarY = 0;
    // The frame rate as a fraction, rate / scale frames per second (only
    // the AVI stream header gives it; the period above is its rounded form).
    uint32_t dwRate = 0, dwScale = 0;
};

// Video sources, in priority order.
enum VideoSource : int { kVideoAviStream = 0, kVideoAviMain = 1, kVideoMpeg = 2, kVideoSourceCount = 3 };

struct Mpeg4Flags {
    int bPresent = 0, bBvop = 0, bQpel = 0, bGmc = 0;
};

struct Mpeg2Flags {
    bool bPresent = false, bInterlaced = false, bTff = false, bBff = false, bPpf = false, b32Pulldown = false;
};

// A run of consecutive AVI data chunks of one stream.
struct ChunkRun {
    uint64_t qwFilePos = 0;    // file position of the first chunk's data
    uint32_t dwBufOffset = 0;  // where that data went in the stream buffer
    uint32_t dwBytes = 0;      // bytes requested for the run's chunks
    int nChunks = 0;
};

inline constexpr size_t kMaxChunkRuns = 1048;

struct ChunkRunList {
    std::vector<ChunkRun> runs;  // at most kMaxChunkRuns, file order
    bool bFull = false;          // a run was refused because the list was full
};

struct VideoStream {
    StreamBuffer data;  // first bytes of the video elementary stream
    std::array<VideoSummary, kVideoSourceCount> summary{};
    Mpeg4Flags mpeg4;
    Mpeg2Flags mpeg2;
    ChunkRunList runs;

    uint32_t dwDataLen() const { return static_cast<uint32_t>(data.size()); }
    // Resets everything; the data buffer keeps its storage for the next file.
    void Clear() {
        StreamBuffer kept = std::move(data);
        kept.Empty();
        *this = VideoStream{};
        data = std::move(kept);
    }
};

// --- Audio --------------------------------------------------------------

// Audio sources; the index equals the nSourceKind its parser writes.
enum AudioSource : int {
    kAudioNone = 0,
    kAudioMp3 = 1,
    kAudioAc3 = 2,
    kAudioWav = 3,
    kAudioAvi = 4,
    kAudioDts = 5,
    kAudioAac = 6,
    kAudioSourceCount = 7
};

// Frame boundary table capacity: entry 0 is the first counted frame's start,
// entry k (1..kMaxFrameBounds-1) the end of the k-th counted frame.
inline constexpr size_t kMaxFrameBounds = 10'485;

struct AudioSummary {
    int nSourceKind = 0;
    uint16_t wFormatTag = 0;
    int Channels = 0;
    int BITRATE_TYPE = 0;               // index into kBitrateTypeNames
    int MP3_VER = 0;                    // index into kVersionNames
    int MP3_LAYER = 0;                  // index into kLayerNames
    std::string_view Profile;           // constant texts only
    std::string_view MPEG_STEREO_TYPE;  // constant texts only
    std::string_view Usage;             // constant texts only
    int nGoodSamples = 0;
    int nBadSamples = 0;
    int nFramePeriod = 0;  // microseconds
    int nFrameCount = 0;
    char szVbrTag[32] = {};
    int nBitrate1 = 0;  // kb/s
    int nBitrate2 = 0;
    int nSampleFreq = 0;  // Hz
    int nInterleaveSplit = 0;
    bool bAdif = false;
    std::vector<uint32_t> dwFrameBound;  // grows up to kMaxFrameBounds entries

    // Records boundary k (k = 0 is the first frame's start); entries past the
    // table's capacity are dropped, as the frame count goes on.
    void SetFrameBound(size_t k, uint32_t value) {
        if (k >= kMaxFrameBounds) return;
        if (dwFrameBound.size() <= k) dwFrameBound.resize(k + 1, 0);
        dwFrameBound[k] = value;
    }
    uint32_t FrameBound(size_t k) const { return k < dwFrameBound.size() ? dwFrameBound[k] : 0; }
    void Clear() { *this = AudioSummary{}; }
};

struct MediaStream {
    StreamBuffer data;       // first payload bytes
    int nStreamId = 0;       // MPEG stream id, 0 outside a multiplex
    int nSubstreamId = 0;    // private stream 1 substream id
    int nSubstreamKind = 0;  // 0 none, 1 AC-3, 2 DTS, 3 PCM
    ChunkRunList runs;
    std::array<AudioSummary, kAudioSourceCount> Audio{};

    uint32_t dwDataLen() const { return static_cast<uint32_t>(data.size()); }
    // Makes the stream as a new one is; the data buffer keeps its storage.
    void ClearKeepingStorage() {
        StreamBuffer kept = std::move(data);
        kept.Empty();
        *this = MediaStream{};
        data = std::move(kept);
    }
};

inline constexpr int kStreamSlotCount = 116;
using StreamSlots = std::array<std::unique_ptr<MediaStream>, kStreamSlotCount>;

// --- Name tables --------------------------------------------------------

// Audio and video versions (MP3_VER, nMpegVer) and audio layers (MP3_LAYER).
enum MpegVersion : int {
    kVersionNone = 0,
    kVersionUnknown = 1,
    kVersionMpeg1 = 2,
    kVersionMpeg2 = 3,
    kVersionMpeg25 = 4,
    kVersionMpeg4 = 5,
};
inline constexpr std::array<std::string_view, 6> kVersionNames = {"None",   "Unknown",      "MPEG-1",
                                                                  "MPEG-2", "MPEG \"2.5\"", "MPEG-4"};
enum MpegLayer : int { kLayerNone = 0, kLayerUnknown = 1, kLayer1 = 2, kLayer2 = 3, kLayer3 = 4 };
inline constexpr std::array<std::string_view, 5> kLayerNames = {"None", "Unknown", "Layer 1", "Layer 2", "Layer 3"};
inline constexpr std::array<std::string_view, 3> kBitrateTypeNames = {"", "CBR", "VBR"};
inline constexpr std::array<std::string_view, 7> kAudioSourceNames = {"", "MP3", "AC3", "WAV", "AVI", "DTS", "AAC"};

// Table lookups that give the empty text for an index out of range.
template <size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& table, int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : std::string_view{};
}

}  // namespace zimra
