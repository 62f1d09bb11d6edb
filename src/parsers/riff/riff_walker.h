// Walks the chunk tree of AVI, WAVE and CDXA files.
//
// The tree is visited depth-first in file order; every chunk is named by its
// path from the root ("/RIFF:AVI /LIST:hdrl/avih"). Leaf chunks go to a
// visitor. All positions are 64-bit and every chunk is checked against its
// enclosing list and the data before it is used, so a broken tree stops the
// walk (with a record of where) instead of reading past anything or looping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/report.h"
#include "records/media_records.h"

namespace zimra {

class CMediaFileReader;

// A chunk path is at most this long; a longer one is cut.
inline constexpr size_t kMaxChunkPath = 255;
// Lists nested deeper than this stop the walk. Real files nest three or four
// levels (RIFF, movi, rec, chunk).
inline constexpr int kMaxListDepth = 32;
// The walk stops after visiting this many chunks; a real file needs a small
// fraction of it (the movie data is walked only within the reader's head).
inline constexpr uint64_t kMaxChunkVisits = 1'048'576;
// At most this many JUNK or RIFF chunks are stepped over after the first RIFF.
inline constexpr int kMaxTrailingChunks = 65'536;

// A leaf chunk as the walker hands it on.
struct RiffLeaf {
    uint64_t position = 0;  // of the chunk header; the data starts 8 bytes later
    uint32_t size = 0;      // declared data size
    // Both texts belong to the walker and are valid while the visitor runs.
    std::string_view id;    // four characters
    std::string_view path;  // enclosing lists and the leaf's own identifier
    bool inMovie = false;   // inside a `movi` list
};

class RiffLeafVisitor {
public:
    virtual ~RiffLeafVisitor() = default;
    virtual void OnLeaf(const RiffLeaf& leaf) = 0;
};

// Where a walk stopped at a chunk that cannot be right.
struct RiffStop {
    uint64_t position = 0;  // of the chunk header
    uint32_t size = 0;      // its declared size
    std::string id;         // its identifier
    std::string listPath;   // the path of the list holding it
};

struct RiffTreeResult {
    int result = 1;  // 1: walked to its end; 0: stopped at `stop`
    RiffStop stop;
    uint64_t aviBytes = 12;  // 12 + the padded sizes of the AVI root's direct children
    uint32_t moviSize = 0;   // declared size of the last `movi` list met
    bool moviSeen = false;
};

// Walks the tree whose root chunk is at position 0.
RiffTreeResult WalkRiffTree(CMediaFileReader& reader, RiffLeafVisitor& visitor);

// The position after the first RIFF chunk and the JUNK or RIFF chunks that
// follow it. `riffSize` is the root's declared size.
uint64_t TrailingRiffEnd(CMediaFileReader& reader, uint32_t riffSize);

// Walks the file into the analysis state: stream summaries, gathered data,
// chunk runs, the container record's walk block and the tag lines.
// 1 when the tree was walked to its end, 0 when the walk stopped.
int WalkRiff(CMediaFileReader& reader, MediaRecords& state, Report& report);

}  // namespace zimra
