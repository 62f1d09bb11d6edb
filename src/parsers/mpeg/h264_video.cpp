#include "parsers/mpeg/h264_video.h"

#include <algorithm>

#include "parsers/mpeg/start_code.h"
#include "parsers/mpeg/start_code_index.h"

namespace zimra {

namespace {

// At most one start code in this many may be followed by a byte that begins
// no unit (a cut at the start of the data, a stray prefix) in an H.264 stream.
constexpr size_t kForeignCodeShare = 8;

constexpr uint8_t kForbiddenBit = 0x80;

bool IsKnownProfile(uint8_t profile) {
    return std::find(kH264Profiles.begin(), kH264Profiles.end(), profile) != kH264Profiles.end();
}

}  // namespace

bool IsH264Stream(StartCodeIndex& codes) {
    const Bytes data = codes.data();
    bool parameters = false, pictureParameters = false, slice = false;
    size_t units = 0, foreign = 0;
    for (size_t pos = codes.Find(0); pos != kNoStartCode && data.size() - pos >= kStartCodeBytes;
         pos = codes.Find(pos + kStartCodeBytes)) {
        const uint8_t header = data[pos + 3];
        ++units;
        if (header & kForbiddenBit) {
            ++foreign;
            continue;
        }
        const bool reference = (header >> 5) != 0;  // nal_ref_idc
        switch (header & 0x1F) {
        case kNalSequenceParameterSet:
            if (reference && pos + kStartCodeBytes < data.size() && IsKnownProfile(data[pos + kStartCodeBytes]))
                parameters = true;
            break;
        case kNalPictureParameterSet: pictureParameters = pictureParameters || reference; break;
        case kNalSliceNonIdr:
        case kNalSliceIdr: slice = true; break;
        default: break;
        }
    }
    return parameters && pictureParameters && slice && foreign * kForeignCodeShare <= units;
}

}  // namespace zimra
