// The fixed structures of AVI and WAVE headers, decoded field by field from a
// chunk's data. A chunk shorter than its structure leaves the missing fields
// 0; nothing is read past the bytes given.
//
// Layouts as Microsoft documents them: AVIMAINHEADER, AVISTREAMHEADER,
// BITMAPINFOHEADER, WAVEFORMATEX with MPEGLAYER3WAVEFORMAT and
// WAVEFORMATEXTENSIBLE, and the OpenDML AVISUPERINDEX.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/byte_reader.h"

namespace zimra {

using FourCC = std::array<char, 4>;

// FourCC from the first four bytes (zeros where the data is shorter).
FourCC FourCCAt(Bytes data, size_t offset);
// Letter case ignored, ASCII only.
bool SameFourCC(const FourCC& a, const char* b);

struct AviMainHeader {
    uint32_t dwMicroSecPerFrame = 0;
    uint32_t dwMaxBytesPerSec = 0;
    uint32_t dwFlags = 0;
    uint32_t dwTotalFrames = 0;
    uint32_t dwStreams = 0;
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
};
inline constexpr size_t kAviMainHeaderBytes = 40;  // the fields above end at byte 40
AviMainHeader ParseAviMainHeader(Bytes data);

struct AviStreamHeader {
    FourCC fccType{};
    FourCC fccHandler{};
    uint32_t dwScale = 0;
    uint32_t dwRate = 0;
    uint32_t dwLength = 0;
    uint32_t dwSampleSize = 0;
};
inline constexpr size_t kAviStreamHeaderBytes = 48;  // up to and including dwSampleSize
AviStreamHeader ParseAviStreamHeader(Bytes data);

struct BitmapInfoHeader {
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // negative for a top-down bitmap
    uint16_t biBitCount = 0;
    FourCC biCompression{};
};
inline constexpr size_t kBitmapInfoHeaderBytes = 20;  // up to and including biCompression
BitmapInfoHeader ParseBitmapInfoHeader(Bytes data);

inline constexpr uint16_t kWaveFormatPcm = 0x0001;
inline constexpr uint16_t kWaveFormatMp3 = 0x0055;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

struct WaveFormat {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;  // extra bytes declared after the 18-byte header
    // WAVEFORMATEXTENSIBLE (tag 0xFFFE with at least 22 extra bytes).
    bool bExtensible = false;
    uint16_t wValidBitsPerSample = 0;
    uint32_t dwChannelMask = 0;
    uint16_t wSubFormatTag = 0;  // the format tag inside a standard SubFormat GUID, else 0
    // MPEGLAYER3WAVEFORMAT (tag 0x0055 with at least 12 extra bytes).
    bool bMp3Extra = false;
    uint16_t wMp3Id = 0;
    uint32_t fdwMp3Flags = 0;
    uint16_t nMp3BlockSize = 0;
    uint16_t nMp3FramesPerBlock = 0;
    uint16_t nMp3CodecDelay = 0;
};
WaveFormat ParseWaveFormat(Bytes data);
// The tag that names the codec: the SubFormat's tag of an extensible format
// when it has one, otherwise the header's own tag.
uint16_t CodecFormatTag(const WaveFormat& format);

struct SuperIndexEntry {
    uint64_t qwOffset = 0;    // file position of a standard index chunk
    uint32_t dwSize = 0;      // its size
    uint32_t dwDuration = 0;  // the stream ticks (frames, for video) it indexes
};

inline constexpr uint8_t kAviIndexOfIndexes = 0x00;
// Entries read from one super index; the OpenDML writers reserve far fewer.
inline constexpr size_t kMaxSuperIndexEntries = 4096;

struct OdmlSuperIndex {
    uint16_t wLongsPerEntry = 0;
    uint8_t bIndexSubType = 0;
    uint8_t bIndexType = 0;
    uint32_t nEntriesInUse = 0;
    FourCC dwChunkId{};
    // The entries in use that the data holds, at most kMaxSuperIndexEntries.
    std::vector<SuperIndexEntry> entries;
    // An index of indexes with four 32-bit words per entry.
    bool IsIndexOfIndexes() const { return bIndexType == kAviIndexOfIndexes && wLongsPerEntry == 4; }
};
OdmlSuperIndex ParseSuperIndex(Bytes data);

}  // namespace zimra
