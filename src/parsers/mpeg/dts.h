// DTS coherent acoustics core frame header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/byte_reader.h"

namespace zimra {

// Channel arrangement texts and channel counts by AMODE 0 to 15; higher
// values are user defined. ETSI TS 102 114, core header AMODE.
inline constexpr std::array<std::string_view, 16> kDtsModeNames = {"monophonic",
                                                                   "dual mono",
                                                                   "stereo",
                                                                   "(L+R), (L-R)",
                                                                   "LT + RT",
                                                                   "C + L + R",
                                                                   "L + R + S",
                                                                   "C + L + R + S",
                                                                   "L + R + SL + SR",
                                                                   "C + L + R + SL + SR",
                                                                   "CL + CR + L + R + SL + SR",
                                                                   "C + L + R + LR + RR + OV",
                                                                   "CF + CR + LF + RF + LR + RR",
                                                                   "CL + C + CR + L + R + SL + SR",
                                                                   "CL + CR + L + R + SL1 + SL2 + SR1 + SR2",
                                                                   "CL + C + CR + L + R + SL + S + SR"};
inline constexpr std::string_view kDtsUserDefinedMode = "user defined";
inline constexpr std::array<int, 16> kDtsModeChannels = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};

// The 32-bit core sync word, 16-bit big-endian form.
inline constexpr uint32_t kDtsCoreSync = 0x7FFE8001;
// Sync word to RATE: bytes 0 to 9.
inline constexpr size_t kDtsHeaderBytes = 10;

struct DtsCoreHeader {
    int frameBytes = 0;  // FSIZE + 1
    int blocks = 0;      // NBLKS + 1 blocks of 32 samples
    int amode = 0;
    int sampleRate = 0;   // Hz, 0 for the invalid codes
    int bitrateKbps = 0;  // 0 for the open, variable and lossless codes
};

// Reads the core header at `pos`; false without the sync word or when the
// header does not fit the data.
bool ReadDtsCoreHeader(Bytes data, size_t pos, DtsCoreHeader& header);

}  // namespace zimra
