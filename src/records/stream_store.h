// Gathered streams kept from file to file. A stream slot emptied after a file
// gives its stream back here and the next file's streams are taken from here,
// so their buffers keep the storage they grew to instead of growing (and
// being copied) from nothing again for every file.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "records/stream_records.h"

namespace zimra {

class StreamStore {
public:
    // Streams kept at most; a file with more streams frees the rest.
    static constexpr size_t kKeptStreams = 8;

    // A stream as a new one is; null only when memory runs out.
    std::unique_ptr<MediaStream> Take();
    // Empties the slot; its stream is kept while there is room.
    void Release(std::unique_ptr<MediaStream>& slot);
    size_t KeptCount() const { return kept_.size(); }

private:
    std::vector<std::unique_ptr<MediaStream>> kept_;
};

}  // namespace zimra
