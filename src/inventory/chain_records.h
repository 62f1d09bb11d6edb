// What the proposed-chain search reads of the inventory, made once a load is
// complete: per record its kind, whether it is a splitter or a decoder, the
// names its chain line shows, its class, and its pins' media types. Small
// beside the records themselves, so that a program that only asks the chain
// search can load it alone from the inventory copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parsers/codecdb/media_type.h"

namespace zimra {

class CCodecInventory;

struct ChainRecord {
    int nKind = 0;
    bool splitter = false;
    bool decoder = false;
    std::string szName;
    std::string szDriverText;
    Guid clsid;
    // The types of the input pins, pin after pin.
    std::vector<MediaTypePair> inputs;
    // The types of the output pins, pin after pin, each with its pin's
    // index; a pin without types gives the all-zero type once.
    struct Output {
        int pin = 0;
        MediaTypePair type;
        bool registered = true;  // false for the all-zero type of a pin without types
        bool operator==(const Output&) const = default;
    };
    std::vector<Output> outputs;
    bool operator==(const ChainRecord&) const = default;
};

// Index i is inventory record i; record 0 is the empty one.
struct ChainRecords {
    std::vector<ChainRecord> records;
    bool operator==(const ChainRecords&) const = default;
};

// From the records 0 to nCount - 1 of a finished, classified inventory.
ChainRecords MakeChainRecords(const CCodecInventory& inventory);

}  // namespace zimra
