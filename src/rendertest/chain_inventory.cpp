#include "rendertest/chain_inventory.h"

#include <algorithm>

#include "inventory/inventory_lookups.h"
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

int Pins(const CodecRecord& r) { return std::clamp(r.nPins, 0, static_cast<int>(kMaxRecordPins)); }
int Types(const PinTypes& p) { return std::clamp(p.nTypes, 0, static_cast<int>(kMaxPinTypes)); }

}  // namespace

ChainInventory::ChainInventory(std::shared_ptr<const CCodecInventory> inventory) : inventory_(std::move(inventory)) {
    count_ = inventory_ ? std::clamp(inventory_->Count(), 0, std::min(inventory_->nCapacity, kInventoryCapacity)) : 0;
    count_ = std::min(count_, static_cast<int>(inventory_ ? inventory_->records.size() : 0));
    outputs_.resize(static_cast<size_t>(count_));
    for (int i = 1; i < count_; ++i) {
        const CodecRecord& r = Record(i);
        bool anyInput = false;
        for (int p = 0; p < Pins(r); ++p) {
            const PinTypes& pin = r.pins[static_cast<size_t>(p)];
            if (pin.bOutput) {
                if (Types(pin) == 0) outputs_[static_cast<size_t>(i)].push_back(MediaTypePair{});
                for (int t = 0; t < Types(pin); ++t) outputs_[static_cast<size_t>(i)].push_back(pin.types[static_cast<size_t>(t)]);
                continue;
            }
            for (int t = 0; t < Types(pin); ++t) {
                anyInput = true;
                std::vector<int>& list = accepting_[Key(pin.types[static_cast<size_t>(t)])];
                if (list.empty() || list.back() != i) list.push_back(i);
            }
        }
        if (anyInput) anyAudio_.push_back(i);
    }
}

std::span<const int> ChainInventory::Accepting(const MediaTypePair& type) const {
    if (type.major == kMediaTypeAudio && type.minor.IsNull()) return anyAudio_;
    auto it = accepting_.find(Key(type));
    return it == accepting_.end() ? std::span<const int>() : std::span<const int>(it->second);
}

std::span<const MediaTypePair> ChainInventory::Outputs(int record) const {
    if (record <= 0 || record >= count_) return {};
    return outputs_[static_cast<size_t>(record)];
}

int ChainInventory::Find(const Guid& clsid) const {
    return inventory_ ? FindInventoryByClsid(Records(), count_, clsid) : -1;
}

Guid ChainInventory::VideoRendererClass() const {
    return Find(media::kClsidVideoRendererDefault) >= 0 ? media::kClsidVideoRendererDefault : media::kClsidVideoRenderer;
}

}  // namespace zimra
