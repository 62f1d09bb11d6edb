/*
 * Walks backwards from the end of the data in window-sized blocks and examines start codes from
 * last to first. Each kind has its own stop condition: one usable pack, one valid group time code,
 * a fixed number of stamped video packets. The play times go straight into the caller's records,
 * while the other findings are returned.
 */
#include "parsers/mpeg/mpeg_file_end.h"

#include <algorithm>
#include <limits>

#include "core/byte_search.h"
#include "core/media_file_reader.h"
#include "parsers/mpeg/mpeg_packets.h"
#include "parsers/mpeg/mpeg_video.h"

namespace zimra {

namespace {

// The highest position examined: a start code there still has its code byte
// and a little more.
constexpr int64_t kTopMargin = 5;
// Bytes read past the highest position of a block, so that a pack header or
// the time stamp of a packet header starting there is whole.
constexpr size_t kBlockTail = 63;
// A start code with its code byte.
constexpr BytePattern<4> kStartCode{{0x00, 0x00, 0x01, 0x00}, {0xFF, 0xFF, 0xFF, 0x00}};

int ClampMs(int64_t ms) { return static_cast<int>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int>::max())); }

}  // namespace

FileEndFacts ScanFileEnd(CMediaFileReader& reader, int64_t llFirstScr, int nFirstGopSec, ContainerRecord& container,
                         VideoSummary& mpegSource) {
    FileEndFacts facts;
    const int64_t size = reader.DataLength();
    if (size <= static_cast<int64_t>(reader.HeadSize())) return facts;
    facts.searched = true;
    const int64_t top = size - kTopMargin;
    const int64_t bottom = std::max<int64_t>(0, size - kFileEndSearchSpan + 1);
    const int64_t blockPositions = static_cast<int64_t>(reader.WindowSize() - kBlockTail);

    bool gopTaken = false;
    int stamps = 0;
    // Each block covers blockPositions start positions plus the tail, so a read never exceeds the
    // reader's window.
    for (int64_t blockTop = top; blockTop >= bottom;) {
        const int64_t blockBottom = std::max(bottom, blockTop - blockPositions + 1);
        const int64_t blockEnd = std::min<int64_t>(size, blockTop + 1 + static_cast<int64_t>(kBlockTail));
        Bytes block = reader.At(static_cast<uint64_t>(blockBottom), static_cast<size_t>(blockEnd - blockBottom));
        // What was found in later blocks stays in the facts and the records.
        if (block.empty()) return facts;
        // The test for i == 0 keeps i - 1 from wrapping round.
        for (size_t i = FindLastPattern<kStartCode>(block, static_cast<size_t>(blockTop - blockBottom));
             i != kByteNotFound; i = i == 0 ? kByteNotFound : FindLastPattern<kStartCode>(block, i - 1)) {
            Bytes at = block.subspan(i);
            if (block[i + 3] == kPackStartCode && !facts.packTaken) {
                PackHeader pack;
                // A zero clock is passed over, and the search goes on to an earlier pack.
                if (ParsePackHeader(at, pack) == HeaderFit::Good && pack.scr > 0) {
                    facts.packTaken = true;
                    // The division by 45 gives half milliseconds, which are then rounded: a
                    // difference of 135 gives 3, then (3 + 1) / 2 = 2 ms.
                    if (llFirstScr >= 0 && pack.scr > llFirstScr)
                        container.nEstPlayTimeMs = ClampMs(((pack.scr - llFirstScr) / 45 + 1) / 2);
                }
            } else if (block[i + 3] == kGroupStartCode && !gopTaken) {
                GopTime t = GopTimeSeconds(at);
                if (t.valid) {
                    gopTaken = true;
                    if (nFirstGopSec >= 0 && t.seconds > nFirstGopSec)
                        mpegSource.dwMinRunTime = static_cast<uint32_t>(t.seconds - nFirstGopSec) * 1000u;
                }
            } else if (block[i + 3] == kVideoStream && stamps < kFileEndVideoStamps) {
                PacketPayload payload;
                // Optional fields are not verified, so a header running past the block still
                // counts if its time stamp bytes are present.
                if (LocatePayload(at, true, false, payload) == HeaderFit::Good && payload.pts >= 0) {
                    ++stamps;
                    facts.lastVideoPts = std::max(facts.lastVideoPts, payload.pts);
                }
            }
            if (facts.packTaken && gopTaken && stamps >= kFileEndVideoStamps) return facts;
        }
        // Positions do not overlap but bytes do: after a blockBottom of 5000 the next block starts
        // at position 4999 and reads up to byte 5062, so a code across the border is found once.
        blockTop = blockBottom - 1;
    }
    return facts;
}

}  // namespace zimra
