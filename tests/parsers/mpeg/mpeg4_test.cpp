/*
 * Tests the MPEG-4 visual code at three levels: the bit-width helper, ParseVol on single layers,
 * and ScanMpeg4 on whole buffers. ParseVol fills a VolHeader that the caller keeps, so one start
 * code's fields influence how the next ones are judged. ScanMpeg4 weighs good start codes against
 * bad ones and ignores those near the end of the buffer. ScanWithParseVol restates that rule
 * plainly on top of ParseVol, and random streams are run through both to show that they agree.
 */
#include <gtest/gtest.h>
#include <random>

#include "parsers/mpeg/mpeg4_video.h"
#include "parsers/mpeg/start_code.h"
#include "support/mpeg_writer.h"

namespace zimra {
namespace {

using namespace test;

// The result is the position of the highest set bit, so it steps up at powers of two: 15 needs 4
// bits, 16 needs 5. The value 29'999 is the largest increment below a resolution of 30'000 and
// takes 15 bits.
TEST(BitsFor, CountsBinaryDigits) {
    const struct {
        uint32_t value;
        unsigned bits;
    } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {15, 4}, {16, 5}, {24, 5}, {29'999, 15}, {0xFFFFFFFF, 32},
    };
    for (const auto& c : cases) EXPECT_EQ(BitsFor(c.value), c.bits) << c.value;
}

VolSpec Simple() { return VolSpec{}; }
VolSpec AdvancedSimple(int verid) {
    VolSpec v;
    v.verid = verid;
    v.objectType = 17;
    v.lowDelay = false;
    return v;
}

TEST(ScanMpeg4, LayerFlags) {
    VolSpec qpel = AdvancedSimple(2);
    qpel.quarterSample = true;
    VolSpec gmc = AdvancedSimple(2);
    gmc.sprite = 2;
    gmc.warpingPoints = 2;
    VolSpec staticSprite = AdvancedSimple(2);
    staticSprite.sprite = 1;
    VolSpec reservedSprite = AdvancedSimple(2);
    reservedSprite.sprite = 3;
    VolSpec noControl = Simple();
    // Without control parameters the stream does not say whether it is low delay, and the scan
    // then reports B-VOPs as possible, though the same layer with them gives 0.
    noControl.volControl = false;
    VolSpec noIdentifier = Simple();
    noIdentifier.verid = 0;
    VolSpec complexity = Simple();
    // ParseVol fails on such a layer, yet its fields stay in the record, so the VOPs after it
    // still count as good and outweigh the few bad codes.
    complexity.complexityEstimationDisable = false;
    VolSpec matrices = AdvancedSimple(2);
    matrices.quantType = true;
    matrices.intraMatrix = true;
    matrices.quarterSample = true;
    VolSpec extras = AdvancedSimple(5);
    extras.aspect = 15;
    extras.vbvParameters = true;
    extras.fixedRate = true;
    extras.resolution = 30'000;
    extras.fixedIncrement = 1001;
    extras.dataPartitioned = true;
    extras.quarterSample = true;

    const struct {
        const char* name;
        VolSpec vol;
        Mpeg4Flags expected;  // present, B-VOPs, quarter pel, GMC
    } cases[] = {
        {"simple profile, low delay", Simple(), {1, 0, 0, 0}},
        {"advanced simple, version 2", AdvancedSimple(2), {1, 1, 0, 0}},
        {"version 5 layer", AdvancedSimple(5), {1, 1, 0, 0}},
        {"version 4 layer", AdvancedSimple(4), {1, 1, 0, 0}},
        {"reserved version 3", AdvancedSimple(3), {0, 0, 0, 0}},
        {"reserved version 6", AdvancedSimple(6), {0, 0, 0, 0}},
        {"reserved version 15", AdvancedSimple(15), {0, 0, 0, 0}},
        {"no layer identifier", noIdentifier, {1, 0, 0, 0}},
        {"quarter pel", qpel, {1, 1, 1, 0}},
        {"global motion compensation", gmc, {1, 1, 0, 1}},
        {"static sprite", staticSprite, {1, 1, 0, 0}},
        {"reserved sprite mode", reservedSprite, {0, 0, 0, 0}},
        {"no control parameters: low delay not declared", noControl, {1, 1, 0, 0}},
        {"complexity estimation: later start codes still count", complexity, {1, 0, 0, 0}},
        {"matrix ended by a zero value", matrices, {1, 1, 1, 0}},
        {"aspect, vbv, fixed rate and partitioning fields", extras, {1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        ByteVector stream = Mpeg4Stream(c.vol, 40, 100);
        // Starting from 9, a value no case expects, shows that the scan writes all four flags,
        // also when it finds nothing.
        Mpeg4Flags f{9, 9, 9, 9};
        ScanMpeg4(Bytes(stream), f);
        EXPECT_EQ(f.bPresent, c.expected.bPresent) << c.name;
        EXPECT_EQ(f.bBvop, c.expected.bBvop) << c.name;
        EXPECT_EQ(f.bQpel, c.expected.bQpel) << c.name;
        EXPECT_EQ(f.bGmc, c.expected.bGmc) << c.name;
    }
}

// Parses the layer at the start of the bytes.
bool Parse(const ByteVector& bytes, VolHeader& vol) {
    BitReader bits{Bytes(bytes)};
    return ParseVol(bits, vol);
}

TEST(ParseVol, FieldsAfterTheVariableWidthParts) {
    VolSpec a;
    // The fixed increment is as wide as the largest value below the resolution: 16 gives
    // BitsFor(15), 4 bits. Width and height come after it, so a wrong width of this field would
    // garble them.
    a.fixedRate = true;
    a.resolution = 16;  // a 4-bit fixed increment
    a.fixedIncrement = 9;
    a.width = 704;
    a.height = 480;
    VolSpec b = AdvancedSimple(2);
    b.aspect = 15;
    b.vbvParameters = true;
    b.width = 1920;
    b.height = 1088;
    VolSpec c = Simple();
    c.fixedRate = true;
    // Here BitsFor(0) would give 0 bits, but the field is never narrower than one, so the parser
    // needs a minimum of 1.
    c.resolution = 1;  // the increment still takes one bit
    c.width = 8;
    c.height = 8190;
    for (const VolSpec& spec : {a, b, c}) {
        VolHeader vol;
        EXPECT_TRUE(Parse(VideoObjectLayer(spec), vol));
        EXPECT_EQ(vol.width, spec.width);
        EXPECT_EQ(vol.height, spec.height);
        EXPECT_EQ(vol.vop_time_increment_resolution, spec.resolution);
        // This flag lies behind the picture size, so it also shows that the reader is still in
        // step there.
        EXPECT_EQ(vol.complexity_estimation_disable, 1);
    }
}

TEST(ParseVol, FailingLayers) {
    VolSpec brokenMarker;
    brokenMarker.breakMarker = true;
    VolSpec wrongLayerCode;
    wrongLayerCode.layerStartCode = 0x130;
    VolSpec zeroResolution;
    zeroResolution.resolution = 0;
    zeroResolution.fixedRate = true;
    VolSpec complexity;
    complexity.complexityEstimationDisable = false;
    const struct {
        const char* name;
        VolSpec spec;
    } cases[] = {
        {"marker bit 0", brokenMarker},
        {"not a layer start code", wrongLayerCode},
        {"zero time increment resolution", zeroResolution},
        {"complexity estimation header", complexity},
    };
    for (const auto& c : cases) {
        VolHeader vol;
        EXPECT_FALSE(Parse(VideoObjectLayer(c.spec), vol)) << c.name;
        // A false return does not mean an untouched record: callers that keep one VolHeader across
        // start codes see the failed layer's fields.
        EXPECT_EQ(vol.verid, 1) << c.name << ": the fields are read all the same";
    }
}

TEST(ParseVol, OtherStartCodesKeepTheLayer) {
    VolHeader vol;
    ASSERT_TRUE(Parse(VideoObjectLayer(AdvancedSimple(2)), vol));
    // A copy is needed because Parse writes into vol itself; the codes below must return true and
    // leave these fields as they were.
    VolHeader before = vol;
    for (const ByteVector& b : {Vop(20), VisualObjectSequence(), ByteVector{0, 0, 1, 0xB2, 'x'}}) {
        EXPECT_TRUE(Parse(b, vol));
        EXPECT_EQ(vol.verid, before.verid);
        EXPECT_EQ(vol.low_delay, before.low_delay);
    }
    // A layer cut short fails without reading past its bytes.
    ByteVector layer = VideoObjectLayer(AdvancedSimple(2));
    // Lengths run from 0, an empty buffer, to two bytes less than the whole layer. Each gets a
    // fresh VolHeader, so nothing carries over from the previous cut.
    for (size_t n = 0; n < layer.size() - 1; ++n) {
        VolHeader cut;
        EXPECT_FALSE(Parse(ByteVector(layer.begin(), layer.begin() + static_cast<std::ptrdiff_t>(n)), cut)) << n;
    }
}

TEST(ParseVol, QuantiserMatrixEndsAtAZeroValueOrAfterSixtyFour) {
    // The fields after the matrix are read from the right place only when it
    // took exactly its own values.
    for (int values = 0; values <= 64; ++values) {
        // The quarter-sample and partitioning flags follow the matrix in the layer. Were one value
        // too many or too few consumed, the reader would be eight bits off and these flags would
        // come from the wrong place.
        VolSpec v = AdvancedSimple(2);
        v.quantType = true;
        v.intraMatrix = true;
        v.intraMatrixValues = values;
        v.quarterSample = true;
        v.dataPartitioned = true;
        const ByteVector layer = VideoObjectLayer(v);
        VolHeader vol;
        ASSERT_TRUE(Parse(layer, vol)) << values;
        EXPECT_EQ(vol.quant_type, 1) << values;
        EXPECT_EQ(vol.quarter_sample, 1) << values;
        EXPECT_EQ(vol.data_partitioned, 1) << values;
        // Cut inside or right after the matrix: the parse fails, past no byte.
        for (size_t n = layer.size() - 8; n < layer.size() - 1; ++n) {
            VolHeader cut;
            EXPECT_FALSE(Parse(ByteVector(layer.begin(), layer.begin() + static_cast<std::ptrdiff_t>(n)), cut))
                << values << " cut at " << n;
        }
    }
}

TEST(ParseVol, BinaryOnlyShape) {
    VolSpec v = AdvancedSimple(2);
    // A binary-only layer carries no picture size, so width stays 0 even though the parse
    // succeeds.
    v.shape = 2;
    VolHeader vol;
    EXPECT_TRUE(Parse(VideoObjectLayer(v), vol));
    EXPECT_EQ(vol.video_object_layer_shape, 2);
    EXPECT_EQ(vol.width, 0);
}

TEST(ScanMpeg4, StartCodesNearTheEndAreNotExamined) {
    ByteVector small = Mpeg4Stream(Simple(), 8, 100);
    // At 1,024 bytes or fewer even a start code at offset 0 has no more than the margin behind it,
    // so none is examined.
    ASSERT_LT(small.size(), 1025u);
    Mpeg4Flags f;
    ScanMpeg4(Bytes(small), f);
    EXPECT_EQ(f.bPresent, 0);

    // The two start codes before the layer count as bad, so more than 17 must
    // count as good: the two of the layer and 16 VOPs. Each VOP is 104 bytes,
    // so the last nine lie within the 1,024-byte margin.
    const struct {
        int vops;
        int present;
    } cases[] = {{24, 0}, {25, 1}};
    for (const auto& c : cases) {
        // With 24 VOPs, 15 lie before the margin; with the two layer codes that makes 17 good,
        // which is not more than 17. With 25 it is 18, and the stream is recognised. A refused
        // stream must clear the B-VOP flag too.
        ByteVector s = Mpeg4Stream(AdvancedSimple(2), c.vops, 100);
        ScanMpeg4(Bytes(s), f);
        EXPECT_EQ(f.bPresent, c.present) << c.vops;
        EXPECT_EQ(f.bBvop, c.present) << c.vops;
    }
}

// The scan as ParseVol judges each start code in turn, one layer record kept
// through the whole buffer.
Mpeg4Flags ScanWithParseVol(Bytes data) {
    Mpeg4Flags flags;
    VolHeader vol;
    int good = 0, bad = 0;
    // The test for kNoStartCode comes first, so the subtraction is done only with a real position.
    // Searching on from pos + 1 finds the next code wherever it starts, without trusting any unit
    // length.
    for (size_t pos = FindStartCode(data, 0); pos != kNoStartCode && data.size() - pos > kVolScanMargin;
         pos = FindStartCode(data, pos + 1)) {
        BitReader bits(data.subspan(pos));
        // ParseVol runs first and updates vol even when it fails, so a bad layer also affects the
        // codes after it. For a start code that is not a layer it returns true, and the sprite
        // mode and verid kept from earlier decide.
        if (ParseVol(bits, vol) && vol.sprite_enable != kSpriteReserved && IsKnownVerid(vol.verid)) {
            flags = {1, vol.low_delay == 0 ? 1 : 0, vol.quarter_sample ? 1 : 0,
                     vol.sprite_enable == kSpriteGmc ? 1 : 0};
            ++good;
        } else {
            flags.bPresent = 0;
            ++bad;
        }
    }
    // With 2 bad codes more than 17 good ones are needed; with none bad, at least 2. The last good
    // code supplies the other flags, and a failed vote returns them all cleared.
    return good > 8 * bad + 1 ? Mpeg4Flags{1, flags.bBvop, flags.bQpel, flags.bGmc} : Mpeg4Flags{};
}

TEST(ScanMpeg4, JudgesEveryStartCodeAsParseVolDoes) {
    // Layers of many kinds among VOPs, with now and then a video object start
    // code followed by other bytes: its fields, read from those bytes, are
    // what the later VOPs are judged by.
    std::mt19937 rng(2024);
    // The generator has a fixed seed and its raw output is reduced with %, so a failing round can
    // be repeated exactly. These counters record how often each flag came up.
    int present = 0, qpel = 0, bvop = 0, gmc = 0;
    for (int round = 0; round < 400; ++round) {
        VolSpec spec = AdvancedSimple(static_cast<int>(rng() % 3) == 0 ? 1 : 2);
        spec.volControl = rng() % 2;
        spec.lowDelay = rng() % 2;
        spec.quarterSample = rng() % 2;
        spec.sprite = static_cast<int>(rng() % 3);
        spec.warpingPoints = spec.sprite ? 1 : 0;
        spec.shape = rng() % 5 == 0 ? 2 : 0;
        ByteVector stream = Concat({VisualObjectSequence(), VideoObjectLayer(spec)});
        const int vops = 20 + static_cast<int>(rng() % 60);
        for (int i = 0; i < vops; ++i) {
            if (rng() % 12 == 0) {
                // The last byte, 0x00 to 0x1F, makes this a video object start code, and 8 to 207
                // random bytes follow in place of a real layer.
                ByteVector other = {0, 0, 1, static_cast<uint8_t>(rng() % 0x20)};
                for (size_t n = 8 + rng() % 200; n > 0; --n) other.push_back(static_cast<uint8_t>(rng()));
                Extend(stream, other);
            } else if (rng() % 20 == 0) {
                Extend(stream, VideoObjectLayer(spec));
            } else {
                Extend(stream, Vop(10 + rng() % 100));
            }
        }
        // The padding is one byte longer than the margin, so each start code written above is
        // examined. Zeros alone add no further start code.
        stream.resize(stream.size() + kVolScanMargin + 1, 0x00);
        const Mpeg4Flags expected = ScanWithParseVol(Bytes(stream));
        Mpeg4Flags f;
        ScanMpeg4(Bytes(stream), f);
        ASSERT_EQ(f.bPresent, expected.bPresent) << round;
        ASSERT_EQ(f.bBvop, expected.bBvop) << round;
        ASSERT_EQ(f.bQpel, expected.bQpel) << round;
        ASSERT_EQ(f.bGmc, expected.bGmc) << round;
        present += f.bPresent, qpel += f.bQpel, bvop += f.bBvop, gmc += f.bGmc;
    }
    // The rounds reach every outcome.
    EXPECT_GT(present, 0);
    // At least one round must be refused as well, otherwise the bad-code side of the vote would go
    // untested.
    EXPECT_LT(present, 400);
    EXPECT_GT(qpel, 0);
    EXPECT_GT(bvop, 0);
    EXPECT_GT(gmc, 0);
}

TEST(ScanMpeg4, OtherDataIsNotMpeg4) {
    VideoStreamSpec mpeg2;
    mpeg2.extension = SequenceExtensionSpec{};
    mpeg2.gops = std::vector<GopSpec>(20);
    mpeg2.pictures = std::vector<PictureCodingSpec>(5);
    const ByteVector cases[] = {
        VideoElementaryStream(mpeg2),
        ByteVector(4096, 0x00),
        ByteVector(4096, 0xFF),
        Filler(4096),
    };
    for (const ByteVector& b : cases) {
        // All flags start at 1 so that the scan has to clear them. The 4,096-byte buffers are
        // longer than the margin, so they are not refused merely for being short.
        Mpeg4Flags f{1, 1, 1, 1};
        ScanMpeg4(Bytes(b), f);
        EXPECT_EQ(f.bPresent, 0);
        EXPECT_EQ(f.bBvop, 0);
        EXPECT_EQ(f.bQpel, 0);
        EXPECT_EQ(f.bGmc, 0);
    }
}

}  // namespace
}  // namespace zimra
