// AAC in ADTS frames and behind an ADIF header (ISO/IEC 13818-7, 14496-3).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/byte_reader.h"
#include "records/stream_records.h"

namespace zimra {

// Profile texts by the 2-bit profile (MPEG-4: audio object type - 1).
inline constexpr std::array<std::string_view, 4> kAacProfileNames = {"Main Profile", "LC Profile", "SSR Profile",
                                                                     "LTP Profile"};

// Sampling frequency by index; 13 to 15 are reserved or escape codes.
// ISO/IEC 14496-3 samplingFrequencyIndex (ISO/IEC 13818-7 has the first twelve).
inline constexpr std::array<int, 16> kAacSampleRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                                        16000, 12000, 11025, 8000,  7350,  0,     0,     0};

inline constexpr size_t kAdtsHeaderBytes = 7;
inline constexpr int kAacSamplesPerFrame = 1024;

struct AdtsHeader {
    int id = 0;     // 1 MPEG-2, 0 MPEG-4
    int layer = 0;  // always 0 in a valid stream
    bool crcAbsent = false;
    int profile = 0;
    int rateIndex = 0;
    int sampleRate = 0;  // Hz, 0 for the reserved indices
    int channelConfig = 0;
    int frameBytes = 0;  // header included
    int rawBlocks = 0;   // raw data blocks in the frame, 1 to 4
};

// Reads the fixed and variable header at `pos`: 0xFF, then a byte whose top
// four bits are set. False without that sync or when 7 bytes do not remain.
bool ReadAdtsHeader(Bytes data, size_t pos, AdtsHeader& header);

// Channel count of an ADTS channel configuration: 1 to 6 as they are, 7 is
// 7.1 (eight channels), 0 leaves the layout to a program config element.
int AdtsChannels(int channelConfig);

// Reads an ADIF header (the bytes after the "ADIF" identifier) into the
// record: bit rate, and the profile, sampling rate and channel count of the
// first program config element, as far as the bytes reach.
void ParseAdif(Bytes header, AudioSummary& record);

}  // namespace zimra
