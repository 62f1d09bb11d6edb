// The only way the analysis touches a file: its first bytes (a mebibyte by
// default) read once into a head buffer, everything else served from a
// window (128 KiB by default) reloaded on demand. Recognises CD sector images
// and moves a Video CD image's start to the first MPEG pack of its video
// track. Can also wrap a memory block so the stream scanners run over
// gathered data.
//
// Offsets are logical (relative to the base) and 64-bit. Every access is
// bounded by the data length: no request is ever served with bytes that were
// not read from the file.
//
// Lifetime of views: a span from `At` (or `Head`) points into the reader's
// own buffers. One that lies in the window is valid only until the next read
// of any kind from the reader (`At`, `ByteAt`, `Read`, `ReadAt`, `CopyAt`),
// which may reload the window over it; a head view is valid until `Skip`,
// `Open` or `Close`. Whatever must outlive that is copied (`CopyAt` copies
// any stretch of the data). In sanitizer builds a view used after its window
// was reloaded is reported as a use-after-free (see ReloadBuffer).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_reader.h"
#include "core/reload_buffer.h"

namespace zimra {

struct CdImageInfo {
    bool bCdImage = false;
    int nSectorSize = 0;
    int64_t nSectorDataOffset = 0;
};

// The sizes of the reader's buffers. Tests and fuzzing use small ones, so
// that small files take the paths of large ones.
struct ReaderSizes {
    size_t head = 1'048'576;
    size_t window = 131'072;
};

class CMediaFileReader {
public:
    static constexpr size_t kHeadSize = ReaderSizes{}.head;
    static constexpr size_t kWindowSize = ReaderSizes{}.window;
    // The smallest window (and head) a reader accepts.
    static constexpr size_t kMinBufferSize = 256;

    explicit CMediaFileReader(ReaderSizes sizes = {});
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
    // be had. Outside the head, size is at most WindowSize().
    Bytes At(uint64_t offset, size_t size, bool mayReload = true);
    uint8_t ByteAt(uint64_t offset);
    // Hands the `count` bytes at `offset` to `take` in pieces of at most a
    // window (each a view, valid during its call), as far as the data goes;
    // returns the count handed on.
    template <typename Take>
    size_t ForEachPiece(uint64_t offset, size_t count, Take&& take) {
        size_t done = 0;
        for (Bytes p; done < count && !(p = NextPiece(offset + done, count - done)).empty(); done += p.size()) take(p);
        return done;
    }
    // Copies the bytes at `offset` into `destination` as far as the data
    // goes; returns the count copied.
    size_t CopyAt(uint64_t offset, std::span<uint8_t> destination);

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
    size_t HeadSize() const { return sizes_.head; }
    size_t WindowSize() const { return sizes_.window; }
    // A backward reload keeps this much before the request in the window
    // (114,688 bytes of the default window).
    size_t BackwardKeep() const { return sizes_.window - sizes_.window / 8; }

private:
    bool RefusedKind(unsigned mode);
    // The longest view of at most `count` bytes at `offset` that one access gives.
    Bytes NextPiece(uint64_t offset, size_t count);
    bool ReadHead();
    size_t ReadFile(uint64_t position, std::span<uint8_t> destination);
    void RecogniseCdImage();
    bool CdCandidatePasses(uint64_t descriptorPos, int sectorSize, int64_t dataOffset);
    struct DirEntry {
        uint64_t position;
        uint32_t length;
    };
    bool FindEntry(uint64_t start, uint32_t length, std::string_view pattern, bool wantDirectory, DirEntry& found);
    void ApplyVideoCdRule();

    ReaderSizes sizes_;
    std::string path_;
    int fd_ = -1;
    int lastError_ = 0;
    std::string_view lastReason_;  // set instead of an errno for a refused kind of file
    uint64_t base_ = 0;
    int64_t dataLength_ = 0;
    uint64_t fileSize_ = 0;

    // Kept from file to file and never zero-filled: only the bytes read from
    // the file are ever handed out.
    ReloadBuffer headStore_;
    std::vector<uint8_t> ownedHead_;  // a copied memory block
    Bytes head_;
    size_t headBytes_ = 0;

    ReloadBuffer window_;  // WindowSize() bytes once a read needs them
    uint64_t windowStart_ = 0;
    size_t windowValid_ = 0;

    uint64_t cursor_ = 0;
    bool memory_ = false;
    CdImageInfo cd_;
};

}  // namespace zimra
