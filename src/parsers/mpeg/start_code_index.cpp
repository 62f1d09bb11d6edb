/*
 * Lists the start code prefixes of a buffer in ascending order and answers lookups from that list.
 * Find in the header handles the nearest entries; Search takes the rest and remembers where it
 * ended, so forward walks stay cheap.
 */
#include "parsers/mpeg/start_code_index.h"

#include <algorithm>
#include <limits>

#include "parsers/mpeg/start_code.h"

namespace zimra {

namespace {

// Lookups mostly move on by a few start codes from the last one; further
// than this, a binary search takes over.
constexpr size_t kForwardSteps = 8;

}  // namespace

StartCodeIndex::StartCodeIndex(Bytes data) : data_(data) {
    // Positions are stored in 32 bits, so a larger buffer is not indexed and each lookup scans the
    // data.
    if (data.size() > std::numeric_limits<uint32_t>::max()) {
        direct_ = true;
        return;
    }
    for (size_t p = FindStartCode(data, 0); p != kNoStartCode; p = FindStartCode(data, p + 1))
        positions_.push_back(static_cast<uint32_t>(p));
}

size_t StartCodeIndex::Search(size_t from) {
    if (direct_) return FindStartCode(data_, from);
    const auto lower = [&](size_t first, size_t last) {
        return static_cast<size_t>(std::lower_bound(positions_.begin() + static_cast<std::ptrdiff_t>(first),
                                                    positions_.begin() + static_cast<std::ptrdiff_t>(last), from) -
                                   positions_.begin());
    };
    size_t i = std::min(next_, positions_.size());
    // The request lies at or before an earlier entry, so only the part behind the cursor is
    // searched.
    if (i > 0 && positions_[i - 1] >= from) {
        i = lower(0, i);
    } else {
        size_t steps = 0;
        while (i < positions_.size() && positions_[i] < from && steps < kForwardSteps) ++i, ++steps;
        if (i < positions_.size() && positions_[i] < from) i = lower(i, positions_.size());
    }
    next_ = i;
    return i < positions_.size() ? positions_[i] : kNoStartCode;
}

}  // namespace zimra
