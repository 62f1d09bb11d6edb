/*
 * Reads MPEG-1 and MPEG-2 video headers from a buffer and works out whether it holds video and how
 * its pictures are displayed. Two walks share one StartCodeIndex: CountPictures follows the
 * sequence and picture structure into PictureStats, which SummarisePictures turns into flags, and
 * a second walk hands each start code to ParseVideoHeader, which fills the VideoHeaderContext and
 * tells how far to move on. Positions are byte offsets, and kNoStartCode acts as an end position
 * that the helpers accept and pass through. The context carries state between headers, so they
 * must be parsed in stream order.
 */
#include "parsers/mpeg/mpeg_video.h"

#include <algorithm>
#include <cstdlib>

#include "parsers/mpeg/mpeg4_video.h"
#include "parsers/mpeg/start_code.h"
#include "parsers/mpeg/start_code_index.h"
#include "parsers/mpeg/stream_scanners.h"
#include "records/container_record.h"

namespace zimra {

namespace {

// Claims all remaining bytes with a neutral status, so WalkVideo stops here without counting the
// cut header for or against the data.
constexpr VideoHeaderResult Truncated(size_t available) { return {available, 0, true}; }

// The fields of a sequence header, and its length with its quantiser
// matrices (0 when the bytes that decide the length are not all in the data).
struct SequenceFields {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t aspect = 0;
    uint32_t rateCode = 0;
    uint32_t bitRate = 0;  // 400 b/s units
    bool marker = false;
    size_t length = 0;
};

// The length is 12, 76 or 140 bytes, for no, one or two matrices. The reader only proves that the
// data reaches the second matrix flag, not that a second matrix is complete, so callers must still
// compare the length with the bytes they have.
SequenceFields ReadSequenceHeader(Bytes at) {
    SequenceFields h;
    BitReader r(at);
    r.skipBits(32);  // the start code
    h.width = r.bits(12);
    h.height = r.bits(12);
    h.aspect = r.bits(4);
    h.rateCode = r.bits(4);
    h.bitRate = r.bits(18);
    h.marker = r.flag();
    r.skipBits(10 + 1);  // vbv_buffer_size, constrained_parameters_flag
    size_t length = kSequenceHeaderBytes;
    if (r.flag()) {  // load_intra_quantiser_matrix
        // A loaded intra matrix lies between the two flags, so it must be skipped before the
        // second flag can be read.
        r.skipBits(kQuantMatrixBytes * 8);
        length += kQuantMatrixBytes;
    }
    if (r.flag()) length += kQuantMatrixBytes;  // load_non_intra_quantiser_matrix
    if (r.ok()) h.length = length;
    return h;
}

void StoreSequence(const SequenceFields& h, bool mpeg2, VideoSummary& s) {
    // Clears ratios from an earlier header, because each branch below sets only one pair or none.
    s.dwSarX = s.dwSarY = s.dwDarX = s.dwDarY = 0;
    s.dwWidth = h.width;
    s.dwHeight = h.height;
    // The rate code was read from four bits, so it cannot run past the 16 table entries.
    s.dwFramePeriod = kFramePeriodUs[h.rateCode];
    // Converts units of 400 b/s to kb/s, rounded to nearest: 2875 gives (11500 + 5) / 10 = 1150. A
    // variable rate is stored as -1.
    s.nBitrateAvg = h.bitRate >= kVariableBitrateValue ? -1 : static_cast<int32_t>((h.bitRate * 4 + 5) / 10);
    if (mpeg2) {
        s.nMpegVer = kVersionMpeg2;
        // In MPEG-2 code 1 means square samples, while codes 2 to 4 give the shape of the whole
        // display; other codes leave all four values zero.
        switch (h.aspect) {
        case 1:
            s.dwSarX = 1;
            s.dwSarY = 1;
            break;
        case 2:
            s.dwDarX = 4;
            s.dwDarY = 3;
            break;
        case 3:
            s.dwDarX = 16;
            s.dwDarY = 9;
            break;
        case 4:
            s.dwDarX = 221;
            s.dwDarY = 100;
            break;
        default: break;
        }
    } else {
        s.nMpegVer = kVersionMpeg1;
        // The table holds height over width times 10,000, so code 8 gives a sample ratio of
        // 10000:9157.
        s.dwSarX = 10'000;
        s.dwSarY = kPelAspect[h.aspect];
    }
}

// The extension id behind the extension start code at `pos`; -1 outside the data.
int ExtensionId(Bytes data, size_t pos) {
    ByteReader r(data);
    r.seek(pos);
    r.skip(kStartCodeBytes);
    const uint8_t b = r.u8();
    return r.ok() ? b >> 4 : -1;
}

// Tells MPEG-1 from MPEG-2 by what stands right behind the header, so it needs four more bytes
// even for MPEG-1 before it can decide. An extension of another kind in that place fails the
// header. For MPEG-2 the extension counts as consumed: 12 + 10 = 22 bytes without matrices.
VideoHeaderResult ParseSequenceHeader(Bytes at, VideoHeaderContext& ctx) {
    const SequenceFields h = ReadSequenceHeader(at);
    const size_t len = h.length;
    if (len == 0 || at.size() < len) return Truncated(at.size());
    // Aspect code 0 and rate code 0 are forbidden values, and the marker bit must be set.
    bool ok = h.aspect != 0 && h.rateCode != 0 && h.marker;
    if (!ok) return {len, -1, false};

    // An MPEG-2 sequence header is followed at once by its sequence extension.
    if (at.size() < len + kStartCodeBytes) return Truncated(at.size());
    bool mpeg2 = false;
    if (StartCodeAt(at, len) == kExtensionStartCode) {
        const int id = ExtensionId(at, len);
        if (id < 0) return Truncated(at.size());
        if (id != kSequenceExtensionId) return {len, -1, false};
        if (at.size() < len + kSequenceExtensionBytes) return Truncated(at.size());
        mpeg2 = true;
    }
    // The first sequence that yields a frame period is kept. A reserved rate code stores a period
    // of 0, so a later header may still replace those values.
    if (ctx.summary.dwFramePeriod == 0) StoreSequence(h, mpeg2, ctx.summary);
    return {len + (mpeg2 ? kSequenceExtensionBytes : 0), 1, false};
}

// The play time is measured from the first valid time code: with a first code of 01:00:00, a group
// at 01:00:05 stores 5000 ms. Each later code above the first overwrites the figure.
VideoHeaderResult ParseGroupHeader(Bytes at, VideoHeaderContext& ctx) {
    if (at.size() < kGroupHeaderBytes) return Truncated(at.size());
    GopTime t = GopTimeSeconds(at);
    if (!t.valid) return {kGroupHeaderBytes, -1, false};
    if (ctx.nFirstGopSec < 0) {
        ctx.nFirstGopSec = t.seconds;
    } else if (t.seconds > ctx.nFirstGopSec) {
        // A time code below the first one (an edit or a restart) says nothing
        // about the play time and leaves the last good figure.
        ctx.summary.dwMinRunTime = static_cast<uint32_t>(t.seconds - ctx.nFirstGopSec) * 1000u;
    }
    return {kGroupHeaderBytes, 1, false};
}

// The position after the start code at `pos` where the next one begins.
size_t NextStartCode(StartCodeIndex& codes, size_t pos) {
    // Catches kNoStartCode too, which would wrap round to a small offset when the four bytes are
    // added and restart the walk near the beginning.
    if (pos >= codes.data().size()) return kNoStartCode;
    return codes.Find(pos + kStartCodeBytes);
}

// False for a position outside the data, kNoStartCode included, so the walks can test a position
// without checking it first.
bool IsCode(Bytes data, size_t pos, uint8_t code) {
    std::optional<uint8_t> c = StartCodeAt(data, pos);
    return c && *c == code;
}

size_t SkipExtensionsAndUserData(StartCodeIndex& codes, size_t pos) {
    const Bytes data = codes.data();
    while (IsCode(data, pos, kExtensionStartCode) || IsCode(data, pos, kUserDataStartCode))
        pos = NextStartCode(codes, pos);
    return pos;
}

// One picture group of the structure walk: an optional group of pictures
// header, then a picture with its coding extension and slices. Gives the
// position it reached (the same position when nothing was there).
size_t WalkPictureGroup(StartCodeIndex& codes, size_t pos, bool progressive, PictureStats& s) {
    const Bytes data = codes.data();
    if (IsCode(data, pos, kGroupStartCode)) pos = NextStartCode(codes, pos);
    pos = SkipExtensionsAndUserData(codes, pos);
    // No picture here: the position may still have moved past a group header or extensions, and
    // the caller goes on as long as it moves.
    if (!IsCode(data, pos, kPictureStartCode)) return pos;
    pos = NextStartCode(codes, pos);
    if (IsCode(data, pos, kExtensionStartCode)) {
        if (ExtensionId(data, pos) == kPictureCodingExtensionId) {
            // The reader gets just the nine bytes of this extension, of which the fields below use
            // 66 bits.
            BitReader r(ByteReader(data.subspan(pos)).bytes(kPictureCodingExtensionBytes));
            r.skipBits(32 + 4 + 16 + 2);  // start code, id, f_codes, intra_dc_precision
            const int structure = static_cast<int>(r.bits(2));
            const bool topFirst = r.flag();
            r.skipBits(5);  // frame_pred_frame_dct to alternate_scan
            const bool repeatFirst = r.flag();
            r.skipBits(1 + 1);  // chroma_420_type, progressive_frame
            const bool composite = r.flag();
            // A cut extension ends the walk before its picture is counted.
            if (!r.ok()) return kNoStartCode;
            // An interlaced frame picture with top field first and repeat set has key 12 + 2 + 1 =
            // 15, which kFieldCadence lists as three fields.
            s.count[static_cast<size_t>(PictureKey(progressive, structure, topFirst, repeatFirst))]++;
            s.nPictures++;
            size_t len = kPictureCodingExtensionBytes + (composite ? kCompositeDisplayBytes : 0);
            pos = codes.Find(pos + len);
        } else {
            pos = NextStartCode(codes, pos);
        }
    }
    pos = SkipExtensionsAndUserData(codes, pos);
    // Slices carry their row number as the code, so the whole range 01 to AF is passed over to
    // reach the next header.
    for (std::optional<uint8_t> c = StartCodeAt(data, pos); c && *c >= kSliceFirst && *c <= kSliceLast;
         c = StartCodeAt(data, pos))
        pos = NextStartCode(codes, pos);
    return pos;
}

// A sequence: its header, and for MPEG-2 the sequence extension and the
// picture groups that follow. Gives the position where the sequence ended.
size_t WalkSequence(StartCodeIndex& codes, size_t pos, PictureStats& s) {
    const Bytes data = codes.data();
    size_t len = ReadSequenceHeader(data.subspan(pos)).length;
    if (len == 0 || data.size() - pos < len) return kNoStartCode;
    pos = codes.Find(pos + len);
    // Without a sequence extension this is MPEG-1, which has no picture structure to count, so
    // control goes back to the outer walk.
    if (!IsCode(data, pos, kExtensionStartCode) || ExtensionId(data, pos) != kSequenceExtensionId) return pos;
    BitReader r(data.subspan(pos));
    r.skipBits(32 + 4 + 8);  // start code, id, profile_and_level_indication
    const bool progressive = r.flag();
    if (!r.ok()) return kNoStartCode;
    s.bInterlacedSeq = !progressive;
    pos = NextStartCode(codes, pos);
    pos = SkipExtensionsAndUserData(codes, pos);
    for (;;) {
        size_t next = WalkPictureGroup(codes, pos, progressive, s);
        // An unmoved position means a code that belongs to no picture group, such as a new
        // sequence header, or the end of the data; CountPictures takes over from there.
        if (next == pos) break;
        pos = next;
    }
    return pos;
}

// picture_coding_type of the picture header at `pos`: I, P or B.
bool IsCodedPicture(Bytes data, size_t pos) {
    BitReader r(ByteReader(data.subspan(pos)).bytes(kPictureHeaderBytes));
    r.skipBits(32 + 10);  // start code, temporal_reference
    const uint32_t type = r.bits(3);
    return r.ok() && type >= 1 && type <= 3;
}

}  // namespace

// 01:02:03 gives 3723 seconds. Hours, minutes or seconds out of range, a clear marker bit or
// missing bytes give an invalid result.
GopTime GopTimeSeconds(Bytes gop) {
    BitReader r(ByteReader(gop).bytes(kGroupHeaderBytes));
    r.skipBits(32 + 1);  // start code, drop_frame_flag
    const int hours = static_cast<int>(r.bits(5));
    const int minutes = static_cast<int>(r.bits(6));
    const bool marker = r.flag();
    const int seconds = static_cast<int>(r.bits(6));
    if (!r.ok() || hours >= 24 || minutes >= 60 || !marker || seconds >= 60) return {};
    return {true, hours * 3600 + minutes * 60 + seconds};
}

size_t CollectUserData(Bytes at, ContainerRecord& container) {
    size_t next = FindStartCode(at, kStartCodeBytes);
    size_t end = next == kNoStartCode ? at.size() : next;
    // A block with nothing behind its start code adds nothing.
    if (end <= kStartCodeBytes) return end;
    size_t used = static_cast<size_t>(std::max(container.nUserDataLen, 0));
    size_t room = used < kUserDataMax ? kUserDataMax - used : 0;
    // Copies what still fits and drops the rest, but the length returned covers the whole block so
    // that the caller moves past it.
    size_t n = std::min(room, end - kStartCodeBytes);
    std::copy_n(at.begin() + kStartCodeBytes, n, container.UserData.begin() + static_cast<std::ptrdiff_t>(used));
    container.nUserDataLen = static_cast<int>(used + n);
    return end;
}

VideoHeaderResult ParseVideoHeader(Bytes at, VideoHeaderContext& ctx) {
    std::optional<uint8_t> code = StartCodeAt(at, 0);
    if (!code) return {};
    switch (*code) {
    case kSequenceHeaderCode: return ParseSequenceHeader(at, ctx);
    case kGroupStartCode: return ParseGroupHeader(at, ctx);
    case kUserDataStartCode: {
        size_t next = FindStartCode(at, kStartCodeBytes);
        size_t len = next == kNoStartCode ? at.size() : next;
        // The length is worked out separately above because blocks count as good headers even when
        // no container is there to collect them.
        if (ctx.userData) CollectUserData(at, *ctx.userData);
        return {len, 1, false};
    }
    default: return {};
    }
}

// Totals run over all sequences of the buffer, while the interlaced flag is that of the last one.
// Codes outside a sequence are stepped over one by one.
PictureStats CountPictures(StartCodeIndex& codes) {
    PictureStats s;
    size_t pos = codes.Find(0);
    while (pos != kNoStartCode) {
        if (IsCode(codes.data(), pos, kSequenceHeaderCode)) pos = WalkSequence(codes, pos, s);
        else pos = NextStartCode(codes, pos);
    }
    return s;
}

PictureStats CountPictures(Bytes data) {
    StartCodeIndex codes(data);
    return CountPictures(codes);
}

// Compares the fields or frames shown with the number of pictures. 24 pictures in 3:2 pull-down
// show 60 units, and 53 to 67 are accepted; 24 plain frame pictures show 48 and fall outside.
Mpeg2Flags SummarisePictures(const PictureStats& s) {
    long long shown = 0;
    for (size_t k = 0; k < s.count.size(); ++k) shown += static_cast<long long>(s.count[k]) * kFieldCadence[k].count;
    if (shown <= 0) return {};
    Mpeg2Flags f;
    f.bPresent = 1;
    f.bInterlaced = s.bInterlacedSeq ? 1 : 0;
    // Film pulled down 3:2 shows two and a half units per picture.
    long long n = s.nPictures;
    long long expected = n / 2 + 2 * n;
    if (std::llabs(shown - expected) <= expected / 8) {
        f.b32Pulldown = 1;
        // Returns before the field order flags, which are not set for pulled-down film.
        return f;
    }
    // Field order is taken from frame pictures without a repeated field (keys 14 and 12), and
    // field pictures from keys 4 and 8.
    if (s.bInterlacedSeq) {
        f.bTff = s.count[PictureKey(false, 3, true, false)] > 0;
        f.bBff = s.count[PictureKey(false, 3, false, false)] > 0;
        f.bPpf = s.count[PictureKey(false, 1, false, false)] > 0 || s.count[PictureKey(false, 2, false, false)] > 0;
    }
    return f;
}

bool WalkVideo(StartCodeIndex& codes, VideoHeaderContext& ctx, Mpeg2Flags& flags) {
    const Bytes data = codes.data();
    flags = SummarisePictures(CountPictures(codes));
    int sum = 0;
    size_t pos = codes.Find(0);
    while (pos != kNoStartCode) {
        VideoHeaderResult r = ParseVideoHeader(data.subspan(pos), ctx);
        // A failed header cancels a good one: four good and two bad sum to 2, which is not enough.
        sum += r.status;
        // Codes without a parser consume nothing, and a step of at least one byte gets past their
        // own prefix.
        size_t step = std::max<size_t>(r.consumed, 1);
        if (step >= data.size() - pos) break;
        pos = codes.Find(pos + step);
    }
    return sum > 2;
}

bool OpensVideoSequence(StartCodeIndex& codes) {
    const Bytes data = codes.data();
    for (size_t pos = codes.Find(0); pos != kNoStartCode; pos = NextStartCode(codes, pos)) {
        if (!IsCode(data, pos, kSequenceHeaderCode)) continue;
        // Parsing writes into a throwaway summary, so this probe leaves no trace in the records.
        VideoSummary scratch;
        VideoHeaderContext ctx{scratch};
        VideoHeaderResult r = ParseSequenceHeader(data.subspan(pos), ctx);
        // A truncated header has status 0 and is passed over as well.
        if (r.status != 1) continue;
        // The next start code must stand right behind the header, after
        // nothing but zero stuffing.
        size_t end = pos + r.consumed;
        size_t next = codes.Find(end);
        if (next == kNoStartCode ||
            !std::all_of(data.begin() + static_cast<std::ptrdiff_t>(end),
                         data.begin() + static_cast<std::ptrdiff_t>(next), [](uint8_t b) { return b == 0; }))
            continue;
        next = SkipExtensionsAndUserData(codes, next);
        if (IsCode(data, next, kGroupStartCode) && GopTimeSeconds(data.subspan(next)).valid) return true;
        if (IsCode(data, next, kPictureStartCode) && IsCodedPicture(data, next)) return true;
    }
    return false;
}

bool WalkVideo(Bytes data, VideoHeaderContext& ctx, Mpeg2Flags& flags) {
    StartCodeIndex codes(data);
    return WalkVideo(codes, ctx, flags);
}

// One index serves both the MPEG-1/2 walk and the MPEG-4 scan. The verdict of the walk is dropped,
// so whatever it stored stays, and user data is not collected here.
void ScanGatheredVideo(VideoStream& video) {
    StartCodeIndex codes(video.data.view());
    VideoHeaderContext ctx{video.summary[kVideoMpeg]};
    (void)WalkVideo(codes, ctx, video.mpeg2);
    ScanMpeg4(codes, video.mpeg4);
}

}  // namespace zimra
