/*
 * Checks that IsH264Stream tells H.264 byte streams from other video by the kinds of units behind
 * the start codes. Each case is indexed by a StartCodeIndex first, and the verdict is drawn from
 * that index. The negative cases each take away one needed part: a known profile, a parameter set
 * or a slice.
 */
#include "parsers/mpeg/h264_video.h"

#include <gtest/gtest.h>

#include "parsers/mpeg/start_code_index.h"
#include "support/mpeg_writer.h"

namespace zimra {
namespace {

using namespace test;

bool Recognised(const ByteVector& bytes) {
    StartCodeIndex codes{Bytes(bytes)};
    return IsH264Stream(codes);
}

TEST(H264Stream, RecognisedByItsUnits) {
    VideoStreamSpec mpeg2;
    mpeg2.extension = SequenceExtensionSpec{};
    // The bytes 0xBA and 0xC0 have their top bit set, which no H.264 unit header may have. Two
    // such codes after a stream built with a count of 30 must not change the verdict.
    ByteVector strayCodes = H264Stream(30, 100);
    Extend(strayCodes, {0, 0, 1, 0xBA, 0x44, 0, 0, 1, 0xC0});
    ByteVector mixed = H264Stream(3, 100);
    Extend(mixed, VideoElementaryStream(mpeg2));
    const struct {
        const char* name;
        ByteVector bytes;
        bool expected;
    } cases[] = {
        {"parameter sets and slices", H264Stream(5, 200), true},
        {"every profile byte the standard names", H264Stream(2, 50, 244), true},
        {"an unknown profile", H264Stream(5, 200, 99), false},
        {"no picture parameter set", Concat({NalUnit(0x67, 12), NalUnit(0x65, 100)}), false},
        {"no sequence parameter set", Concat({NalUnit(0x68, 4), NalUnit(0x65, 100)}), false},
        {"no slice", Concat({NalUnit(0x67, 12), NalUnit(0x68, 4), NalUnit(0x06, 20)}), false},
        {"parameter sets that nothing refers to", Concat({NalUnit(0x07, 12), NalUnit(0x08, 4), NalUnit(0x65, 100)}),
         false},
        {"a stray code or two", strayCodes, true},
        {"MPEG-2 video after it", mixed, false},
        {"MPEG-2 video", VideoElementaryStream(mpeg2), false},
        {"MPEG-4 visual", Mpeg4Stream({}, 5, 200), false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Recognised(c.bytes), c.expected) << c.name;
    // The table tries profile 244 by name; this loop covers each entry of kH264Profiles, so a
    // profile added to that list is tested without a new row.
    for (uint8_t profile : kH264Profiles) EXPECT_TRUE(Recognised(H264Stream(2, 50, profile))) << int(profile);
}

}  // namespace
}  // namespace zimra
