// Builds small CD sector images (ISO 9660 volumes) for the reader's tests:
// cooked or raw sectors, optionally laid out as a Video CD with an
// MPEGAV/AVSEQ01.DAT track.
#pragma once

#include <cstdint>
#include <vector>

namespace zimra::test {

struct IsoImageOptions {
    int sectorSize = 2048;       // bytes stored per sector
    int dataOffset = 0;          // where the 2,048 user bytes start inside a sector
    bool videoCd = false;        // add MPEGAV/AVSEQ01.DAT holding `track`
    std::vector<uint8_t> track;  // the track's user data
};

// Logical sector numbers of the layout.
inline constexpr uint32_t kIsoPvdSector = 16;
inline constexpr uint32_t kIsoRootSector = 18;
inline constexpr uint32_t kIsoMpegDirSector = 19;
inline constexpr uint32_t kIsoTrackSector = 20;

std::vector<uint8_t> BuildIsoImage(const IsoImageOptions& options);

}  // namespace zimra::test
