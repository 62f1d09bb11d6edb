/*
 * Checks how GStreamer caps are translated into lists of major and minor type pairs. Caps are
 * written as text, parsed and passed to MapCaps with a pin side and a filter role, since the same
 * caps can give different types for different roles. The order of a list matters as much as its
 * content, so the main table states how each list begins, what else it holds and what it must not
 * hold. The other tests look at long lists, raw formats and the origin kept with each type.
 */
#include "platform/media/caps_mapping.h"

#include <algorithm>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "parsers/codecdb/guid_naming.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_test_env.h"

namespace zimra::media {
namespace {

// Fcc takes a code as four characters and Tag takes it as a number; both end in FourccSubtype, so
// video codes and audio tags become subtypes in the same way.
Guid Fcc(const char* code) { return FourccSubtype(FourccCode(code)); }
Guid Tag(uint32_t tag) { return FourccSubtype(tag); }

// Maps caps given as text and keeps only the type pairs, without their origin. The defaults are
// the input of a decoder; the table passes side and role explicitly.
std::vector<MediaTypePair> Map(const char* caps, PinSide side = PinSide::Input, FilterRole role = FilterRole::Decoder) {
    GstCaps* c = gst_caps_from_string(caps);
    EXPECT_NE(c, nullptr) << caps;
    std::vector<MediaTypePair> out;
    for (const MappedType& m : MapCaps(c, side, role)) out.push_back(m.type);
    // MapCaps is given the caps without giving up the reference, so it is released here.
    if (c) gst_caps_unref(c);
    return out;
}

bool Has(const std::vector<MediaTypePair>& types, const MediaTypePair& t) {
    return std::find(types.begin(), types.end(), t) != types.end();
}

// Gives types.size() when the pair is absent, so a caller has to compare the result with the size
// before trusting it as an index.
size_t Position(const std::vector<MediaTypePair>& types, const MediaTypePair& t) {
    return static_cast<size_t>(std::find(types.begin(), types.end(), t) - types.begin());
}

// One row of the main table. The list may be longer than first and includes together: extra types
// are accepted unless excludes names them.
struct MappingCase {
    const char* caps;
    PinSide side;
    FilterRole role;
    std::vector<MediaTypePair> first;     // the list begins with these, in order
    std::vector<MediaTypePair> includes;  // and holds these somewhere
    std::vector<MediaTypePair> excludes;
};

class CapsMapping : public ::testing::Test {
protected:
    void SetUp() override { zimra::test::RequireMediaFramework(); }
};

TEST_F(CapsMapping, GivesTheTypesOfEachKindOfCaps) {
    const PinSide in = PinSide::Input;
    const PinSide out = PinSide::Output;
    const FilterRole demuxer = FilterRole::Demuxer;
    const FilterRole decoder = FilterRole::Decoder;
    // The rows show the rules by contrast. AVI caps give kSubtypeAvi on a demuxer's input but a
    // subtype of their own on a decoder's. A field with several values gives the types of each:
    // mpegversion {1,2} yields both system subtypes. The four raw formats YV12, BGRx, NV12 and
    // RGB16 give four pairs in that order, with kGuidNull for NV12. Raw video without a format
    // gives that open pair alone.
    const MappingCase cases[] = {
        // Containers, on a demuxer's input only.
        {"video/x-msvideo", in, demuxer, {{kMajorStream, kSubtypeAvi}}, {}, {}},
        {"audio/x-wav", in, demuxer, {{kMajorStream, kSubtypeWave}}, {}, {}},
        {"video/mpeg, mpegversion=(int){1,2}, systemstream=(boolean)true",
         in,
         demuxer,
         {{kMajorStream, kSubtypeMpeg1System}, {kMajorStream, kSubtypeMpeg2Program}},
         {},
         {}},
        {"video/mpegts, systemstream=(boolean)true", in, demuxer, {{kMajorStream, kSubtypeMpeg2Transport}}, {}, {}},
        {"video/x-msvideo",
         in,
         decoder,
         {{kMajorVideo, OwnSubtypeOf("video/x-msvideo")}},
         {},
         {{kMajorStream, kSubtypeAvi}}},
        {"video/mpeg, systemstream=(boolean)true, mpegversion=(int)2",
         out,
         demuxer,
         {},
         {},
         {{kMajorStream, kSubtypeMpeg2Program}}},
        // Compressed streams: the fixed types, then the RIFF codes.
        {"video/mpeg, mpegversion=(int)1, systemstream=(boolean)false",
         in,
         decoder,
         {{kMajorVideo, kSubtypeMpeg1Payload}},
         {{kMajorVideo, Fcc("MPG1")}},
         {{kMajorVideo, kSubtypeMpeg2Video}}},
        {"video/mpeg, mpegversion=(int)2, systemstream=(boolean)false",
         in,
         decoder,
         {{kMajorVideo, kSubtypeMpeg2Video}},
         {{kMajorVideo, Fcc("MPG2")}},
         {{kMajorVideo, kSubtypeMpeg1Payload}}},
        {"video/x-xvid", in, decoder, {{kMajorVideo, Fcc("XVID")}}, {}, {}},
        {"video/x-3ivx", in, decoder, {{kMajorVideo, Fcc("3IV2")}}, {}, {}},
        {"video/x-divx, divxversion=(int)5",
         in,
         decoder,
         {},
         {{kMajorVideo, Fcc("DX50")}},
         {{kMajorVideo, Fcc("DIV3")}}},
        {"video/x-msmpeg, msmpegversion=(int)43",
         in,
         decoder,
         {},
         {{kMajorVideo, Fcc("MP43")}},
         {{kMajorVideo, Fcc("MP42")}}},
        {"video/x-h264", in, decoder, {{kMajorVideo, Fcc("H264")}}, {{kMajorVideo, Fcc("AVC1")}}, {}},
        {"image/jpeg", in, decoder, {{kMajorVideo, Fcc("MJPG")}, {kMajorVideo, Fcc("JPEG")}}, {}, {}},
        {"audio/mpeg, mpegversion=(int)1, layer=(int)3",
         in,
         decoder,
         {{kMajorAudio, Tag(0x0055)}},
         {},
         {{kMajorAudio, Tag(0x0050)}}},
        {"audio/mpeg, mpegversion=(int)1, layer=(int)[1,2]",
         in,
         decoder,
         {{kMajorAudio, Tag(0x0050)}},
         {},
         {{kMajorAudio, Tag(0x0055)}}},
        {"audio/x-ac3",
         in,
         decoder,
         {{kMajorAudio, kSubtypeDolbyAc3}, {kMajorMpeg2Pes, kSubtypeDolbyAc3}, {kMajorAudio, Tag(0x2000)}},
         {},
         {}},
        {"audio/x-private1-ac3",
         in,
         decoder,
         {{kMajorAudio, kSubtypeDolbyAc3}, {kMajorMpeg2Pes, kSubtypeDolbyAc3}, {kMajorAudio, Tag(0x2000)}},
         {},
         {}},
        {"audio/x-dts", in, decoder, {{kMajorAudio, kSubtypeDts}, {kMajorAudio, Tag(0x2001)}}, {}, {}},
        {"audio/mpeg, mpegversion=(int)4", in, decoder, {{kMajorAudio, Tag(0x00FF)}}, {}, {}},
        {"audio/x-lpcm", in, decoder, {{kMajorAudio, kSubtypeDvdLpcm}}, {}, {}},
        {"audio/x-adpcm, layout=(string)microsoft", in, decoder, {{kMajorAudio, Tag(0x0002)}}, {}, {}},
        // Uncompressed types.
        {"video/x-raw, format=(string)I420", out, decoder, {{kMajorVideo, Fcc("IYUV")}}, {}, {}},
        {"video/x-raw, format=(string){ YV12, BGRx, NV12, RGB16 }",
         out,
         decoder,
         {{kMajorVideo, Fcc("YV12")},
          {kMajorVideo, kSubtypeRgb32},
          {kMajorVideo, kGuidNull},
          {kMajorVideo, kSubtypeRgb565}},
         {},
         {}},
        {"video/x-raw", out, decoder, {{kMajorVideo, kGuidNull}}, {}, {}},
        {"video/x-raw(memory:GLMemory), format=(string)I420", out, decoder, {{kMajorVideo, Fcc("IYUV")}}, {}, {}},
        {"audio/x-raw, format=(string)F32LE", out, decoder, {{kMajorAudio, kSubtypePcm}}, {}, {}},
        {"ANY", in, FilterRole::Sink, {{kGuidNull, kGuidNull}}, {}, {}},
        // Caps nothing names get a type of their own, of their major type.
        {"application/x-zimra-test", in, decoder, {{kMajorStream, OwnSubtypeOf("application/x-zimra-test")}}, {}, {}},
        {"audio/x-zimra-test", in, decoder, {{kMajorAudio, OwnSubtypeOf("audio/x-zimra-test")}}, {}, {}},
        // Uncompressed first; no type twice.
        {"video/x-xvid; video/x-raw, format=(string)I420; video/x-xvid",
         in,
         decoder,
         {{kMajorVideo, Fcc("IYUV")}, {kMajorVideo, Fcc("XVID")}},
         {},
         {}},
        {"audio/x-ac3; audio/x-private1-ac3",
         in,
         decoder,
         {{kMajorAudio, kSubtypeDolbyAc3}, {kMajorMpeg2Pes, kSubtypeDolbyAc3}, {kMajorAudio, Tag(0x2000)}},
         {},
         {}},
    };
    for (const MappingCase& c : cases) {
        std::vector<MediaTypePair> types = Map(c.caps, c.side, c.role);
        // Stops the test if the list is too short, because the loop below indexes it by the
        // positions of first.
        ASSERT_GE(types.size(), c.first.size()) << c.caps;
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(types[i], c.first[i]) << c.caps << " type " << i << " is " << types[i].minor.RegistryText();
        for (const MediaTypePair& t : c.includes)
            EXPECT_TRUE(Has(types, t)) << c.caps << " lacks " << t.minor.RegistryText();
        for (const MediaTypePair& t : c.excludes)
            EXPECT_FALSE(Has(types, t)) << c.caps << " has " << t.minor.RegistryText();
        // Compares every pair of entries once. This is what proves that repeated caps are merged,
        // such as the two AC-3 names in the last row, which both lead to the same three types.
        for (size_t i = 0; i < types.size(); ++i)
            for (size_t j = i + 1; j < types.size(); ++j) EXPECT_FALSE(types[i] == types[j]) << c.caps;
    }
    // Empty caps are checked apart from the table, where an empty first would accept a list of any
    // length. They differ from ANY, which gives one pair of two null GUIDs.
    EXPECT_TRUE(Map("EMPTY").empty());
}

TEST_F(CapsMapping, MostCommonFourccsComeFirst) {
    // MPEG-4 part 2 is known by dozens of FourCCs; the common ones lead, in this order.
    std::vector<MediaTypePair> types =
        Map("video/mpeg, mpegversion=(int)4, systemstream=(boolean)false; "
            "video/x-divx, divxversion=(int)[4,5]; video/x-xvid; video/x-3ivx");
    // The order only matters when there are many types to choose from, so the combined caps must
    // really give a long list.
    ASSERT_GT(types.size(), 16u);
    size_t last = 0;
    for (const char* code : {"XVID", "DIVX", "DX50", "FMP4", "MP4V", "3IV2"}) {
        size_t at = Position(types, {kMajorVideo, Fcc(code)});
        // A missing code has the position types.size() and would otherwise look like one that
        // merely comes late.
        ASSERT_LT(at, types.size()) << code;
        // Each of the six codes has to lie within the first kMaxTypesPerPin entries, even when the
        // whole list is longer.
        EXPECT_LT(at, kMaxTypesPerPin) << code;
        // Other codes may stand between the six; only their relative order is fixed. Equality is
        // allowed because last starts at 0, where the first code may be.
        EXPECT_GE(at, last) << code;
        last = at;
    }
}

TEST_F(CapsMapping, EveryRawFormatIsAnUncompressedType) {
    GstCaps* all = gst_caps_from_string("video/x-raw");
    GValue formats = G_VALUE_INIT;
    g_value_init(&formats, GST_TYPE_LIST);
    for (const char* f : {"I420", "YV12", "YUY2", "UYVY", "YVYU", "AYUV", "YVU9", "IYU1", "BGR", "BGRx", "BGRA",
                          "RGB16", "RGB15", "RGB8P", "NV12", "Y42B", "GRAY8", "RGBA", "v210"}) {
        GValue v = G_VALUE_INIT;
        g_value_init(&v, G_TYPE_STRING);
        g_value_set_string(&v, f);
        // Moves the string into the list and leaves v unset, so v must not be unset here as well.
        gst_value_list_append_and_take_value(&formats, &v);
    }
    // The caps take a copy of the list, which is why the local one is released right after.
    gst_caps_set_value(all, "format", &formats);
    g_value_unset(&formats);
    std::vector<MappedType> types = MapCaps(all, PinSide::Output, FilterRole::Decoder);
    gst_caps_unref(all);
    // The 19 formats give 14 types: 13 subtypes and one {Video, any} pair. Formats without a
    // subtype, such as NV12, all fall on that one pair, which is kept once.
    EXPECT_EQ(types.size(), 14u);  // the table's subtypes and {Video, any} once
    for (const MappedType& t : types) {
        EXPECT_EQ(t.origin, TypeOrigin::Uncompressed);
        // Holds for the pair with the null subtype too, so a raw format without a subtype still
        // counts as uncompressed.
        EXPECT_TRUE(IsUncompressedMediaType(t.type.major, t.type.minor)) << t.type.minor.RegistryText();
    }
}

TEST_F(CapsMapping, OnlyContainersAndKnownCodesCountAsWhatADemuxerOrDecoderTakes) {
    GstCaps* avi = gst_caps_from_string("video/x-msvideo");
    GstCaps* own = gst_caps_from_string("video/x-zimra-test");
    GstCaps* xvid = gst_caps_from_string("video/x-xvid");
    // IsContainer and IsKnownCompressed take the whole MappedType, not just its pair. The AVI
    // types must pass as containers, the XviD types as known codes, and the subtype made up for
    // unknown caps as neither known nor compressed by a known code.
    for (const MappedType& t : MapCaps(avi, PinSide::Input, FilterRole::Demuxer)) EXPECT_TRUE(IsContainer(t));
    for (const MappedType& t : MapCaps(own, PinSide::Input, FilterRole::Decoder)) EXPECT_FALSE(IsKnownCompressed(t));
    for (const MappedType& t : MapCaps(xvid, PinSide::Input, FilterRole::Decoder)) EXPECT_TRUE(IsKnownCompressed(t));
    gst_caps_unref(avi);
    gst_caps_unref(own);
    gst_caps_unref(xvid);
}

}  // namespace
}  // namespace zimra::media
