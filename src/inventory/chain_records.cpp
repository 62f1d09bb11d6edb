/*
 * Copies a finished inventory into the smaller form in one pass, record by record under the same
 * index. Pin and type counts are clamped to their arrays before they serve as loop bounds.
 */
#include "inventory/chain_records.h"

#include <algorithm>

#include "inventory/codec_inventory.h"
#include "inventory/codec_predicates.h"

namespace zimra {

ChainRecords MakeChainRecords(const CCodecInventory& inventory) {
    ChainRecords out;
    // At least 1, so the empty record 0 is there even when nothing was loaded.
    const int count = std::clamp(inventory.Count(), 1, static_cast<int>(inventory.records.size()));
    out.records.resize(static_cast<size_t>(count));
    for (int i = 1; i < count; ++i) {
        const CodecRecord& r = inventory.records[static_cast<size_t>(i)];
        ChainRecord& c = out.records[static_cast<size_t>(i)];
        c.nKind = r.nKind;
        c.splitter = IsSplitter(r);
        c.decoder = IsDecoder(r);
        c.szName = r.szName;
        c.szDriverText = r.szDriverText;
        c.clsid = r.clsid;
        const int pins = std::clamp(r.nPins, 0, static_cast<int>(kMaxRecordPins));
        for (int p = 0; p < pins; ++p) {
            const PinTypes& pin = r.pins[static_cast<size_t>(p)];
            const int types = std::clamp(pin.nTypes, 0, static_cast<int>(kMaxPinTypes));
            // An output pin without types still leaves an entry, so its index is not lost; an
            // input pin without types leaves none.
            if (pin.bOutput && types == 0) c.outputs.push_back({p, MediaTypePair{}, false});
            for (int t = 0; t < types; ++t) {
                if (pin.bOutput) c.outputs.push_back({p, pin.types[static_cast<size_t>(t)]});
                else c.inputs.push_back(pin.types[static_cast<size_t>(t)]);
            }
        }
    }
    return out;
}

}  // namespace zimra
