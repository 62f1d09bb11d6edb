/*
 * Decodes the fixed AVI and WAVE structures from little-endian bytes at their documented offsets
 * into plain structs. The parsers share no state and report no errors: short input yields zero
 * fields, and the optional parts, namely the wave format extensions and the super index entries,
 * are filled in only after their size has been checked.
 */
#include "parsers/riff/avi_headers.h"

#include <algorithm>

#include "core/ascii_text.h"

namespace zimra {

namespace {

// Bytes 4 to 15 of the KSDATAFORMAT_SUBTYPE_* GUIDs, whose first 16 bits carry
// a wave format tag: {0000xxxx-0000-0010-8000-00AA00389B71}.
constexpr std::array<uint8_t, 14> kSubFormatBaseTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr size_t kWaveFormatExBytes = 18;     // WAVEFORMATEX up to and including cbSize
constexpr size_t kExtensibleExtraBytes = 22;  // wValidBitsPerSample, dwChannelMask, SubFormat
constexpr size_t kMp3ExtraBytes = 12;         // MPEGLAYER3_WFX_EXTRA_BYTES
constexpr size_t kSuperIndexHeaderBytes = 24;
constexpr size_t kSuperIndexEntryBytes = 16;

}  // namespace

FourCC FourCCAt(Bytes data, size_t offset) {
    FourCC f{};
    for (size_t i = 0; i < 4; ++i) f[i] = static_cast<char>(LoadU8(data, offset + i));
    return f;
}

// Compares exactly four characters, so `b` must hold at least four.
bool SameFourCC(const FourCC& a, const char* b) {
    for (size_t i = 0; i < 4; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The gaps between the offsets are fields of the structure that are not kept, such as the padding
// granularity at byte 8.
AviMainHeader ParseAviMainHeader(Bytes d) {
    AviMainHeader h;
    h.dwMicroSecPerFrame = LoadU32le(d, 0);
    h.dwMaxBytesPerSec = LoadU32le(d, 4);
    h.dwFlags = LoadU32le(d, 12);
    h.dwTotalFrames = LoadU32le(d, 16);
    h.dwStreams = LoadU32le(d, 24);
    h.dwWidth = LoadU32le(d, 32);
    h.dwHeight = LoadU32le(d, 36);
    return h;
}

AviStreamHeader ParseAviStreamHeader(Bytes d) {
    AviStreamHeader h;
    h.fccType = FourCCAt(d, 0);
    h.fccHandler = FourCCAt(d, 4);
    h.dwScale = LoadU32le(d, 20);
    h.dwRate = LoadU32le(d, 24);
    h.dwLength = LoadU32le(d, 32);
    h.dwSampleSize = LoadU32le(d, 44);
    return h;
}

BitmapInfoHeader ParseBitmapInfoHeader(Bytes d) {
    BitmapInfoHeader h;
    // The cast restores the sign: 0xFFFFFF10 becomes -240.
    h.biWidth = static_cast<int32_t>(LoadU32le(d, 4));
    h.biHeight = static_cast<int32_t>(LoadU32le(d, 8));
    h.biBitCount = LoadU16le(d, 14);
    h.biCompression = FourCCAt(d, 16);
    return h;
}

WaveFormat ParseWaveFormat(Bytes d) {
    WaveFormat f;
    f.wFormatTag = LoadU16le(d, 0);
    f.nChannels = LoadU16le(d, 2);
    f.nSamplesPerSec = LoadU32le(d, 4);
    f.nAvgBytesPerSec = LoadU32le(d, 8);
    f.nBlockAlign = LoadU16le(d, 12);
    f.wBitsPerSample = LoadU16le(d, 14);
    f.cbSize = LoadU16le(d, 16);
    // The extra bytes count only as far as both the declaration and the data go.
    size_t extra = d.size() > kWaveFormatExBytes ? std::min<size_t>(f.cbSize, d.size() - kWaveFormatExBytes) : 0;
    // For 30 bytes of data and a declared cbSize of 22, x holds 12 bytes. That is too few for the
    // extensible fields, so bExtensible stays false and the header's own tag stands.
    Bytes x = extra > 0 ? d.subspan(kWaveFormatExBytes, extra) : Bytes{};
    if (f.wFormatTag == kWaveFormatExtensible && x.size() >= kExtensibleExtraBytes) {
        f.bExtensible = true;
        f.wValidBitsPerSample = LoadU16le(x, 0);
        f.dwChannelMask = LoadU32le(x, 2);
        // The GUID's first two bytes are the format tag and the other 14 must match the standard
        // tail. Otherwise wSubFormatTag stays 0 and CodecFormatTag falls back to 0xFFFE.
        Bytes guid = x.subspan(6, 16);
        if (std::equal(kSubFormatBaseTail.begin(), kSubFormatBaseTail.end(), guid.begin() + 2))
            f.wSubFormatTag = LoadU16le(guid, 0);
    }
    if (f.wFormatTag == kWaveFormatMp3 && x.size() >= kMp3ExtraBytes) {
        f.bMp3Extra = true;
        f.wMp3Id = LoadU16le(x, 0);
        f.fdwMp3Flags = LoadU32le(x, 2);
        f.nMp3BlockSize = LoadU16le(x, 6);
        f.nMp3FramesPerBlock = LoadU16le(x, 8);
        f.nMp3CodecDelay = LoadU16le(x, 10);
    }
    return f;
}

uint16_t CodecFormatTag(const WaveFormat& f) {
    return f.bExtensible && f.wSubFormatTag != 0 ? f.wSubFormatTag : f.wFormatTag;
}

OdmlSuperIndex ParseSuperIndex(Bytes d) {
    OdmlSuperIndex x;
    x.wLongsPerEntry = LoadU16le(d, 0);
    x.bIndexSubType = LoadU8(d, 2);
    x.bIndexType = LoadU8(d, 3);
    x.nEntriesInUse = LoadU32le(d, 4);
    x.dwChunkId = FourCCAt(d, 8);
    // Other index types return with their header fields only. Empty data ends here too, since
    // wLongsPerEntry is then 0 and not 4.
    if (!x.IsIndexOfIndexes() || d.size() < kSuperIndexHeaderBytes) return x;
    // Whole entries only: 77 bytes leave 53 after the header, which is 3 entries. The declared
    // count can lower this number but not raise it, so a damaged count does not drive the
    // allocation.
    size_t held = (d.size() - kSuperIndexHeaderBytes) / kSuperIndexEntryBytes;
    size_t n = std::min({size_t{x.nEntriesInUse}, held, kMaxSuperIndexEntries});
    x.entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        size_t o = kSuperIndexHeaderBytes + i * kSuperIndexEntryBytes;
        SuperIndexEntry e;
        // The 64-bit offset is stored with its low word first.
        e.qwOffset = uint64_t{LoadU32le(d, o)} | uint64_t{LoadU32le(d, o + 4)} << 32;
        e.dwSize = LoadU32le(d, o + 8);
        e.dwDuration = LoadU32le(d, o + 12);
        x.entries.push_back(e);
    }
    return x;
}

}  // namespace zimra
