// H.264 / MPEG-4 AVC video (ITU-T H.264, ISO/IEC 14496-10) in the byte
// stream form of its Annex B, as program streams carry it: recognised by the
// network abstraction layer units that its start codes introduce. Nothing of
// the stream is decoded.
#pragma once

#include <array>
#include <cstdint>

#include "core/byte_reader.h"

namespace zimra {

class StartCodeIndex;

// The code under which the video stream of a multiplex is named when it
// holds H.264.
inline constexpr std::array<char, 4> kH264FourCc = {'H', '2', '6', '4'};

// nal_unit_type values (H.264 table 7-1).
inline constexpr int kNalSliceNonIdr = 1;
inline constexpr int kNalSliceIdr = 5;
inline constexpr int kNalSequenceParameterSet = 7;
inline constexpr int kNalPictureParameterSet = 8;

// profile_idc values that H.264 defines (A.2, G.10, H.10).
inline constexpr std::array<uint8_t, 16> kH264Profiles = {44,  66,  77,  83,  86,  88,  100, 110,
                                                          118, 122, 128, 134, 135, 138, 139, 244};

// True when the buffer's start codes introduce a sequence parameter set of a
// known profile, a picture parameter set and a coded slice, and hardly any
// of them is followed by a byte that cannot begin a unit (its forbidden bit
// set, as every MPEG-1/2 and MPEG-4 visual header code has it).
bool IsH264Stream(StartCodeIndex& codes);

}  // namespace zimra
