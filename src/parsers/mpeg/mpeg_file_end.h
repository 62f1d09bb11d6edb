// The end-of-file search: the last system clock reference, the last
// group-of-pictures time code and the last video presentation time stamps
// within the last part of a large file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/container_record.h"
#include "records/stream_records.h"

namespace zimra {

class CMediaFileReader;

// Bytes before the end of the data that the search covers.
inline constexpr int64_t kFileEndSearchSpan = 1'000'000;

// Video packets with a time stamp the search reads before it takes the
// highest of their stamps as the last one: enough to pass over the pictures
// that are sent before the ones they are shown after.
inline constexpr int kFileEndVideoStamps = 8;

struct FileEndFacts {
    bool searched = false;      // the data is longer than the head, and the search ran
    bool packTaken = false;     // a pack with a clock reference was found
    int64_t lastVideoPts = -1;  // the highest stamp of the last video packets, -1 when none was found
};

// Only for data longer than the reader's head. `llFirstScr` (-1 when no pack
// was seen) and `nFirstGopSec` (-1 when no group of pictures was seen) are
// the first values of the head; the play time estimate and the MPEG source's
// dwMinRunTime are set from the differences when those are positive.
FileEndFacts ScanFileEnd(CMediaFileReader& reader, int64_t llFirstScr, int nFirstGopSec, ContainerRecord& container,
                         VideoSummary& mpegSource);

}  // namespace zimra
