// Small writers for MPEG test fixtures: pack, system and packet headers of
// program streams, MPEG-1/2 video headers, MPEG-4 video object layers, and
// builders that put them together into whole streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zimra::test {

using ByteVector = std::vector<uint8_t>;

// MSB-first bit writer.
class BitWriter {
public:
    void Put(uint64_t value, unsigned bits);
    void Marker() { Put(1, 1); }
    // Pads with zero bits to the next byte boundary.
    void AlignZero();
    // MPEG-4 stuffing: one zero bit, then ones to the byte boundary (a whole byte when aligned).
    void Mpeg4Stuffing();
    size_t BitCount() const { return bytes_.size() * 8 - (bit_ == 0 ? 0 : 8 - bit_); }
    ByteVector Take();

private:
    ByteVector bytes_;
    unsigned bit_ = 0;  // bits used in the last byte (0: none open)
};

ByteVector Concat(std::initializer_list<ByteVector> parts);
// Appends `from` to `to`.
void Extend(ByteVector& to, const ByteVector& from);
// `n` filler bytes that never form a start code.
ByteVector Filler(size_t n, uint8_t seed = 0x11);

// --- Program and system streams -------------------------------------------

struct PackSpec {
    bool mpeg2 = true;
    uint64_t scr = 0;           // 90 kHz
    uint32_t muxRate = 25'200;  // 50 bytes/s units (10,080 kb/s)
    int stuffing = 0;           // MPEG-2 pack stuffing bytes (0-7)
    bool breakMarker = false;   // clear one marker bit
};
ByteVector PackHeaderBytes(const PackSpec& spec);

struct SystemHeaderSpec {
    uint32_t rateBound = 25'200;
    bool fixed = false;
    int audioBound = 1;
    int videoBound = 1;
    bool breakMarker = false;
    std::vector<uint8_t> streams = {0xE0, 0xC0};
};
ByteVector SystemHeaderBytes(const SystemHeaderSpec& spec);

struct PesSpec {
    uint8_t streamId = 0xE0;
    bool mpeg2 = true;
    std::optional<uint64_t> pts{};
    std::optional<uint64_t> dts{};        // only with a PTS
    int stuffing = 0;                     // MPEG-1 stuffing bytes, or MPEG-2 header stuffing
    bool stdBuffer = false;               // MPEG-1 STD buffer field
    bool noHeader = false;                // data right after the length (padding, private stream 2)
    bool breakMarker = false;             // clear the last PTS marker bit
    std::optional<int> declaredLength{};  // overrides the packet length field
};
ByteVector PesPacket(const PesSpec& spec, const ByteVector& payload);

// A DVD private stream 1 payload: the substream id, the frame count, the
// first access unit pointer (and for PCM three more header bytes), then data.
ByteVector SubstreamPayload(uint8_t substreamId, const ByteVector& data);

struct MuxStream {
    uint8_t streamId = 0xE0;
    std::optional<uint8_t> substreamId{};  // private stream 1
    ByteVector data{};
    // Packet k of the stream carries the time stamp ptsStart + k * ptsStep.
    std::optional<uint64_t> ptsStart{};
    uint64_t ptsStep = 0;
};

struct MuxSpec {
    bool mpeg2 = true;
    size_t packSize = 2048;
    uint32_t muxRate = 25'200;
    uint64_t scrStart = 0;     // 90 kHz
    uint64_t scrStep = 1'800;  // per pack
    bool systemHeader = true;
    bool fixed = false;
    bool programEnd = true;
    bool padPacks = false;  // fill every pack to packSize with a padding packet
    std::vector<MuxStream> streams{};
};
// Packs of at most packSize bytes, one packet each, the streams taking turns.
ByteVector ProgramStream(const MuxSpec& spec);

// A RIFF CDXA file (a Video CD track copied from the disc): the track laid
// out in raw 2,352-byte Form 2 sectors of 2,324 user bytes each. The data
// chunk's payload begins at kCdxaPayloadPos.
inline constexpr size_t kCdxaPayloadPos = 44;
inline constexpr size_t kForm2UserBytes = 2324;
ByteVector CdxaFile(const ByteVector& track);

// --- MPEG-1/2 video ---------------------------------------------------------

struct SequenceSpec {
    int width = 720, height = 576;
    int aspect = 2;
    int frameRate = 3;
    uint32_t bitrateValue = 20'000;  // 400 b/s units
    int vbv = 112;
    bool marker = true;
    bool intraMatrix = false;
    bool nonIntraMatrix = false;
};
ByteVector SequenceHeader(const SequenceSpec& spec);

struct SequenceExtensionSpec {
    int id = 1;
    int profileLevel = 0x48;
    bool progressive = false;
    int chroma = 1;
};
ByteVector SequenceExtension(const SequenceExtensionSpec& spec);
ByteVector SequenceDisplayExtension(int width, int height);

struct GopSpec {
    int hours = 0, minutes = 0, seconds = 0, pictures = 0;
    bool marker = true;
};
ByteVector GopHeader(const GopSpec& spec);
ByteVector PictureHeader(int temporalReference, int codingType = 1);

struct PictureCodingSpec {
    int id = 8;
    int structure = 3;  // 1 top field, 2 bottom field, 3 frame
    bool topFieldFirst = false;
    bool repeatFirstField = false;
    bool progressiveFrame = false;
    bool composite = false;
};
ByteVector PictureCodingExtension(const PictureCodingSpec& spec);
ByteVector Slice(int number, size_t bytes);
ByteVector UserData(std::string_view bytes);
ByteVector SequenceEnd();

struct VideoStreamSpec {
    SequenceSpec sequence;
    std::optional<SequenceExtensionSpec> extension{};  // MPEG-2 when set
    bool displayExtension = false;
    std::string userData{};  // a user data block after the sequence header when not empty
    std::vector<GopSpec> gops = {GopSpec{}};
    // Pictures of each group; without an extension no coding extension is written.
    std::vector<PictureCodingSpec> pictures = {PictureCodingSpec{}};
    size_t sliceBytes = 64;
    bool sequenceEnd = true;
};
ByteVector VideoElementaryStream(const VideoStreamSpec& spec);

// --- MPEG-4 visual ------------------------------------------------------------

struct VolSpec {
    int verid = 1;  // 0: no object layer identifier (the layer reads as version 1)
    int objectType = 1;
    int aspect = 1;
    bool volControl = true;
    bool lowDelay = true;
    bool vbvParameters = false;
    int shape = 0;
    uint32_t resolution = 25;
    bool fixedRate = false;
    uint32_t fixedIncrement = 1;
    int width = 320, height = 240;
    int sprite = 0;
    int warpingPoints = 0;
    bool quantType = false;
    bool intraMatrix = false;
    // The intra matrix's non-zero values (8, 9, ...); fewer than 64 are
    // followed by the zero value that ends the matrix.
    int intraMatrixValues = 10;
    bool quarterSample = false;
    bool complexityEstimationDisable = true;
    bool dataPartitioned = false;
    bool breakMarker = false;  // clear the marker after the resolution
    uint32_t layerStartCode = 0x120;
};
// A video object start code followed by the layer header, stuffed to a byte boundary.
ByteVector VideoObjectLayer(const VolSpec& spec);
// A visual object sequence and visual object header.
ByteVector VisualObjectSequence();
ByteVector Vop(size_t bytes);
// Sequence and layer headers followed by `vops` VOPs of `vopBytes` bytes.
ByteVector Mpeg4Stream(const VolSpec& spec, int vops, size_t vopBytes);

// --- H.264 ---------------------------------------------------------------------

// One network abstraction layer unit of the byte stream: a four-byte start
// code, the unit header byte, then `bytes` filler bytes (for a sequence
// parameter set: the profile byte first).
ByteVector NalUnit(uint8_t header, size_t bytes, uint8_t profile = 100);
// An access unit delimiter, sequence and picture parameter sets and an IDR
// slice, then `pictures` - 1 pictures of one non-IDR slice each.
ByteVector H264Stream(int pictures, size_t sliceBytes, uint8_t profile = 100);

}  // namespace zimra::test
