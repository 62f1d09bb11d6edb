/*
 * Small files are written to a temporary folder, run through the analysis driver, and the report
 * is compared with what a user would see. The harness joins the driver to a recording sink, a
 * field table and a message list, so a test calls Analyse() and then reads panes, boxes, fields
 * and messages. The driver keeps its state between calls, which the tests of a failed opening and
 * of a reset rely on; the others begin with a new harness. The last test leaves the driver out and
 * checks the report's line handling directly.
 */
#include "session/analysis_driver.h"

#include <gtest/gtest.h>
#include <vector>

#include "parsers/container/signatures.h"
#include "support/analysis_harness.h"
#include "support/audio_frames.h"
#include "support/foreign_containers.h"
#include "support/iso_image.h"
#include "support/mpeg_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace std::literals;
using test::AnalysisHarness;
using test::TempDir;

// Compared with the whole container pane, so an additional line or a changed order fails as well.
const std::vector<std::string> kEmptyLines = {
    "File is empty. Its length is zero bytes.",
    "It is blank, barren and bare - vacant, vacuous, and void.",
    "It is a degenerate case.",
};

TEST(AnalysisDriver, EmptyFile) {
    TempDir dir;
    std::string path = dir.Write("nothing.avi", ""sv);
    AnalysisHarness h;
    // An empty file is a result and not a failure: Analyse() returns true, and the kind is kept in
    // the container record while the base type field stays empty.
    ASSERT_TRUE(h.Analyse(path));
    EXPECT_EQ(h.Texts(Pane::Container), kEmptyLines);
    EXPECT_EQ(h.Field("FILE_NAME"), "nothing.avi");
    EXPECT_EQ(h.Field("FILE_NAME_WITH_PATH"), path);
    EXPECT_EQ(h.Field("FILE_SIZE"), "0");
    EXPECT_EQ(h.Field("CONT_BASETYPE"), "");
    EXPECT_EQ(h.driver.State().container.nContainerType, kContainerEmpty);
    for (ButtonState b : h.sink.audioButtons) EXPECT_EQ(b, ButtonState::Disabled);
    EXPECT_EQ(h.sink.BoxText(Box::FileSize), "0 bytes");
    // The title shows the file name without its extension. The literal is split because a hex
    // escape takes in every hex digit that follows, so an unbroken "01" would become part of the
    // character before it.
    EXPECT_EQ(h.sink.title,
              "Zimra v2.51 \xC3\x9F"
              "01: nothing");
    // The render pane still says why nothing was rendered.
    ASSERT_EQ(h.Texts(Pane::Render).size(), 1u);
}

// The two lines and the field of a kind that is named and not read.
void ExpectNamedOnly(const AnalysisHarness& h, const char* type, const char* mime, const char* file) {
    // The two lines have to be the entire pane, so anything a parser adds for such a file makes
    // the comparison fail. The file name is passed only to label a failure.
    std::vector<std::string> expected = {std::string("File Type: ") + type, std::string("Mime Type: ") + mime};
    EXPECT_EQ(h.Texts(Pane::Container), expected) << file;
    EXPECT_EQ(h.Field("CONT_BASETYPE"), type) << file;
    EXPECT_EQ(h.Field("CONT_AUDIO_STREAM_COUNT"), "0") << file;
}

TEST(AnalysisDriver, NamedOnlyKinds) {
    const struct {
        const char* name;
        // A string_view made with the sv suffix keeps the zero bytes inside the samples. As a
        // plain C string a sample would end at its first zero, and some would be empty.
        std::string_view bytes;
        const char* type;
        const char* mime;
    } cases[] = {
        {"a.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv, "PNG image (.PNG)", "image/png"},
        {"a.zip", "PK\x03\x04\x14\0\0\0"sv, "ZIP file (.ZIP)", "application/zip"},
        {"a.mov", "\0\0\0\x20moov\0\0\0\0"sv, "Quicktime (.MOV/QT)", "video/quicktime"},
        {"a.mp4",
         "\0\0\0\x18"
         "ftypisom\0\0\0\0"sv,
         "3GPP Media (.3GP) [MP4 compat.]", "video/mp4"},
        {"a.bin", "just some text that is no media"sv, "Unknown", "Unknown"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        AnalysisHarness h;
        ASSERT_TRUE(h.Analyse(dir.Write(c.name, c.bytes)));
        ExpectNamedOnly(h, c.type, c.mime, c.name);
        EXPECT_EQ(h.Field("FILE_SIZE"), std::to_string(c.bytes.size()));
        for (const ReportLine& l : h.sink.Lines(Pane::Container)) EXPECT_EQ(l.tone, Tone::Normal);
    }
}

TEST(AnalysisDriver, MultiplexesOfTheirOwnAreNotReadAsMpeg) {
    // MPEG-2 video and MPEG audio as these containers carry them: whole
    // headers and frames inside their packets and blocks.
    test::VideoStreamSpec spec;
    // The sequence extension is what makes the video MPEG-2 and not MPEG-1.
    spec.extension = test::SequenceExtensionSpec{};
    spec.gops = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    spec.pictures = std::vector<test::PictureCodingSpec>(3, test::PictureCodingSpec{});
    const test::ByteVector video = test::VideoElementaryStream(spec);
    const test::ByteVector audio = test::Repeated(test::MpegAudioFrame({}), 40);
    // Only the transport streams carry packets with the stream ids of video and audio. The
    // Matroska and WebM cases hold the bare elementary stream behind their header, so a search for
    // MPEG start codes or frames would find something in each case.
    const test::ByteVector pes = test::Concat({test::PesPacket({0xE0}, video), test::PesPacket({0xC0}, audio)});
    const struct {
        const char* name;
        test::ByteVector bytes;
        const char* type;
        const char* mime;
    } cases[] = {
        {"a.ts", test::TransportStream(pes), "MPEG-2 Transport Stream (.TS/.M2TS)", "video/MP2T"},
        {"a.m2ts", test::TransportStream(pes, 192), "MPEG-2 Transport Stream (.TS/.M2TS)", "video/MP2T"},
        {"a.mkv", test::Concat({test::EbmlHeader("matroska"), video}), "Matroska media file (.MKV)",
         "video/x-matroska"},
        {"b.mkv", test::Concat({test::EbmlHeader("matroska", true), audio}), "Matroska media file (.MKV)",
         "video/x-matroska"},
        {"a.webm", test::Concat({test::EbmlHeader("webm"), video}), "WebM media file (.WEBM)", "video/webm"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        AnalysisHarness h;
        ASSERT_TRUE(h.Analyse(dir.Write(c.name, c.bytes)));
        ExpectNamedOnly(h, c.type, c.mime, c.name);
        // The record must show no trace of the payload: no MPEG type, no streams and no picture
        // width, although the video inside has a complete header with its size.
        const ContainerRecord& k = h.driver.State().container;
        EXPECT_EQ(k.nMpegType, 0) << c.name;
        EXPECT_EQ(k.nVideoCount + k.nAudioCount + k.nOtherCount, 0) << c.name;
        EXPECT_EQ(h.Field("VIDEO_SIZE_X"), "") << c.name;
    }
}

TEST(AnalysisDriver, UnopenableFileKeepsThePreviousReport) {
    TempDir dir;
    AnalysisHarness h;
    ASSERT_TRUE(h.Analyse(dir.Write("a.png", "\x89PNG\r\n\x1a\n"sv)));
    std::string missing = (dir.path() / "gone.avi").string();
    // The first file's report has to survive this call. A file that cannot be opened gives one
    // message and false, the fields keep the PNG's values, and the state says that no file is
    // open.
    EXPECT_FALSE(h.Analyse(missing));
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].caption, "File Open Failure");
    EXPECT_EQ(h.messages.shown[0].text, "Unable to open file " + missing + ":\n\nNo such file or directory");
    EXPECT_EQ(h.Field("CONT_BASETYPE"), "PNG image (.PNG)");
    EXPECT_EQ(h.driver.State().bFileOpened, 0);
}

TEST(AnalysisDriver, APathTooLongKeepsItsReasonInTheMessage) {
    TempDir dir;
    AnalysisHarness h;
    std::string path = dir.path().string();
    while (path.size() < 5000) path += "/" + std::string(200, 'd');
    // Each folder name has 200 characters, which Linux file systems accept, so it is the length of
    // the whole path that the system refuses. Nothing is created on disk.
    path += "/clip.avi";
    EXPECT_FALSE(h.Analyse(path));
    ASSERT_EQ(h.messages.shown.size(), 1u);
    const std::string& text = h.messages.shown[0].text;
    EXPECT_LE(text.size(), kMaxMessageLength);
    EXPECT_TRUE(text.starts_with("Unable to open file " + path.substr(0, 100))) << text;
    // The limit on the message may only cost text from within the path. Its beginning, the file
    // name and the reason at the end have to remain, or the user could not tell what went wrong.
    EXPECT_TRUE(text.ends_with("/clip.avi:\n\nFile name too long")) << text;
}

TEST(AnalysisDriver, WaveFileIsNamedAndCountsOneStream) {
    TempDir dir;
    AnalysisHarness h;
    std::string_view wave =
        "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0"sv;
    ASSERT_TRUE(h.Analyse(dir.Write("tone.wav", wave)));
    std::vector<std::string> lines = h.Texts(Pane::Container);
    // More lines may follow the two that are checked, so only a minimum is asked for; it also
    // guards the indexing below.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "File Type: WAVE(.WAV)");
    EXPECT_EQ(lines[1], "Mime Type: audio/wav");
    EXPECT_EQ(h.Field("CONT_AUDIO_STREAM_COUNT"), "1");
    EXPECT_EQ(h.Field("CONT_BASETYPE"), "WAVE(.WAV)");
}

TEST(AnalysisDriver, CdImageIsReported) {
    TempDir dir;
    test::IsoImageOptions o;
    // Raw CD sectors of 2352 bytes carry 16 bytes of sync and header before their data, so the
    // image is recognised only if the reader allows for that offset.
    o.sectorSize = 2352;
    o.dataOffset = 16;
    AnalysisHarness h;
    ASSERT_TRUE(h.Analyse(dir.Write("disc.bin", test::BuildIsoImage(o))));
    std::vector<std::string> lines = h.Texts(Pane::Container);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "CD image file, sec size = 2352");
    EXPECT_EQ(h.driver.State().container.bCdImage, 1);
    EXPECT_EQ(h.driver.State().container.nSectorSize, 2352);
}

TEST(AnalysisDriver, ResetClearsTheReport) {
    TempDir dir;
    AnalysisHarness h;
    ASSERT_TRUE(h.Analyse(dir.Write("a.png", "\x89PNG\r\n\x1a\n"sv)));
    h.driver.ResetReport(true);
    EXPECT_TRUE(h.sink.Lines(Pane::Container).empty());
    EXPECT_TRUE(h.sink.Lines(Pane::Render).empty());
    EXPECT_EQ(h.sink.BoxText(Box::FileName), "");
    EXPECT_EQ(h.Field("FILE_NAME"), "");
    // The lamps return to their own reset value, while panes, boxes and fields become empty.
    for (int l : h.sink.lamps) EXPECT_EQ(l, kLampReset);
}

TEST(AnalysisDriver, ShowingAMissingAudioStreamClearsTheAudioBoxes) {
    TempDir dir;
    AnalysisHarness h;
    ASSERT_TRUE(h.Analyse(dir.Write("a.png", "\x89PNG\r\n\x1a\n"sv)));
    // A PNG has no audio streams, so the text is put into the box by hand; otherwise an empty box
    // would prove nothing.
    h.sink.SetBox(Box::Audio, "stale");
    h.driver.ShowAudioStream(2);
    EXPECT_EQ(h.sink.BoxText(Box::Audio), "");
    // Indexes below and above the range have to be accepted without reading past the stream list.
    // No result is compared, as returning is the point.
    h.driver.ShowAudioStream(-1);
    h.driver.ShowAudioStream(9);
}

TEST(AnalysisDriver, LinesNeverHoldLineBreaks) {
    RecordingSink sink;
    CResultFieldTable fields;
    Report report(sink, fields);
    report.AddLine(Pane::Tags, "one\r\ntwo\nthree", Tone::Good);
    ASSERT_EQ(sink.Lines(Pane::Tags).size(), 1u);
    // Each break character becomes one space and is not dropped, so CR LF leaves two spaces and a
    // lone LF one.
    EXPECT_EQ(sink.Lines(Pane::Tags)[0].text, "one  two three");
    EXPECT_EQ(sink.Lines(Pane::Tags)[0].tone, Tone::Good);
}

}  // namespace
}  // namespace zimra
