// The only way the analysis touches a file: its first mebibyte read once into
// a head buffer, everything else served from a 128 KiB window reloaded on
// demand. Recognises CD sector images and moves a Video CD image's start to
// the first MPEG pack of its video track. Can also wrap a memory block so the
// stream scanners run over gathered data.
//
// Offsets are logical (relative to the base) and 64-bit. Every access is
// bounded by the data length: no request is ever served with bytes that were
// not read from the file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/byte_reader.h"

namespace zimra {

struct CdImageInfo {
    int bCdImage = 0;
    int nSectorSize = 0;
    int64_t nSectorDataOffset = 0;
};

class CMediaFileReader {
public:
    static constexpr size_t kHeadSize = 1'048'576;
    static constexpr size_t kWindowSize = 131'072;
    // A backward reload keeps this much before the request in the window.
    static constexpr size_t kBackwardKeep = 114'688;

    CMediaFileReader() = default;
    ~CMediaFileReader();
    CMediaFileReader(const CMediaFileReader&) = delete;
    CMediaFileReader& operator=(const CMediaFileReader&) = delete;

    // Opens read-only, reads the head, recognises a CD image. Only a regular
    // file is opened: a pipe, socket, device or folder is refused without
    // being read, so that no name can block or flood the analysis. On
    // failure LastError() holds the errno of the failing call and
    // LastErrorText() says why.
    [[nodiscard]] bool Open(const std::string& path);
    // Closes the file (or forgets the memory) and makes the reader unopened
    // again. The head and window buffers are kept for the next file, so a
    // batch does not allocate and fault them in afresh for every file.
    void Close();
    int LastError() const { return lastError_; }
    // The system's text for LastError(), or the reader's own reason when the
    // name was refused for not being a regular file.
    std::string LastErrorText() const;

    // Turns an unopened reader into a reader over memory (copied or borrowed).
    [[nodiscard]] bool AttachMemory(Bytes data, bool copy);

    // The valid bytes of the head.
    Bytes Head() const { return head_.subspan(0, headBytes_); }
    uint32_t HeadBytes() const { return static_cast<uint32_t>(headBytes_); }

    // `size` contiguous bytes at `offset`, or an empty span when they cannot
    // be had. Outside the head, size is at most kWindowSize.
    Bytes At(uint64_t offset, size_t size, bool mayReload = true);
    uint8_t ByteAt(uint64_t offset);

    void SetCursor(uint64_t offset) { cursor_ = offset; }
    uint64_t Cursor() const { return cursor_; }
    size_t Read(std::span<uint8_t> destination);
    size_t ReadAt(uint64_t offset, std::span<uint8_t> destination) {
        SetCursor(offset);
        return Read(destination);
    }

    // Moves the base forward (at most to the end of the data) and reloads the head.
    bool Skip(uint64_t count);

    CdImageInfo CdInfo() const { return cd_; }
    uint64_t FileSize() const { return fileSize_; }
    int64_t DataLength() const { return dataLength_; }
    uint64_t Base() const { return base_; }
    const std::string& AnsiPath() const { return path_; }
    bool IsMemory() const { return memory_; }
    // Where the random-access window currently starts (logical offset).
    uint64_t WindowStart() const { return windowStart_; }

private:
    bool RefusedKind(unsigned mode);
    bool ReadHead();
    size_t ReadFile(uint64_t position, std::span<uint8_t> destination);
    void RecogniseCdImage();
    bool CdCandidatePasses(uint64_t descriptorPos, int sectorSize, int64_t dataOffset);
    struct DirEntry { uint64_t position; uint32_t length; };
    bool FindEntry(uint64_t start, uint32_t length, std::string_view pattern, bool wantDirectory, DirEntry& found);
    void ApplyVideoCdRule();

    std::string path_;
    int fd_ = -1;
    int lastError_ = 0;
    std::string_view lastReason_;  // set instead of an errno for a refused kind of file
    uint64_t base_ = 0;
    int64_t dataLength_ = 0;
    uint64_t fileSize_ = 0;

    // Grows to the largest head read so far and is never zero-filled: only
    // the bytes read from the file are ever handed out.
    std::unique_ptr<uint8_t[]> headStore_;
    size_t headCapacity_ = 0;
    std::vector<uint8_t> ownedHead_;  // a copied memory block
    Bytes head_;
    size_t headBytes_ = 0;

    std::unique_ptr<uint8_t[]> window_;  // kWindowSize bytes once a read needs it
    uint64_t windowStart_ = 0;
    size_t windowValid_ = 0;

    uint64_t cursor_ = 0;
    bool memory_ = false;
    CdImageInfo cd_;
};

}  // namespace zimra
