/*
 * Checks GUIDs as values, as text and as stored bytes, and the names shown for them. The first
 * tests cover parsing, formatting and the subtypes built from a four-character code or a format
 * tag. The naming tests then pass GUID text through a small loaded data file, since a name can
 * come from its rows or be made from the code inside the GUID. The last two tests need no data
 * file: one removes type prefixes from names, the other decides which major type and subtype pairs
 * count as uncompressed.
 */
#include "parsers/codecdb/guid.h"

#include <gtest/gtest.h>

#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/data_file_builder.h"
#include "parsers/codecdb/guid_naming.h"

namespace zimra {
namespace {

using test::DataFileSections;
using test::DataRow;
using test::RecordingMessages;

// Both letter cases are valid, but braces, hyphens and group lengths must be exact. The
// "80000-0AA" case has the right total length and fails because its hyphen is one place too far
// on.
TEST(Guid, ParsesRegistryFormOnly) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"{73646976-0000-0010-8000-00AA00389B71}", true},  {"{73646976-0000-0010-8000-00aa00389b71}", true},
        {"{00000000-0000-0000-0000-000000000000}", true},  {"73646976-0000-0010-8000-00AA00389B71", false},
        {"{73646976-0000-0010-8000-00AA00389B71", false},  {"{73646976-0000-0010-8000-00AA00389B711}", false},
        {"{73646976-0000-0010-8000+00AA00389B71}", false}, {"{7364697G-0000-0010-8000-00AA00389B71}", false},
        {"{73646976-0000-0010-80000-0AA00389B71}", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Guid::Parse(c.text).has_value(), c.valid) << c.text;
}

TEST(Guid, FieldsTextsAndBytes) {
    std::optional<Guid> g = Guid::Parse("{cf49d4e0-1115-11ce-b03a-0020af0ba770}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->data1, 0xCF49D4E0u);
    EXPECT_EQ(g->data2, 0x1115);
    EXPECT_EQ(g->data3, 0x11CE);
    // The last eight bytes stay in the order of the text. The extra parentheses keep the commas in
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(g->data4, (std::array<uint8_t, 8>{0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}));
    EXPECT_EQ(*g, kClsidAviDec);
    // The text was parsed from lower case and comes back in upper case, so the original letter
    // case is not stored.
    EXPECT_EQ(g->RegistryText(), "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}");
    EXPECT_EQ(FormatGuidLower(*g), "{cf49d4e0-1115-11ce-b03a-0020af0ba770}");

    // MEDIATYPE_Video as it is stored: Data1 to Data3 little-endian.
    const std::array<uint8_t, 16> stored = {0x76, 0x69, 0x64, 0x73, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // Data1 shows the byte order: 0x73646976 is stored as 76 69 64 73.
    EXPECT_EQ(Guid::FromBytes(stored), kMediaTypeVideo);
    EXPECT_EQ(kMediaTypeVideo.Bytes(), stored);
    EXPECT_EQ(kMediaTypeVideo.RegistryText(), "{73646976-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(kMediaTypeAudio.RegistryText(), "{73647561-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(kMediaSubtypePcm.RegistryText(), "{00000001-0000-0010-8000-00AA00389B71}");
}

TEST(Guid, FourccSubtypes) {
    // The first character goes into the lowest byte: Y, U, Y, 2 are 59, 55, 59, 32, which gives
    // 0x32595559.
    EXPECT_EQ(FourccCode("YUY2"), 0x32595559u);
    EXPECT_EQ(FourccSubtype(FourccCode("YUY2")).RegistryText(), "{32595559-0000-0010-8000-00AA00389B71}");
    // Letter case is kept in the code, so "mp42" and "MP42" make different subtypes.
    EXPECT_EQ(FourccSubtype(FourccCode("mp42")).RegistryText(), "{3234706D-0000-0010-8000-00AA00389B71}");
    // A format tag such as 0x55 counts too, because the part after Data1 decides and not whether
    // the code is readable. The null GUID fails for its different ending.
    EXPECT_TRUE(IsFourccSubtype(FourccSubtype(0x55)));
    EXPECT_FALSE(IsFourccSubtype(kClsidAviDec));
    EXPECT_FALSE(IsFourccSubtype(kGuidNull));
}

// The data file names one major type and one subtype. The subtype's first field also spells DX50,
// so it shows whether a row or the code form is preferred.
class GuidNaming : public ::testing::Test {
protected:
    void SetUp() override {
        DataFileSections s;
        s.guids = DataRow("{73646976-0000-0010-8000-00AA00389B71}", "major type", "MEDIATYPE_Video") +
                  DataRow("{30355844-0000-0010-8000-00AA00389B71}", "subtype", "MEDIASUBTYPE_DX50");
        RecordingMessages messages;
        ASSERT_TRUE(codecs.LoadFromText(s.Text(), messages, "test.dat"));
    }
    CCodecDataFile codecs;
};

// The data file has no row for this GUID or the next two, so their names depend on codeForms.
constexpr const char* kYuy2 = "{32595559-0000-0010-8000-00AA00389B71}";
constexpr const char* kMp42 = "{3234706D-0000-0010-8000-00AA00389B71}";
constexpr const char* kMp3Tag = "{00000055-0000-0010-8000-00AA00389B71}";
constexpr const char* kDx50 = "{30355844-0000-0010-8000-00AA00389B71}";
// The row has this GUID in upper case, so a match shows that case is ignored.
constexpr const char* kVideoLower = "{73646976-0000-0010-8000-00aa00389b71}";
constexpr const char* kNull = "{00000000-0000-0000-0000-000000000000}";
constexpr const char* kOther = "{E436EB83-524F-11CE-9F53-0020AF0BA770}";

// A row in the data file comes before the code form, so kDx50 gets its listed name and no fourcc.
// Without a row, codeForms gives "4cc:" or "FmtTag:", and otherwise the text comes back as it was.
// Append adds a blank and the GUID to a found name, but not to "{ * }" or to a GUID that is its
// own name. The fourcc result is in upper case while the name keeps the original letters, as
// "mp42" shows. In the NUL case, 00313233 is stored as 33 32 31 00, so the name ends after "321"
// and the fourcc keeps all four bytes.
TEST_F(GuidNaming, FollowsTheNamingSteps) {
    const struct {
        std::string text;
        bool append;
        bool codeForms;
        const char* name;
        std::optional<std::string> fourcc;
    } cases[] = {
        {kNull, false, true, "{ * }", std::nullopt},
        {kNull, true, true, "{ * }", std::nullopt},
        {kYuy2, false, true, "4cc: YUY2    ", "YUY2"},
        {kYuy2, true, true, "4cc: YUY2     {32595559-0000-0010-8000-00AA00389B71}", "YUY2"},
        {kMp42, false, true, "4cc: mp42    ", "MP42"},
        {kMp3Tag, false, true, "FmtTag: 0x0055    ", std::nullopt},
        {kMp3Tag, true, true, "FmtTag: 0x0055     {00000055-0000-0010-8000-00AA00389B71}", std::nullopt},
        {kYuy2, false, false, kYuy2, std::nullopt},
        {kMp3Tag, true, false, kMp3Tag, std::nullopt},
        {kDx50, false, true, "MEDIASUBTYPE_DX50", std::nullopt},
        {kVideoLower, true, true, "MEDIATYPE_Video {73646976-0000-0010-8000-00aa00389b71}", std::nullopt},
        {kOther, true, true, kOther, std::nullopt},
        {"{32595559-0000-0010-8000-00aa00389b71}", false, true, "4cc: YUY2    ", "YUY2"},
        {"{3259555Z-0000-0010-8000-00AA00389B71}", false, true, "{3259555Z-0000-0010-8000-00AA00389B71}", std::nullopt},
        // A NUL byte among the characters ends the name as it would a C text.
        {"{00313233-0000-0010-8000-00AA00389B71}", false, true, "4cc: 321", std::string("321\0", 4)},
        {"", true, true, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GuidNameOptions options;
        options.append = c.append;
        options.codeForms = c.codeForms;
        GuidName n = NameGuidText(codecs, c.text, options);
        EXPECT_EQ(n.name, c.name);
        EXPECT_EQ(n.fourcc, c.fourcc);
    }
}

// Both sizes include a terminating NUL, so 5 leaves "MEDI" and 4 leaves "sub". Sizes 1 and 0 both
// give an empty text.
TEST_F(GuidNaming, CutsOutputsToTheirSizes) {
    const struct {
        size_t outputSize;
        size_t secondSize;
        const char* name;
        const char* second;
    } cases[] = {
        {256, 256, "MEDIASUBTYPE_DX50", "subtype"},
        {5, 4, "MEDI", "sub"},
        {1, 1, "", ""},
        {0, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputSize);
        GuidNameOptions options;
        options.outputSize = c.outputSize;
        options.secondSize = c.secondSize;
        options.codeForms = true;
        GuidName n = NameGuidText(codecs, kDx50, options);
        EXPECT_EQ(n.name, c.name);
        EXPECT_EQ(n.second, c.second);
    }
    GuidNameOptions appended;
    appended.append = true;
    appended.outputSize = 20;
    // The cut applies after appending: 19 characters fit, 17 for the name, then the blank and the
    // opening brace.
    EXPECT_EQ(NameGuidText(codecs, kDx50, appended).name, "MEDIASUBTYPE_DX50 {");
}

// Starting from a Guid value, the appended text is in upper case, whereas NameGuidText repeats the
// letters it was given.
TEST_F(GuidNaming, NameGuidUsesTheUpperCaseText) {
    GuidNameOptions options;
    options.append = true;
    options.codeForms = true;
    EXPECT_EQ(NameGuid(codecs, FourccSubtype(FourccCode("yv12")), options).name,
              "4cc: yv12     {32317679-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(NameGuid(codecs, kMediaTypeVideo, options).name,
              "MEDIATYPE_Video {73646976-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(NameGuid(codecs, kGuidNull, options).name, "{ * }");
}

// Prefixes are matched without regard to case, and one is removed per call, so
// "MEDIATYPE_MEDIASUBTYPE_X" keeps its second. After "4cc:" the rest is also put in upper case and
// its leading blank stays. "FmtTag:" is not a prefix here although "fmt:" is, and "MEDIATYPE"
// without its underscore is left alone.
TEST(StripTypePrefix, RemovesOnePrefix) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"MEDIASUBTYPE_YUY2", "YUY2"},
        {"mediasubtype_MP43", "MP43"},
        {"MediaType_Video", "Video"},
        {"WMMEDIASUBTYPE_WMV3", "WMV3"},
        {"WMMEDIATYPE_Audio", "Audio"},
        {"WAVE_FORMAT_PCM", "PCM"},
        {"4cc: mp42    ", " MP42    "},
        {"4CC:ab", "AB"},
        {"fmt:abc", "abc"},
        {"FmtTag: 0x0055    ", "FmtTag: 0x0055    "},
        {"{73646976-0000-0010-8000-00AA00389B71}", "{73646976-0000-0010-8000-00AA00389B71}"},
        {"MEDIATYPE_MEDIASUBTYPE_X", "MEDIASUBTYPE_X"},
        {"MEDIATYPE_", ""},
        {"MEDIATYPE", "MEDIATYPE"},
        {"Video", "Video"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The function changes the string in place, so each case works on a copy.
        std::string text = c.in;
        StripTypePrefix(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

// A null subtype counts as uncompressed under a video or audio major type. A null major type is
// accepted by the video test alone, so null with YUY2 is video but not media. Subtypes are
// compared as GUIDs, so the lower-case "yvyu" is not in the list.
TEST(UncompressedTypes, Predicates) {
    const Guid yuy2 = FourccSubtype(FourccCode("YUY2"));
    const Guid xvid = FourccSubtype(FourccCode("XVID"));
    const Guid rgb24 = GuidConstant("{E436EB7D-524F-11CE-9F53-0020AF0BA770}");
    const Guid overlay = GuidConstant("{E436EB7F-524F-11CE-9F53-0020AF0BA770}");
    const Guid stream = GuidConstant("{E436EB83-524F-11CE-9F53-0020AF0BA770}");
    // Format tag 3 is audio but not PCM, so it must fail the audio test.
    const Guid ieeeFloat = FourccSubtype(0x0003);
    const struct {
        const char* what;
        Guid major, sub;
        bool video, audio, media;
    } cases[] = {
        {"null major, YUY2", kGuidNull, yuy2, true, false, false},
        {"video, null subtype", kMediaTypeVideo, kGuidNull, true, false, true},
        {"video, YUY2", kMediaTypeVideo, yuy2, true, false, true},
        {"video, RGB24", kMediaTypeVideo, rgb24, true, false, true},
        {"video, overlay", kMediaTypeVideo, overlay, true, false, true},
        {"video, lower-case yvyu", kMediaTypeVideo, FourccSubtype(FourccCode("yvyu")), false, false, false},
        {"video, XVID", kMediaTypeVideo, xvid, false, false, false},
        {"stream, YUY2", stream, yuy2, false, false, false},
        {"audio, YUY2", kMediaTypeAudio, yuy2, false, false, false},
        {"audio, PCM", kMediaTypeAudio, kMediaSubtypePcm, false, true, true},
        {"audio, null subtype", kMediaTypeAudio, kGuidNull, false, true, true},
        {"audio, IEEE float", kMediaTypeAudio, ieeeFloat, false, false, false},
        {"null major, PCM", kGuidNull, kMediaSubtypePcm, false, false, false},
        {"video, PCM", kMediaTypeVideo, kMediaSubtypePcm, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsUncompressedVideoType(c.major, c.sub), c.video);
        EXPECT_EQ(IsUncompressedAudioType(c.major, c.sub), c.audio);
        EXPECT_EQ(IsUncompressedMediaType(c.major, c.sub), c.media);
    }
    // Every listed subtype counts; the eight DirectShow ones E436EB78 to E436EB7F among them.
    for (uint32_t d1 = 0xE436EB78; d1 <= 0xE436EB7F; ++d1) {
        Guid g = rgb24;
        g.data1 = d1;
        EXPECT_TRUE(IsUncompressedVideoType(kMediaTypeVideo, g)) << std::hex << d1;
    }
}

}  // namespace
}  // namespace zimra
