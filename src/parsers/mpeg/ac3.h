// Dolby AC-3 (ATSC A/52) sync frames: the frame size table and the parts of
// the bit stream information that describe the stream.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zimra {

// Channel layout texts and full-bandwidth channel counts by acmod (the LFE
// channel is not counted). ATSC A/52, acmod.
inline constexpr std::array<std::string_view, 8> kAc3ModeNames = {
    "dual mono", "monophonic", "stereo", "L, C, R", "L, R, S", "L, C, R, S", "L, R, SL, SR", "L, C, R, SL, SR"};
inline constexpr std::array<int, 8> kAc3ModeChannels = {2, 1, 2, 3, 3, 4, 4, 5};
// Service type texts by bsmod. ATSC A/52, bsmod.
inline constexpr std::array<std::string_view, 8> kAc3ServiceNames = {"CM", "ME", "VI", "HI", "D", "C", "E", "VO"};

// Highest bit stream version of AC-3: A/52 decoders read every bsid up to 8
// (6 is the alternate syntax of its annex D); 9 and up are other formats.
inline constexpr int kAc3MaxBsid = 8;
// Samples per sync frame: six blocks of 256.
inline constexpr int kAc3SamplesPerFrame = 1536;

struct Ac3SyncFrame {
    int nBytes = 0;       // 0: no frame (reserved fscod or frmsizecod)
    int nBitrate = 0;     // nominal kb/s
    int nSampleFreq = 0;  // Hz; 0 for the reserved fscod
};

// The frame described by byte 4 of a sync frame: fscod in the top two bits,
// frmsizecod in the low six (values from 38 up have no frame).
Ac3SyncFrame Ac3FrameSize(uint8_t byte4);

}  // namespace zimra
