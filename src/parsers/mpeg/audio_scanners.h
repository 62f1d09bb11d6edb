// Frame scanners for elementary audio: MPEG audio, AC-3, DTS and AAC. Each is
// a pure function over a byte span: it fills its summary record and returns
// true when it recognises the data, and otherwise leaves the record zero.
// Bytes beyond the span are never examined.
#pragma once

#include <cstdint>
#include <optional>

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
// What the AAC scanner gives beside its record: whether it recognised the
// data, and the play time of an elementary AAC file (never for a stream of a
// multiplex, nor for a file of unknown size).
struct AacScan {
    bool recognised = false;
    std::optional<int> playTimeMs;
    explicit operator bool() const { return recognised; }
};
// `container` gives the container type (ADIF files) and MPEG type;
// `fileSize` is the size of the data the play time scales to.
AacScan ScanAac(Bytes data, AudioSummary& record, const ContainerRecord& container, int64_t fileSize);

}  // namespace zimra
