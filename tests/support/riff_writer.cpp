/*
 * Builds RIFF test files in memory, from single little-endian fields up to whole AVI, WAVE and
 * CDXA files. LeBytes appends fields and returns itself, so a structure is written as one chain
 * that then converts to a byte vector. Header writers produce bare chunk bodies, Chunk puts the
 * identifier and size before them, and ListOf wraps finished chunks, so sizes come from the inside
 * out. The Build functions fix the order of chunks but copy header values from the spec without
 * checking them against the streams or movie data.
 */
#include "support/riff_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace zimra::test {

LeBytes& LeBytes::u8(uint8_t v) {
    b_.push_back(v);
    return *this;
}
// Low byte first: 0x1234 becomes 34 12. The wider writers split their value into halves and end up
// here, so this line sets the byte order for them too.
LeBytes& LeBytes::u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
LeBytes& LeBytes::u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
LeBytes& LeBytes::u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
LeBytes& LeBytes::fourcc(std::string_view code) {
    // A wrong length would shift every field that follows, so it throws; text() takes any length.
    if (code.size() != 4) throw std::invalid_argument("a FourCC has four characters");
    return text(code);
}
LeBytes& LeBytes::text(std::string_view s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
}
LeBytes& LeBytes::bytes(const ByteVec& b) {
    b_.insert(b_.end(), b.begin(), b.end());
    return *this;
}
LeBytes& LeBytes::zeros(size_t n) {
    b_.insert(b_.end(), n, 0);
    return *this;
}

ByteVec Join(const std::vector<ByteVec>& parts) {
    ByteVec out;
    for (const ByteVec& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

ByteVec Chunk(std::string_view id, const ByteVec& data) {
    LeBytes b;
    b.fourcc(id).u32(static_cast<uint32_t>(data.size())).bytes(data);
    // The pad byte is not counted in the size field: 3 data bytes declare size 3 and take 12 bytes
    // in all.
    if (data.size() % 2) b.u8(0);
    return b;
}

ByteVec TextChunk(std::string_view id, std::string_view text) { return Chunk(id, ByteVec(text.begin(), text.end())); }

ByteVec RawChunk(std::string_view id, uint32_t declaredSize, const ByteVec& data) {
    return LeBytes().fourcc(id).u32(declaredSize).bytes(data);
}

static ByteVec ListOf(std::string_view type, std::string_view form, const std::vector<ByteVec>& children) {
    // The size covers the form's four characters as well as the children: one 12-byte child gives
    // size 16 and 24 bytes in all.
    ByteVec body = LeBytes().fourcc(form).bytes(Join(children));
    return LeBytes().fourcc(type).u32(static_cast<uint32_t>(body.size())).bytes(body);
}

ByteVec List(std::string_view form, const std::vector<ByteVec>& children) { return ListOf("LIST", form, children); }
ByteVec Riff(std::string_view form, const std::vector<ByteVec>& children) { return ListOf("RIFF", form, children); }

// Overwrites in place and never grows the vector; at() throws when the field runs past the end.
void PutU32(ByteVec& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

size_t FindId(const ByteVec& bytes, std::string_view id, size_t from) {
    // Steps byte by byte without reading chunk sizes, so it works on files with false sizes but
    // also matches the same characters inside chunk data.
    for (size_t i = from; i + 4 <= bytes.size(); ++i)
        if (std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    return std::string::npos;
}

// The 56-byte main header; the stream count is whatever the spec says.
ByteVec Avih(const MainHeaderSpec& h) {
    return LeBytes()
        .u32(h.usPerFrame)
        .u32(h.maxBytesPerSec)
        .u32(0)
        .u32(h.flags)
        .u32(h.totalFrames)
        .u32(0)
        .u32(h.streams)
        .u32(0)
        .u32(h.width)
        .u32(h.height)
        .zeros(16);
}

ByteVec Strh(const StreamHeaderSpec& h) {
    return LeBytes()
        .fourcc(h.type)
        .fourcc(h.handler)
        .u32(0)
        .u16(0)
        .u16(0)
        .u32(0)
        .u32(h.scale)
        .u32(h.rate)
        .u32(0)
        .u32(h.length)
        .u32(0)
        .u32(0xFFFFFFFF)
        .u32(h.sampleSize)
        .zeros(8);
}

ByteVec BitmapInfo(int32_t width, int32_t height, std::string_view compression, uint16_t bitCount) {
    return LeBytes()
        .u32(40)
        .s32(width)
        .s32(height)
        .u16(1)
        .u16(bitCount)
        .fourcc(compression)
        .u32(static_cast<uint32_t>(width) * static_cast<uint32_t>(height < 0 ? -height : height) * 3)
        .u32(0)
        .u32(0)
        .u32(0)
        .u32(0);
}

// The size of the extra bytes is written even when it is 0, so the result is 18 bytes or more, for
// PCM too.
ByteVec WaveFormatEx(const WaveFormatSpec& f) {
    return LeBytes()
        .u16(f.tag)
        .u16(f.channels)
        .u32(f.rate)
        .u32(f.avgBytes)
        .u16(f.blockAlign)
        .u16(f.bits)
        .u16(static_cast<uint16_t>(f.extra.size()))
        .bytes(f.extra);
}

ByteVec ExtensibleFormat(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormatTag, uint32_t channelMask) {
    uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    // 22 extra bytes: valid bits, channel mask and the 16-byte GUID, whose first 32-bit field
    // holds the tag in its low half.
    ByteVec extra = LeBytes()
                        .u16(bits)
                        .u32(channelMask)
                        .u16(subFormatTag)
                        .u16(0)
                        .u16(0)
                        .u16(0x10)
                        .u8(0x80)
                        .u8(0x00)
                        .u8(0x00)
                        .u8(0xAA)
                        .u8(0x00)
                        .u8(0x38)
                        .u8(0x9B)
                        .u8(0x71);
    return WaveFormatEx({0xFFFE, channels, rate, rate * block, block, bits, extra});
}

ByteVec Mp3Format(uint16_t channels, uint32_t rate, uint32_t avgBytes, uint16_t blockSize) {
    ByteVec extra = LeBytes().u16(1).u32(2).u16(blockSize).u16(1).u16(1393);
    return WaveFormatEx({0x0055, channels, rate, avgBytes, 1, 0, extra});
}

ByteVec SuperIndex(std::string_view chunkId, const std::vector<SuperIndexEntrySpec>& entries, size_t reserved) {
    LeBytes b;
    // A 24-byte header; the leading 4 is the entry size in 32-bit units. Only real entries are
    // counted, so one entry with four reserved declares 1 and takes 24 + 64 bytes.
    b.u16(4).u8(0).u8(0).u32(static_cast<uint32_t>(entries.size())).fourcc(chunkId).zeros(12);
    for (const SuperIndexEntrySpec& e : entries) b.u64(e.offset).u32(e.size).u32(e.duration);
    // The test keeps the unsigned subtraction from wrapping when there are more entries than
    // reserved places.
    if (reserved > entries.size()) b.zeros(16 * (reserved - entries.size()));
    return b;
}

ByteVec Idx1Data(size_t entries) { return ByteVec(16 * entries, 0); }

std::string StreamChunkId(int stream, std::string_view kind) {
    char id[8];
    // The remainder keeps the number to two digits, so stream 105 becomes "05"; kind must then add
    // two characters, or Chunk throws.
    std::snprintf(id, sizeof id, "%02d", stream % 100);
    return std::string(id) + std::string(kind);
}

ByteVec DataChunk(int stream, std::string_view kind, size_t bytes, uint8_t fill) {
    return Chunk(StreamChunkId(stream, kind), ByteVec(bytes, fill));
}

ByteVec DataChunk(int stream, std::string_view kind, const ByteVec& data) {
    return Chunk(StreamChunkId(stream, kind), data);
}

ByteVec BuildAvi(const AviSpec& spec) {
    std::vector<ByteVec> hdrl{Chunk("avih", Avih(spec.avih))};
    for (const AviStreamSpec& s : spec.streams) {
        std::vector<ByteVec> strl{Chunk("strh", Strh(s.strh)), Chunk("strf", s.strf)};
        if (!s.indx.empty()) strl.push_back(Chunk("indx", s.indx));
        hdrl.push_back(List("strl", strl));
    }
    for (const ByteVec& extra : spec.hdrlExtra) hdrl.push_back(extra);

    std::vector<ByteVec> top{List("hdrl", hdrl)};
    for (const ByteVec& c : spec.beforeMovi) top.push_back(c);
    top.push_back(List("movi", spec.movi));
    if (spec.idx1) top.push_back(Chunk("idx1", Idx1Data(spec.idx1Entries)));

    ByteVec file = Riff("AVI ", top);
    // Appended after the RIFF chunk is closed, so its size does not include them.
    for (const ByteVec& c : spec.after) file.insert(file.end(), c.begin(), c.end());
    return file;
}

// The code serves as both handler and compression. The main header's frame count and dimensions
// stay for the caller to set.
AviStreamSpec VideoStreamSpec(uint32_t frames, uint32_t width, uint32_t height, std::string_view fourcc) {
    AviStreamSpec s;
    s.strh = {"vids", std::string(fourcc), 1, 25, frames, 0};
    s.strf = BitmapInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), fourcc);
    return s;
}

AviStreamSpec Mp3StreamSpec(uint32_t rate, uint16_t channels) {
    AviStreamSpec s;
    // The explicit length 4 keeps the zero characters; without it the string would be empty and
    // fourcc() would throw. Rate over scale counts frames of 1,152 samples, about 38.28 a second
    // at 44,100 Hz.
    s.strh = {"auds", std::string("\0\0\0\0", 4), 1152, rate, 0, 0};
    // Bytes in one 128 kb/s frame, rounded down: 18,432,000 / 44,100 gives 417. The rate must not
    // be zero.
    s.strf = Mp3Format(channels, rate, 16000, 1152 * 128000 / 8 / rate);
    return s;
}

AviStreamSpec PcmStreamSpec(uint32_t rate, uint16_t channels) {
    uint16_t block = static_cast<uint16_t>(2 * channels);
    AviStreamSpec s;
    // Scale is one sample block and rate is bytes per second, so their quotient is the sample
    // rate: 176,400 / 4 = 44,100 for 16-bit stereo.
    s.strh = {"auds", std::string("\0\0\0\0", 4), block, rate * block, 0, block};
    s.strf = WaveFormatEx({1, channels, rate, rate * block, block, 16, {}});
    return s;
}

ByteVec BuildWave(const ByteVec& fmt, const ByteVec& samples, const std::vector<ByteVec>& extra) {
    std::vector<ByteVec> children{Chunk("fmt ", fmt)};
    for (const ByteVec& c : extra) children.push_back(c);
    // The samples come last, so extra chunks move the start of the data.
    children.push_back(Chunk("data", samples));
    return Riff("WAVE", children);
}

ByteVec BuildCdxa(const ByteVec& payload) {
    // The XA "fmt " chunk of a Video CD track: 16 bytes of file attributes.
    ByteVec fmt = LeBytes().u32(0).u16(0x1555).u8('X').u8('A').u8(1).zeros(7);
    // The payload starts at byte 44: 12 for the RIFF header, 24 for the format chunk and 8 for the
    // data chunk's header.
    return Riff("CDXA", {Chunk("fmt ", fmt), Chunk("data", payload)});
}

}  // namespace zimra::test
