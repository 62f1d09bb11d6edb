// Codec names and statuses that come from the codec data file.
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "core/message_sink.h"
#include "parsers/container/signatures.h"
#include "presentation/audio_presentation.h"
#include "presentation_fixture.h"

namespace zimra {
namespace {

using test::PresentationFixture;

// Turns a message shown while the data file loads into a test failure that quotes its caption and
// text, so a complaint about the sample data does not pass unnoticed.
class NoMessages : public MessageSink {
public:
    void Show(std::string_view caption, std::string_view text, MessageIcon) override {
        ADD_FAILURE() << caption << ": " << text;
    }
};

// Builds one data line: three columns, each closed by a tab, then CR LF. The last column has its
// tab too, so an empty third column gives two tabs in a row.
std::string Row(std::string_view c1, std::string_view c2, std::string_view c3) {
    return std::string(c1) + "\t" + std::string(c2) + "\t" + std::string(c3) + "\t\r\n";
}

// A small data file with the rows these tests look up.
std::string DataFileText() {
    // The order of the audio rows matters: FormatTagNames expects row numbers 1, 2 and 3 for the
    // first three, counted within the section. A row inserted before them would shift those
    // numbers. The video rows marked "*Uncompressed" are the ones that lead to "No Codec
    // Required".
    return "[video codecs]\r\n" + Row("XVID", "XviD MPEG-4", "xvid.org") + Row("DX50", "DivX 5", "DivX, Inc.") +
           Row("DIV3", "DivX 3 low-motion", "DivX, Inc.") + Row("DIV4", "DivX 3 fast-motion", "DivX, Inc.") +
           Row("_RGB", "Uncompressed RGB", "*Uncompressed") + Row("YUY2", "YUV 4:2:2 packed", "*Uncompressed") +
           Row("H264", "H.264 / MPEG-4 AVC", "ITU-T / ISO/IEC") + "[audio codecs]\r\n" +
           Row("0x0055", "WAVE_FORMAT_MPEGLAYER3", "") + Row("0x0050", "WAVE_FORMAT_MPEG", "MPEG Layer 1/2") +
           Row("0x2000", "AC3_SPDIF", "Dolby AC-3") + Row("0x00FF", "WAVE_FORMAT_RAW_AAC1", "") + "[vfw messages]\r\n" +
           "[guids]\r\n" + "[filename ext]\r\n" + Row(".avi", "", "");
}

class CodecNames : public ::testing::Test {
protected:
    void SetUp() override {
        NoMessages messages;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to look up
        // names in a table that did not load.
        ASSERT_TRUE(f.codecs.LoadFromText(DataFileText(), messages, "Zimra25.dat"));
    }
    PresentationFixture f;
};

// Copies exactly four bytes and adds no terminator, so text must have at least four: "DIB " needs
// its trailing blank, and a code of four zero bytes can be passed as well.
void FourCc(char (&code)[4], const char* text) { std::memcpy(code, text, 4); }

TEST_F(CodecNames, VideoCodecNameAndStatus) {
    // The type box shows the compression code, a slash and the handler, but only the handler when
    // the two differ in nothing but case: "xvid" with "XVID" gives "xvid". For the name the
    // compression code is tried first and the handler second, except that a DIV4 handler wins over
    // DIV3.
    const struct {
        const char* what;
        const char* handler;
        const char* compression;
        const char* type;
        const char* name;
        const char* status;
    } cases[] = {
        {"named by the compression code", "xvid", "XVID", "xvid", "XviD MPEG-4", "n.a. (disabled in Zimra settings)"},
        {"compression code first", "XVID", "DX50", "DX50/XVID", "DivX 5", "n.a. (disabled in Zimra settings)"},
        {"handler when the compression code is unknown", "XVID", "ZZZZ", "ZZZZ/XVID", "XviD MPEG-4",
         "n.a. (disabled in Zimra settings)"},
        {"DIV4 files are named by their handler", "DIV4", "DIV3", "DIV3/DIV4", "DivX 3 fast-motion",
         "n.a. (disabled in Zimra settings)"},
        {"other DivX 3 files by the compression", "div3", "DIV3", "div3", "DivX 3 low-motion",
         "n.a. (disabled in Zimra settings)"},
        {"uncompressed needs no codec", "DIB ", "\0\0\0\0", "DIB (_RGB)", "Uncompressed RGB", "No Codec Required"},
        {"raw YUV needs no codec", "YUY2", "YUY2", "YUY2", "YUV 4:2:2 packed", "No Codec Required"},
        {"unknown codes", "abcd", "WXYZ", "WXYZ/abcd", "<unknown>", "n.a. (disabled in Zimra settings)"},
    };
    for (const auto& c : cases) {
        // The rows share one fixture, so each row has to write both codes, or it would inherit one
        // from the row before.
        PresentationFixture& p = f;
        p.state.container.nContainerType = kContainerAvi;
        FourCc(p.Video(kVideoAviStream).fourCC, c.handler);
        FourCc(p.Video(kVideoAviMain).fourCC, c.compression);
        PresentationContext ctx = p.Context();
        PresentVideoCodec(ctx);
        EXPECT_EQ(p.BoxText(Box::CodecType), c.type) << c.what;
        EXPECT_EQ(p.BoxText(Box::CodecName), c.name) << c.what;
        EXPECT_EQ(p.Field("VIDEO_CODEC_NAME"), c.name) << c.what;
        EXPECT_EQ(p.BoxText(Box::CodecStatus), c.status) << c.what;
        EXPECT_EQ(p.Field("VIDEO_CODEC_STATUS"), c.status) << c.what;
    }
}

TEST_F(CodecNames, H264InAMultiplexIsNamedByTheDataFile) {
    f.state.container.nContainerType = kContainerMpeg;
    f.state.container.nMpegType = 4;
    // There is a single code in a multiplex, so the type box shows it alone, without the slash
    // form used for AVI.
    FourCc(f.Video(kVideoMpeg).fourCC, "H264");
    PresentationContext ctx = f.Context();
    PresentVideoCodec(ctx);
    EXPECT_EQ(f.BoxText(Box::CodecType), "H264");
    EXPECT_EQ(f.BoxText(Box::CodecName), "H.264 / MPEG-4 AVC");
    EXPECT_EQ(f.Field("VIDEO_CODEC_NAME"), "H.264 / MPEG-4 AVC");
}

TEST_F(CodecNames, UncompressedNeedsNoCodecEvenWithChecksOn) {
    test::FixedChainSearch search;
    f.chains = &search;
    // Checks are on and a chain search is present, so the search could be asked. The count of zero
    // shows that the data file row settles the status first.
    f.settings.UseCodecInfo = 1;
    f.state.container.nContainerType = kContainerAvi;
    FourCc(f.Video(kVideoAviStream).fourCC, "DIB ");
    PresentationContext ctx = f.Context();
    PresentVideoCodec(ctx);
    EXPECT_EQ(f.BoxText(Box::CodecStatus), "No Codec Required");
    EXPECT_EQ(search.videoAsked, 0);
}

TEST_F(CodecNames, FormatTagNames) {
    // The WAVE_FORMAT_ prefix is dropped and the rest put in lower case, and a third column that
    // is not empty follows after a comma: 0x0050 becomes "(mpeg, MPEG Layer 1/2)". Row 0 means
    // that the key was not found.
    const struct {
        const char* key;
        const char* text;
        int row;
    } cases[] = {
        {"0x0055", "(mpeglayer3)", 1},
        {"0x0050", "(mpeg, MPEG Layer 1/2)", 2},
        {"0x2000", "(AC3_SPDIF, Dolby AC-3)", 3},  // only the WAVE_FORMAT_ names are shortened
        {"0x00ff", "(unknown)", 0},                // keys are compared exactly
        {"0x1234", "(unknown)", 0},
    };
    for (const auto& c : cases) {
        FormatTagNameResult r = FormatTagName(f.codecs, c.key);
        EXPECT_EQ(r.text, c.text) << c.key;
        EXPECT_EQ(r.row, c.row) << c.key;
    }
}

TEST_F(CodecNames, AudioCodecLineInAvi) {
    f.state.container.nContainerType = kContainerAvi;
    MediaStream& s = f.AddAudio();
    // The line joins two summaries: this tag gives "0x0055(mpeglayer3)" and the MP3 summary below
    // adds " MPEG-1 Layer 3".
    s.Audio[kAudioAvi].wFormatTag = 0x55;
    AudioSummary& mp3 = s.Audio[kAudioMp3];
    mp3.nSourceKind = kAudioMp3;
    mp3.MP3_VER = 2;
    mp3.MP3_LAYER = 4;
    PresentationContext ctx = f.Context();
    PresentAudioCodec(ctx, s, 0);
    EXPECT_EQ(f.BoxText(Box::AudioCodec), "0x0055(mpeglayer3) MPEG-1 Layer 3");
    EXPECT_EQ(f.Field("AUDIO_CODEC"), "0x0055(mpeglayer3) MPEG-1 Layer 3");
    // The box has a shorter wording than the AUDIO_CODEC_STATUS field, which reads "n.a. (disabled
    // in Zimra settings)" for the same status.
    EXPECT_EQ(f.BoxText(Box::AudioCodecStatus), "(disabled in settings)");
}

// A WAVE file names its format tag as an AVI file does; other containers
// have no tag to name.
TEST_F(CodecNames, AudioCodecLineOutsideAvi) {
    const struct {
        int container;
        const char* line;
    } cases[] = {
        {kContainerWave, "0x0055(mpeglayer3) MPEG-1 Layer 3"},
        {kContainerMpeg, " MPEG-1 Layer 3"},
    };
    for (const auto& c : cases) {
        // Each row uses its own fixture instead of the member f, and therefore has to load the
        // data file again.
        PresentationFixture p;
        NoMessages messages;
        ASSERT_TRUE(p.codecs.LoadFromText(DataFileText(), messages, "Zimra25.dat"));
        p.state.container.nContainerType = c.container;
        MediaStream& s = p.AddAudio();
        // Set for both containers, so the MPEG row shows that the container type, and not the
        // presence of a tag, decides whether the tag is named.
        s.Audio[kAudioWav].wFormatTag = 0x55;
        s.Audio[kAudioMp3].nSourceKind = kAudioMp3;
        s.Audio[kAudioMp3].MP3_VER = 2;
        s.Audio[kAudioMp3].MP3_LAYER = 4;
        PresentationContext ctx = p.Context();
        PresentAudioCodec(ctx, s, 0);
        EXPECT_EQ(p.BoxText(Box::AudioCodec), c.line) << c.container;
        EXPECT_EQ(p.Field("AUDIO_CODEC"), c.line) << c.container;
    }
}

}  // namespace
}  // namespace zimra
