/*
 * Serves byte ranges of a regular file or a memory block from two buffers: a head kept from the
 * start of the data, and a window that At reloads when a file request lies in neither. Offsets
 * count from base_, which Skip and the Video CD rule move; the head has to be reloaded after such
 * a move. Open checks the file's kind, loads the head and then searches it for an ISO 9660 image.
 * A span into the window holds its bytes only until a later call reloads the window.
 */
#include "core/media_file_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/byte_search.h"
#include "core/message_sink.h"

namespace zimra {

namespace {

// Sector sizes of the CD image layouts, tried in this order.
constexpr std::array<int, 8> kCdSectorSizes = {2048, 2056, 2324, 2332, 2336, 2352, 2368, 2448};
constexpr int kCdMaxHeader = 32;     // header sizes 0, 2, ..., 32 before the user data
constexpr int kIsoUserBytes = 2048;  // user data per sector that ISO 9660 counts
constexpr int kIsoDescriptorSector = 16;
constexpr size_t kIsoRecordMin = 34;  // a directory record with a one-byte name
// The standard identifier of a volume descriptor, with its type byte 1.
constexpr std::array<uint8_t, 6> kSignature = {0x01, 'C', 'D', '0', '0', '1'};
constexpr BytePattern<2> kSignatureStart{{0x01, 'C'}, {0xFF, 0xFF}};

}  // namespace

CMediaFileReader::CMediaFileReader(ReaderSizes sizes) : sizes_(sizes) {
    // Outside the head, At refuses a request longer than the window, so this minimum also bounds
    // what a caller can count on getting in one span.
    sizes_.window = std::max(sizes_.window, kMinBufferSize);
    sizes_.head = std::max(sizes_.head, kMinBufferSize);
}

CMediaFileReader::~CMediaFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

// Puts back the state that Open and AttachMemory test for, so the object can be used again; the
// buffer sizes stay.
void CMediaFileReader::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
    lastError_ = 0;
    lastReason_ = {};
    base_ = 0;
    dataLength_ = 0;
    fileSize_ = 0;
    ownedHead_.clear();
    head_ = {};
    headBytes_ = 0;
    windowStart_ = 0;
    windowValid_ = 0;
    cursor_ = 0;
    memory_ = false;
    cd_ = {};
}

std::string CMediaFileReader::LastErrorText() const {
    // A reason set by RefusedKind replaces the errno text, because those kinds leave lastError_ at
    // 0.
    return lastReason_.empty() ? SystemErrorText(lastError_) : std::string(lastReason_);
}

// Records why a file of this kind is not read; false for a regular file.
bool CMediaFileReader::RefusedKind(unsigned mode) {
    if (S_ISREG(mode)) return false;
    lastError_ = 0;
    if (S_ISDIR(mode)) lastError_ = EISDIR;
    else if (S_ISFIFO(mode)) lastReason_ = "Not a regular file: it is a named pipe (FIFO).";
    else if (S_ISSOCK(mode)) lastReason_ = "Not a regular file: it is a socket.";
    else if (S_ISCHR(mode)) lastReason_ = "Not a regular file: it is a character device.";
    else if (S_ISBLK(mode)) lastReason_ = "Not a regular file: it is a block device.";
    else lastReason_ = "Not a regular file.";
    return true;
}

bool CMediaFileReader::Open(const std::string& path) {
    // A reader in use must be closed first. A failure after the open call below leaves fd_ set, so
    // another attempt needs Close as well.
    if (!head_.empty() || memory_ || fd_ >= 0) return false;
    path_ = path;
    lastReason_ = {};
    // Look before opening: opening a pipe waits for a writer, and opening a
    // device may act on it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        lastError_ = errno;
        return false;
    }
    if (RefusedKind(st.st_mode)) return false;
    // Non-blocking, in case the name was replaced by a pipe since the look.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        lastError_ = errno;
        return false;
    }
    if (::fstat(fd_, &st) != 0) {
        lastError_ = errno;
        return false;
    }
    // Asks again about the file actually opened, which may not be the one the path named at the
    // first look.
    if (RefusedKind(st.st_mode)) return false;
    fileSize_ = static_cast<uint64_t>(st.st_size);
    dataLength_ = static_cast<int64_t>(fileSize_);
    if (!ReadHead()) return false;
    RecogniseCdImage();
    // The head still holds bytes from the old start, so it is loaded again from the moved base_.
    if (base_ != 0) return ReadHead();
    return true;
}

bool CMediaFileReader::AttachMemory(Bytes data, bool copy) {
    if (!head_.empty() || memory_ || fd_ >= 0) return false;
    if (copy) {
        ownedHead_.assign(data.begin(), data.end());
        head_ = Bytes(ownedHead_.data(), ownedHead_.size());
    } else {
        // Without a copy, the caller's bytes must stay alive for as long as this reader or its
        // spans are used.
        head_ = data;
    }
    headBytes_ = data.size();
    // Marks the reader as in use even for an empty block, and keeps At from turning to a file.
    memory_ = true;
    return true;
}

// Takes a position in the file, not an offset from base_. One pread may deliver less than asked,
// so it loops until the destination is full, the file ends or an error is recorded. The returned
// count tells how much arrived.
size_t CMediaFileReader::ReadFile(uint64_t position, std::span<uint8_t> destination) {
    size_t done = 0;
    while (done < destination.size()) {
        ssize_t got =
            ::pread(fd_, destination.data() + done, destination.size() - done, static_cast<off_t>(position + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            lastError_ = errno;
            break;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool CMediaFileReader::ReadHead() {
    // The window's offsets count from base_, so its contents are no longer valid once that has
    // moved.
    windowValid_ = 0;
    windowStart_ = 0;
    size_t want =
        static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(std::max<int64_t>(dataLength_, 0)), sizes_.head));
    head_ = {};
    headBytes_ = 0;
    lastError_ = 0;
    std::span<uint8_t> room = headStore_.Prepare(want);
    size_t got = want > 0 ? ReadFile(base_, room) : 0;
    headStore_.Loaded(got);
    // A short read without an error means the file ended early; the head is then just shorter.
    if (got < want && lastError_ != 0) return false;
    head_ = Bytes(headStore_.data(), got);
    headBytes_ = got;
    return true;
}

// Gives the whole range or an empty span, never a part of it. With mayReload false it answers only
// from bytes already buffered, so the window stays as it is.
Bytes CMediaFileReader::At(uint64_t offset, size_t size, bool mayReload) {
    // Comparing size with what is left avoids a sum that could wrap. A file range that crosses the
    // head's end has to come from the window in full.
    if (offset <= headBytes_ && size <= headBytes_ - offset) return head_.subspan(offset, size);
    if (memory_ || dataLength_ <= 0 || size > sizes_.window) return {};
    uint64_t dataEnd = static_cast<uint64_t>(dataLength_);
    if (offset >= dataEnd || size > dataEnd - offset) return {};
    if (offset >= windowStart_ && offset + size <= windowStart_ + windowValid_)
        return Bytes(window_.data() + (offset - windowStart_), size);
    if (!mayReload) return {};

    uint64_t start = offset;
    if (offset < windowStart_) {
        // Walking backwards: keep what lies before the request.
        const size_t keep = BackwardKeep();
        // Places the window so that the request ends `keep` bytes into it. If 1,000 are kept, 10
        // bytes at 5,000 load from 4,010, and the requests just before them are then already
        // buffered.
        start = offset + size <= keep ? 0 : offset + size - keep;
        // For a request longer than `keep` the line above gives a start behind the offset, which
        // would cut off its first bytes.
        start = std::min(start, offset);
    }
    size_t want = static_cast<size_t>(std::min<uint64_t>(sizes_.window, dataEnd - start));
    std::span<uint8_t> room = window_.Prepare(sizes_.window);
    windowStart_ = start;
    windowValid_ = ReadFile(base_ + start, room.first(want));
    window_.Loaded(windowValid_);
    // A short read may still have covered the range; the request fails when part of it is absent.
    if (offset - start + size > windowValid_) return {};
    return Bytes(window_.data() + (offset - start), size);
}

// Cuts a long range into pieces that At can serve. With a head of 1,000 bytes and a window of 400,
// a caller wanting 900 bytes from 800 gets 200, then 400, then 300. An empty span means the end of
// the data or a failed read.
Bytes CMediaFileReader::NextPiece(uint64_t offset, size_t count) {
    // A memory reader's bytes are all in its head.
    const uint64_t end = memory_ ? headBytes_ : static_cast<uint64_t>(std::max<int64_t>(dataLength_, 0));
    if (offset >= end) return {};
    // From the head up to its end, beyond it a window at a time.
    const uint64_t limit = offset < headBytes_ ? headBytes_ - offset : sizes_.window;
    return At(offset, static_cast<size_t>(std::min<uint64_t>({count, end - offset, limit})));
}

size_t CMediaFileReader::CopyAt(uint64_t offset, std::span<uint8_t> destination) {
    // The lambda moves this pointer on, so the pieces land one after another.
    uint8_t* out = destination.data();
    return ForEachPiece(offset, destination.size(), [&out](Bytes p) { out = std::copy(p.begin(), p.end(), out); });
}

uint8_t CMediaFileReader::ByteAt(uint64_t offset) {
    Bytes b = At(offset, 1);
    return b.empty() ? 0 : b[0];
}

size_t CMediaFileReader::Read(std::span<uint8_t> destination) {
    if (dataLength_ <= 0 || cursor_ >= static_cast<uint64_t>(dataLength_)) return 0;
    uint64_t count = std::min<uint64_t>(destination.size(), static_cast<uint64_t>(dataLength_) - cursor_);
    // A read inside the head stops at the head's end; beyond it, a read of
    // more than one window gets nothing.
    uint64_t distance = cursor_ < sizes_.head ? sizes_.head - cursor_ : cursor_ - sizes_.head;
    // The cap is the larger of the two values. With a head of 1,000 and a window of 400, a read of
    // 500 at 900 has a distance of 100, so it is cut to 400 and comes through the window.
    count = std::min(count, std::max<uint64_t>(distance, sizes_.window));
    Bytes p = At(cursor_, static_cast<size_t>(count));
    // Nothing was delivered, so the cursor stays where it was.
    if (p.empty() && count != 0) return 0;
    std::copy(p.begin(), p.end(), destination.begin());
    cursor_ += count;
    return static_cast<size_t>(count);
}

// Moves the start of the data: the count runs from base_, not from the cursor, and offset 0 is
// afterwards the first byte not skipped. The move stands even when reloading the head fails.
bool CMediaFileReader::Skip(uint64_t count) {
    if (memory_) return false;
    count = std::min<uint64_t>(count, static_cast<uint64_t>(std::max<int64_t>(dataLength_, 0)));
    base_ += count;
    dataLength_ -= static_cast<int64_t>(count);
    cursor_ = 0;
    return ReadHead();
}

// --- CD sector images ----------------------------------------------------

bool CMediaFileReader::CdCandidatePasses(uint64_t descriptorPos, int sectorSize, int64_t dataOffset) {
    Bytes pvd = At(descriptorPos, kIsoUserBytes);
    if (pvd.empty()) return false;
    // Fixed fields of a primary volume descriptor: type 1, file structure version 1, and bytes
    // that ISO 9660 leaves at zero.
    if (pvd[0] != 1 || pvd[7] != 0 || pvd[881] != 1 || pvd[882] != 0) return false;
    if (LoadU32le(pvd, 72) != 0 || LoadU32le(pvd, 76) != 0) return false;
    // Root directory record at 156.
    if (!(pvd[156 + 25] & 0x02) || pvd[156 + 32] != 1 || pvd[156 + 33] != 0) return false;
    // The extent counts sectors, so the assumed sector size and start decide where the root
    // directory is looked for. The tests on its records then judge that assumption.
    uint64_t extent = LoadU32le(pvd, 156 + 2);
    uint64_t rootPos = static_cast<uint64_t>(dataOffset) + extent * static_cast<uint64_t>(sectorSize);
    Bytes root = At(rootPos, kIsoUserBytes);
    if (root.empty()) return false;
    if (root[32] != 1 || root[33] != 0) return false;
    size_t next = root[0];
    // Keeps the fixed part of the second record inside the bytes read before its name is looked
    // at.
    if (next < kIsoRecordMin || next + kIsoRecordMin > root.size()) return false;
    // A directory opens with a record for itself, name byte 0, and one for its parent, name byte
    // 1.
    return root[next + 32] == 1 && root[next + 33] == 1;
}

void CMediaFileReader::RecogniseCdImage() {
    // The first even position that holds the signature; its first two bytes
    // find the candidates.
    Bytes head = Head();
    // The header and sector sizes tried below are all even, so a signature at an odd position fits
    // none of them.
    size_t p = FindPattern<kSignatureStart>(head, 0);
    while (p != kByteNotFound &&
           (p % 2 != 0 || head.size() - p < kSignature.size() ||
            !std::equal(kSignature.begin(), kSignature.end(), head.begin() + static_cast<std::ptrdiff_t>(p))))
        p = FindPattern<kSignatureStart>(head, p + 1);
    if (p == kByteNotFound) return;
    for (int h = 0; h <= kCdMaxHeader; h += 2) {
        if (p < static_cast<size_t>(h)) break;
        for (int s : kCdSectorSizes) {
            size_t rel = p - static_cast<size_t>(h);
            // The descriptor must lie a whole number of sectors after the header, at least 16.
            // With 2,352-byte sectors and a 16-byte header it is at 37,648: less 16 that is
            // 37,632, exactly 16 sectors, and the data offset becomes 16.
            if (rel % static_cast<size_t>(s) != 0 || rel / static_cast<size_t>(s) < kIsoDescriptorSector) continue;
            int64_t d = static_cast<int64_t>(p) - int64_t{kIsoDescriptorSector} * s;
            // The search goes on after a match, so the last pair that passes is the one kept.
            if (CdCandidatePasses(p, s, d)) cd_ = {1, s, d};
        }
    }
    if (cd_.bCdImage) ApplyVideoCdRule();
}

bool CMediaFileReader::FindEntry(uint64_t start, uint32_t length, std::string_view pattern, bool wantDirectory,
                                 DirEntry& found) {
    // Rounds up, so a length of 34 still visits one sector.
    uint32_t sectors = (length + kIsoUserBytes - 1) / kIsoUserBytes;
    for (uint32_t k = 0; k < sectors; ++k) {
        // Steps by the stored sector size but reads just the 2,048 user bytes, passing over what
        // the image keeps between them.
        uint64_t sectorStart = start + uint64_t{k} * static_cast<uint64_t>(cd_.nSectorSize);
        uint64_t sectorEnd = sectorStart + kIsoUserBytes;
        uint64_t place = sectorStart;
        while (place + kIsoRecordMin <= sectorEnd) {
            Bytes len = At(place, 1);
            if (len.empty()) return false;
            size_t recordLength = len[0];
            // Records do not cross sectors; a zero length is the padding after the last one, and
            // the walk goes on in the next sector.
            if (recordLength == 0) break;
            if (recordLength < kIsoRecordMin || recordLength > sectorEnd - place) break;
            Bytes rec = At(place, recordLength);
            if (rec.empty()) return false;
            uint8_t flags = rec[25];
            // Limits the name to its record, whose fixed part takes 33 bytes.
            size_t nameLength = std::min<size_t>(rec[32], recordLength - 33);
            std::string_view name(reinterpret_cast<const char*>(rec.data() + 33), nameLength);
            bool isDirectory = (flags & 0x02) != 0;
            // Skips associated files (flag 0x04). The pattern may stand anywhere in the name, and
            // an empty one matches any name.
            if (!(flags & 0x04) && isDirectory == wantDirectory && name.find(pattern) != std::string_view::npos) {
                found.position = static_cast<uint64_t>(cd_.nSectorDataOffset) +
                                 uint64_t{LoadU32le(rec, 2)} * static_cast<uint64_t>(cd_.nSectorSize);
                found.length = LoadU32le(rec, 10);
                return true;
            }
            place += recordLength;
        }
    }
    return false;
}

void CMediaFileReader::ApplyVideoCdRule() {
    const uint64_t s = static_cast<uint64_t>(cd_.nSectorSize);
    DirEntry root{}, mpeg{}, track{};
    // The root's own record sits at byte 156 of the descriptor. Treated as a directory of 34
    // bytes, it lets FindEntry deliver the root's position and length. If any of the three lookups
    // fails, base_ and dataLength_ keep covering the whole file.
    uint64_t rootRecord = static_cast<uint64_t>(cd_.nSectorDataOffset) + kIsoDescriptorSector * s + 156;
    if (!FindEntry(rootRecord, 34, "", true, root)) return;
    if (!FindEntry(root.position, root.length, "MPEG", true, mpeg)) return;
    if (!FindEntry(mpeg.position, mpeg.length, "AVSEQ", false, track)) return;
    // An image cut off before its track has nothing to start at; this also keeps the subtractions
    // below from wrapping.
    if (track.position >= fileSize_) return;

    uint64_t packStart = track.position;
    size_t span = static_cast<size_t>(std::min<uint64_t>(sizes_.window, fileSize_ - track.position));
    Bytes area = At(track.position, span);
    // Looks for an MPEG pack start code, 00 00 01 BA, at steps of four bytes. Without one, the
    // data starts at the track itself.
    for (size_t w = 0; w + 8 <= area.size(); w += 4) {
        if (area[w] == 0 && area[w + 1] == 0 && area[w + 2] == 1 && area[w + 3] == 0xBA) {
            packStart = track.position + w;
            break;
        }
    }
    // The directory counts 2,048 bytes per sector; the image stores whole sectors.
    uint64_t stored = (uint64_t{track.length} + kIsoUserBytes - 1) / kIsoUserBytes * s;
    // A track length of 5,000 takes three sectors, stored as 7,056 bytes at 2,352 each. A pack
    // found 24 bytes in leaves 7,032.
    uint64_t consumed = packStart - track.position;
    uint64_t trackBytes = stored > consumed ? stored - consumed : 0;
    base_ = packStart;
    // An image that ends early limits the length to what the file holds. Sector headers inside the
    // track remain part of the data.
    dataLength_ = static_cast<int64_t>(std::min(fileSize_ - packStart, trackBytes));
}

}  // namespace zimra
