/*
 * Checks that a filter's registration record survives being packed into its binary blob and read
 * back, and that damaged blobs are refused with a usable reason. Splitterish() supplies a varied
 * filter; CreateFilterData turns it into bytes, ParseFilterData turns those back, and ExpectSame
 * compares the result with the input. Further tests pin down byte offsets, the conversion of
 * version 1 pins and the size limit. The failure tests start from a valid blob and either cut it
 * short or change it, then look for a phrase in the parser's error text.
 */
#include "platform/media/filter_data.h"

#include <gtest/gtest.h>

#include "platform/media/media_guids.h"

namespace zimra::media {
namespace {

const Guid kXvid = FourccSubtype(FourccCode("XVID"));

// The first pin takes the three shapes of a media type: both GUIDs, major only, and neither. The
// second has a GUID that is present but null, which must stay distinct from an absent one, plus a
// category and a medium. The third has no types, so it is a bare pin record.
RegFilter2 Splitterish() {
    RegFilter2 f;
    f.merit = 0x00600001;
    RegFilterPins2 in;
    in.mediaTypes = {{kMajorStream, kSubtypeAvi}, {kMajorStream, std::nullopt}, {std::nullopt, std::nullopt}};
    RegFilterPins2 video;
    video.flags = kPinFlagOutput | kPinFlagZero | kPinFlagMany;
    video.instances = 3;
    video.category = GuidConstant("{FB6C4281-0353-11D1-905F-0000C0CC16BA}");
    video.mediaTypes = {{kMajorVideo, kXvid}, {kMajorVideo, kGuidNull}};
    video.mediums = {{GuidConstant("{11111111-2222-3333-4444-555555555555}"), 7, 0xFFFFFFFF}};
    RegFilterPins2 none;
    none.flags = kPinFlagOutput;
    f.pins2 = {in, video, none};
    return f;
}

void ExpectSame(const RegFilter2& a, const RegFilter2& b) {
    EXPECT_EQ(a.merit, b.merit);
    // The sizes must match before the loop, which indexes both vectors by the length of the first.
    // The assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.pins2.size(), b.pins2.size());
    for (size_t i = 0; i < a.pins2.size(); ++i) EXPECT_TRUE(a.pins2[i] == b.pins2[i]) << "pin " << i;
}

TEST(FilterData, RoundTripsPinsTypesAbsentGuidsMediumsAndCategories) {
    // The default filter has no pins, so the shortest blob is covered along with the rich one.
    const RegFilter2 cases[] = {RegFilter2{}, Splitterish()};
    for (const RegFilter2& f : cases) {
        FilterDataBuild built = CreateFilterData(f);
        ASSERT_TRUE(built.ok) << built.error;
        FilterDataParse parsed = ParseFilterData(built.bytes);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.filter.version, 2u);
        ExpectSame(parsed.filter, f);
        // And back to the same bytes.
        FilterDataBuild again = CreateFilterData(parsed.filter);
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(again.bytes, built.bytes);
    }
}

TEST(FilterData, TheBlobIsLittleEndianWithItsHeaderFirst) {
    RegFilter2 f;
    f.merit = 0x00800000;
    RegFilterPins2 pin;
    pin.flags = kPinFlagRenderer;
    pin.mediaTypes = {{kMajorAudio, kSubtypePcm}};
    f.pins2 = {pin};
    FilterDataBuild built = CreateFilterData(f);
    ASSERT_TRUE(built.ok);
    // A 16 byte header, 32 bytes for the pin and 36 for its one media type: 4 bytes of presence
    // bits and two GUIDs of 16 bytes.
    ASSERT_EQ(built.bytes.size(), 16u + 32u + 36u);
    // Four little-endian words: version 2, merit 0x00800000 (so 0x80 is the third byte), one pin,
    // and a reserved zero.
    const std::vector<uint8_t> header = {2, 0, 0, 0, 0, 0, 0x80, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(built.bytes.begin(), built.bytes.begin() + 16), header);
    // The pin starts at 16 and its type count is at 24. Its media type starts at 16 + 32 = 48,
    // with the major GUID at 52 and the minor at 68.
    EXPECT_EQ(built.bytes[16], kPinFlagRenderer);
    EXPECT_EQ(built.bytes[24], 1);     // one type
    EXPECT_EQ(built.bytes[48], 3);     // major and minor present
    EXPECT_EQ(built.bytes[52], 0x61);  // 'a' of "auds", Data1 low byte first
    EXPECT_EQ(built.bytes[68], 0x01);  // PCM's Data1
}

TEST(FilterData, TheOlderPinFormIsConverted) {
    RegFilter2 f;
    f.version = 1;
    f.merit = 0x00200000;
    RegFilterPins in;
    in.rendered = true;
    in.many = true;
    in.mediaTypes = {{kMajorVideo, kGuidNull}};
    RegFilterPins out;
    out.output = true;
    out.zero = true;
    f.pins1 = {in, out};
    FilterDataBuild built = CreateFilterData(f);
    ASSERT_TRUE(built.ok);
    FilterDataParse parsed = ParseFilterData(built.bytes);
    ASSERT_TRUE(parsed.ok);
    ASSERT_EQ(parsed.filter.pins2.size(), 2u);
    // The separate booleans of the version 1 pin become bits of one flags word; an input pin
    // simply lacks the output bit.
    EXPECT_EQ(parsed.filter.pins2[0].flags, kPinFlagRenderer | kPinFlagMany);
    EXPECT_EQ(parsed.filter.pins2[1].flags, kPinFlagOutput | kPinFlagZero);
    EXPECT_EQ(parsed.filter.pins2[0].mediaTypes, in.mediaTypes);
}

TEST(FilterData, TheBuilderRefusesMoreThan8192Bytes) {
    RegFilter2 f;
    RegFilterPins2 pin;
    // 16 + 32 + n * 36 bytes: 226 types fit, 227 do not.
    pin.mediaTypes.assign(226, {kMajorVideo, kXvid});
    f.pins2 = {pin};
    EXPECT_TRUE(CreateFilterData(f).ok);
    // 226 types need 48 + 8136 = 8184 bytes; this one more makes 8220, past the limit.
    f.pins2[0].mediaTypes.push_back({kMajorVideo, kXvid});
    FilterDataBuild refused = CreateFilterData(f);
    EXPECT_FALSE(refused.ok);
    // A refusal hands back no partial bytes.
    EXPECT_TRUE(refused.bytes.empty());
    EXPECT_FALSE(CreateFilterData(RegFilter2{3, 0, {}, {}}).ok);
}

TEST(FilterData, EveryCutOfAValidBlobIsRefused) {
    FilterDataBuild built = CreateFilterData(Splitterish());
    ASSERT_TRUE(built.ok);
    // Each proper prefix is tried, from no bytes up to one byte short, so the cuts fall inside
    // headers, types, mediums and the last pin alike.
    for (size_t n = 0; n < built.bytes.size(); ++n) {
        FilterDataParse parsed = ParseFilterData(std::span<const uint8_t>(built.bytes.data(), n));
        EXPECT_FALSE(parsed.ok) << n;
        EXPECT_NE(parsed.error.find("truncated"), std::string::npos) << n << ": " << parsed.error;
        EXPECT_TRUE(parsed.filter.pins2.empty());
    }
}

TEST(FilterData, OversizedAndMalformedBlobsAreRefusedWithTheReason) {
    const std::vector<uint8_t> valid = CreateFilterData(Splitterish()).bytes;
    struct Case {
        const char* what;
        std::vector<uint8_t> blob;
        const char* reason;
    };
    // Changes one byte in a copy, so each case differs from a valid blob at a single place.
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = valid;
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> longer = valid;
    longer.push_back(0);
    std::vector<uint8_t> huge(8193, 0);
    // The version is made valid so that size is what gets reported. Read as a header, these bytes
    // announce no pins and would leave 8193 - 16 = 8177 bytes over, yet the size limit is the
    // expected reason.
    huge[0] = 2;
    const Case cases[] = {
        {"version 1 in the blob", with(0, 1), "unknown version"},
        {"a reserved word set", with(12, 1), "malformed header"},
        {"unknown presence bits", with(48, 7), "malformed media type 1 of pin 1"},
        // The second type of pin 1 has no minor: its minor must be zeros.
        {"bytes where a GUID is absent", with(84 + 20, 9), "malformed media type 2 of pin 1"},
        {"a byte after the last pin", longer, "1 bytes after the last pin"},
        {"a pin count far beyond the data", with(8, 0xFF), "truncated"},
        {"a type count far beyond the data", with(24, 0xFF), "truncated"},
        {"larger than the limit", huge, "larger than 8192 bytes"},
        {"not a FilterData at all", std::vector<uint8_t>(64, 0xFF), "unknown version"},
    };
    for (const Case& c : cases) {
        FilterDataParse parsed = ParseFilterData(c.blob);
        EXPECT_FALSE(parsed.ok) << c.what;
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.what << ": " << parsed.error;
    }
}

}  // namespace
}  // namespace zimra::media
