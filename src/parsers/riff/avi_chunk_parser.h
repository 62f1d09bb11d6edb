// Interprets the leaf chunks of AVI, WAVE and CDXA files by their path: the
// AVI main and stream headers and formats, the OpenDML header and super
// indexes, the WAVE format, the CDXA payload position, the tag chunks, and
// the movie data gathered into the video stream and the audio slots with
// their chunk runs.
#pragma once

#include <cstdint>
#include <vector>

#include "parsers/riff/avi_headers.h"
#include "parsers/riff/riff_tags.h"
#include "parsers/riff/riff_walker.h"
#include "records/media_records.h"

namespace zimra {

class CMediaFileReader;

// Stream indexes of the gathering: 0 to 3 are the audio slots, 4 the video stream.
inline constexpr int kGatherVideo = 4;
inline constexpr int kAviAudioSlots = 4;
// AVI data chunk identifiers carry a two-digit stream number.
inline constexpr size_t kMaxAviStreams = 100;

class CAviChunkParser : public RiffLeafVisitor {
public:
    // The walk fills the records; slots 0 to 3 must hold streams.
    CAviChunkParser(CMediaFileReader& reader, MediaRecords& state);

    void OnLeaf(const RiffLeaf& leaf) override { ParseAviChunk(leaf); }
    // Decides by the leaf's path what the chunk is and takes what it holds.
    void ParseAviChunk(const RiffLeaf& leaf);

    bool MovieDataSeen() const { return movieDataSeen_; }
    bool LegacyIndexSeen() const { return legacyIndexSeen_; }
    // Gathering index of the first and of the latest data chunk taken; -1 before any.
    int FirstDataStream() const { return firstDataStream_; }
    int LastDataStream() const { return lastDataStream_; }
    int JunkLines() const { return junkLines_; }
    // The tag chunks' texts and the texts found in JUNK chunks, in file order.
    const std::vector<RiffTag>& Tags() const { return tags_; }

    // The end of the furthest standard index chunk that the super indexes
    // name, when the one of them that lies within the data really is an index
    // chunk; 0 otherwise. Reads one chunk header.
    uint64_t VerifiedIndexEnd() const;

private:
    void StreamHeader(const RiffLeaf& leaf);
    void StreamFormat(const RiffLeaf& leaf);
    void MainHeader(const RiffLeaf& leaf);
    void SuperIndex(const RiffLeaf& leaf);
    bool MovieData(const RiffLeaf& leaf);
    void GatherChunk(int k, const RiffLeaf& leaf);
    void RecordChunk(int k, ChunkRunList& runs, uint64_t filePos, uint32_t bufOffset, uint32_t bytes);
    // The chunk's data, at most `maxBytes` of it and only what the file
    // holds, copied: valid until the next call.
    Bytes ChunkData(const RiffLeaf& leaf, size_t maxBytes);

    CMediaFileReader& reader_;
    MediaRecords& state_;

    // What the latest stream header was: an audio stream, and one recorded
    // (so that its format chunk fills the same summary).
    bool bLastStrhAudio_ = false;
    bool bLastStrhRecorded_ = false;
    bool movieDataSeen_ = false;
    bool legacyIndexSeen_ = false;
    int firstDataStream_ = -1;
    int lastDataStream_ = -1;
    int junkLines_ = 0;
    // What each stream header in file order was gathered as (an index above, or -1).
    std::vector<int> streamTargets_;
    std::vector<SuperIndexEntry> indexEntries_;
    std::vector<RiffTag> tags_;
    std::vector<uint8_t> chunkBytes_;  // what ChunkData gave last
};

}  // namespace zimra
