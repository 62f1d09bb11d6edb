// Files made at test time by muxers other than ffmpeg's program stream
// writer (mencoder, GStreamer, mkvmerge) and by ffmpeg's other containers,
// checked against what the files hold. Tests skip when their tool is missing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "parsers/container/signatures.h"
#include "support/analysis_harness.h"
#include "support/ffmpeg_samples.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// Makes small media files with external tools, analyses each one and compares the reported lines
// and fields with fixed text or with ffprobe's reading. The fixture keeps one temporary directory
// for the suite; its makers write into it and return a path, which a test passes to Analyse and
// then queries through the harness. Expected bit rates and most durations are measured rather than
// fixed, since they depend on the installed encoder. ffmpeg and ffprobe are needed throughout,
// while the other tools are probed for by the tests that run them.
bool HaveCommand(const std::string& name) { return RunCommand("command -v " + name + " >/dev/null").status == 0; }
bool HaveGstElement(const std::string& name) { return RunCommand("gst-inspect-1.0 --exists " + name).status == 0; }

class MuxerFiles : public ::testing::Test {
protected:
    // One directory serves the whole suite, so a file made for one test can be reused by a later
    // one.
    static void SetUpTestSuite() { dir_ = new TempDir; }
    static void TearDownTestSuite() {
        delete dir_;
        // A repeated run in the same process goes through SetUpTestSuite again, so no stale
        // pointer is left in between.
        dir_ = nullptr;
    }
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so the tests need not
        // repeat this check.
        if (!HaveFfmpeg() || !HaveFfprobe()) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    }

    static std::string PathOf(const std::string& name) { return (dir_->path() / name).string(); }
    // Runs the command that writes `name` (once per run; "OUT" stands for its path).
    static std::string Make(const std::string& name, const std::string& command) {
        std::string path = PathOf(name);
        // The name alone decides whether a file is reused, so two different commands must never
        // share one name.
        if (std::filesystem::exists(path)) return path;
        std::string line = command;
        // Only the first OUT is replaced, so it must be the output path. A command without it
        // makes find return npos, and replace then throws std::out_of_range.
        line.replace(line.find("OUT"), 3, ShellQuote(path));
        CommandResult r = RunCommand(line);
        // A failed command is recorded without ending the test: the fatal ASSERT macros cannot be
        // used in a function that returns a value. The caller gets the path either way.
        EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
        return path;
    }
    static std::string Ffmpeg(const std::string& name, const std::string& options) {
        std::string error;
        std::string path = MakeWithFfmpeg(dir_->path().string(), name, options, &error);
        EXPECT_FALSE(path.empty()) << error;
        return path;
    }
    // mencoder's MPEG-2 video with twolame audio, in one of its program stream formats.
    static std::string Mencoder(const std::string& name, const std::string& format) {
        // The command text is put together before Make looks for the file, so Source() is called
        // even when the program stream already exists.
        return Make(name, "mencoder " + ShellQuote(Source()) +
                              " -really-quiet -ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=5000"
                              " -oac twolame -of mpeg -mpegopts format=" +
                              format + " -o OUT");
    }
    // The audio option needs twolame support, and the presence of the twolame command is taken as
    // the sign of it.
    static bool HaveMencoder() { return HaveCommand("mencoder") && HaveCommand("twolame"); }
    // A 6-second PAL source for the other muxers.
    static std::string Source() {
        return Ffmpeg("source.avi",
                      "-f lavfi -i testsrc2=size=720x576:rate=25:duration=6 "
                      "-f lavfi -i sine=d=6:sample_rate=48000 -c:v mpeg4 -q:v 2 -c:a pcm_s16le");
    }

    static std::unique_ptr<AnalysisHarness> Analyse(const std::string& path) {
        auto h = std::make_unique<AnalysisHarness>();
        EXPECT_TRUE(h->Analyse(path));
        return h;
    }

    // The mean bit rate of the first video stream in kb/s, from the sizes of
    // its packets over its frames' duration, as ffprobe reads them.
    static double VideoKbps(const std::string& path) {
        // Prints one packet size per line, which lets the loop below count packets as frames.
        CommandResult sizes = RunCommand("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 " +
                                         ShellQuote(path));
        CommandResult rate = RunCommand(
            "ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate "
            "-of csv=p=0 " +
            ShellQuote(path));
        double bytes = 0;
        int frames = 0;
        // Takes one line at a time and skips empty ones. For "5000\n4000" the first line ends at
        // 4, the second starts at 5 and runs to the end of the text, giving 9000 bytes and 2
        // frames.
        for (size_t p = 0; p < sizes.out.size();) {
            size_t end = sizes.out.find('\n', p);
            if (end == std::string::npos) end = sizes.out.size();
            if (end > p) {
                bytes += std::atof(sizes.out.substr(p, end - p).c_str());
                ++frames;
            }
            p = end + 1;
        }
        size_t slash = rate.out.find('/');
        // ffprobe gives the rate as a fraction and atof stops at the slash, so "30000/1001"
        // becomes 30000 / 1001, about 29.97. Text without a slash is read as a plain number.
        double fps = slash == std::string::npos ? std::atof(rate.out.c_str())
                                                : std::atof(rate.out.c_str()) / std::atof(rate.out.c_str() + slash + 1);
        // 150 frames at 25 per second last 6 s, so 750,000 bytes make 6000 kbit / 6 = 1000 kb/s.
        // No packets or no usable rate gives 0, which ExpectVideoRateNear rejects.
        return frames > 0 && fps > 0 ? bytes * 8 / 1000 / (frames / fps) : 0;
    }
    static double ProbedSeconds(const std::string& path) {
        CommandResult r = RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + ShellQuote(path));
        return std::atof(r.out.c_str());
    }
    static int ShownSeconds(const AnalysisHarness& h) {
        int hh = 0, mm = 0, ss = 0;
        // "00:00:06" gives 6. An empty or otherwise unreadable field gives -1, which matches no
        // real duration.
        return std::sscanf(h.Field("VIDEO_DURATION").c_str(), "%d:%d:%d", &hh, &mm, &ss) == 3 ? hh * 3600 + mm * 60 + ss
                                                                                              : -1;
    }
    static void ExpectVideoRateNear(const AnalysisHarness& h, const std::string& path) {
        double real = VideoKbps(path);
        // A failed ASSERT here leaves only this helper; the calling test goes on with its next
        // line.
        ASSERT_GT(real, 0) << path;
        double shown = std::atof(h.Field("VIDEO_BITRATE").c_str());
        EXPECT_NEAR(shown, real, real * 0.1) << path << ": the mean, not the multiplex's ceiling";
    }

    static TempDir* dir_;
};
TempDir* MuxerFiles::dir_ = nullptr;

TEST_F(MuxerFiles, FfmpegProgramStreamWithoutATarget) {
    // ffmpeg declares a multiplex rate of some 440 Mb/s here.
    std::string path = Ffmpeg("r1.mpg",
                              "-f lavfi -i testsrc2=size=352x288:rate=25:duration=6 -f lavfi -i sine=d=6 "
                              "-c:v mpeg1video -b:v 1150k -c:a mp2 -f mpeg");
    auto h = Analyse(path);
    // Confirms the premise first: with a declared rate this high, a video rate derived from it
    // would miss the 10% tolerance by far.
    ASSERT_GT(h->driver.State().container.nSysBitrate, 100'000);
    ExpectVideoRateNear(*h, path);
    // The box marks the figure with a tilde, while the field holds the bare number.
    EXPECT_EQ(h->sink.BoxText(Box::BitRate), "~" + h->Field("VIDEO_BITRATE")) << "an estimate of a variable rate";
    EXPECT_EQ(ShownSeconds(*h), 6);
}

TEST_F(MuxerFiles, MencoderDvd) {
    if (!HaveMencoder()) GTEST_SKIP() << "mencoder with twolame is needed";
    std::string path = Mencoder("mencoder-dvd.mpg", "dvd");
    auto h = Analyse(path);
    EXPECT_EQ(h->Texts(Pane::Container),
              (Lines{"MPEG-2 Program Stream << { 1 vid, 1 aud, 1 other }", "Sys Bitrate: 10080 kb/s VBR"}));
    ExpectVideoRateNear(*h, path);
    // The shown time has whole seconds only, so it may differ from ffprobe's by up to a second.
    EXPECT_NEAR(ShownSeconds(*h), ProbedSeconds(path), 1.0);
}

TEST_F(MuxerFiles, MencoderClockAtTheMultiplexRate) {
    if (!HaveMencoder()) GTEST_SKIP() << "mencoder with twolame is needed";
    // Its clock references advance at its multiplex rate, some twice as fast
    // as the pictures.
    std::string path = Mencoder("mencoder-mpeg2.mpg", "mpeg2");
    auto h = Analyse(path);
    // A duration taken from clock references that run twice as fast would come out near 12 seconds
    // instead of 6.
    EXPECT_EQ(h->Field("VIDEO_DURATION"), "00:00:06");
    EXPECT_NEAR(h->driver.State().container.nEstPlayTimeMs, ProbedSeconds(path) * 1000, 250);
    ExpectVideoRateNear(*h, path);
}

TEST_F(MuxerFiles, GstreamerH264ProgramStream) {
    if (!HaveCommand("gst-launch-1.0") || !HaveGstElement("x264enc") || !HaveGstElement("mpegpsmux"))
        GTEST_SKIP() << "GStreamer with x264enc and mpegpsmux is needed";
    // The test source has no end of its own; num-buffers=150 stops the pipeline so that the
    // command returns.
    std::string path = Make("gst-h264.mpg",
                            "gst-launch-1.0 -q videotestsrc num-buffers=150 ! x264enc ! h264parse ! "
                            "mpegpsmux ! filesink location=OUT");
    auto h = Analyse(path);
    EXPECT_EQ(h->Texts(Pane::Container)[0], "MPEG-2 Program Stream << { 1 vid, 1 other }");
    EXPECT_EQ(h->Field("VIDEO_CODEC_TYPE"), "H264");
    // The name depends on the encoder, so it only has to be present and not the placeholder
    // "None".
    EXPECT_NE(h->Field("VIDEO_CODEC_NAME"), "None");
    EXPECT_FALSE(h->Field("VIDEO_CODEC_NAME").empty());
    ExpectVideoRateNear(*h, path);
}

TEST_F(MuxerFiles, ContainersOfTheirOwnAreNamedNotDemultiplexed) {
    const std::string mpeg2 =
        "-f lavfi -i testsrc2=size=720x576:rate=25:duration=3 -f lavfi -i sine=d=3 "
        "-c:v mpeg2video -c:a mp2";
    const std::string vp8 =
        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 -f lavfi -i sine=d=3 "
        "-c:v libvpx -c:a libvorbis";
    const char* ts = "MPEG-2 Transport Stream (.TS/.M2TS)";
    const char* mkv = "Matroska media file (.MKV)";
    const char* webm = "WebM media file (.WEBM)";
    struct Case {
        std::string path;
        const char* type;
        const char* mime;
    };
    // The order matters: the mkvmerge cases below take their inputs from cases[2] and cases[3].
    std::vector<Case> cases = {
        {Ffmpeg("x.ts", mpeg2 + " -f mpegts"), ts, "video/MP2T"},
        {Ffmpeg("x.m2ts", mpeg2 + " -f mpegts -mpegts_m2ts_mode 1"), ts, "video/MP2T"},
        {Ffmpeg("mpeg2.mkv", mpeg2), mkv, "video/x-matroska"},
        {Ffmpeg("vp8.webm", vp8), webm, "video/webm"},
    };
    if (HaveCommand("mkvmerge")) {
        cases.push_back(
            {Make("mkvmerge.mkv", "mkvmerge -q -o OUT " + ShellQuote(cases[2].path)), mkv, "video/x-matroska"});
        cases.push_back(
            {Make("mkvmerge.webm", "mkvmerge -q --webm -o OUT " + ShellQuote(cases[3].path)), webm, "video/webm"});
    }
    for (const Case& c : cases) {
        auto h = Analyse(c.path);
        // The whole pane is compared, so a list of streams after these two lines would fail the
        // test.
        EXPECT_EQ(h->Texts(Pane::Container),
                  (Lines{std::string("File Type: ") + c.type, std::string("Mime Type: ") + c.mime}))
            << c.path;
        EXPECT_EQ(h->Field("CONT_BASETYPE"), c.type) << c.path;
        EXPECT_EQ(h->Field("VIDEO_SIZE_X"), "") << c.path << ": no video read from the packets";
    }
    // The skip comes last so that the ffmpeg files are checked even without mkvmerge. A failure
    // recorded above still makes the test fail.
    if (!HaveCommand("mkvmerge")) GTEST_SKIP() << "mkvmerge is not installed: its files were not made";
}

TEST_F(MuxerFiles, Mp3CountsOneStream) {
    // Its frames hold byte runs that look like the start of packets.
    std::string path = Ffmpeg("x.mp3", "-f lavfi -i sine=f=440:sample_rate=22050 -t 20 -ac 2 -c:a libmp3lame -q:a 4");
    auto h = Analyse(path);
    // A false packet start counted as a stream would add another entry between the braces.
    EXPECT_EQ(h->Texts(Pane::Container), (Lines{"MPEG Elementary Audio << { 1 aud }"}));
    EXPECT_EQ(h->driver.State().container.nContainerType, kContainerMpeg);
}

}  // namespace
}  // namespace zimra
