// MPEG-1 and MPEG-2 video headers (ISO/IEC 11172-2, 13818-2): the sequence
// header and its extension, the group of pictures, user data, and the
// picture structure statistics that tell interlaced from progressive
// material, field pictures, field order and 3:2 pull-down.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/byte_reader.h"
#include "records/stream_records.h"

namespace zimra {

struct ContainerRecord;
class StartCodeIndex;

// Start codes of the video syntax (the byte after 00 00 01).
inline constexpr uint8_t kPictureStartCode = 0x00;
inline constexpr uint8_t kSliceFirst = 0x01;
inline constexpr uint8_t kSliceLast = 0xAF;
inline constexpr uint8_t kUserDataStartCode = 0xB2;
inline constexpr uint8_t kSequenceHeaderCode = 0xB3;
inline constexpr uint8_t kExtensionStartCode = 0xB5;
inline constexpr uint8_t kGroupStartCode = 0xB8;

// Extension ids (high nibble of the byte after an extension start code).
inline constexpr int kSequenceExtensionId = 1;
inline constexpr int kPictureCodingExtensionId = 8;

inline constexpr size_t kSequenceHeaderBytes = 12;
inline constexpr size_t kQuantMatrixBytes = 64;
inline constexpr size_t kSequenceExtensionBytes = 10;
inline constexpr size_t kGroupHeaderBytes = 8;
inline constexpr size_t kPictureHeaderBytes = 6;  // through picture_coding_type
inline constexpr size_t kPictureCodingExtensionBytes = 9;
inline constexpr size_t kCompositeDisplayBytes = 2;  // extra bytes when composite_display_flag is set

// Bit rate values from this one up mark a variable rate.
inline constexpr uint32_t kVariableBitrateValue = 261'120;

// Frame period in microseconds by frame_rate_code (0 for forbidden and reserved codes).
inline constexpr std::array<uint32_t, 16> kFramePeriodUs = {
    0, 41'708, 41'667, 40'000, 33'367, 33'333, 20'000, 16'683, 16'667, 0, 0, 0, 0, 0, 0, 0};

// MPEG-1 pel aspect ratio (pel height / width x 10,000) by aspect code, ISO/IEC 11172-2 table 2-D.2.1.
inline constexpr std::array<uint32_t, 16> kPelAspect = {0,    10000, 6735,  7031,  7615,  8055,  8437,  8935,
                                                        9157, 9815,  10255, 10695, 10950, 11575, 12015, 0};

// How many fields (interlaced sequence) or frames (progressive sequence) a
// picture occupies on display, by the statistics key; the pattern only
// describes the cadence.
struct FieldCadence {
    int count;
    std::string_view pattern;
};
inline constexpr std::array<FieldCadence, 32> kFieldCadence = {{
    {0, ""},   {0, ""},    {0, ""},   {0, ""},    {1, "L"},  {0, ""}, {0, ""},    {0, ""},  // 4: top field picture
    {1, "L"},  {0, ""},    {0, ""},   {0, ""},                                              // 8: bottom field picture
    {2, "BA"}, {3, "BAB"}, {2, "AB"}, {3, "ABA"},                                           // 12-15: frame pictures
    {0, ""},   {0, ""},    {0, ""},   {0, ""},    {0, ""},   {0, ""}, {0, ""},    {0, ""}, {0, ""},
    {0, ""},   {0, ""},    {0, ""},   {1, "R"},   {2, "RR"}, {0, ""}, {3, "RRR"},  // 28-31: progressive frames
}};

// Statistics key: progressive_sequence (bit 4), picture_structure (bits 3-2),
// top_field_first (bit 1), repeat_first_field (bit 0).
constexpr int PictureKey(bool progressiveSequence, int pictureStructure, bool topFieldFirst, bool repeatFirstField) {
    return (progressiveSequence ? 16 : 0) | (pictureStructure & 3) << 2 | (topFieldFirst ? 2 : 0) |
           (repeatFirstField ? 1 : 0);
}

struct PictureStats {
    int nPictures = 0;            // picture coding extensions counted
    bool bInterlacedSeq = false;  // the last sequence extension said "not progressive"
    std::array<int, 32> count{};
};

// What the header parser writes while it reads: the MPEG source of the video
// stream, the first group-of-pictures time code, and (when given) the
// container's user data.
struct VideoHeaderContext {
    VideoSummary& summary;
    int nFirstGopSec = -1;
    ContainerRecord* userData = nullptr;
};

struct VideoHeaderResult {
    size_t consumed = 0;
    int status = 0;          // 1 well-formed, -1 failed its checks, 0 any other start code
    bool truncated = false;  // the header runs past the end of the data; not judged
};

// Parses the header whose start code begins `at` (the data from the start
// code to the end of the buffer).
VideoHeaderResult ParseVideoHeader(Bytes at, VideoHeaderContext& ctx);

struct GopTime {
    bool valid = false;
    int seconds = 0;
};
// The time code of the group-of-pictures header at the start of `gop`.
GopTime GopTimeSeconds(Bytes gop);

// Appends the user data block at `at` (its start code first) to the
// container's user data, as far as there is room; gives the block's length
// up to the next start code or the end of the data.
size_t CollectUserData(Bytes at, ContainerRecord& container);

// Walks a buffer of video elementary data: the picture statistics into
// `flags`, the sequence facts into ctx.summary. True when the buffer holds
// more than two good headers.
bool WalkVideo(Bytes data, VideoHeaderContext& ctx, Mpeg2Flags& flags);
// The same over a buffer whose start codes are already indexed.
bool WalkVideo(StartCodeIndex& codes, VideoHeaderContext& ctx, Mpeg2Flags& flags);

// True when a well-formed sequence header is followed at once (past its
// extensions and user data) by a group of pictures or a coded picture: the
// start of a video stream, even where its pictures are too large for the
// buffer to hold more headers.
bool OpensVideoSequence(StartCodeIndex& codes);

// The structure walk and its summary on their own (WalkVideo runs both).
PictureStats CountPictures(Bytes data);
PictureStats CountPictures(StartCodeIndex& codes);
Mpeg2Flags SummarisePictures(const PictureStats& stats);

}  // namespace zimra
