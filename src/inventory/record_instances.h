// The filter instances an inventory record was read from: the registry keys
// whose FilterData a change made on the record rewrites, and nothing else.
// A record's identity decides:
// - a DirectShow filter, renderer or wrapper: its CLSID and friendly name
//   (the same filter in two categories is one record with two instances),
//   never an instance of a driver that names a wrapper's class;
// - a Video for Windows codec: the instances of its FourCC handler;
// - an ACM record: its own driver's instance of its format tag, not the
//   instances of other drivers of that tag.
// The instances are looked for in the three filter categories and in the
// device enumerator's cache, in that order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inventory/codec_record.h"
#include "platform/media/filter_data.h"
#include "platform/reg_tree.h"

namespace zimra {

class Registry;

struct RecordInstance {
    RegRoot root = RegRoot::ClassesRoot;
    std::string key;
    uint32_t valueType = kRegBinary;  // of its FilterData, kept when it is written back
    media::RegFilter2 filter;         // its own FilterData, parsed
};

// The record's instances whose FilterData parses.
std::vector<RecordInstance> RecordInstances(Registry& registry, const CodecRecord& record);

// Writes the instance's structure back as its FilterData; false when it
// cannot be built or written.
bool WriteInstanceFilterData(Registry& registry, const RecordInstance& instance);

}  // namespace zimra
