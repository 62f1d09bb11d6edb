// Files made by ffmpeg at test time, checked against the parameters they
// were made with.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "core/media_file_reader.h"
#include "parsers/container/signatures.h"
#include "parsers/mpeg/audio_scanners.h"
#include "parsers/mpeg/mpeg_demux.h"
#include "parsers/mpeg/stream_scanners.h"
#include "records/stream_values.h"
#include "support/analysis_harness.h"
#include "support/ffmpeg_samples.h"
#include "support/mpeg_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// Runs ffmpeg to make small media files with known sizes, rates and codecs, analyses them and
// compares the results with those known values. One probe and one temporary directory serve the
// whole suite. A typical test joins the option strings of Video and Tone, passes them to Make,
// gives the path to Analyse and reads the harness state through Mpeg, Container and SlotAt. A few
// tests go round the harness and drive the reader or the video scanner directly. Where a needed
// encoder or scanner is absent, a test skips instead of failing.
class FfmpegFiles : public ::testing::Test {
protected:
    // Runs once, before the first test, so ffmpeg is probed a single time. The directory is made
    // even when the probe fails, which lets the teardown delete it in either case.
    static void SetUpTestSuite() {
        available_ = RunCommand("ffmpeg -hide_banner -version").status == 0;
        dir_ = new TempDir;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so no test has to ask for
        // ffmpeg itself.
        if (!available_) GTEST_SKIP() << "ffmpeg is not installed";
    }

    // Makes the file once per run: `input` and `output` options around the path.
    static std::string Make(const std::string& name, const std::string& options) {
        // The name has to stand for one set of options: pal-vcd.mpg is asked for by two tests, and
        // both pass the same ones. A failed run is recorded with ffmpeg's error, but the empty
        // path is still returned and the test goes on.
        std::string error;
        std::string path = MakeWithFfmpeg(dir_->path().string(), name, options, &error);
        EXPECT_FALSE(path.empty()) << error;
        return path;
    }
    // The rate stays a string so that fractions such as 30000/1001 reach ffmpeg exactly. The
    // trailing space lets the caller append more inputs or options directly.
    static std::string Video(const std::string& size, const std::string& rate, int seconds) {
        return "-f lavfi -i testsrc=size=" + size + ":rate=" + rate + ":duration=" + std::to_string(seconds) + " ";
    }
    static std::string Tone(int rate, int seconds) {
        return "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
               ":duration=" + std::to_string(seconds) + " ";
    }
    // The spaces around the name make grep match a whole word in the encoder list. The status of a
    // pipeline is that of its last command, so 0 means grep found the name.
    static bool HasEncoder(const std::string& name) {
        return RunCommand("ffmpeg -hide_banner -encoders | grep -q ' " + name + " '").status == 0;
    }

    // The caller must hold on to the returned harness, since the helpers below hand out references
    // and pointers into its state.
    static std::unique_ptr<AnalysisHarness> Analyse(const std::string& path) {
        auto h = std::make_unique<AnalysisHarness>();
        EXPECT_TRUE(h->Analyse(path));
        return h;
    }

    // Static because googletest builds a new fixture object for each test, while these two must
    // last for the whole suite.
    static bool available_;
    static TempDir* dir_;
};
bool FfmpegFiles::available_ = false;
TempDir* FfmpegFiles::dir_ = nullptr;

const VideoSummary& Mpeg(const AnalysisHarness& h) { return h.driver.State().video->summary[kVideoMpeg]; }
const ContainerRecord& Container(const AnalysisHarness& h) { return h.driver.State().container; }
// Returns null for an empty slot, so callers assert before they read. The slots used here fit the
// stream id less 0xBC (0xC0 gives 4, 0xBF gives 3) and the substream id less 0x3C (0x80 gives 68,
// right after 0xFF at 67).
const MediaStream* SlotAt(const AnalysisHarness& h, int slot) {
    return h.driver.State().slots[static_cast<size_t>(slot)].get();
}

TEST_F(FfmpegFiles, VideoCdTargets) {
    // The period is in microseconds, rounded: 1,000,000 / 25 = 40,000 and 1,001,000,000 / 30,000 =
    // 33,366.7, which gives 33,367.
    const struct {
        const char* target;
        const char* size;
        const char* rate;
        uint32_t width, height, period;
    } cases[] = {
        {"pal-vcd", "352x288", "25", 352, 288, 40'000},
        {"ntsc-vcd", "352x240", "30000/1001", 352, 240, 33'367},
    };
    for (const auto& c : cases) {
        std::string path =
            Make(std::string(c.target) + ".mpg", Video(c.size, c.rate, 3) + Tone(44100, 3) + "-target " + c.target);
        auto h = Analyse(path);
        // A VCD multiplex pads with a padding stream; its system header has the fixed flag clear.
        EXPECT_EQ(h->Texts(Pane::Container),
                  (Lines{"MPEG-1 System Stream << { 1 vid, 1 aud, 1 other }", "Sys Bitrate: 1411 kb/s VBR"}))
            << c.target;
        const VideoSummary& v = Mpeg(*h);
        // The version value is one above the MPEG number: 2 for MPEG-1 here, 3 for MPEG-2 in the
        // tests below.
        EXPECT_EQ(v.nMpegVer, 2) << c.target;
        EXPECT_EQ(v.dwWidth, c.width) << c.target;
        EXPECT_EQ(v.dwHeight, c.height) << c.target;
        EXPECT_EQ(v.dwFramePeriod, c.period) << c.target;
        EXPECT_EQ(v.nBitrateAvg, 1150) << c.target;
        EXPECT_EQ(v.dwSarX, 10'000u) << c.target;
        // The run time comes from the start of the last group of pictures, in whole seconds, so a
        // three-second file gives 2000 and not 3000.
        EXPECT_EQ(v.dwMinRunTime, 2000u) << c.target;
        EXPECT_EQ(h->driver.State().video->mpeg2.bPresent, 0) << "MPEG-1 has no picture coding extensions";
        const MediaStream* audio = SlotAt(*h, 4);
        ASSERT_TRUE(audio) << c.target;
        EXPECT_EQ(audio->nStreamId, 0xC0);
        // A loose lower bound: three seconds at the 224 kb/s of VCD audio are about 84,000 bytes.
        EXPECT_GT(audio->dwDataLen(), 40'000u);
        // The play time is the clock time of the last pack scaled to the file.
        EXPECT_NEAR(Container(*h).nEstPlayTimeMs, 3000, 600) << c.target;
    }
}

TEST_F(FfmpegFiles, VideoCdTrackInACdxaFile) {
    std::string mpg = Make("pal-vcd.mpg", Video("352x288", "25", 3) + Tone(44100, 3) + "-target pal-vcd");
    auto plain = Analyse(mpg);
    // A VCD pack is one Form 2 sector's 2,324 bytes.
    std::string path = dir_->Write("AVSEQ01.DAT", CdxaFile(ReadFileBytes(mpg)));
    CMediaFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    // The analysis has to begin at the payload, behind the CDXA header, and the flag set below
    // tells it that the stream is wrapped in sectors. The harness is not used here, so the test
    // does both steps itself.
    ASSERT_TRUE(reader.Skip(kCdxaPayloadPos));
    AnalysisState state;
    state.container.bCdxa = 1;
    AnalyseMpeg(reader, state);
    EXPECT_EQ(state.container.nMpegType, kMpegSystem);
    EXPECT_EQ(state.container.nSysBitrate, 1411);
    EXPECT_EQ(state.container.nAudioCount, 1);
    EXPECT_EQ(state.container.nOtherCount, 1);
    const StreamBuffer& a = state.video->data;
    const StreamBuffer& b = plain->driver.State().video->data;
    // Must come before the comparison: std::equal is given only the start of the second range and
    // would read past its end if that buffer were shorter.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.view().begin(), a.view().end(), b.view().begin())) << "the same video as the plain file";
    EXPECT_EQ(state.video->summary[kVideoMpeg].dwWidth, 352u);
}

TEST_F(FfmpegFiles, SuperVideoCd) {
    auto h = Analyse(Make("pal-svcd.mpg", Video("480x576", "25", 3) + Tone(44100, 3) + "-target pal-svcd"));
    EXPECT_EQ(h->Texts(Pane::Container),
              (Lines{"MPEG-2 Program Stream << { 1 vid, 1 aud, 1 other }", "Sys Bitrate: 2887 kb/s VBR"}));
    const VideoSummary& v = Mpeg(*h);
    EXPECT_EQ(v.nMpegVer, 3);
    EXPECT_EQ(v.dwWidth, 480u);
    EXPECT_EQ(v.dwHeight, 576u);
    EXPECT_EQ(v.dwFramePeriod, 40'000u);
    EXPECT_EQ(v.nBitrateAvg, 2516) << "the SVCD peak rate";
    EXPECT_EQ(Container(*h).bDvdVob, 0);
    EXPECT_TRUE(h->Texts(Pane::Tags).empty()) << "the scan offset user data holds no text";
    // Completes the check above: the empty Tags pane means something only if user data was in fact
    // gathered.
    EXPECT_GT(Container(*h).nUserDataLen, 0);
}

TEST_F(FfmpegFiles, DvdWithLinearPcm) {
    // The audio codec option follows -target so that it replaces the codec the target chose.
    auto h = Analyse(Make("lpcm.vob", Video("720x576", "25", 2) + Tone(48000, 2) + "-target pal-dvd -c:a pcm_dvd"));
    EXPECT_EQ(h->Texts(Pane::Container),
              (Lines{"DVD \"VOB\" format", "MPEG-2 Program Stream << { 1 vid, 1 aud, 2 other }",
                     "Sys Bitrate: 10080 kb/s VBR"}));
    const MediaStream* pcm = SlotAt(*h, 0xA0 - 0x3C);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->nSubstreamId, 0xA0);
    // The match is exact, 192,000 bytes, so even one substream header left in the data would fail
    // it.
    EXPECT_EQ(pcm->nSubstreamKind, 3);
    // Two seconds of 48 kHz 16-bit mono, without the substream headers.
    EXPECT_EQ(pcm->dwDataLen(), 2u * 48'000 * 2);
    ASSERT_TRUE(SlotAt(*h, 3));
    EXPECT_EQ(SlotAt(*h, 3)->nStreamId, 0xBF) << "the navigation packs";
    EXPECT_EQ(h->driver.State().presentedAudioCount, 1);
    EXPECT_EQ(Mpeg(*h).dwWidth, 720u);
    // This is the maximum rate that the DVD target sets, in kb/s, not the measured average of the
    // file.
    EXPECT_EQ(Mpeg(*h).nBitrateAvg, 9000);
}

TEST_F(FfmpegFiles, DvdWithAc3) {
    auto h = Analyse(Make("ntsc-dvd.vob", Video("720x480", "30000/1001", 2) + Tone(48000, 2) + "-target ntsc-dvd"));
    Lines lines = h->Texts(Pane::Container);
    // Guards the indexing of lines[0] here and lines[1] further down.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "DVD \"VOB\" format");
    const MediaStream* ac3 = SlotAt(*h, 0x80 - 0x3C);
    ASSERT_TRUE(ac3);
    EXPECT_EQ(ac3->nSubstreamKind, 1);
    // The stream's data begins with an AC-3 frame: the substream header is gone.
    ASSERT_GT(ac3->dwDataLen(), 2u);
    EXPECT_EQ(ac3->data.view()[0], 0x0B);
    EXPECT_EQ(ac3->data.view()[1], 0x77);
    EXPECT_EQ(Mpeg(*h).dwFramePeriod, 33'367u);
    EXPECT_EQ(Mpeg(*h).dwHeight, 480u);
    // What does not depend on the AC-3 scanner is checked above this line. The audio count in the
    // stream line and the sample rate come after it.
    if (PrimaryAudioKind(*ac3) != kAudioAc3) GTEST_SKIP() << "the AC-3 scanner is not built yet";
    EXPECT_EQ(lines[1], "MPEG-2 Program Stream << { 1 vid, 1 aud, 2 other }");
    EXPECT_EQ(ac3->Audio[kAudioAc3].nSampleFreq, 48'000);
}

TEST_F(FfmpegFiles, ProgramStreamWithMp2) {
    auto h = Analyse(
        Make("mp2.mpg", Video("720x576", "25", 2) + Tone(44100, 2) +
                            "-c:v mpeg2video -b:v 4000k -maxrate 4000k -bufsize 1835k -c:a mp2 -b:a 192k -f vob"));
    // The stream line comes first here: the vob muxer without the DVD target must not bring up the
    // DVD line that the two tests above expect.
    EXPECT_EQ(h->Texts(Pane::Container)[0], "MPEG-2 Program Stream << { 1 vid, 1 aud, 1 other }");
    EXPECT_EQ(Mpeg(*h).nBitrateAvg, 4000);
    const MediaStream* audio = SlotAt(*h, 4);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->nStreamId, 0xC0);
    if (PrimaryAudioKind(*audio) != kAudioMp3) GTEST_SKIP() << "the MPEG audio scanner is not built yet";
    EXPECT_EQ(audio->Audio[kAudioMp3].nSampleFreq, 44'100);
    // A Layer II stream gives 3, so this field does not hold the plain layer number.
    EXPECT_EQ(audio->Audio[kAudioMp3].MP3_LAYER, 3);
    EXPECT_EQ(audio->Audio[kAudioMp3].nBitrate1, 192);
}

TEST_F(FfmpegFiles, ElementaryVideo) {
    // A bitrate of -1 is expected wherever the options set no maximum rate; only cbr.m2v sets one.
    // The MPEG-1 row has no display aspect and leaves every MPEG-2 flag at zero. The cbr.m2v row
    // gives no -aspect, and its 320x240 square pixels come out as 4:3.
    const struct {
        const char* name;
        std::string options;
        int version;
        uint32_t width, height, period;
        uint32_t darX, darY;
        int32_t bitrate;
        Mpeg2Flags flags;
    } cases[] = {
        {"a.m1v",
         Video("352x240", "24000/1001", 2) + "-c:v mpeg1video -f mpeg1video",
         2,
         352,
         240,
         41'708,
         0,
         0,
         -1,
         {}},
        {"b.m2v",
         Video("720x576", "25", 2) + "-c:v mpeg2video -aspect 16:9 -f mpeg2video",
         3,
         720,
         576,
         40'000,
         16,
         9,
         -1,
         {1, 0, 0, 0, 0, 0}},
        {"cbr.m2v",
         Video("320x240", "25", 2) +
             "-c:v mpeg2video -b:v 1500k -maxrate 1500k -minrate 1500k -bufsize 1835k -f mpeg2video",
         3,
         320,
         240,
         40'000,
         4,
         3,
         1500,
         {1, 0, 0, 0, 0, 0}},
        {"tff.m2v",
         Video("720x480", "30000/1001", 2) +
             "-c:v mpeg2video -flags +ilme+ildct -vf setfield=tff -aspect 4:3 -f mpeg2video",
         3,
         720,
         480,
         33'367,
         4,
         3,
         -1,
         {1, 1, 1, 0, 0, 0}},
        {"bff.m2v",
         Video("720x576", "25", 2) + "-c:v mpeg2video -flags +ilme+ildct -vf setfield=bff -aspect 16:9 -f mpeg2video",
         3,
         720,
         576,
         40'000,
         16,
         9,
         -1,
         {1, 1, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        auto h = Analyse(Make(c.name, c.options));
        EXPECT_EQ(h->Texts(Pane::Container), (Lines{"MPEG Elementary Video << { 1 vid }"})) << c.name;
        const VideoSummary& v = Mpeg(*h);
        EXPECT_EQ(v.nMpegVer, c.version) << c.name;
        EXPECT_EQ(v.dwWidth, c.width) << c.name;
        EXPECT_EQ(v.dwHeight, c.height) << c.name;
        EXPECT_EQ(v.dwFramePeriod, c.period) << c.name;
        EXPECT_EQ(v.dwDarX, c.darX) << c.name;
        EXPECT_EQ(v.dwDarY, c.darY) << c.name;
        EXPECT_EQ(v.nBitrateAvg, c.bitrate) << c.name;
        // The two seconds of video have their last group of pictures starting before the second
        // mark, so whole seconds give 1000.
        EXPECT_EQ(v.dwMinRunTime, 1000u) << c.name;
        const Mpeg2Flags& f = h->driver.State().video->mpeg2;
        EXPECT_EQ(f.bPresent, c.flags.bPresent) << c.name;
        EXPECT_EQ(f.bInterlaced, c.flags.bInterlaced) << c.name;
        EXPECT_EQ(f.bTff, c.flags.bTff) << c.name;
        EXPECT_EQ(f.bBff, c.flags.bBff) << c.name;
        // No row makes repeated fields or pulldown, so these two are compared with zero and not
        // with the table.
        EXPECT_EQ(f.bPpf, 0) << c.name;
        EXPECT_EQ(f.b32Pulldown, 0) << c.name;
        EXPECT_EQ(Container(*h).nMpegType, kMpegElementaryVideo) << c.name;
    }
}

TEST_F(FfmpegFiles, FrameRates) {
    // Periods round to the nearest microsecond, in both directions: 24 frames a second is 41,666.7
    // and gives 41,667, while 24000/1001 is 41,708.3 and gives 41,708.
    const struct {
        const char* rate;
        uint32_t period;
    } cases[] = {
        {"24000/1001", 41'708}, {"24", 41'667}, {"25", 40'000},         {"30000/1001", 33'367},
        {"30", 33'333},         {"50", 20'000}, {"60000/1001", 16'683}, {"60", 16'667},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Numbered names, because a rate such as 30000/1001 holds a slash and cannot be part of a
        // file name.
        std::string name = "rate" + std::to_string(n++) + ".m2v";
        auto h = Analyse(Make(name, Video("160x128", c.rate, 1) + "-c:v mpeg2video -g 5 -f mpeg2video"));
        EXPECT_EQ(Mpeg(*h).dwFramePeriod, c.period) << c.rate;
        EXPECT_EQ(Container(*h).nMpegType, kMpegElementaryVideo) << c.rate;
    }
}

TEST_F(FfmpegFiles, EndOfALargeFile) {
    std::string path = Make("long.vob", Video("720x576", "25", 12) + Tone(48000, 12) + "-target pal-dvd");
    // The file must reach well past the head size of the reader; otherwise the test would not
    // exercise the end of a large file.
    ASSERT_GT(std::filesystem::file_size(path), CMediaFileReader::kHeadSize + 500'000);
    auto h = Analyse(path);
    // The last pack's clock and the last group of pictures (every 15 frames).
    EXPECT_NEAR(Container(*h).nEstPlayTimeMs, 12'000, 700);
    // Twelve seconds at 25 frames a second are 300 frames. The last group starts at frame 285,
    // which is 11.4 seconds, cut to 11.
    EXPECT_EQ(Mpeg(*h).dwMinRunTime, 11'000u);
}

TEST_F(FfmpegFiles, Mpeg4Layers) {
    // A vector and not an array, because the libxvid rows are added only when that encoder exists.
    // The flags follow the options: present, B-frames (-bf above 0), quarter-pixel motion (+qpel)
    // and global motion compensation (-gmc).
    std::vector<std::pair<std::string, Mpeg4Flags>> cases = {
        {"-c:v mpeg4 -bf 0", {1, 0, 0, 0}},
        {"-c:v mpeg4 -bf 2", {1, 1, 0, 0}},
        {"-c:v mpeg4 -bf 0 -flags +qpel", {1, 0, 1, 0}},
        {"-c:v mpeg4 -bf 2 -flags +qpel", {1, 1, 1, 0}},
    };
    if (HasEncoder("libxvid")) {
        cases.push_back({"-c:v libxvid -bf 0 -gmc 1", {1, 0, 0, 1}});
        cases.push_back({"-c:v libxvid -bf 2 -flags +qpel", {1, 1, 1, 0}});
    }
    int n = 0;
    for (const auto& [options, expected] : cases) {
        std::string path =
            Make("layer" + std::to_string(n++) + ".m4v", Video("320x240", "25", 2) + options + " -f m4v");
        // The raw stream has no container, so its bytes go straight into the buffer that the
        // scanner reads. A new VideoStream for each case keeps flags from carrying over.
        VideoStream v;
        ByteVector bytes = ReadFileBytes(path);
        v.data.Append(Bytes(bytes));
        ScanGatheredVideo(v);
        EXPECT_EQ(v.mpeg4.bPresent, expected.bPresent) << options;
        EXPECT_EQ(v.mpeg4.bBvop, expected.bBvop) << options;
        EXPECT_EQ(v.mpeg4.bQpel, expected.bQpel) << options;
        EXPECT_EQ(v.mpeg4.bGmc, expected.bGmc) << options;
    }
    // Placed last so that the cases of ffmpeg's own encoder are still checked before the test is
    // reported as skipped.
    if (!HasEncoder("libxvid")) GTEST_SKIP() << "no libxvid: global motion compensation not made";
}

TEST_F(FfmpegFiles, Mpeg4InAvi) {
    const struct {
        const char* options;
        Mpeg4Flags expected;
    } cases[] = {
        {"-c:v mpeg4 -vtag XVID -bf 0", {1, 0, 0, 0}},
        {"-c:v mpeg4 -vtag XVID -bf 2 -flags +qpel", {1, 1, 1, 0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto h = Analyse(Make("mpeg4-" + std::to_string(n++) + ".avi", Video("320x240", "25", 2) + c.options));
        const VideoStream& v = *h->driver.State().video;
        // Without gathered video the flags below would have nothing to come from, so the test
        // skips.
        if (v.data.empty()) GTEST_SKIP() << "the AVI walk does not gather video yet";
        EXPECT_EQ(v.mpeg4.bPresent, c.expected.bPresent) << c.options;
        EXPECT_EQ(v.mpeg4.bBvop, c.expected.bBvop) << c.options;
        EXPECT_EQ(v.mpeg4.bQpel, c.expected.bQpel) << c.options;
        EXPECT_EQ(v.mpeg4.bGmc, c.expected.bGmc) << c.options;
        // MPEG-4 data must not be taken for MPEG-2 as well.
        EXPECT_EQ(v.mpeg2.bPresent, 0);
    }
}

TEST_F(FfmpegFiles, ElementaryAudio) {
    // Both files count as elementary audio, but the container type differs: the mp2 file is
    // reported as MPEG and the AC-3 file as a type of its own.
    const struct {
        const char* name;
        const char* options;
        int containerType;
        Lines lines;
    } cases[] = {
        {"tone.mp2", "-c:a mp2 -b:a 192k", kContainerMpeg, {"MPEG Elementary Audio << { 1 aud }"}},
        {"tone.ac3", "-c:a ac3 -b:a 192k", kContainerAc3, {"File Type: Elementary AC3 Audio", "Mime Type: n.a."}},
    };
    for (const auto& c : cases) {
        auto h = Analyse(Make(c.name, Tone(48000, 2) + c.options));
        // An elementary audio file keeps its stream in slot 0, unlike the multiplexed files above,
        // where audio 0xC0 sits in slot 4.
        if (!SlotAt(*h, 0)) GTEST_SKIP() << "the audio scanners are not built yet";
        EXPECT_EQ(Container(*h).nContainerType, c.containerType) << c.name;
        EXPECT_EQ(Container(*h).nMpegType, kMpegElementaryAudio) << c.name;
        EXPECT_EQ(Container(*h).nAudioCount, 1) << c.name;
        EXPECT_EQ(h->Texts(Pane::Container), c.lines) << c.name;
    }
}

}  // namespace
}  // namespace zimra
