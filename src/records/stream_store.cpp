/*
 * Recycles streams through a last-in, first-out list: Release clears a stream before storing it,
 * so Take can hand one back as it is, and Take allocates only when the list is empty.
 */
#include "records/stream_store.h"

#include <new>
#include <utility>

namespace zimra {

std::unique_ptr<MediaStream> StreamStore::Take() {
    if (kept_.empty()) return std::unique_ptr<MediaStream>(new (std::nothrow) MediaStream);
    std::unique_ptr<MediaStream> s = std::move(kept_.back());
    kept_.pop_back();
    return s;
}

void StreamStore::Release(std::unique_ptr<MediaStream>& slot) {
    if (!slot) return;
    if (kept_.size() >= kKeptStreams) {
        slot.reset();
        return;
    }
    slot->ClearKeepingStorage();
    kept_.push_back(std::move(slot));
    slot.reset();
}

}  // namespace zimra
