// MPEG-4 Part 2 visual (ISO/IEC 14496-2): the video object layer header,
// read far enough to tell whether B-VOPs, quarter-pel motion and global
// motion compensation are in use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/byte_reader.h"
#include "records/stream_records.h"

namespace zimra {

class StartCodeIndex;

inline constexpr uint32_t kVideoObjectFirst = 0x100;
inline constexpr uint32_t kVideoObjectLast = 0x11F;
inline constexpr uint32_t kVideoObjectLayerFirst = 0x120;
inline constexpr uint32_t kVideoObjectLayerLast = 0x12F;

// A start code is examined only when more than this many bytes follow it.
inline constexpr size_t kVolScanMargin = 1024;
inline constexpr int kQuantMatrixValues = 64;

// video_object_layer_shape
inline constexpr int kShapeRectangular = 0;
inline constexpr int kShapeBinary = 1;
inline constexpr int kShapeBinaryOnly = 2;
inline constexpr int kShapeGrayscale = 3;

// sprite_enable
inline constexpr int kSpriteStatic = 1;
inline constexpr int kSpriteGmc = 2;
inline constexpr int kSpriteReserved = 3;

// The layer fields read, named as in the standard; kept from one start code
// to the next within a scan.
struct VolHeader {
    int random_accessible_vol = 0;
    int video_object_type_indication = 0;
    int verid = 0;
    int priority = 0;
    int aspect_ratio_info = 0;
    int low_delay = 0;
    int video_object_layer_shape = 0;
    uint32_t vop_time_increment_resolution = 0;
    int fixed_vop_rate = 0;
    int width = 0, height = 0;
    int interlaced = 0;
    int sprite_enable = 0;
    int quant_type = 0;
    int quarter_sample = 0;
    int complexity_estimation_disable = 0;
    int data_partitioned = 0;
    int scalability = 0;
};

// Number of bits needed to write `value` in binary (0 for 0).
unsigned BitsFor(uint32_t value);

// Parses at the start code the reader stands on: a video object start code
// followed by a video object layer is read into `vol`; any other start code
// leaves `vol` as it was and succeeds.
bool ParseVol(BitReader& bits, VolHeader& vol);

// True for the verid values the standard defines.
bool IsKnownVerid(int verid);

// Scans the buffer's start codes and fills `flags`.
void ScanMpeg4(Bytes data, Mpeg4Flags& flags);
// The same over a buffer whose start codes are already indexed.
void ScanMpeg4(StartCodeIndex& codes, Mpeg4Flags& flags);

}  // namespace zimra
