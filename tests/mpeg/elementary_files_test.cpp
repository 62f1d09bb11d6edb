// Elementary files and their look-alikes through the whole analysis: which
// files are taken for elementary video or audio, and what their streams show.
// Files made by ffmpeg (and lame) at test time, and crafted ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "analysis/media_file_reader.h"
#include "analysis/signatures.h"
#include "mpeg/mpeg_demux.h"
#include "report/stream_values.h"
#include "support/analysis_harness.h"
#include "support/audio_frames.h"
#include "support/mpeg_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// The record belongs to the harness's driver state, so the harness has to stay alive while a
// caller uses the returned reference.
const ContainerRecord& Container(const AnalysisHarness& h) { return h.driver.State().container; }
const VideoSummary& Mpeg(const AnalysisHarness& h) { return h.driver.State().video->summary[kVideoMpeg]; }

// All tests of the suite share one temporary folder, so an encoded file made by one test can be
// used again by another under the same name.
class ElementaryFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir_ = new TempDir; }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // An exit status of 0 from a harmless version query counts as installed. Tests that need
    // ffmpeg skip themselves when this is false; tests on crafted bytes do not ask.
    static bool HaveFfmpeg() { return RunCommand("ffmpeg -hide_banner -version").status == 0; }

    // Runs ffmpeg once per name with `options` before the output path.
    static std::string Make(const std::string& name, const std::string& options) {
        std::string path = (dir_->path() / name).string();
        // The name alone decides reuse and the options are not compared, so two tests that want
        // different encodings must pick different names.
        if (std::filesystem::exists(path)) return path;
        // The options go to the shell unquoted because they have to split into separate arguments;
        // only the output path is quoted.
        CommandResult r = RunCommand("ffmpeg -hide_banner -loglevel error -y " + options + " " + ShellQuote(path));
        // This is EXPECT and not ASSERT because an ASSERT macro needs a function that returns
        // void. The path is therefore returned even after a failed run.
        EXPECT_EQ(r.status, 0) << r.err;
        return path;
    }

    static std::unique_ptr<AnalysisHarness> Analyse(const std::string& path) {
        auto h = std::make_unique<AnalysisHarness>();
        EXPECT_TRUE(h->Analyse(path));
        return h;
    }
    static std::unique_ptr<AnalysisHarness> Analyse(const std::string& name, const ByteVector& bytes) {
        return Analyse(dir_->Write(name, bytes));
    }

    static TempDir* dir_;
};
TempDir* ElementaryFiles::dir_ = nullptr;

// --- DTS ---------------------------------------------------------------------

TEST_F(ElementaryFiles, QuickTimeFilesWithDtsKeepTheirSignatureAsWithAc3) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // Neither source ends by itself. "-t 10" follows both inputs, which makes it an output option
    // that stops the file after ten seconds. The trailing space separates the audio options
    // appended below.
    const std::string inputs =
        "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 -t 10 -c:v libx264 ";
    const struct { const char* extension; int type; Lines lines; } containers[] = {
        {"mp4", 40, {"File Type: 3GPP Media (.3GP) [MP4 compat.]", "Mime Type: video/mp4"}},
        // ffmpeg's QuickTime files begin with an "ftyp" box of brand "qt  ", which no row names.
        {"mov", kContainerUnknown, {"File Type: Unknown", "Mime Type: Unknown"}},
    };
    for (const auto& c : containers) {
        SCOPED_TRACE(c.extension);
        // ffmpeg treats its DTS encoder as experimental and refuses it without "-strict -2"; the
        // AC-3 encoder needs no such flag.
        auto dts = Analyse(Make(std::string("dts.") + c.extension, inputs + "-c:a dca -strict -2 -ac 2"));
        auto ac3 = Analyse(Make(std::string("ac3.") + c.extension, inputs + "-c:a ac3 -ac 2"));
        // Both files must give the same result: the container signature decides, no MPEG type is
        // set, and the DTS or AC-3 track inside is not presented as audio.
        for (const AnalysisHarness* h : {dts.get(), ac3.get()}) {
            EXPECT_EQ(h->Texts(Pane::Container), c.lines);
            EXPECT_EQ(Container(*h).nContainerType, c.type);
            EXPECT_EQ(Container(*h).nMpegType, kMpegNone);
            EXPECT_EQ(h->driver.State().presentedAudioCount, 0);
        }
    }
}

TEST_F(ElementaryFiles, DtsFile) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // Here the source itself ends after two seconds, so no "-t" is needed.
    auto h = Analyse(Make("core.dts", "-f lavfi -i sine=sample_rate=48000:duration=2 -c:a dca -strict -2 -ac 2"));
    EXPECT_EQ(h->Texts(Pane::Container), (Lines{"File Type: Elementary DTS Audio", "Mime Type: n.a."}));
    EXPECT_EQ(Container(*h).nContainerType, kContainerDts);
    ASSERT_EQ(h->driver.State().presentedAudioCount, 1);
    EXPECT_EQ(h->Field("AUDIO_SAMPLE_RATE"), "48000");
    EXPECT_EQ(h->Field("AUDIO_CODEC"), " DTS");
}

TEST_F(ElementaryFiles, DtsSubstreamWhoseFirstPacketStartsInsideAFrame) {
    // The substream's payload begins with the tail of a frame; the frames
    // that follow are found all the same.
    ByteVector dts = Filler(700);
    for (int i = 0; i < 4; ++i) Extend(dts, DtsFrame(DtsFrameParams{}));
    VideoStreamSpec v;
    v.extension = SequenceExtensionSpec{};
    v.gops = {GopSpec{}, GopSpec{0, 0, 1}, GopSpec{0, 0, 2}};
    v.sliceBytes = 500;
    MuxSpec m;
    // Stream 0xE0 carries the video and has no substream. 0xBD is private stream 1, where the
    // added id 0x88 tells the DTS audio apart from other substreams.
    m.streams = {{0xE0, std::nullopt, VideoElementaryStream(v)}, {0xBD, 0x88, dts}};
    auto h = Analyse("dts.vob", ProgramStream(m));
    EXPECT_EQ(Container(*h).nMpegType, kMpegProgram);
    EXPECT_EQ(Container(*h).nAudioCount, 1);
    const MediaStream* s = h->driver.State().PresentedAudio(0);
    // The pointer is checked with ASSERT because the lines after it dereference it.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->nSubstreamId, 0x88);
    EXPECT_EQ(PrimaryAudioKind(*s), kAudioDts);
    EXPECT_EQ(h->Field("AUDIO_CHANNEL_COUNT"), "5");
}

}  // namespace
}  // namespace zimra
