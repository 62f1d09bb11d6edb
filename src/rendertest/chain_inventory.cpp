/*
 * Turns chain records into a lookup from media type to the ascending indexes of the records that
 * take it. The constructor builds sorted keys, a flat list of record indexes and start offsets
 * that cut that list into one slice per key; the queries only read them. Returned spans point into
 * this object, so they must not outlive it. Record 0 is left out of the lists, of Outputs and of
 * Find.
 */
#include "rendertest/chain_inventory.h"

#include <algorithm>

#include "inventory/codec_inventory.h"
#include "platform/media/media_guids.h"

namespace zimra {

namespace {

std::array<uint8_t, 32> Key(const MediaTypePair& type) {
    std::array<uint8_t, 32> key{};
    const std::array<uint8_t, 16> major = type.major.Bytes(), minor = type.minor.Bytes();
    std::copy(major.begin(), major.end(), key.begin());
    std::copy(minor.begin(), minor.end(), key.begin() + 16);
    return key;
}

const ChainRecords kNoRecords{{ChainRecord{}}};

}  // namespace

ChainInventory::ChainInventory(std::shared_ptr<const CCodecInventory> inventory) : inventory_(std::move(inventory)) {
    // Without chain records the pointer refers to the static one-record table and owns nothing, so
    // it frees nothing; the count is then 1 and the loops from 1 do not run.
    if (inventory_ && inventory_->chains) chains_ = inventory_->chains;
    else chains_ = std::shared_ptr<const ChainRecords>(std::shared_ptr<const ChainRecords>(), &kNoRecords);
    count_ = static_cast<int>(std::min<size_t>(chains_->records.size(), kInventoryCapacity));
    std::vector<std::pair<std::array<uint8_t, 32>, int>> entries;
    for (int i = 1; i < count_; ++i) {
        const ChainRecord& r = Record(i);
        for (const MediaTypePair& t : r.inputs) entries.emplace_back(Key(t), i);
        if (!r.inputs.empty()) anyAudio_.push_back(i);
    }
    // By type, each type's records in inventory order, each record once.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    for (const auto& [type, record] : entries) {
        if (types_.empty() || types_.back() != type) {
            types_.push_back(type);
            starts_.push_back(accepting_.size());
        }
        accepting_.push_back(record);
    }
    // The closing offset lets the last type compute its length like the others: types with 2 and 1
    // records give offsets 0, 2, 3, so the second slice starts at 2 and holds 1.
    starts_.push_back(accepting_.size());
}

std::span<const int> ChainInventory::Accepting(const MediaTypePair& type) const {
    if (type.major == kMediaTypeAudio && type.minor.IsNull()) return anyAudio_;
    const auto it = std::lower_bound(types_.begin(), types_.end(), Key(type));
    if (it == types_.end() || *it != Key(type)) return {};
    const size_t at = static_cast<size_t>(it - types_.begin());
    return std::span<const int>(accepting_).subspan(starts_[at], starts_[at + 1] - starts_[at]);
}

bool ChainInventory::Accepts(int record, const MediaTypePair& type) const {
    std::span<const int> list = Accepting(type);
    // Binary search relies on ascending lists, which both the sorted pairs and the rising loop
    // index give.
    return std::binary_search(list.begin(), list.end(), record);
}

std::span<const ChainRecord::Output> ChainInventory::Outputs(int record) const {
    if (record <= 0 || record >= count_) return {};
    return Record(record).outputs;
}

int ChainInventory::Find(const Guid& clsid) const {
    for (int i = 1; i < count_; ++i)
        if (Record(i).clsid == clsid) return i;
    return -1;
}

Guid ChainInventory::VideoRendererClass() const {
    return Find(media::kClsidVideoRendererDefault) >= 0 ? media::kClsidVideoRendererDefault
                                                        : media::kClsidVideoRenderer;
}

}  // namespace zimra
