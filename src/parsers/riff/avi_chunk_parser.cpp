/*
 * Fills the shared MediaRecords from the leaf chunks of a RIFF walk, choosing what to do by each
 * chunk's full path. Order matters: a stream format is stored according to the stream header seen
 * just before it, and movie chunks are routed through the target list that the stream headers
 * built. Movie data passes from MovieData to GatherChunk, which appends the bytes to a stream's
 * buffer, and on to RecordChunk, which notes how the streams alternate in the file.
 * VerifiedIndexEnd works on the super index entries collected so far, so it belongs after the
 * walk.
 */
#include "parsers/riff/avi_chunk_parser.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "core/ascii_text.h"
#include "core/media_file_reader.h"

namespace zimra {

namespace {

constexpr std::string_view kWaveFmtPath = "/RIFF:WAVE/fmt ";
constexpr std::string_view kWaveDataPath = "/RIFF:WAVE/data";
constexpr std::string_view kCdxaDataPath = "/RIFF:CDXA/data";
constexpr std::string_view kDmlhPath = "/RIFF:AVI /LIST:hdrl/LIST:odml/dmlh";
constexpr std::string_view kSegmPath = "/RIFF:AVI /LIST:hdrl/segm";
constexpr std::string_view kStrhPath = "/RIFF:AVI /LIST:hdrl/LIST:strl/strh";
constexpr std::string_view kStrfPath = "/RIFF:AVI /LIST:hdrl/LIST:strl/strf";
constexpr std::string_view kIndxPath = "/RIFF:AVI /LIST:hdrl/LIST:strl/indx";
constexpr std::string_view kAvihPath = "/RIFF:AVI /LIST:hdrl/avih";
constexpr std::string_view kMoviPrefix = "/RIFF:AVI /LIST:movi/";
constexpr std::string_view kRecPrefix = "/RIFF:AVI /LIST:movi/LIST:rec /";
constexpr std::string_view kInfoMark = "/LIST:INFO/";
constexpr std::string_view kIsftPath = "/RIFF:AVI /LIST:hdrl/ISFT";
constexpr std::string_view kJunkSuffix = "/JUNK";
constexpr std::string_view kIdx1Path = "/RIFF:AVI /idx1";

// Headers are decoded from at most this many bytes of their chunk.
constexpr size_t kStreamFormatBytes = 64;  // WAVEFORMATEXTENSIBLE is 40, BITMAPINFOHEADER 40
constexpr size_t kSmallHeaderBytes = 64;   // avih, strh, dmlh, segm
// A 24-byte header plus 16 bytes per entry, the same sizes ParseSuperIndex uses, so this read
// limit does not cut off entries that the entry limit would still admit.
constexpr size_t kSuperIndexBytes = 24 + 16 * kMaxSuperIndexEntries;

// Saturates instead of wrapping, so an oversized product from a damaged header shows as the
// maximum and not as a small, plausible number.
uint32_t Clamp32(uint64_t v) {
    return v > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(v);
}
int ClampInt(uint64_t v) {
    return v > uint64_t{std::numeric_limits<int>::max()} ? std::numeric_limits<int>::max() : static_cast<int>(v);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An OpenDML standard index chunk is named "ix" and a stream number, or the
// stream number and "ix".
bool IsIndexChunkId(Bytes header) {
    if (header.size() < 4) return false;
    return (header[0] == 'i' && header[1] == 'x') || (header[2] == 'i' && header[3] == 'x');
}

// The wave format fields every audio source keeps.
void FillWaveSummary(const WaveFormat& f, AudioSummary& a) {
    // CodecFormatTag looks through an extensible header, so the summary names the actual codec
    // where the SubFormat gives one.
    a.wFormatTag = CodecFormatTag(f);
    a.Channels = f.nChannels;
    a.nSampleFreq = ClampInt(f.nSamplesPerSec);
    // Bytes per second to kilobits per second, rounded to nearest: 125 bytes are one kilobit and
    // 62 is about half of that. 16000 gives 16062 / 125 = 128.
    a.nBitrate1 = ClampInt((uint64_t{f.nAvgBytesPerSec} + 62) / 125);
}

}  // namespace

// Keeps references to both arguments, so the reader and the records must outlive the parser.
CAviChunkParser::CAviChunkParser(CMediaFileReader& reader, MediaRecords& state) : reader_(reader), state_(state) {}

// Skips the 8-byte chunk header and takes the smallest of the declared size, the caller's limit
// and what the file still holds. With 1000 bytes of data, a chunk at 900 declaring 500 bytes and a
// limit of 64, the start is 908, 92 bytes remain and 64 are read. A chunk starting at or past the
// end gives an empty view, which the header parsers decode as zeros.
Bytes CAviChunkParser::ChunkData(const RiffLeaf& leaf, size_t maxBytes) {
    uint64_t start = leaf.position + 8;
    int64_t length = reader_.DataLength();
    if (length <= 0 || start >= static_cast<uint64_t>(length)) return {};
    uint64_t n = std::min<uint64_t>({leaf.size, maxBytes, static_cast<uint64_t>(length) - start});
    chunkBytes_.resize(static_cast<size_t>(n));
    return Bytes(chunkBytes_.data(), reader_.CopyAt(start, chunkBytes_));
}

void CAviChunkParser::ParseAviChunk(const RiffLeaf& leaf) {
    const std::string_view path = leaf.path;
    ContainerRecord& c = state_.container;

    if (path == kWaveFmtPath) {
        AudioSummary& wav = state_.slots[0]->Audio[kAudioWav];
        FillWaveSummary(ParseWaveFormat(ChunkData(leaf, kStreamFormatBytes)), wav);
        wav.nSourceKind = kAudioWav;
    } else if (path == kWaveDataPath) {
        // WAVE samples go straight to slot 0 without MovieData, so movieDataSeen_ stays false for
        // them while the first and last stream indexes are still set.
        GatherChunk(0, leaf);
    } else if (path == kCdxaDataPath) {
        uint64_t payload = leaf.position + 8;
        // The record keeps a 32-bit position. A payload starting beyond 4 GiB is left unrecorded,
        // since a truncated position would point at other data.
        if (payload <= std::numeric_limits<uint32_t>::max()) {
            state_.cdxaPayloadPos = static_cast<uint32_t>(payload);
            state_.cdxaPayloadSize = leaf.size;
        }
    } else if (path == kDmlhPath) {
        c.dwOdmlFrames = LoadU32le(ChunkData(leaf, kSmallHeaderBytes), 0);
    } else if (path == kSegmPath) {
        Bytes d = ChunkData(leaf, 1);
        // The byte is read as signed and stored one higher: 0 becomes segment 1 and 0xFF becomes
        // 0. An empty chunk leaves the field as it was.
        if (!d.empty()) c.nSegment = static_cast<int8_t>(d[0]) + 1;
    } else if (path == kStrhPath) {
        StreamHeader(leaf);
    } else if (path == kStrfPath) {
        StreamFormat(leaf);
    } else if (path == kIndxPath) {
        SuperIndex(leaf);
    } else if (path == kAvihPath) {
        MainHeader(leaf);
    } else if (MovieData(leaf)) {
        // gathered
    } else if (path.find(kInfoMark) != std::string_view::npos) {
        tags_.push_back({std::string(leaf.id), ReadChunkText(reader_, leaf.position + 8, leaf.size)});
    } else if (path == kIsftPath) {
        tags_.push_back({"ISFT", ReadChunkText(reader_, leaf.position + 8, leaf.size)});
    } else if (path.size() >= kJunkSuffix.size() &&
               EqualsIgnoreCase(path.substr(path.size() - kJunkSuffix.size()), kJunkSuffix)) {
        // CollectJunkTags copies the texts it finds, so the tags stay valid when the next
        // ChunkData call overwrites the buffer.
        CollectJunkTags(ChunkData(leaf, kJunkBytesNeeded), junkLines_, tags_);
    } else if (EqualsIgnoreCase(path, kIdx1Path)) {
        legacyIndexSeen_ = true;
    }
}

// Records the first video stream and the first kAviAudioSlots audio streams. Further streams are
// not gathered, and clearing bLastStrhRecorded_ for them keeps their strf from overwriting a
// summary that belongs to an earlier stream.
void CAviChunkParser::StreamHeader(const RiffLeaf& leaf) {
    AviStreamHeader h = ParseAviStreamHeader(ChunkData(leaf, kSmallHeaderBytes));
    ContainerRecord& c = state_.container;
    int target = -1;
    if (SameFourCC(h.fccType, "vids")) {
        bLastStrhAudio_ = false;
        c.nVideoCount += 1;
        bLastStrhRecorded_ = false;
        if (c.nVideoCount == 1) {
            VideoSummary& v = state_.video->summary[kVideoAviStream];
            std::copy(h.fccHandler.begin(), h.fccHandler.end(), v.fourCC);
            v.dwFrameCount = h.dwLength;
            // Microseconds per frame, rounded down: scale 1001 and rate 30000 give 33366. A zero
            // rate gives 0 instead of a division by zero.
            v.dwFramePeriod = h.dwRate ? Clamp32(uint64_t{h.dwScale} * 1'000'000 / h.dwRate) : 0;
            v.dwRate = h.dwRate;
            v.dwScale = h.dwScale;
            // Derived from the already rounded period, in milliseconds: 300 frames of 33366
            // microseconds give 10009.
            v.dwRunTime = Clamp32(uint64_t{v.dwFramePeriod} * v.dwFrameCount / 1000);
            bLastStrhRecorded_ = true;
            target = kGatherVideo;
        }
    } else if (SameFourCC(h.fccType, "auds")) {
        bLastStrhAudio_ = true;
        bLastStrhRecorded_ = false;
        if (c.nAudioCount < kAviAudioSlots) {
            AudioSummary& a = state_.slots[static_cast<size_t>(c.nAudioCount)]->Audio[kAudioAvi];
            // A byte rate only where the stream counts samples of a fixed size:
            // then rate / scale samples of dwSampleSize bytes pass per second.
            a.nBitrate2 =
                h.dwScale && h.dwSampleSize ? ClampInt(uint64_t{h.dwRate} * h.dwSampleSize * 8 / h.dwScale / 1000) : 0;
            a.nFrameCount = ClampInt(h.dwLength);
            a.nSourceKind = kAudioAvi;
            target = c.nAudioCount;
            c.nAudioCount += 1;
            bLastStrhRecorded_ = true;
        }
    } else {
        bLastStrhAudio_ = false;
        bLastStrhRecorded_ = false;
    }
    // Streams that are not gathered push -1 as well, because a movie chunk's two-digit number is
    // the index into this list. Leaving them out would shift the later streams onto the wrong
    // target.
    if (streamTargets_.size() < kMaxAviStreams) streamTargets_.push_back(target);
}

void CAviChunkParser::StreamFormat(const RiffLeaf& leaf) {
    if (!bLastStrhRecorded_) return;
    Bytes d = ChunkData(leaf, kStreamFormatBytes);
    if (bLastStrhAudio_) {
        // StreamHeader has already raised nAudioCount for this stream, so its slot is one below
        // the count.
        int slot = state_.container.nAudioCount - 1;
        if (slot < 0 || slot >= kAviAudioSlots) return;
        FillWaveSummary(ParseWaveFormat(d), state_.slots[static_cast<size_t>(slot)]->Audio[kAudioAvi]);
        return;
    }
    BitmapInfoHeader b = ParseBitmapInfoHeader(d);
    VideoSummary& v0 = state_.video->summary[kVideoAviStream];
    v0.dwWidth = static_cast<uint32_t>(b.biWidth);
    // Widened to 64 bits before the sign is dropped, because negating the smallest 32-bit value
    // would overflow. A top-down bitmap of -240 lines gives 240.
    int64_t height = b.biHeight;
    v0.dwHeight = static_cast<uint32_t>(height < 0 ? -height : height);
    // The compression code goes into the summary that MainHeader fills, while the size above goes
    // into the stream's own. The handler code from strh therefore stays intact beside it.
    VideoSummary& v1 = state_.video->summary[kVideoAviMain];
    std::copy(b.biCompression.begin(), b.biCompression.end(), v1.fourCC);
}

void CAviChunkParser::MainHeader(const RiffLeaf& leaf) {
    AviMainHeader h = ParseAviMainHeader(ChunkData(leaf, kSmallHeaderBytes));
    VideoSummary& v = state_.video->summary[kVideoAviMain];
    v.dwFramePeriod = h.dwMicroSecPerFrame;
    v.dwBitrateMax = Clamp32(uint64_t{h.dwMaxBytesPerSec} * 8);
    v.dwFrameCount = h.dwTotalFrames;
    v.dwWidth = h.dwWidth;
    v.dwHeight = h.dwHeight;
    v.dwRunTime = Clamp32(uint64_t{h.dwTotalFrames} * h.dwMicroSecPerFrame / 1000);
}

void CAviChunkParser::SuperIndex(const RiffLeaf& leaf) {
    OdmlSuperIndex x = ParseSuperIndex(ChunkData(leaf, kSuperIndexBytes));
    if (!x.IsIndexOfIndexes()) return;
    for (const SuperIndexEntry& e : x.entries) {
        if (e.qwOffset == 0 || e.dwSize == 0) continue;
        // The limit applies here to the entries of all super indexes together, whereas
        // ParseSuperIndex applies it to one.
        if (indexEntries_.size() >= kMaxSuperIndexEntries) break;
        indexEntries_.push_back(e);
    }
}

// The end is the maximum over all entries, even those past the data, so a cut-off file still
// reveals how long it should be. With 1000 bytes of data and entries at 500 (size 100) and 1500
// (size 200), the result is 1700, provided the header at 500 names an index chunk.
uint64_t CAviChunkParser::VerifiedIndexEnd() const {
    if (indexEntries_.empty()) return 0;
    int64_t length = reader_.DataLength();
    if (length <= 0) return 0;
    const uint64_t dataEnd = static_cast<uint64_t>(length);
    uint64_t end = 0;
    const SuperIndexEntry* within = nullptr;
    for (const SuperIndexEntry& e : indexEntries_) {
        // An offset so large that the sum would wrap counts as the maximum, so it cannot pass for
        // a small end.
        uint64_t entryEnd = e.qwOffset > std::numeric_limits<uint64_t>::max() - e.dwSize
                                ? std::numeric_limits<uint64_t>::max()
                                : e.qwOffset + e.dwSize;
        end = std::max(end, entryEnd);
        // Picks the furthest entry whose 8-byte header lies wholly within the data, as that header
        // is read below.
        if (e.qwOffset < dataEnd && dataEnd - e.qwOffset >= 8 && (!within || e.qwOffset > within->qwOffset))
            within = &e;
    }
    // An index whose entries all lie past the data, or whose entry within it
    // names no index chunk, says nothing reliable about the file's length.
    if (!within || !IsIndexChunkId(reader_.At(within->qwOffset, 8, true))) return 0;
    return end;
}

// Accepts just a four-character identifier directly under movi or its rec lists. Returning false
// lets ParseAviChunk go on with its later tests, which is how a JUNK chunk inside movi still
// reaches the tag search.
bool CAviChunkParser::MovieData(const RiffLeaf& leaf) {
    const std::string_view path = leaf.path;
    bool inRec = false;
    if (path.size() == kRecPrefix.size() + 4 && path.starts_with(kRecPrefix)) inRec = true;
    else if (!(path.size() == kMoviPrefix.size() + 4 && path.starts_with(kMoviPrefix))) return false;

    std::string_view id = path.substr(path.size() - 4);
    if (!IsDigit(id[0]) || !IsDigit(id[1])) return false;
    const size_t number = static_cast<size_t>(id[0] - '0') * 10 + static_cast<size_t>(id[1] - '0');
    std::string_view kind = id.substr(2);
    const bool videoChunk = kind == "dc" || kind == "db";
    const bool audioChunk = kind == "wb";
    if (!videoChunk && !audioChunk) return false;

    // Data chunks name their stream by its place among the stream headers. A
    // number without a header falls back to the usual layout: stream 0 video,
    // streams 1 to 3 the first three audio streams.
    int target = -1;
    if (number < streamTargets_.size()) {
        int t = streamTargets_[number];
        // The chunk's kind must agree with its stream header. If stream 0 is video, "00wb" gets no
        // target and is not gathered, and the fallback below does not apply because the header
        // exists.
        if ((t == kGatherVideo && videoChunk) || (t >= 0 && t < kAviAudioSlots && audioChunk)) target = t;
    } else if (number == 0 && videoChunk) {
        target = kGatherVideo;
    } else if (number >= 1 && number <= 3 && audioChunk) {
        target = static_cast<int>(number) - 1;
    }
    if (target < 0) return false;

    movieDataSeen_ = true;
    if (inRec) state_.container.bRecList = 1;
    GatherChunk(target, leaf);
    return true;
}

void CAviChunkParser::GatherChunk(int k, const RiffLeaf& leaf) {
    StreamBuffer* buffer = nullptr;
    ChunkRunList* runs = nullptr;
    if (k == kGatherVideo) {
        buffer = &state_.video->data;
        runs = &state_.video->runs;
    } else if (k >= 0 && k < kAviAudioSlots && state_.slots[static_cast<size_t>(k)]) {
        MediaStream& s = *state_.slots[static_cast<size_t>(k)];
        buffer = &s.data;
        runs = &s.runs;
    } else {
        return;
    }

    // Taken before the append, so it marks where this chunk's bytes begin in the buffer. When the
    // buffer has no room, wanted is 0 but the chunk is still passed to RecordChunk.
    const uint32_t offset = static_cast<uint32_t>(buffer->size());
    const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(leaf.size, buffer->room()));
    const uint64_t start = leaf.position + 8;
    reader_.ForEachPiece(start, wanted, [buffer](Bytes piece) { buffer->Append(piece); });
    RecordChunk(k, *runs, start, offset, wanted);
}

// Joins consecutive chunks of one stream into a run that keeps the position of its first chunk.
// The order video, video, audio, video gives two video runs, of 2 and 1 chunks, and one audio run.
void CAviChunkParser::RecordChunk(int k, ChunkRunList& list, uint64_t filePos, uint32_t bufOffset, uint32_t bytes) {
    if (lastDataStream_ == -1) firstDataStream_ = k;
    else if (list.bFull) return;
    if (k == lastDataStream_ && !list.runs.empty()) {
        ChunkRun& run = list.runs.back();
        run.dwBytes += bytes;
        run.nChunks += 1;
        return;
    }
    lastDataStream_ = k;
    // Once the list is full, its stored runs stay and later chunks of this stream are left out of
    // it, although GatherChunk has already appended their bytes.
    if (list.runs.size() >= kMaxChunkRuns) {
        list.bFull = 1;
        return;
    }
    list.runs.push_back(ChunkRun{filePos, bufOffset, bytes, 1});
}

}  // namespace zimra
