// A small writer of RIFF files for test fixtures: chunks, lists, the AVI and
// WAVE header structures, and whole AVI, WAVE and CDXA files built from a
// description. Sizes are filled in from the contents unless a fixture breaks
// them on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zimra::test {

using ByteVec = std::vector<uint8_t>;

// Little-endian fields appended one after the other.
class LeBytes {
public:
    LeBytes& u8(uint8_t v);
    LeBytes& u16(uint16_t v);
    LeBytes& u32(uint32_t v);
    LeBytes& s32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    LeBytes& u64(uint64_t v);
    LeBytes& fourcc(std::string_view code);  // exactly four characters
    LeBytes& text(std::string_view s);
    LeBytes& bytes(const ByteVec& b);
    LeBytes& zeros(size_t n);
    const ByteVec& get() const { return b_; }
    operator ByteVec() const { return b_; }

private:
    ByteVec b_;
};

ByteVec Join(const std::vector<ByteVec>& parts);

// A chunk: identifier, size, data and a pad byte when the size is odd.
ByteVec Chunk(std::string_view id, const ByteVec& data);
ByteVec TextChunk(std::string_view id, std::string_view text);
// A chunk header declaring `declaredSize`, followed by `data` as given (no pad).
ByteVec RawChunk(std::string_view id, uint32_t declaredSize, const ByteVec& data = {});
// A LIST or RIFF chunk of the given form holding `children`.
ByteVec List(std::string_view form, const std::vector<ByteVec>& children);
ByteVec Riff(std::string_view form, const std::vector<ByteVec>& children);

void PutU32(ByteVec& bytes, size_t offset, uint32_t value);
// Offset of the first chunk header with this identifier at or after `from`
// (a four-byte match); npos when there is none.
size_t FindId(const ByteVec& bytes, std::string_view id, size_t from = 0);

struct MainHeaderSpec {
    uint32_t usPerFrame = 40000;
    uint32_t maxBytesPerSec = 0;
    uint32_t flags = 0x10;  // has an index
    uint32_t totalFrames = 0;
    uint32_t streams = 1;
    uint32_t width = 0;
    uint32_t height = 0;
};
ByteVec Avih(const MainHeaderSpec& h);

struct StreamHeaderSpec {
    std::string type = "vids";
    std::string handler = "XVID";
    uint32_t scale = 1;
    uint32_t rate = 25;
    uint32_t length = 0;
    uint32_t sampleSize = 0;
};
ByteVec Strh(const StreamHeaderSpec& h);

ByteVec BitmapInfo(int32_t width, int32_t height, std::string_view compression, uint16_t bitCount = 24);

struct WaveFormatSpec {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint32_t avgBytes = 176400;
    uint16_t blockAlign = 4;
    uint16_t bits = 16;
    ByteVec extra;  // written after cbSize, which counts it
};
ByteVec WaveFormatEx(const WaveFormatSpec& f);
// WAVEFORMATEXTENSIBLE with a KSDATAFORMAT_SUBTYPE GUID carrying `subFormatTag`.
ByteVec ExtensibleFormat(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormatTag, uint32_t channelMask);
// MPEGLAYER3WAVEFORMAT.
ByteVec Mp3Format(uint16_t channels, uint32_t rate, uint32_t avgBytes, uint16_t blockSize);

struct SuperIndexEntrySpec {
    uint64_t offset = 0;
    uint32_t size = 0;
    uint32_t duration = 0;
};
// An OpenDML index of indexes with room for `reserved` entries.
ByteVec SuperIndex(std::string_view chunkId, const std::vector<SuperIndexEntrySpec>& entries, size_t reserved = 4);
// A legacy index chunk body with `entries` zeroed entries.
ByteVec Idx1Data(size_t entries);

// "00dc", "01wb", ...
std::string StreamChunkId(int stream, std::string_view kind);
// A movie data chunk of `bytes` bytes of `fill`.
ByteVec DataChunk(int stream, std::string_view kind, size_t bytes, uint8_t fill = 0);
ByteVec DataChunk(int stream, std::string_view kind, const ByteVec& data);

struct AviStreamSpec {
    StreamHeaderSpec strh;
    ByteVec strf;
    ByteVec indx;  // an indx chunk's data; none when empty
};

struct AviSpec {
    MainHeaderSpec avih;
    std::vector<AviStreamSpec> streams;
    std::vector<ByteVec> hdrlExtra;   // chunks after the stream lists (odml list, ISFT, segm)
    std::vector<ByteVec> beforeMovi;  // chunks between hdrl and movi (JUNK, INFO)
    std::vector<ByteVec> movi;        // data chunks or rec lists
    bool idx1 = true;
    size_t idx1Entries = 4;
    std::vector<ByteVec> after;  // chunks that follow the first RIFF
};
ByteVec BuildAvi(const AviSpec& spec);

// A video stream (320 x 240, 25 frames per second) and an MP3 audio stream.
AviStreamSpec VideoStreamSpec(uint32_t frames, uint32_t width = 320, uint32_t height = 240,
                              std::string_view fourcc = "XVID");
AviStreamSpec Mp3StreamSpec(uint32_t rate = 44100, uint16_t channels = 2);
AviStreamSpec PcmStreamSpec(uint32_t rate = 44100, uint16_t channels = 2);

ByteVec BuildWave(const ByteVec& fmt, const ByteVec& samples, const std::vector<ByteVec>& extra = {});
// A RIFF CDXA file whose data chunk holds `payload`.
ByteVec BuildCdxa(const ByteVec& payload);

}  // namespace zimra::test
