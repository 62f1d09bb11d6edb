// Every start code prefix of a buffer, found in one pass. The walks that visit
// one buffer's start codes (the picture structure, the headers, the MPEG-4
// layers) look them up here instead of each searching all the bytes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_reader.h"

namespace zimra {

class StartCodeIndex {
public:
    explicit StartCodeIndex(Bytes data);

    Bytes data() const { return data_; }
    // The first prefix at or after `from`: what FindStartCode(data(), from)
    // gives, kNoStartCode when there is none.
    size_t Find(size_t from) {
        // Most lookups ask for the prefix found last or the one after it.
        size_t i = next_;
        if (i < positions_.size() && positions_[i] < from) ++i;
        if (!direct_ && i < positions_.size() && positions_[i] >= from && (i == 0 || positions_[i - 1] < from)) {
            next_ = i;
            return positions_[i];
        }
        return Search(from);
    }
    size_t Count() const { return positions_.size(); }

private:
    size_t Search(size_t from);

    Bytes data_;
    bool direct_ = false;              // too large to index: every lookup searches
    std::vector<uint32_t> positions_;  // ascending
    size_t next_ = 0;                  // the entry the last lookup gave
};

}  // namespace zimra
