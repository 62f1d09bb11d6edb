/*
 * Checks the reading of MPEG video headers, from a single header up to a whole elementary stream.
 * ParseVideoHeader takes the header at the start of its data, writes to the summary its context
 * refers to, and returns a status of 1 for good, -1 for bad or 0 for undecided, with the bytes
 * consumed. The context carries the first time code from call to call, so tests on several headers
 * feed them in stream order through one context. Picture statistics take two steps: CountPictures
 * tallies the picture coding extensions and SummarisePictures turns the tallies into flags.
 * WalkVideo and ScanGatheredVideo are tested last, on streams of several headers.
 */
#include "parsers/mpeg/mpeg_video.h"

#include <gtest/gtest.h>

#include "parsers/mpeg/stream_scanners.h"
#include "records/container_record.h"
#include "support/mpeg_writer.h"

namespace zimra {
namespace {

using namespace test;

// Parses the header at the start of `bytes` into a fresh summary.
struct Parsed {
    VideoSummary summary;
    VideoHeaderResult result;
};
// The context refers to p.summary, so the parser writes straight into the struct that is returned.
// The context itself is dropped, so no call sees a first time code from an earlier one, and as it
// names no ContainerRecord, user data is passed over without being stored.
Parsed ParseOne(const ByteVector& bytes) {
    Parsed p;
    VideoHeaderContext ctx{p.summary};
    p.result = ParseVideoHeader(Bytes(bytes), ctx);
    return p;
}

// The closing group header puts a start code after the extension, as in a real stream. The
// sequence header takes 12 bytes and the extension 10 when there are no matrices.
ByteVector Mpeg2Sequence(SequenceSpec seq, SequenceExtensionSpec ext = {}) {
    return Concat({SequenceHeader(seq), SequenceExtension(ext), GopHeader({})});
}

// The group header matters here: a start code other than an extension right after the sequence
// header is what shows the stream to be MPEG-1, stored as nMpegVer 2. The bit rate counts units of
// 400 bit/s, so 2,875 gives 1,150 kbit/s; rate code 3 is 25 pictures a second, or 40,000
// microseconds each.
TEST(SequenceHeader, Mpeg1VcdSequence) {
    SequenceSpec seq{352, 288, 8, 3, 2875};
    Parsed p = ParseOne(Concat({SequenceHeader(seq), GopHeader({})}));
    EXPECT_EQ(p.result.status, 1);
    EXPECT_EQ(p.result.consumed, 12u);
    const VideoSummary& s = p.summary;
    EXPECT_EQ(s.dwWidth, 352u);
    EXPECT_EQ(s.dwHeight, 288u);
    EXPECT_EQ(s.dwFramePeriod, 40'000u);
    EXPECT_EQ(s.nBitrateAvg, 1150);
    EXPECT_EQ(s.nMpegVer, 2);
    EXPECT_EQ(s.dwSarX, 10'000u);
    EXPECT_EQ(s.dwSarY, 9'157u);
    EXPECT_EQ(s.dwDarX, 0u);
}

// In MPEG-2, code 1 means square samples and fills the sample ratio, while codes 2 to 4 give the
// shape of the whole display and fill the display ratio: 4:3, 16:9 and 2.21:1. The reserved codes
// 5 and 15 leave both at zero but do not fail the header.
TEST(SequenceHeader, Mpeg2AspectCodes) {
    const struct {
        int aspect;
        uint32_t sarX, sarY, darX, darY;
    } cases[] = {
        {1, 1, 1, 0, 0}, {2, 0, 0, 4, 3}, {3, 0, 0, 16, 9}, {4, 0, 0, 221, 100}, {5, 0, 0, 0, 0}, {15, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SequenceSpec seq;
        seq.aspect = c.aspect;
        Parsed p = ParseOne(Mpeg2Sequence(seq));
        EXPECT_EQ(p.result.status, 1) << c.aspect;
        EXPECT_EQ(p.result.consumed, 22u) << "sequence header and its extension";
        EXPECT_EQ(p.summary.nMpegVer, 3);
        EXPECT_EQ(p.summary.dwSarX, c.sarX) << c.aspect;
        EXPECT_EQ(p.summary.dwSarY, c.sarY) << c.aspect;
        EXPECT_EQ(p.summary.dwDarX, c.darX) << c.aspect;
        EXPECT_EQ(p.summary.dwDarY, c.darY) << c.aspect;
    }
}

// MPEG-1 uses the same four bits for the shape of a sample, stored in ten-thousandths against a
// dwSarX of 10,000: code 8 is 0.9157 and gives 9,157. Code 15 has no ratio and gives 0. Code 0 is
// left out because it fails the header check.
TEST(SequenceHeader, Mpeg1PelAspectTable) {
    const uint32_t expected[16] = {0,    10000, 6735,  7031,  7615,  8055,  8437,  8935,
                                   9157, 9815,  10255, 10695, 10950, 11575, 12015, 0};
    for (int code = 1; code < 16; ++code) {
        SequenceSpec seq;
        seq.aspect = code;
        Parsed p = ParseOne(Concat({SequenceHeader(seq), GopHeader({})}));
        EXPECT_EQ(p.summary.dwSarY, expected[code]) << code;
    }
}

// Periods are whole microseconds, rounded to the nearest: 24 pictures a second give 41,666.67 and
// so 41,667, and 30000/1001 give 33,366.67 and so 33,367. The codes from 9 up have no rate and
// give 0, which a reader of the summary must not divide by.
TEST(SequenceHeader, FramePeriodByRateCode) {
    const uint32_t expected[16] = {0, 41708, 41667, 40000, 33367, 33333, 20000, 16683, 16667, 0, 0, 0, 0, 0, 0, 0};
    for (int code = 1; code < 16; ++code) {
        SequenceSpec seq;
        seq.frameRate = code;
        Parsed p = ParseOne(Mpeg2Sequence(seq));
        EXPECT_EQ(p.result.status, 1) << "reserved codes still pass the check: " << code;
        EXPECT_EQ(p.summary.dwFramePeriod, expected[code]) << code;
    }
}

// The unit of 400 bit/s makes one step 0.4 kbit/s, rounded to the nearest: 1 gives 0 and 2 gives
// 1. 261,119 gives 104,447.6 and so 104,448, the last real figure; 261,120 and the largest 18-bit
// value, 262,143, give -1.
TEST(SequenceHeader, BitRateValues) {
    const struct {
        uint32_t value;
        int32_t kbps;
    } cases[] = {
        {1, 0}, {2, 1}, {2875, 1150}, {25'000, 10'000}, {261'119, 104'448}, {261'120, -1}, {262'143, -1},
    };
    for (const auto& c : cases) {
        SequenceSpec seq;
        seq.bitrateValue = c.value;
        EXPECT_EQ(ParseOne(Mpeg2Sequence(seq)).summary.nBitrateAvg, c.kbps) << c.value;
    }
}

// Each matrix adds 64 bytes: 12 + 64 = 76, and 140 with both. The flag for the second matrix comes
// after the first one, so with an intra matrix it is the last bit of byte 75 and no longer of byte
// 11.
TEST(SequenceHeader, QuantiserMatricesLengthenTheHeader) {
    const struct {
        bool intra, nonIntra;
        size_t length;
    } cases[] = {
        {false, false, 12},
        {true, false, 76},
        {false, true, 76},
        {true, true, 140},
    };
    for (const auto& c : cases) {
        SequenceSpec seq{352, 240, 12, 4, 3000};
        seq.intraMatrix = c.intra;
        seq.nonIntraMatrix = c.nonIntra;
        Parsed mpeg1 = ParseOne(Concat({SequenceHeader(seq), GopHeader({})}));
        EXPECT_EQ(mpeg1.result.status, 1);
        EXPECT_EQ(mpeg1.result.consumed, c.length);
        EXPECT_EQ(mpeg1.summary.nMpegVer, 2);
        // The extension is found after the matrices.
        Parsed mpeg2 = ParseOne(Mpeg2Sequence(seq));
        // The 10 bytes are the sequence extension; a wrong matrix length would make the parser
        // look for it in the wrong place.
        EXPECT_EQ(mpeg2.result.consumed, c.length + 10);
        EXPECT_EQ(mpeg2.summary.nMpegVer, 3);
        EXPECT_EQ(mpeg2.summary.dwFramePeriod, 33'367u);
    }
}

// The checks must come before the first store, or a rejected header would leave a size behind in
// the summary. `truncated` stays false because these headers are whole and wrong, not cut.
TEST(SequenceHeader, FailedChecksStoreNothing) {
    SequenceSpec noAspect;
    noAspect.aspect = 0;
    SequenceSpec noRate;
    noRate.frameRate = 0;
    SequenceSpec noMarker;
    noMarker.marker = false;
    const ByteVector cases[] = {
        Mpeg2Sequence(noAspect),
        Mpeg2Sequence(noRate),
        Mpeg2Sequence(noMarker),
        // An extension right after the header that is not a sequence extension.
        Concat({SequenceHeader({}), SequenceDisplayExtension(720, 576)}),
    };
    for (const ByteVector& bytes : cases) {
        Parsed p = ParseOne(bytes);
        EXPECT_EQ(p.result.status, -1);
        EXPECT_FALSE(p.result.truncated);
        EXPECT_EQ(p.summary.dwWidth, 0u);
        EXPECT_EQ(p.summary.nMpegVer, 0);
    }
}

TEST(SequenceHeader, CutAnywhereIsNotJudged) {
    ByteVector whole = Mpeg2Sequence({});
    // The header and extension need 22 bytes, and 4 more to see the next start code only for MPEG-1.
    for (size_t n = 4; n < 22; ++n) {
        // From 12 bytes on the sequence header itself is whole, but until the extension is whole
        // too the parser cannot complete an MPEG-2 header, so it answers 0 and stores nothing.
        Parsed p = ParseOne(ByteVector(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_TRUE(p.result.truncated) << n;
        EXPECT_EQ(p.result.status, 0) << n;
        EXPECT_EQ(p.summary.dwWidth, 0u) << n;
    }
}

TEST(SequenceHeader, OnlyTheFirstUsableHeaderIsStored) {
    VideoSummary summary;
    VideoHeaderContext ctx{summary};
    // Rate code 11 is reserved: the header passes with status 1 but has no frame period, so it
    // does not count as usable and the 720x576 header after it is the one stored.
    SequenceSpec reservedRate{640, 480, 2, 11};
    SequenceSpec first{720, 576};
    SequenceSpec second{352, 288};
    for (const SequenceSpec& s : {reservedRate, first, second}) {
        ByteVector b = Mpeg2Sequence(s);
        EXPECT_EQ(ParseVideoHeader(Bytes(b), ctx).status, 1);
    }
    EXPECT_EQ(summary.dwWidth, 720u);
    EXPECT_EQ(summary.dwHeight, 576u);
    EXPECT_EQ(summary.dwFramePeriod, 40'000u);
}

// The seconds leave out the picture number: 1:00:10 and picture 5 give 3,610. The last case has a
// time in range, 0:01:02, and fails through its fifth field alone; its result is 0 seconds, not
// 62.
TEST(GroupOfPictures, TimeCodes) {
    const struct {
        GopSpec gop;
        bool valid;
        int seconds;
    } cases[] = {
        {{0, 0, 0, 0}, true, 0},         {{1, 0, 10, 5}, true, 3610}, {{23, 59, 59, 24}, true, 86'399},
        {{24, 0, 0, 0}, false, 0},       {{0, 60, 0, 0}, false, 0},   {{0, 0, 60, 0}, false, 0},
        {{0, 1, 2, 3, false}, false, 0},
    };
    for (const auto& c : cases) {
        ByteVector b = GopHeader(c.gop);
        GopTime t = GopTimeSeconds(Bytes(b));
        EXPECT_EQ(t.valid, c.valid) << c.gop.hours << ":" << c.gop.minutes << ":" << c.gop.seconds;
        EXPECT_EQ(t.seconds, c.seconds);
        Parsed p = ParseOne(b);
        EXPECT_EQ(p.result.status, c.valid ? 1 : -1);
        // A bad group header is still consumed in full, so a walk can go on behind it.
        EXPECT_EQ(p.result.consumed, 8u);
    }
    ByteVector b = GopHeader({});
    EXPECT_FALSE(GopTimeSeconds(Bytes(b).first(7)).valid);
}

TEST(GroupOfPictures, RunTimeFromTheFirstGroup) {
    VideoSummary summary;
    VideoHeaderContext ctx{summary};
    auto feed = [&](GopSpec g) {
        ByteVector b = GopHeader(g);
        return ParseVideoHeader(Bytes(b), ctx).status;
    };
    EXPECT_EQ(feed({0, 0, 0}), 1);
    EXPECT_EQ(ctx.nFirstGopSec, 0);
    EXPECT_EQ(summary.dwMinRunTime, 0u);
    EXPECT_EQ(feed({1, 0, 10}), 1);
    // The run time is the latest time code less the first, in milliseconds: (3,610 - 0) * 1000.
    EXPECT_EQ(summary.dwMinRunTime, 3'610'000u);
    // A time code that restarts below the first keeps the last good figure.
    EXPECT_EQ(feed({0, 0, 0}), 1);
    EXPECT_EQ(summary.dwMinRunTime, 3'610'000u);
    EXPECT_EQ(feed({24, 0, 0}), -1);
    // A rejected time code must not replace the first one, or later differences would be taken
    // from the wrong start.
    EXPECT_EQ(ctx.nFirstGopSec, 0);

    VideoSummary late;
    VideoHeaderContext lateCtx{late};
    ByteVector g = GopHeader({0, 10, 0});
    ParseVideoHeader(Bytes(g), lateCtx);
    // From 600 seconds to 599 the difference is -1 second. In the unsigned dwMinRunTime that would
    // turn into a huge play time, so it stays 0.
    g = GopHeader({0, 9, 59});
    ParseVideoHeader(Bytes(g), lateCtx);
    EXPECT_EQ(late.dwMinRunTime, 0u) << "a decrease is not a play time";
}

TEST(UserData, CollectedOnlyWhenAsked) {
    ByteVector b = Concat({UserData("Encoder 1.0"), GopHeader({})});
    Parsed p = ParseOne(b);
    EXPECT_EQ(p.result.status, 1);
    // 4 bytes of start code and 11 of text, consumed although no record was given to store them.
    EXPECT_EQ(p.result.consumed, 15u);

    ContainerRecord c;
    VideoSummary s;
    VideoHeaderContext ctx{s, -1, &c};
    VideoHeaderResult r = ParseVideoHeader(Bytes(b), ctx);
    EXPECT_EQ(r.consumed, 15u);
    ASSERT_EQ(c.nUserDataLen, 11);
    EXPECT_EQ(std::string(c.UserData.begin(), c.UserData.begin() + 11), "Encoder 1.0");

    // Without a following start code the block runs to the end of the data.
    ByteVector tail = UserData("tail");
    r = ParseVideoHeader(Bytes(tail), ctx);
    EXPECT_EQ(r.consumed, 8u);
    // The second block is added behind the first, 11 + 4 = 15, without the start codes.
    EXPECT_EQ(c.nUserDataLen, 15);
}

TEST(UserData, StopsAtItsCapacity) {
    ContainerRecord c;
    ByteVector big = UserData(std::string(10'000, 'x'));
    // The return value is the size of the block in the stream, not what was stored. It stays the
    // same once the record is full, so that the caller still steps over the whole block.
    EXPECT_EQ(CollectUserData(Bytes(big), c), big.size());
    EXPECT_EQ(CollectUserData(Bytes(big), c), big.size());
    EXPECT_EQ(c.nUserDataLen, static_cast<int>(kUserDataMax));
    EXPECT_EQ(CollectUserData(Bytes(big), c), big.size());
    EXPECT_EQ(c.nUserDataLen, static_cast<int>(kUserDataMax));
}

// Puts a display extension and user data between the headers, which the picture count has to step
// over. The pictures are written once for each of the two groups, so tallies come out at twice the
// number given here. `extension` must be set before its `progressive` member is reached.
ByteVector InterlacedStream(std::vector<PictureCodingSpec> pictures, bool progressiveSequence = false) {
    VideoStreamSpec v;
    v.extension = SequenceExtensionSpec{};
    v.extension->progressive = progressiveSequence;
    v.displayExtension = true;
    v.userData = "extensions and user data between headers";
    v.gops = {GopSpec{}, GopSpec{0, 0, 1}};
    v.pictures = std::move(pictures);
    return VideoElementaryStream(v);
}

// The first number is the extension id, 8 for a picture coding extension; the second is the
// structure, 1 for a top field, 2 for a bottom field and 3 for a frame. The pull-down case shows 3
// + 2 + 3 + 2 = 10 fields for 4 pictures, and there the field order flags stay clear. The
// composite case has a longer extension but must give the same flags as plain top-first frames.
TEST(PictureStatistics, FlagsFromThePictureStructure) {
    const PictureCodingSpec tff{8, 3, true}, bff{8, 3, false};
    const PictureCodingSpec top{8, 1}, bottom{8, 2};
    const PictureCodingSpec tffRepeat{8, 3, true, true}, bffRepeat{8, 3, false, true};
    const PictureCodingSpec progressive{8, 3, false, false, true};
    const PictureCodingSpec composite{8, 3, true, false, false, true};
    const struct {
        const char* name;
        std::vector<PictureCodingSpec> pictures;
        bool progressiveSequence;
        Mpeg2Flags expected;
    } cases[] = {
        {"top field first", {tff, tff, tff}, false, {1, 1, 1, 0, 0, 0}},
        {"bottom field first", {bff, bff}, false, {1, 1, 0, 1, 0, 0}},
        {"both field orders", {tff, bff, tff}, false, {1, 1, 1, 1, 0, 0}},
        {"field pictures", {top, bottom, top, bottom}, false, {1, 1, 0, 0, 1, 0}},
        {"3:2 pull-down", {tffRepeat, bff, bffRepeat, tff}, false, {1, 1, 0, 0, 0, 1}},
        {"progressive sequence", {progressive, progressive}, true, {1, 0, 0, 0, 0, 0}},
        {"composite display fields", {composite, composite, composite}, false, {1, 1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ByteVector es = InterlacedStream(c.pictures, c.progressiveSequence);
        PictureStats stats = CountPictures(Bytes(es));
        EXPECT_EQ(stats.nPictures, static_cast<int>(2 * c.pictures.size())) << c.name;
        Mpeg2Flags f = SummarisePictures(stats);
        EXPECT_EQ(f.bPresent, c.expected.bPresent) << c.name;
        EXPECT_EQ(f.bInterlaced, c.expected.bInterlaced) << c.name;
        EXPECT_EQ(f.bTff, c.expected.bTff) << c.name;
        EXPECT_EQ(f.bBff, c.expected.bBff) << c.name;
        EXPECT_EQ(f.bPpf, c.expected.bPpf) << c.name;
        EXPECT_EQ(f.b32Pulldown, c.expected.b32Pulldown) << c.name;
    }
}

// The structure sits in bits 2 and 3 of the key, with the two field flags below: a frame gives 12
// with both clear and 15 with both set, a top field gives 4. Each is counted twice, once for each
// group. Key 15 shows its first field again, hence three fields in the pattern ABA.
TEST(PictureStatistics, KeysAndCadence) {
    ByteVector es = InterlacedStream({{8, 3, true, true}, {8, 1}, {8, 3, false, false}});
    PictureStats s = CountPictures(Bytes(es));
    EXPECT_TRUE(s.bInterlacedSeq);
    EXPECT_EQ(s.count[15], 2);
    EXPECT_EQ(s.count[4], 2);
    EXPECT_EQ(s.count[12], 2);
    EXPECT_EQ(kFieldCadence[15].count, 3);
    EXPECT_EQ(kFieldCadence[15].pattern, "ABA");
    EXPECT_EQ(kFieldCadence[29].count, 2);
    EXPECT_EQ(kFieldCadence[30].count, 0);
}

TEST(PictureStatistics, PullDownNeedsTwoAndAHalfFieldsPerPicture) {
    // Two of five repeated: 12 fields for 5 pictures, within an eighth of 12.5.
    ByteVector near =
        InterlacedStream({{8, 3, true, true}, {8, 3, false}, {8, 3, false, true}, {8, 3, true}, {8, 3, true}});
    // An eighth of 12.5 is about 1.56, and 12 fields are just 0.5 away.
    EXPECT_EQ(SummarisePictures(CountPictures(Bytes(near))).b32Pulldown, 1);
    // One of eight repeated: 17 fields for 8 pictures against 20, more than an eighth away.
    std::vector<PictureCodingSpec> oneRepeat(8, PictureCodingSpec{8, 3, false});
    oneRepeat[0] = {8, 3, true, true};
    ByteVector far = InterlacedStream(oneRepeat);
    // An eighth of 20 is 2.5, and 17 is 3 away. Without pull-down the field order decides, and the
    // seven unrepeated bottom-first frames set bBff.
    Mpeg2Flags f = SummarisePictures(CountPictures(Bytes(far)));
    EXPECT_EQ(f.b32Pulldown, 0);
    EXPECT_EQ(f.bTff, 0) << "the repeated picture does not count as a top-first frame";
    EXPECT_EQ(f.bBff, 1);
}

// MPEG-1 pictures have no picture coding extension, so nothing is tallied and bPresent stays 0,
// which keeps "no MPEG-2 data" apart from "progressive".
TEST(PictureStatistics, NoExtensionsNoRecord) {
    VideoStreamSpec mpeg1;
    mpeg1.sequence = {352, 288, 8, 3, 2875};
    mpeg1.pictures = std::vector<PictureCodingSpec>(4);
    ByteVector es = VideoElementaryStream(mpeg1);
    PictureStats s = CountPictures(Bytes(es));
    EXPECT_EQ(s.nPictures, 0);
    Mpeg2Flags f = SummarisePictures(s);
    EXPECT_EQ(f.bPresent, 0);
    EXPECT_EQ(f.bInterlaced, 0);

    // A picture coding extension with another id is skipped, not counted.
    ByteVector other = InterlacedStream({{7, 3, true}});
    EXPECT_EQ(CountPictures(Bytes(other)).nPictures, 0);
}

TEST(WalkVideo, ElementaryStreamNeedsThreeGoodHeaders) {
    SequenceSpec seq;
    // Sequence, user data and group headers each count towards the three. One bad header, the hour
    // 24 in the fourth case, is enough to refuse a stream that has its three good ones. Pictures
    // and slices add nothing, however many there are.
    const struct {
        ByteVector bytes;
        bool elementary;
    } cases[] = {
        {Concat({SequenceHeader(seq), GopHeader({})}), false},
        {Concat({SequenceHeader(seq), GopHeader({}), GopHeader({})}), true},
        {Concat({SequenceHeader(seq), UserData("x"), GopHeader({})}), true},
        {Concat({SequenceHeader(seq), GopHeader({}), GopHeader({}), GopHeader({24})}), false},
        {Concat({PictureHeader(0), Slice(1, 100), Slice(2, 100), Slice(3, 100)}), false},
    };
    for (const auto& c : cases) {
        VideoSummary s;
        VideoHeaderContext ctx{s};
        Mpeg2Flags f;
        EXPECT_EQ(WalkVideo(Bytes(c.bytes), ctx, f), c.elementary);
    }
}

TEST(WalkVideo, GatheredVideoFillsTheMpegSource) {
    VideoStream v;
    ByteVector es = InterlacedStream({{8, 3, true}, {8, 3, true}});
    v.data.Append(Bytes(es));
    ScanGatheredVideo(v);
    const VideoSummary& s = v.summary[kVideoMpeg];
    EXPECT_EQ(s.nMpegVer, 3);
    EXPECT_EQ(s.dwWidth, 720u);
    // The two groups of the stream are stamped 0:00:00 and 0:00:01, which makes 1,000 ms.
    EXPECT_EQ(s.dwMinRunTime, 1000u);
    EXPECT_EQ(v.mpeg2.bTff, 1);
    EXPECT_EQ(v.mpeg4.bPresent, 0);
    // The results go to the MPEG entry alone; the entry for the AVI stream header must stay
    // untouched.
    EXPECT_EQ(v.summary[kVideoAviStream].dwWidth, 0u);
}

}  // namespace
}  // namespace zimra
