// Elementary files and their look-alikes through the whole analysis: which
// files are taken for elementary video or audio, and what their streams show.
// Files made by ffmpeg (and lame) at test time, and crafted ones.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>

#include "core/media_file_reader.h"
#include "parsers/container/signatures.h"
#include "parsers/mpeg/mpeg_demux.h"
#include "records/stream_values.h"
#include "support/analysis_harness.h"
#include "support/audio_frames.h"
#include "support/ffmpeg_samples.h"
#include "support/mpeg_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

const ContainerRecord& Container(const AnalysisHarness& h) { return h.driver.State().container; }
const VideoSummary& Mpeg(const AnalysisHarness& h) { return h.driver.State().video->summary[kVideoMpeg]; }

class ElementaryFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir_ = new TempDir; }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // Runs ffmpeg once per name with `options` before the output path.
    static std::string Make(const std::string& name, const std::string& options) {
        std::string error;
        std::string path = MakeWithFfmpeg(dir_->path().string(), name, options, &error);
        EXPECT_FALSE(path.empty()) << error;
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

    // The bit rate ffprobe gives the first audio stream, in kb/s to the nearest.
    static int ProbedKbps(const std::string& path) {
        CommandResult r = RunCommand(
            "ffprobe -v quiet -select_streams a:0 -show_entries stream=bit_rate "
            "-of default=nw=1:nk=1 " +
            ShellQuote(path));
        return r.status == 0 ? static_cast<int>((std::atol(r.out.c_str()) + 500) / 1000) : -1;
    }

    static TempDir* dir_;
};
TempDir* ElementaryFiles::dir_ = nullptr;

// --- DTS ---------------------------------------------------------------------

TEST_F(ElementaryFiles, QuickTimeFilesWithDtsKeepTheirSignatureAsWithAc3) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string inputs =
        "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 -t 10 -c:v libx264 ";
    const struct {
        const char* extension;
        int type;
        Lines lines;
    } containers[] = {
        {"mp4", 40, {"File Type: 3GPP Media (.3GP) [MP4 compat.]", "Mime Type: video/mp4"}},
        // ffmpeg's QuickTime files begin with an "ftyp" box of brand "qt  ", which no row names.
        {"mov", kContainerUnknown, {"File Type: Unknown", "Mime Type: Unknown"}},
    };
    for (const auto& c : containers) {
        SCOPED_TRACE(c.extension);
        auto dts = Analyse(Make(std::string("dts.") + c.extension, inputs + "-c:a dca -strict -2 -ac 2"));
        auto ac3 = Analyse(Make(std::string("ac3.") + c.extension, inputs + "-c:a ac3 -ac 2"));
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
    m.streams = {{0xE0, std::nullopt, VideoElementaryStream(v)}, {0xBD, 0x88, dts}};
    auto h = Analyse("dts.vob", ProgramStream(m));
    EXPECT_EQ(Container(*h).nMpegType, kMpegProgram);
    EXPECT_EQ(Container(*h).nAudioCount, 1);
    const MediaStream* s = h->driver.State().PresentedAudio(0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->nSubstreamId, 0x88);
    EXPECT_EQ(PrimaryAudioKind(*s), kAudioDts);
    EXPECT_EQ(h->Field("AUDIO_CHANNEL_COUNT"), "5");
}

// --- MPEG video whose pictures fill the first buffer ---------------------------

TEST_F(ElementaryFiles, HighRateInterlacedMpeg2) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // At 18 Mb/s the first mebibyte holds one sequence header and one group of pictures.
    std::string path =
        Make("r2.m2v",
             "-f lavfi -i \"testsrc2=size=1920x1080:rate=60000/1001:duration=3,tinterlace=interleave_top\" "
             "-c:v mpeg2video -b:v 18000k -flags +ildct+ilme");
    ASSERT_GT(std::filesystem::file_size(path), CMediaFileReader::kHeadSize);
    auto h = Analyse(path);
    EXPECT_EQ(h->Texts(Pane::Container), (Lines{"MPEG Elementary Video << { 1 vid }"}));
    EXPECT_EQ(Container(*h).nMpegType, kMpegElementaryVideo);
    const VideoSummary& s = Mpeg(*h);
    EXPECT_EQ(s.nMpegVer, 3);
    EXPECT_EQ(s.dwWidth, 1920u);
    EXPECT_EQ(s.dwHeight, 1080u);
    EXPECT_EQ(s.dwFramePeriod, 33'367u);  // two fields of 60000/1001 woven into each frame
    EXPECT_EQ(h->driver.State().video->mpeg2.bInterlaced, 1);
    EXPECT_EQ(h->Field("VIDEO_SIZE_X"), "1920");
}

// A sequence header, its extension, one group of pictures and one picture
// whose slice has `sliceBytes` bytes: two headers in all.
ByteVector OneGroupOfPictures(size_t sliceBytes) {
    VideoStreamSpec v;
    v.sequence.width = 1920;
    v.sequence.height = 1080;
    v.extension = SequenceExtensionSpec{};
    v.sliceBytes = sliceBytes;
    return VideoElementaryStream(v);
}

// Random bytes without a start code prefix.
ByteVector RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    ByteVector out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(gen());
    for (size_t i = 2; i < n; ++i)
        if (out[i - 2] == 0 && out[i - 1] == 0 && out[i] == 1) out[i] = 2;
    return out;
}

TEST_F(ElementaryFiles, OneSequenceHeaderInTheFirstBuffer) {
    const ByteVector sequence = SequenceHeader(SequenceSpec{1920, 1080});
    const ByteVector gop = GopHeader(GopSpec{});
    auto withRandomTail = [](ByteVector head, size_t gap, const ByteVector& next) {
        Extend(head, RandomBytes(gap, 7));
        Extend(head, next);
        Extend(head, RandomBytes(2 * CMediaFileReader::kHeadSize, 11));
        return head;
    };
    const struct {
        const char* name;
        ByteVector bytes;
        bool video;
    } cases[] = {
        // Pictures larger than the buffer: the first mebibyte holds no more than this.
        {"window_full", OneGroupOfPictures(CMediaFileReader::kHeadSize + 200'000), true},
        // A stream that ends inside the buffer must show more than two headers.
        {"short_file", OneGroupOfPictures(500'000), false},
        // A sequence header look-alike in other data.
        {"lone_header", withRandomTail(RandomBytes(1000, 3), 0, sequence), false},
        {"group_of_pictures_away_from_the_header",
         withRandomTail(Concat({RandomBytes(1000, 3), sequence, SequenceExtension(SequenceExtensionSpec{})}), 100, gop),
         false},
        {"group_of_pictures_right_behind_the_header",
         withRandomTail(Concat({RandomBytes(1000, 3), sequence, SequenceExtension(SequenceExtensionSpec{})}), 0, gop),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = Analyse(std::string(c.name) + ".m2v", c.bytes);
        EXPECT_EQ(Container(*h).nMpegType, c.video ? kMpegElementaryVideo : kMpegNone);
        EXPECT_EQ(Container(*h).nVideoCount, c.video ? 1 : 0);
        if (c.video) {
            EXPECT_EQ(h->Field("VIDEO_SIZE_Y"), "1080");
        }
    }
}

// --- Variable-rate MPEG audio ----------------------------------------------------

TEST_F(ElementaryFiles, VariableRateMp3ShowsItsMeanRate) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string noise = "-f lavfi -i anoisesrc=color=pink:amplitude=0.3:duration=4:sample_rate=44100 -ac 2 ";
    std::string mp3 = Make("q2.mp3", noise + "-c:a libmp3lame -q:a 2");
    int probed = ProbedKbps(mp3);
    ASSERT_GT(probed, 32);
    auto h = Analyse(mp3);
    EXPECT_EQ(h->Field("AUDIO_BITRATE_TYPE"), "VBR");
    EXPECT_NEAR(std::atoi(h->Field("AUDIO_BITRATE").c_str()), probed, 1);
    EXPECT_EQ(h->sink.BoxText(Box::Audio),
              "44100Hz VBR " + h->Field("AUDIO_BITRATE") + " kb/s total (2 chnls) , Joint Stereo ");

    // The same frames in a program stream carry no encoder header: the mean
    // of the frames found.
    std::string vob = Make("q2.vob", "-f lavfi -i testsrc=size=352x288:rate=25:duration=4 -i " + ShellQuote(mp3) +
                                         " -c:v mpeg2video -c:a copy -f vob");
    auto ps = Analyse(vob);
    ASSERT_EQ(ps->driver.State().presentedAudioCount, 1);
    EXPECT_EQ(ps->Field("AUDIO_BITRATE_TYPE"), "VBR");
    EXPECT_NEAR(std::atoi(ps->Field("AUDIO_BITRATE").c_str()), probed, probed * 0.05);
}

TEST_F(ElementaryFiles, LameTagOfAVariableRateFileOnly) {
    if (!HaveFfmpeg() || RunCommand("command -v lame").status != 0) GTEST_SKIP() << "ffmpeg and lame are needed";
    std::string wav =
        Make("noise.wav", "-f lavfi -i anoisesrc=color=pink:amplitude=0.3:duration=3 -ac 2 -c:a pcm_s16le");
    const struct {
        const char* name;
        const char* options;
        const char* type;
        bool tag;
    } cases[] = {
        {"lame-v2.mp3", "-V 2", "VBR", true},
        {"lame-cbr.mp3", "-b 160", "CBR", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (dir_->path() / c.name).string();
        ASSERT_EQ(RunCommand(std::string("lame --quiet ") + c.options + " " + ShellQuote(wav) + " " + ShellQuote(path))
                      .status,
                  0);
        auto h = Analyse(path);
        EXPECT_EQ(h->Field("AUDIO_BITRATE_TYPE"), c.type);
        EXPECT_NEAR(std::atoi(h->Field("AUDIO_BITRATE").c_str()), ProbedKbps(path), 1);
        const std::string& line = h->sink.BoxText(Box::Audio);
        EXPECT_EQ(line.find("LAME") != std::string::npos, c.tag) << line;
    }
}

}  // namespace
}  // namespace zimra
