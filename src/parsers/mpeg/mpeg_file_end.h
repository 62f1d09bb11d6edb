// The end-of-file search: the last system clock reference and the last
// group-of-pictures time code within the last part of a large file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/container_record.h"
#include "records/stream_records.h"

namespace zimra {

class CMediaFileReader;

// Bytes before the end of the data that the search covers.
inline constexpr int64_t kFileEndSearchSpan = 1'000'000;

// Only for data longer than the reader's head. `llFirstScr` (-1 when no pack
// was seen) and `nFirstGopSec` (-1 when no group of pictures was seen) are
// the first values of the head; the play time estimate and the MPEG source's
// dwMinRunTime are set from the differences when those are positive.
void ScanFileEnd(CMediaFileReader& reader, int64_t llFirstScr, int nFirstGopSec, ContainerRecord& container,
                 VideoSummary& mpegSource);

}  // namespace zimra
