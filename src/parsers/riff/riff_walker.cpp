#include "parsers/riff/riff_walker.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/ascii_text.h"
#include "core/media_file_reader.h"
#include "parsers/riff/avi_chunk_parser.h"

namespace zimra {

namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kListHeaderBytes = 12;
// A list whose declared size is this holds "as much as follows": writers that
// cannot seek back leave it in place of the real size.
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr std::string_view kAviRootPath = "/RIFF:AVI ";

uint64_t Padded(uint32_t size) { return uint64_t{size} + (size & 1u); }

std::string Cut(std::string path) {
    if (path.size() > kMaxChunkPath) path.resize(kMaxChunkPath);
    return path;
}

std::string_view Chars(Bytes b, size_t offset) {
    return std::string_view(reinterpret_cast<const char*>(b.data()) + offset, 4);
}

class CRiffWalker {
public:
    CRiffWalker(CMediaFileReader& reader, RiffLeafVisitor& visitor) : reader_(reader), visitor_(visitor) {}

    RiffTreeResult Run() {
        if (!Header(0, kChunkHeaderBytes, false).empty())
            result_.result = WalkChunk(0, std::string(), 0, 0, false) ? 1 : 0;
        return result_;
    }

private:
    // Chunk headers inside the movie data are read only from the reader's
    // head: the walk examines a file's bulk only as far as its first mebibyte.
    Bytes Header(uint64_t position, size_t size, bool inMovie) {
        if (inMovie && (position > reader_.HeadBytes() || size > reader_.HeadBytes() - position)) return {};
        return reader_.At(position, size, !inMovie);
    }

    bool Stop(uint64_t position, uint32_t size, std::string_view id, const std::string& listPath) {
        result_.stop = RiffStop{position, size, std::string(id), listPath};
        return false;
    }

    // Walks the chunk at `position`. `listPath` is the enclosing list's path
    // ("" for the root) and `listEnd` its end including its pad byte, or 0
    // when its extent is not known.
    bool WalkChunk(uint64_t position, const std::string& listPath, uint64_t listEnd, int depth, bool inMovie) {
        Bytes h = Header(position, kChunkHeaderBytes, inMovie);
        if (h.empty()) return true;
        // Copied: what follows reads on, and a read may reload the window the
        // header lies in.
        const std::string id(Chars(h, 0));
        const uint32_t size = LoadU32le(h, 4);

        if (++visits_ > kMaxChunkVisits) return Stop(position, size, id, listPath);
        if (listEnd != 0 && position + kChunkHeaderBytes + size > listEnd) return Stop(position, size, id, listPath);
        if (EqualsIgnoreCase(listPath, kAviRootPath)) result_.aviBytes += kChunkHeaderBytes + Padded(size);

        if (id != "RIFF" && id != "LIST") {
            // One buffer serves every leaf: a movie list holds hundreds.
            leafPath_.assign(listPath).append("/").append(id);
            if (leafPath_.size() > kMaxChunkPath) leafPath_.resize(kMaxChunkPath);
            visitor_.OnLeaf(RiffLeaf{position, size, id, leafPath_, inMovie});
            return true;
        }

        // A list too short to hold its form type holds no chunks.
        if (size < 4) return true;
        if (depth >= kMaxListDepth) return Stop(position, size, id, listPath);
        Bytes lh = Header(position, kListHeaderBytes, inMovie);
        if (lh.empty()) return true;
        const std::string form(Chars(lh, 8));
        const std::string path = Cut(listPath + "/" + id + ":" + form);
        bool movie = inMovie;
        if (form == "movi") {
            result_.moviSize = size;
            result_.moviSeen = true;
            movie = true;
        }

        const uint64_t end = position + kChunkHeaderBytes + Padded(size);
        const uint64_t childLimit = size == kUnknownSize ? 0 : end;
        const uint64_t dataEnd = static_cast<uint64_t>(std::max<int64_t>(reader_.DataLength(), 0));
        const uint64_t stopAt = size == kUnknownSize ? dataEnd : std::min(end, dataEnd);
        uint64_t child = position + kListHeaderBytes;
        while (child + kChunkHeaderBytes <= stopAt) {
            Bytes ch = Header(child, kChunkHeaderBytes, movie);
            if (ch.empty()) return true;
            // Taken before the child is walked, which reads on.
            const uint32_t childSize = LoadU32le(ch, 4);
            if (!WalkChunk(child, path, childLimit, depth + 1, movie)) return false;
            child += kChunkHeaderBytes + Padded(childSize);
        }
        return true;
    }

    CMediaFileReader& reader_;
    RiffLeafVisitor& visitor_;
    RiffTreeResult result_;
    uint64_t visits_ = 0;
    std::string leafPath_;  // the path of the leaf being visited
};

void CopyText(char* destination, size_t capacity, std::string_view text) {
    size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
}

}  // namespace

RiffTreeResult WalkRiffTree(CMediaFileReader& reader, RiffLeafVisitor& visitor) {
    return CRiffWalker(reader, visitor).Run();
}

uint64_t TrailingRiffEnd(CMediaFileReader& reader, uint32_t riffSize) {
    const uint64_t dataEnd = static_cast<uint64_t>(std::max<int64_t>(reader.DataLength(), 0));
    // A chunk's pad byte counts, except that a file may end without the pad
    // byte of its last chunk.
    auto next = [dataEnd](uint64_t position, uint32_t size) {
        uint64_t end = position + kChunkHeaderBytes + size;
        return end == dataEnd ? end : end + (size & 1u);
    };
    uint64_t p = next(0, riffSize);
    for (int n = 0; n < kMaxTrailingChunks && p < dataEnd; ++n) {
        Bytes h = reader.At(p, kChunkHeaderBytes, true);
        if (h.empty()) break;
        std::string_view id = Chars(h, 0);
        if (!EqualsIgnoreCase(id, "JUNK") && !EqualsIgnoreCase(id, "RIFF")) break;
        p = next(p, LoadU32le(h, 4));
    }
    return p;
}

int WalkRiff(CMediaFileReader& reader, MediaRecords& state, Report& report) {
    for (int i = 0; i < kAviAudioSlots; ++i) {
        std::unique_ptr<MediaStream>& slot = state.slots[static_cast<size_t>(i)];
        state.streams.Release(slot);
        slot = state.streams.Take();
        if (!slot) slot = std::make_unique<MediaStream>();
    }

    ContainerRecord& c = state.container;
    c.dwRiffSize = LoadU32le(reader.At(0, kChunkHeaderBytes, true), 4);

    CAviChunkParser parser(reader, state);
    RiffTreeResult tree = WalkRiffTree(reader, parser);
    for (const RiffTag& tag : parser.Tags()) AddTagLine(report, tag.id, tag.text);

    c.qwRiffEnd = TrailingRiffEnd(reader, c.dwRiffSize);
    c.qwAviBytes = tree.aviBytes;
    c.bMoviData = parser.MovieDataSeen() ? 1 : 0;
    c.bIdx1 = parser.LegacyIndexSeen() ? 1 : 0;
    if (tree.result == 0) {
        c.qwStopPos = tree.stop.position;
        c.dwStopSize = tree.stop.size;
        CopyText(c.szStopId, sizeof c.szStopId, tree.stop.id);
        CopyText(c.szStopPath, sizeof c.szStopPath, tree.stop.listPath);
    }
    if (tree.moviSeen) c.nPayloadBytes = tree.moviSize;
    c.bAudioFirst = parser.FirstDataStream() != kGatherVideo ? 1 : 0;
    const VideoStream& video = *state.video;
    c.bFrameCountExceeds =
        video.summary[kVideoAviStream].dwFrameCount > video.summary[kVideoAviMain].dwFrameCount ? 1 : 0;
    c.qwIndexEnd = parser.VerifiedIndexEnd();

    // The walk ends inside the movie data, so the last video run is most
    // likely cut short.
    if (parser.LastDataStream() == kGatherVideo && !state.video->runs.runs.empty()) state.video->runs.runs.pop_back();
    return tree.result;
}

}  // namespace zimra
