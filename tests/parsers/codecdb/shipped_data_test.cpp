// The data file shipped with the program: it loads, every row is well formed
// and reachable, and the codes the program relies on carry the right names.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "core/ascii_text.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/data_file_builder.h"
#include "parsers/codecdb/guid.h"
#include "parsers/codecdb/guid_naming.h"
#include "parsers/codecdb/known_codes.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::RecordingMessages;

// Copying by range keeps zero bytes and the exact length, on which the byte-by-byte format test
// and the comparison of the two files depend.
std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The text is read on the first call and kept until the process ends, so the tests share one copy
// and the returned reference stays valid.
const std::string& ShippedText() {
    static const std::string text = ReadText(ZIMRA_SHIPPED_DATA_FILE);
    return text;
}

// gtest builds a new fixture object for each test, so each one parses the shared text into a
// codecs of its own.
class ShippedDataFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps gtest from running the test body, so the bodies may rely
        // on a non-empty text and a loaded table. The emptiness check comes first to tell an
        // unreadable file from one that fails to parse.
        ASSERT_FALSE(ShippedText().empty()) << "cannot read " << ZIMRA_SHIPPED_DATA_FILE;
        RecordingMessages messages;
        ASSERT_TRUE(codecs.LoadFromText(ShippedText(), messages, ZIMRA_SHIPPED_DATA_FILE));
    }
    // Data rows are numbered from 1 up to and including DataRowCount, and the Find functions give
    // back the same numbers; a result above 0 means found.
    CCodecDataFile codecs;
};

// An empty view passes, so the callers check the length of the key first. Capital digits fail:
// 00ff passes and 00FF does not.
bool IsLowerHex(std::string_view s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

TEST_F(ShippedDataFile, StaysWithinTheFormatLimits) {
    const std::string& text = ShippedText();
    EXPECT_LE(text.size(), CCodecDataFile::kMaxFileSize);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // Testing i > 0 first keeps the look-back inside the text when the file begins with a
            // line feed. This check and the next one together let CR and LF occur only as a pair.
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
        }
        // Where char is signed, a byte such as 0xE9 has the value -23 and would pass a plain
        // comparison with 0x80; the cast makes it 233.
        ASSERT_TRUE(static_cast<unsigned char>(text[i]) < 0x80) << "non-ASCII byte at " << i;
    }
    // EveryDataLineIsRead steps from one line end to the next and counts on the last line being
    // closed as well.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (CodecTable t : {CodecTable::VideoCodecs, CodecTable::AudioCodecs, CodecTable::VfwMessages, CodecTable::Guids,
                         CodecTable::FileNameExtensions})
        EXPECT_GT(codecs.DataRowCount(t), 0) << static_cast<int>(t);
}

// Counts the data lines under each header line of the text, line by line, so
// that a header quoted earlier in the file cannot go unnoticed.
TEST_F(ShippedDataFile, EveryDataLineIsRead) {
    const std::string& text = ShippedText();
    std::array<int, kCodecTableCount> lines{};
    int section = -1;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 2;
        // The empty test has to come first because line[0] is read next. Comments, lines that
        // start with @ and indented lines are not data rows and must not raise a count.
        if (line.empty() || line[0] == '#' || line[0] == '@' || line[0] == ' ' || line[0] == '\t') continue;
        if (line[0] == '[') {
            // Reset before the search, so that rows under a header that matches no known section
            // are counted for no table rather than for the previous one.
            section = -1;
            for (size_t t = 0; t < kCodecTableCount; ++t)
                if (line == kCodecSections[t].header) section = static_cast<int>(t);
            continue;
        }
        if (section >= 0) ++lines[static_cast<size_t>(section)];
    }
    for (size_t t = 0; t < kCodecTableCount; ++t) {
        EXPECT_EQ(codecs.DataRowCount(static_cast<CodecTable>(t)), lines[t]) << kCodecSections[t].header;
        // Since rows are numbered from 1, the highest row number equals the count; a count
        // strictly below the section's rows value keeps that number below it too.
        EXPECT_LT(lines[t], kCodecSections[t].rows) << kCodecSections[t].header;
    }
}

TEST_F(ShippedDataFile, VideoRowsAreWellFormedAndReachable) {
    std::set<std::string> keys;
    for (int i = 1; i <= codecs.DataRowCount(CodecTable::VideoCodecs); ++i) {
        const CodecRow& r = codecs.VideoRow(i);
        SCOPED_TRACE(std::string(r.col[0]));
        EXPECT_EQ(r.col[0].size(), 4u);
        EXPECT_FALSE(r.col[1].empty());
        EXPECT_FALSE(r.col[2].empty());
        // insert reports false in second when the folded key is already in the set, as it would
        // for divx after DIVX.
        EXPECT_TRUE(keys.insert(Lower(r.col[0])).second) << "a second row for a FourCC is never found";
        // Searching by the row's own key has to lead back to this row; another number would mean
        // that a different row answers for the code.
        EXPECT_EQ(codecs.FindVideoCodecRow(r.col[0]), i);
    }
    // Every row shows in the known-codes table.
    EXPECT_EQ(KnownVideoCodes(codecs).rows.size(), keys.size());
}

TEST_F(ShippedDataFile, AudioRowsAreWellFormedAndReachable) {
    int rows = codecs.DataRowCount(CodecTable::AudioCodecs);
    for (int i = 1; i <= rows; ++i) {
        const CodecRow& r = codecs.AudioRow(i);
        SCOPED_TRACE(std::string(r.col[0]));
        // Six characters are 0x and the four digits of a 16-bit format tag. The check is fatal
        // because substr(2) below throws on a key shorter than two characters.
        ASSERT_EQ(r.col[0].size(), 6u);
        EXPECT_EQ(r.col[0].substr(0, 2), "0x");
        EXPECT_TRUE(IsLowerHex(r.col[0].substr(2)));
        EXPECT_EQ(r.col[1].substr(0, 12), "WAVE_FORMAT_");
        EXPECT_FALSE(r.col[2].empty());
        EXPECT_EQ(codecs.FindAudioFormatRow(r.col[0]), i);
    }
    EXPECT_EQ(KnownAudioCodes(codecs).rows.size(), static_cast<size_t>(rows));
}

TEST_F(ShippedDataFile, ResultCodeRowsAreWellFormedAndReachable) {
    for (int i = 1; i <= codecs.DataRowCount(CodecTable::VfwMessages); ++i) {
        const CodecRow& r = codecs.Row(CodecTable::VfwMessages, i);
        SCOPED_TRACE(std::string(r.col[0]));
        ASSERT_EQ(r.col[0].size(), 10u);
        EXPECT_EQ(r.col[0].substr(0, 2), "0x");
        ASSERT_TRUE(IsLowerHex(r.col[0].substr(2)));
        EXPECT_FALSE(r.col[1].empty());
        // The view is copied into a string because strtoul needs a terminating zero. Base 16
        // accepts the 0x prefix, and eight digits fit the 32 bits of the result.
        uint32_t code = static_cast<uint32_t>(std::strtoul(std::string(r.col[0]).c_str(), nullptr, 16));
        // Describing the parsed number must rebuild the row: the key with its leading zeros and
        // lower-case digits, a colon and a space, then the message text.
        EXPECT_EQ(codecs.DescribeResultCode(code, 512), std::string(r.col[0]) + ": " + std::string(r.col[1]));
    }
}

TEST_F(ShippedDataFile, GuidRowsAreWellFormedAndReachable) {
    for (int i = 1; i <= codecs.DataRowCount(CodecTable::Guids); ++i) {
        const CodecRow& r = codecs.GuidRow(i);
        SCOPED_TRACE(std::string(r.col[0]));
        std::optional<Guid> g = Guid::Parse(r.col[0]);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->RegistryText(), r.col[0]) << "written in the platform's upper-case form";
        EXPECT_FALSE(r.col[2].empty());
        EXPECT_EQ(r.col[2].find(' '), std::string_view::npos);
        // The search uses text made anew from the parsed value, so a row written with capitals has
        // to be found from lower-case text.
        EXPECT_EQ(codecs.FindGuidRow(FormatGuidLower(*g)), i);
    }
}

TEST_F(ShippedDataFile, ExtensionsAllPassTheFilter) {
    EXPECT_EQ(codecs.FileNameExtensions().size(),
              static_cast<size_t>(codecs.DataRowCount(CodecTable::FileNameExtensions)));
    std::vector<std::string_view> ext = codecs.FileNameExtensions();
    for (std::string_view e : {".avi", ".wav", ".mpg", ".vob", ".mp3", ".ac3"})
        EXPECT_NE(std::find(ext.begin(), ext.end(), e), ext.end()) << e;
}

TEST_F(ShippedDataFile, NamesTheCommonCodecs) {
    // nameHas may occur anywhere in the name column. Some codes stand here in two spellings, such
    // as DIVX and divx; as the file may hold just one row for both, the lookup has to ignore case.
    const struct {
        const char* fourcc;
        const char* nameHas;
        bool needsNoCodec;
    } video[] = {
        {"DIVX", "DivX", false},
        {"divx", "DivX", false},
        {"DX50", "DivX 5", false},
        {"XVID", "Xvid", false},
        {"xvid", "Xvid", false},
        {"DIV3", "DivX ;-) 3.11", false},
        {"MP43", "Microsoft MPEG-4 v3", false},
        {"MJPG", "Motion JPEG", false},
        {"dvsd", "DV", false},
        {"H264", "H.264", false},
        {"WMV3", "Windows Media Video 9", false},
        {"cvid", "Cinepak", false},
        {"IV50", "Indeo", false},
        {"HFYU", "HuffYUV", false},
        {"LAGS", "Lagarith", false},
        {"FFV1", "FFV1", false},
        {"VP62", "VP6", false},
        {"theo", "Theora", false},
        {"SVQ3", "Sorenson", false},
        {"YUY2", "4:2:2", true},
        {"YV12", "4:2:0", true},
        {"UYVY", "4:2:2", true},
        {"I420", "4:2:0", true},
    };
    for (const auto& c : video) {
        SCOPED_TRACE(c.fourcc);
        int row = codecs.FindVideoCodecRow(c.fourcc);
        ASSERT_GT(row, 0);
        EXPECT_NE(codecs.VideoRow(row).col[1].find(c.nameHas), std::string_view::npos) << codecs.VideoRow(row).col[1];
        // A vendor column that starts with an asterisk marks a format that needs no codec.
        // substr(0, 1) gives an empty view for an empty column, where indexing would read past its
        // end.
        EXPECT_EQ(codecs.VideoRow(row).col[2].substr(0, 1) == "*", c.needsNoCodec);
    }
    const struct {
        const char* key;
        const char* constant;
    } audio[] = {
        {"0x0001", "WAVE_FORMAT_PCM"},           {"0x0002", "WAVE_FORMAT_ADPCM"},
        {"0x0003", "WAVE_FORMAT_IEEE_FLOAT"},    {"0x0006", "WAVE_FORMAT_ALAW"},
        {"0x0007", "WAVE_FORMAT_MULAW"},         {"0x0011", "WAVE_FORMAT_IMA_ADPCM"},
        {"0x0031", "WAVE_FORMAT_GSM610"},        {"0x0050", "WAVE_FORMAT_MPEG"},
        {"0x0055", "WAVE_FORMAT_MPEGLAYER3"},    {"0x00ff", "WAVE_FORMAT_RAW_AAC1"},
        {"0x0161", "WAVE_FORMAT_WMAUDIO2"},      {"0x0162", "WAVE_FORMAT_WMAUDIO3"},
        {"0x1600", "WAVE_FORMAT_MPEG_ADTS_AAC"}, {"0x2000", "WAVE_FORMAT_DOLBY_AC3"},
        {"0x2001", "WAVE_FORMAT_DTS2"},          {"0x674f", "WAVE_FORMAT_OGG_VORBIS_MODE_1"},
        {"0xfffe", "WAVE_FORMAT_EXTENSIBLE"},
    };
    for (const auto& c : audio) {
        int row = codecs.FindAudioFormatRow(c.key);
        ASSERT_GT(row, 0) << c.key;
        // The constant is compared whole, unlike the video names, since WAVE_FORMAT_MPEG is also
        // the beginning of WAVE_FORMAT_MPEGLAYER3.
        EXPECT_EQ(codecs.AudioRow(row).col[1], c.constant) << c.key;
    }
}

TEST_F(ShippedDataFile, UncompressedVideoSubtypesNeedNoCodec) {
    // The FourCC subtypes that the uncompressed-type test accepts are listed
    // with a vendor that marks them as needing no codec.
    for (const Guid& g : kUncompressedVideoSubtypes) {
        // Other subtypes do not carry four characters in data1, so there is no code to look up.
        if (!IsFourccSubtype(g)) continue;
        std::string fourcc;
        // The first character sits in the lowest byte, so shifts of 0, 8, 16 and 24 bits bring the
        // characters in reading order: 0x32595559 gives 59, 55, 59, 32 in hexadecimal, which is
        // YUY2. The cast drops the higher bits.
        for (int i = 0; i < 4; ++i) fourcc += static_cast<char>(g.data1 >> (8 * i));
        SCOPED_TRACE(fourcc);
        int row = codecs.FindVideoCodecRow(fourcc);
        ASSERT_GT(row, 0);
        EXPECT_EQ(codecs.VideoRow(row).col[2].substr(0, 1), "*");
    }
}

TEST_F(ShippedDataFile, NamesTheGuidsTheProgramUses) {
    const struct {
        const char* guid;
        const char* name;
    } cases[] = {
        {"{73646976-0000-0010-8000-00AA00389B71}", "MEDIATYPE_Video"},
        {"{73647561-0000-0010-8000-00AA00389B71}", "MEDIATYPE_Audio"},
        {"{E436EB83-524F-11CE-9F53-0020AF0BA770}", "MEDIATYPE_Stream"},
        {"{E06D8020-DB46-11CF-B4D1-00805F6CBBEA}", "MEDIATYPE_MPEG2_PES"},
        {"{00000001-0000-0010-8000-00AA00389B71}", "MEDIASUBTYPE_PCM"},
        {"{32595559-0000-0010-8000-00AA00389B71}", "MEDIASUBTYPE_YUY2"},
        {"{E436EB88-524F-11CE-9F53-0020AF0BA770}", "MEDIASUBTYPE_Avi"},
        {"{E436EB8B-524F-11CE-9F53-0020AF0BA770}", "MEDIASUBTYPE_WAVE"},
        {"{E436EB84-524F-11CE-9F53-0020AF0BA770}", "MEDIASUBTYPE_MPEG1System"},
        {"{E436EB86-524F-11CE-9F53-0020AF0BA770}", "MEDIASUBTYPE_MPEG1Video"},
        {"{E436EB81-524F-11CE-9F53-0020AF0BA770}", "MEDIASUBTYPE_MPEG1Payload"},
        {"{E436EB87-524F-11CE-9F53-0020AF0BA770}", "MEDIASUBTYPE_MPEG1Audio"},
        {"{E436EB7A-524F-11CE-9F53-0020AF0BA770}", "MEDIASUBTYPE_RGB8"},
        {"{E06D8022-DB46-11CF-B4D1-00805F6CBBEA}", "MEDIASUBTYPE_MPEG2_PROGRAM"},
        {"{E06D8026-DB46-11CF-B4D1-00805F6CBBEA}", "MEDIASUBTYPE_MPEG2_VIDEO"},
        {"{E06D802C-DB46-11CF-B4D1-00805F6CBBEA}", "MEDIASUBTYPE_DOLBY_AC3"},
        {"{E06D8032-DB46-11CF-B4D1-00805F6CBBEA}", "MEDIASUBTYPE_DVD_LPCM_AUDIO"},
        {"{E06D8033-DB46-11CF-B4D1-00805F6CBBEA}", "MEDIASUBTYPE_DTS"},
        {"{33564D57-0000-0010-8000-00AA00389B71}", "WMMEDIASUBTYPE_WMV3"},
        {"{CF49D4E0-1115-11CE-B03A-0020AF0BA770}", "CLSID_AVIDec"},
        {"{D76E2820-1563-11CF-AC98-00AA004C0FA9}", "CLSID_AVICo"},
        {"{6A08CF80-0E18-11CF-A24D-0020AFD79767}", "CLSID_ACMWrapper"},
        {"{17CCA71B-ECD7-11D0-B908-00A0C9223196}", "CLSID_Proxy"},
        {"{1B544C20-FD0B-11CE-8C63-00AA0044B51E}", "CLSID_AviSplitter"},
        {"{336475D0-942A-11CE-A870-00AA002FEAB5}", "CLSID_MPEG1Splitter"},
        {"{3AE86B20-7BE8-11D1-ABE6-00A0C905F375}", "CLSID_MMSPLITTER"},
        {"{AFB6C280-2C41-11D3-8A60-0000F81E0E4A}", "CLSID_MPEG2Demultiplexer"},
        {"{731B8592-4001-46D4-B1A5-33EC792B4501}", "CLSID_ElecardMPEG2Demux"},
        {"{6BC1CFFA-8FC1-4261-AC22-CFB4CC38DB50}", "CLSID_VideoRendererDefault"},
        {"{70E102B0-5556-11CE-97C0-00AA0055595A}", "CLSID_VideoRenderer"},
        {"{79376820-07D0-11CF-A24D-0020AFD79767}", "CLSID_DSoundRender"},
        {"{E436EBB3-524F-11CE-9F53-0020AF0BA770}", "CLSID_FilterGraph"},
        {"{E436EBB2-524F-11CE-9F53-0020AF0BA770}", "CLSID_FilterMapper"},
        {"{CDA42200-BD88-11D0-BD4E-00A0C911CE86}", "CLSID_FilterMapper2"},
        {"{62BE5D10-60EB-11D0-BD3B-00A0C911CE86}", "CLSID_SystemDeviceEnum"},
        {"{94297043-BD82-4DFD-B0DE-8177739C6D20}", "CLSID_DMOWrapperFilter"},
        {"{083863F1-70DE-11D0-BD40-00A0C911CE86}", "CLSID_LegacyAmFilterCategory"},
        {"{33D9A760-90C8-11D0-BD43-00A0C911CE86}", "CLSID_VideoCompressorCategory"},
        {"{33D9A761-90C8-11D0-BD43-00A0C911CE86}", "CLSID_AudioCompressorCategory"},
        {"{4A69B442-28BE-4991-969C-B500ADF5D8A8}", "DMOCATEGORY_VIDEO_DECODER"},
        {"{57F2DB8B-E6BB-4513-9D43-DCD2A6593125}", "DMOCATEGORY_AUDIO_DECODER"},
        {"{D990EE14-776C-4723-BE46-3DA2F56F10B9}", "DMOCATEGORY_VIDEO_EFFECT"},
        {"{29840822-5B84-11D0-BD3B-00A0C911CE86}", "IID_ICreateDevEnum"},
        {"{B79BB0B0-33C1-11D1-ABE1-00A0C905F375}", "IID_IFilterMapper2"},
        {"{56A868A3-0AD4-11CE-B03A-0020AF0BA770}", "IID_IFilterMapper"},
        {"{97F7C4D4-547B-4A5F-8332-536430AD2E4D}", "IID_IAMFilterData"},
        {"{55272A00-42CB-11CE-8135-00AA004BB851}", "IID_IPropertyBag"},
        {"{56A868A9-0AD4-11CE-B03A-0020AF0BA770}", "IID_IGraphBuilder"},
        {"{56A86895-0AD4-11CE-B03A-0020AF0BA770}", "IID_IBaseFilter"},
        {"{52D6F586-9F0F-4824-8FC8-E32CA04930C2}", "IID_IDMOWrapperFilter"},
        {"{00021401-0000-0000-C000-000000000046}", "CLSID_ShellLink"},
        {"{000214EE-0000-0000-C000-000000000046}", "IID_IShellLinkA"},
        {"{0000010B-0000-0000-C000-000000000046}", "IID_IPersistFile"},
    };
    for (const auto& c : cases) {
        int row = codecs.FindGuidRow(c.guid);
        ASSERT_GT(row, 0) << c.guid;
        EXPECT_EQ(codecs.GuidRow(row).col[2], c.name) << c.guid;
    }
    GuidNameOptions options;
    options.codeForms = true;
    // FourccSubtype builds the GUID listed above as MEDIASUBTYPE_YUY2. The name is copied out of
    // the temporary result because StripTypePrefix changes its argument in place.
    std::string name = NameGuid(codecs, FourccSubtype(FourccCode("YUY2")), options).name;
    StripTypePrefix(name);
    EXPECT_EQ(name, "YUY2");
}

// A plain TEST, as it needs no loaded table; it has a suite name of its own because gtest rejects
// a suite that mixes TEST and TEST_F.
TEST(ShippedDataFileCopy, BesideTheProgramsIsTheSameFile) {
    const char* cli = std::getenv("ZIMRA_CLI");
    // getenv gives null when the variable is not set. The skip returns from the test here, so the
    // path below is never built from a null pointer.
    if (!cli) GTEST_SKIP() << "ZIMRA_CLI is not set (run through ctest)";
    // The data file is looked for in the program's own directory: /build/bin/zimra leads to
    // /build/bin/Zimra25.dat.
    EXPECT_EQ(ReadText((std::filesystem::path(cli).parent_path() / "Zimra25.dat").string()), ShippedText())
        << "the build did not copy the changed data file";
}

}  // namespace
}  // namespace zimra
