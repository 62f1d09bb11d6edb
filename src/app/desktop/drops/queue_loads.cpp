/*
 * Hands out a file list in slices by moving strings from a cursor onwards: 2,500 files taken 1,000
 * at a time give 1,000, 1,000 and 500, after which the emptied list is released.
 */
#include "app/desktop/drops/queue_loads.h"

#include <iterator>
#include <utility>

namespace zimra {

void QueueLoads::Reset(std::vector<std::string> files) {
    files_ = std::move(files);
    next_ = 0;
}

std::vector<std::string> QueueLoads::Next(size_t count) {
    size_t n = Remaining() < count ? Remaining() : count;
    auto first = files_.begin() + static_cast<std::ptrdiff_t>(next_);
    std::vector<std::string> load(std::make_move_iterator(first),
                                  std::make_move_iterator(first + static_cast<std::ptrdiff_t>(n)));
    next_ += n;
    if (!HasMore()) {
        files_.clear();
        next_ = 0;
    }
    return load;
}

}  // namespace zimra
