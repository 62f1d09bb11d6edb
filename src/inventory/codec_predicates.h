// What a record is: which media types its pins take and give, whether it is a
// splitter, a decoder or an encoder, and how the lists class it.
#pragma once

#include <string_view>

#include "core/report_sink.h"
#include "inventory/codec_record.h"

namespace zimra {

// True when a pin of the direction (`wantOutput` 0 input, 1 output) lists the
// type; `after` is the splitter that will feed the record (or null), and
// `pinOut` receives the pin's index. A wanted {Audio, any} takes any
// registered type; every other match is exact.
bool AcceptsMediaType(const CodecRecord& record, const MediaTypePair& type, int wantOutput, const CodecRecord* after,
                      int* pinOut);
// The pin walk alone: a pin of the direction lists exactly that type.
bool HasMediaType(const CodecRecord& record, const MediaTypePair& type, int wantOutput);
int CountPins(const CodecRecord& record, int wantOutput);

// The classification, from the cache once CacheClassification has run.
bool IsSplitter(const CodecRecord& record);
bool IsDecoder(const CodecRecord& record);
bool IsEncoder(const CodecRecord& record);
// Fills the record's cached classification.
void CacheClassification(CodecRecord& record);

struct ListClassInfo {
    std::string_view name;  // "Problem", "Renderer", "Splitter", "Decoder", "Special", "Other"
    Rgb color;
};
ListClassInfo ListClass(const CodecRecord& record);

// The driver text the lists show: the problem, the disabled warning, or the driver text.
std::string_view DriverText(const CodecRecord& record);

}  // namespace zimra
