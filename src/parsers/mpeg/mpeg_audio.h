// MPEG-1, MPEG-2 and MPEG-2.5 audio frame headers (Layers I, II, III) and the
// Xing, Info and VBRI headers that encoders put into the first frame.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/byte_reader.h"

namespace zimra {

// Channel mode texts by the header's mode field.
inline constexpr std::array<std::string_view, 4> kMpegChannelModeNames = {"Stereo", "Joint Stereo", "Two Mono Channels",
                                                                          "Monophonic"};

inline constexpr int kMpegModeMono = 3;

// One decoded frame header. Version and layer are indices into the version
// and layer name tables (2 MPEG-1, 3 MPEG-2, 4 MPEG-2.5; 2 Layer I, 3 Layer II,
// 4 Layer III).
struct MpegAudioHeader {
    int version = 0;
    int layer = 0;
    bool crc = false;  // a 16-bit CRC follows the header
    int bitrateKbps = 0;
    int sampleRate = 0;   // Hz
    int padding = 0;      // 1: one extra slot
    int channelMode = 0;  // index into kMpegChannelModeNames
    int modeExtension = 0;
    bool copyright = false;
    bool original = false;
    int emphasis = 0;  // 0 none, 1 50/15 us, 2 reserved, 3 CCITT J.17
    int samplesPerFrame = 0;
    int frameBytes = 0;  // whole frame, header included
    int Channels() const { return channelMode == kMpegModeMono ? 1 : 2; }
};

enum class MpegHeaderStatus {
    kNoSync,  // no frame sync, or fewer than four header bytes
    kBad,     // a sync, but reserved or free-format codes
    kValid,
};

// True when the two bytes at `pos` hold the 11-bit frame sync.
bool IsMpegAudioSync(Bytes data, size_t pos);

// Decodes the four header bytes at `pos`. Reserved version, layer, bit-rate
// and sampling codes and the free format make the header bad.
MpegHeaderStatus DecodeMpegAudioHeader(Bytes data, size_t pos, MpegAudioHeader& header);
// The same verdict's cheap half: true exactly when DecodeMpegAudioHeader
// would find a sync and all four header bytes at `pos` but give kBad.
bool HasReservedMpegAudioCodes(Bytes data, size_t pos);

// Encoder headers found in the first frame of a stream.
enum class VbrHeaderKind { kNone, kXing, kInfo, kVbri };

inline constexpr size_t kVbrTagSize = 32;  // szVbrTag with its terminator

struct VbrHeader {
    VbrHeaderKind kind = VbrHeaderKind::kNone;
    uint32_t frames = 0;  // 0 when the header does not give it
    uint32_t bytes = 0;
    char encoder[kVbrTagSize] = {};  // LAME version text, or "Frau" for VBRI
};

// Looks for a Xing, Info or VBRI header inside the frame that starts at
// `frameStart` and has the given header.
VbrHeader ReadVbrHeader(Bytes data, size_t frameStart, const MpegAudioHeader& header);

}  // namespace zimra
