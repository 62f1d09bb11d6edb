// Frame scanners for elementary audio: MPEG audio, AC-3, DTS and AAC. Each is
// a pure function over a byte span: it fills its summary record and returns
// true when it recognises the data, and otherwise leaves the record zero.
// Bytes beyond the span are never examined.
#pragma once

#include <cstdint>

#include "core/byte_reader.h"
#include "records/container_record.h"
#include "records/stream_records.h"

namespace zimra {

bool ScanMpegAudio(Bytes data, AudioSummary& record);
bool ScanAc3(Bytes data, AudioSummary& record);
// A DTS file starts with a core frame: only the header at the start is read.
bool ScanDts(Bytes data, AudioSummary& record);
// One substream of a multiplex, whose first packet may begin inside a frame:
// the header at the start, or else the first one the next frame confirms.
bool ScanDtsSubstream(Bytes data, AudioSummary& record);
// `container` gives the container type (ADIF files) and MPEG type, and takes
// the play-time estimate of an elementary AAC file; `fileSize` is the size of
// the data the estimate scales to.
bool ScanAac(Bytes data, AudioSummary& record, ContainerRecord& container, int64_t fileSize);

}  // namespace zimra
