// The inventory as the chain search reads it: its chain records, and for
// every media type the records that accept it on an input pin, in inventory
// order, so that a search step looks only at its candidates. Built once per
// inventory; the inventory itself is never written.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "inventory/chain_records.h"

namespace zimra {

class CCodecInventory;

class ChainInventory {
public:
    // The inventory's chain records (none when it has none: an empty inventory).
    explicit ChainInventory(std::shared_ptr<const CCodecInventory> inventory);

    const std::shared_ptr<const CCodecInventory>& Shared() const { return inventory_; }
    // Records in use: 1 to Count() - 1.
    int Count() const { return count_; }
    const ChainRecord& Record(int index) const { return chains_->records[static_cast<size_t>(index)]; }

    // The records, from record 1 on, that accept `type` on an input pin; a
    // wanted {Audio, any} is taken by every record with an input type.
    std::span<const int> Accepting(const MediaTypePair& type) const;
    bool Accepts(int record, const MediaTypePair& type) const;
    // The types a record's output pins give, pin after pin; a pin without
    // types gives the all-zero type once.
    std::span<const ChainRecord::Output> Outputs(int record) const;

    // The inventory index of a filter class, or -1.
    int Find(const Guid& clsid) const;
    // The renderer a video chain ends at: the default video renderer when
    // the inventory has it, else the older one.
    Guid VideoRendererClass() const;

private:
    std::shared_ptr<const CCodecInventory> inventory_;
    std::shared_ptr<const ChainRecords> chains_;
    int count_ = 0;
    // For each input type (sorted), where its records begin in accepting_.
    std::vector<std::array<uint8_t, 32>> types_;
    std::vector<size_t> starts_;
    std::vector<int> accepting_;
    std::vector<int> anyAudio_;
};

}  // namespace zimra
