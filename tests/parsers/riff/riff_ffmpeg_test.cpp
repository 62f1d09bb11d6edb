// AVI and WAVE files made by ffmpeg at test time, checked against the
// parameters they were made with (and the frame count ffprobe reads).
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/number_format.h"
#include "parsers/container/signatures.h"
#include "parsers/riff/riff_fixtures.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace zimra::test {
namespace {

// Makes AVI and WAVE files with the installed ffmpeg, analyses them, and checks the records, text
// lines and named fields against the options the files were made with. Make writes a file into the
// test's temporary folder and returns its path; AnalysedFile then runs the analysis on that path
// or on a byte buffer. The last test goes through the command line program instead and reads its
// JSON output. Missing tools lead to skipped tests or checks, while an ffmpeg call that fails is
// reported as a test failure.
bool ToolRuns(const char* tool) { return RunCommand(std::string(tool) + " -version").status == 0; }

// GoogleTest constructs a new fixture for every test, so dir_ is a separate folder each time and
// tests can reuse names such as file0.avi.
class FfmpegFiles : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running.
    void SetUp() override {
        if (!ToolRuns("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed; the ffmpeg-made RIFF files are not checked";
    }

    // Runs ffmpeg with `args` into `name` in the test's folder; empty when it failed.
    std::string Make(const std::string& name, const std::string& args) {
        std::string path = (dir_.path() / name).string();
        // The path is quoted for the shell but args is not, so args must already be valid shell
        // text. It goes before the path because ffmpeg applies output options to the file named
        // after them.
        CommandResult r = RunCommand("ffmpeg -hide_banner -loglevel error -y " + args + " " + ShellQuote(path));
        if (r.status != 0) {
            // This records a failure without leaving the test. The caller has to check for the
            // empty path and move on to its next case.
            ADD_FAILURE() << "ffmpeg could not make " << name << ": " << r.err;
            return {};
        }
        return path;
    }

    // The video frame count ffprobe reads, or -1 without ffprobe.
    static long FfprobeFrames(const std::string& path) {
        if (!ToolRuns("ffprobe")) return -1;
        // The csv writer with p=0 prints the bare value without a section name, so the number can
        // be parsed from the start of the output.
        CommandResult r = RunCommand(
            "ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of csv=p=0 " + ShellQuote(path));
        // A failed ffprobe call also gives -1, which makes the caller leave out the frame count
        // check.
        return r.status == 0 ? std::strtol(r.out.c_str(), nullptr, 10) : -1;
    }

    TempDir dir_;
};

// Builds the input options for a generated test picture and, unless audioRate is 0, a sine tone,
// both 2 seconds long. The picture is input 0 and the tone input 1, the numbers that -map refers
// to. Encoder options have to be appended after this text.
std::string Lavfi(const std::string& video, int audioRate, int frequency = 440) {
    std::string in = "-f lavfi -i testsrc=" + video + ":duration=2";
    if (audioRate)
        in += " -f lavfi -i sine=frequency=" + std::to_string(frequency) + ":sample_rate=" + std::to_string(audioRate) +
              ":duration=2";
    return in;
}

struct AudioExpect {
    uint16_t tag;
    int rate;
    int channels;
    int kbps;  // from the format's average byte rate
};

struct AviCase {
    const char* name;
    std::string args;
    const char* handler;      // the stream header's handler code
    const char* compression;  // the format's compression code
    // The period is cut to whole microseconds: 15 frames per second gives 66666.
    uint32_t width, height, periodUs;
    std::vector<AudioExpect> audio;
};

// The code is four characters without a terminating zero, so the length must be given. Taking the
// array by reference makes any other size a compile error.
std::string Four(const char (&code)[4]) { return std::string(code, 4); }

TEST_F(FfmpegFiles, AviFilesReportTheirStreams) {
    // A -vtag option sets the code expected as both handler and compression. The last case gives
    // none and expects FMP4, the tag ffmpeg chooses for MPEG-4 video. Its -map options bring in
    // the second tone as a further audio stream, and c.audio lists the streams in that order.
    const AviCase cases[] = {
        {"MPEG-4 and MP3",
         Lavfi("size=320x240:rate=25", 44100) + " -c:v mpeg4 -vtag XVID -c:a libmp3lame -b:a 128k -ac 2",
         "XVID",
         "XVID",
         320,
         240,
         40000,
         {{0x0055, 44100, 2, 128}}},
        {"MPEG-4 and AC-3",
         Lavfi("size=352x288:rate=30000/1001", 48000) + " -c:v mpeg4 -vtag DX50 -c:a ac3 -b:a 384k -ac 6",
         "DX50",
         "DX50",
         352,
         288,
         33366,
         {{0x2000, 48000, 6, 384}}},
        {"MJPEG and PCM",
         Lavfi("size=160x120:rate=15", 22050) + " -c:v mjpeg -c:a pcm_s16le -ac 1",
         "MJPG",
         "MJPG",
         160,
         120,
         66666,
         {{0x0001, 22050, 1, 353}}},
        {"two audio streams",
         Lavfi("size=320x240:rate=25", 44100) + " -f lavfi -i sine=frequency=880:sample_rate=32000:duration=2"
                                                " -map 0:v -map 1:a -map 2:a -c:v mpeg4 -c:a:0 libmp3lame -b:a:0 128k "
                                                "-ac:a:0 2 -c:a:1 ac3 -b:a:1 96k -ac:a:1 1",
         "FMP4",
         "FMP4",
         320,
         240,
         40000,
         {{0x0055, 44100, 2, 128}, {0x2000, 32000, 1, 96}}},
    };
    int n = 0;
    for (const AviCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives every case its own file, so a case cannot pick up the output of an
        // earlier one.
        std::string path = Make("file" + std::to_string(n++) + ".avi", c.args);
        if (path.empty()) continue;
        AnalysedFile f(path);
        const ContainerRecord& rec = f.container();
        EXPECT_EQ(rec.nContainerType, kContainerAvi);
        EXPECT_EQ(rec.nWalkResult, 1);
        EXPECT_EQ(rec.nVideoCount, 1);
        EXPECT_EQ(rec.nAudioCount, static_cast<int>(c.audio.size()));

        const VideoStream& v = *f.state().video;
        const VideoSummary& s0 = v.summary[kVideoAviStream];
        const VideoSummary& s1 = v.summary[kVideoAviMain];
        EXPECT_EQ(Four(s0.fourCC), c.handler);
        EXPECT_EQ(Four(s1.fourCC), c.compression);
        EXPECT_EQ(s0.dwWidth, c.width);
        EXPECT_EQ(s0.dwHeight, c.height);
        EXPECT_EQ(s1.dwWidth, c.width);
        EXPECT_EQ(s1.dwHeight, c.height);
        EXPECT_EQ(s0.dwFramePeriod, c.periodUs);
        EXPECT_EQ(s1.dwFramePeriod, c.periodUs);
        if (long frames = FfprobeFrames(path); frames >= 0) {
            EXPECT_EQ(s0.dwFrameCount, static_cast<uint32_t>(frames));
        }
        EXPECT_GT(v.dwDataLen(), 0u);
        // Audio chunks lie between the video chunks, so the video data must split into more than
        // one run.
        EXPECT_GE(v.runs.runs.size(), 2u);

        for (size_t i = 0; i < c.audio.size(); ++i) {
            SCOPED_TRACE("audio stream " + std::to_string(i + 1));
            const MediaStream& s = *f.state().slots[i];
            const AudioSummary& a = s.Audio[kAudioAvi];
            EXPECT_EQ(a.wFormatTag, c.audio[i].tag);
            EXPECT_EQ(a.nSampleFreq, c.audio[i].rate);
            EXPECT_EQ(a.Channels, c.audio[i].channels);
            // For PCM at 22050 Hz mono this is 22050 * 2 * 8 / 1000 = 352.8, rounded to 353.
            EXPECT_EQ(a.nBitrate1, c.audio[i].kbps);
            EXPECT_GT(s.dwDataLen(), 0u);
            EXPECT_GE(s.runs.runs.size(), 2u);
            // Compares addresses: the stream presented under index i must be the slot itself.
            EXPECT_EQ(f.state().PresentedAudio(static_cast<int>(i)), &s);
        }

        std::vector<std::string> lines = f.ContainerLines();
        // Must stop the test here, since front() and back() are undefined on an empty vector.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "AVI v1.0");
        EXPECT_EQ(lines.back(), "File Length Correct");
        EXPECT_EQ(f.Field("CONT_SUBTYPE"), "AVI v1.0");
        EXPECT_EQ(f.Field("CONT_BYTES_MISSING"), "0");
        EXPECT_EQ(f.Field("CONT_AUDIO_STREAM_COUNT"), std::to_string(c.audio.size()));
        // ffmpeg puts one video frame between the audio chunks.
        int interleaveMs = std::atoi(f.Field("CONT_INTERLEAVE_TIME").c_str());
        // The field is in whole milliseconds. At 33366 us the expected value is 33, and 31 to 35
        // pass.
        EXPECT_NEAR(interleaveMs, static_cast<int>(c.periodUs / 1000), 2);
        EXPECT_EQ(f.state().bBatchStop, 0);

        std::vector<std::string> tags = f.Tags();
        ASSERT_FALSE(tags.empty());
        // The rest of the tag is the version of the installed ffmpeg library, so the check covers
        // the prefix alone.
        EXPECT_TRUE(tags.back().starts_with("[ISFT]\tLavf")) << tags.back();
    }
}

// Cuts one good file at two places. A cut inside the movie data gives the plain finding and sets
// bBatchStop; a cut inside the trailing index names that area and leaves it clear.
TEST_F(FfmpegFiles, TruncatedAviSaysHowMuchIsMissing) {
    std::string path = Make("cut.avi", Lavfi("size=320x240:rate=25", 44100) + " -c:v mpeg4 -c:a libmp3lame -b:a 128k");
    if (path.empty()) return;
    ByteVec whole = ReadFileBytes(path);
    const size_t idx1 = FindId(whole, "idx1");
    // Without the index, idx1 - 5000 would be a meaningless size.
    ASSERT_NE(idx1, std::string::npos);

    struct Cut {
        size_t size;
        const char* finding;
        int batchStop;
    };
    // Two seconds of 128 kbit/s audio alone take about 32000 bytes, so 5000 bytes before the index
    // is still movie data. An index entry takes 16 bytes and there are at least 50 video frames,
    // so the last 100 bytes lie within the index.
    const Cut cuts[] = {
        {idx1 - 5000, "File truncated.", 1},
        {whole.size() - 100, "File truncated in the \"legacy index\" area.", 0},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.finding);
        ByteVec cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
        AnalysedFile f(cut);
        std::vector<std::string> lines = f.ContainerLines();
        // Guards the size() - 2 below, which would wrap around for a shorter list.
        ASSERT_GE(lines.size(), 2u);
        // The finding comes second to last; the amount missing is the last line.
        EXPECT_EQ(lines[lines.size() - 2], c.finding);
        const size_t missing = whole.size() - c.size;
        EXPECT_EQ(lines.back(), std::string(kDot) + SizeDescription(static_cast<int64_t>(missing)) + " are missing");
        // The field holds the plain byte count, 100 for the second cut, while the line above uses
        // the formatted size.
        EXPECT_EQ(f.Field("CONT_BYTES_MISSING"), std::to_string(whole.size() - c.size));
        EXPECT_EQ(f.state().bBatchStop, c.batchStop);
    }
}

struct WaveCase {
    const char* name;
    std::string args;
    uint16_t tag;
    int rate;
    int channels;
};

TEST_F(FfmpegFiles, WaveFilesReportTheirFormat) {
    // The sine source is mono, so -ac 2 makes ffmpeg write a second channel and the expected count
    // of 2 has to come from the file's header.
    const WaveCase cases[] = {
        {"MS ADPCM", "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 -c:a adpcm_ms -ac 2", 0x0002, 22050,
         2},
        {"IMA ADPCM", "-f lavfi -i sine=frequency=440:sample_rate=11025:duration=2 -c:a adpcm_ima_wav -ac 1", 0x0011,
         11025, 1},
        {"PCM", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:a pcm_s16le -ac 2", 0x0001, 48000, 2},
    };
    int n = 0;
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Make("file" + std::to_string(n++) + ".wav", c.args);
        if (path.empty()) continue;
        AnalysedFile f(path);
        EXPECT_EQ(f.container().nContainerType, kContainerWave);
        EXPECT_EQ(f.container().nWalkResult, 1);
        const MediaStream& s = *f.state().slots[0];
        const AudioSummary& wav = s.Audio[kAudioWav];
        EXPECT_EQ(wav.wFormatTag, c.tag);
        EXPECT_EQ(wav.nSampleFreq, c.rate);
        EXPECT_EQ(wav.Channels, c.channels);

        // The gathered data is the data chunk's content.
        ByteVec bytes = ReadFileBytes(path);
        size_t data = FindId(bytes, "data");
        ASSERT_NE(data, std::string::npos);
        // The size is read from the chunk's own header, 4 bytes after its id. Taking the rest of
        // the file instead would include whatever follows the chunk.
        uint32_t size = LoadU32le(Bytes(bytes), data + 4);
        // The buffer limits what is gathered. One second of 48000 Hz stereo at 16 bits is 192000
        // bytes. The assertion also keeps the comparison below within the file's bytes.
        ASSERT_EQ(s.dwDataLen(), std::min<uint32_t>(size, kStreamBufferSize));
        EXPECT_TRUE(std::equal(s.data.view().begin(), s.data.view().end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(data + 8)));

        // The whole list is compared, so an additional line for a WAVE file would fail here.
        EXPECT_EQ(f.ContainerLines(), (std::vector<std::string>{"File Type: WAVE(.WAV)", "Mime Type: audio/wav"}));
        EXPECT_EQ(f.Field("CONT_BASETYPE"), "WAVE(.WAV)");
        EXPECT_EQ(f.Field("CONT_AUDIO_STREAM_COUNT"), "1");
        EXPECT_EQ(f.state().PresentedAudio(0), &s);
    }
}

// The frame rate of an AVI file is its stream header's rate / scale, not
// the rounded microsecond period: NTSC rates read 29.970 and 59.940.
TEST_F(FfmpegFiles, AviFrameRatesComeFromTheStreamHeader) {
    // The first two rates tell the sources apart: 1000000 / 33366 would print as 29.971 and
    // 1000000 / 16683 as 59.941, while rate / scale gives 29.970 and 59.940.
    const struct {
        const char* rate;
        const char* fps;
        uint32_t periodUs;
    } cases[] = {
        {"30000/1001", "29.970", 33366}, {"60000/1001", "59.940", 16683}, {"24000/1001", "23.976", 41708},
        {"25", "25.000", 40000},         {"50", "50.000", 20000},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        std::string path =
            Make("rate" + std::to_string(n++) + ".avi",
                 "-f lavfi -i testsrc=size=160x120:rate=" + std::string(c.rate) + ":duration=1 -c:v mpeg4");
        if (path.empty()) continue;
        AnalysedFile f(path);
        EXPECT_EQ(f.state().video->summary[kVideoAviStream].dwFramePeriod, c.periodUs);
        EXPECT_EQ(f.Field("VIDEO_FPS"), c.fps);
        // The frame rate box must show the same text as the exported field.
        EXPECT_EQ(f.sink.BoxText(Box::FrameRate), c.fps);
    }
}

// Searches ffmpeg's encoder table for the name with a space on both sides, so that a name which is
// part of a longer one, as ac3 is of eac3, does not match. A failed call counts as not available.
bool HaveEncoder(const std::string& name) {
    CommandResult r = RunCommand("ffmpeg -hide_banner -encoders");
    return r.status == 0 && r.out.find(" " + name + " ") != std::string::npos;
}

// Outside PCM a WAVE file's codec line names its format tag, as an AVI
// file's audio does (the console program and its shipped codec data file).
TEST_F(FfmpegFiles, WaveCodecLinesNameTheFormatTag) {
    // The program under test is separate from this binary and its path comes from the environment.
    if (CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
    const struct {
        const char* encoder;
        // The dca encoder is marked experimental in ffmpeg and needs -strict -2. The GSM case
        // resamples to 8000 Hz mono, the format that codec works with.
        const char* args;
        const char* codec;
    } cases[] = {
        {"adpcm_ms", "-ac 2", "0x0002(adpcm, Microsoft ADPCM) WAV"},
        {"adpcm_ima_wav", "-ac 1", "0x0011(ima_adpcm, IMA ADPCM (Intel DVI ADPCM)) WAV"},
        {"pcm_alaw", "-ac 1", "0x0006(alaw, A-law companded PCM (ITU-T G.711)) WAV"},
        {"pcm_mulaw", "-ac 2", "0x0007(mulaw, Mu-law companded PCM (ITU-T G.711)) WAV"},
        {"libgsm_ms", "-ac 1 -ar 8000", "0x0031(gsm610, GSM 06.10 full-rate speech) WAV"},
        {"pcm_f32le", "-ac 2", "0x0003(ieee_float, IEEE floating-point samples, uncompressed) WAV"},
        // The streams of RIFF files are not scanned for DTS frames: only the
        // format tag names it.
        {"dca", "-strict -2 -ac 2 -ar 48000", "0x2001(dts2, DTS Coherent Acoustics (AVI tag)) WAV"},
        {"pcm_s16le", "-ac 2", "PCM Audio WAV"},
    };
    // Filled together, one entry each per file that could be made, so that index i names the same
    // case in both after others were left out.
    std::vector<std::string> paths, expected;
    for (const auto& c : cases) {
        if (!HaveEncoder(c.encoder)) continue;  // libgsm is optional in ffmpeg
        std::string path =
            Make(std::string(c.encoder) + ".wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -c:a " +
                                                      std::string(c.encoder) + " " + c.args);
        if (path.empty()) continue;
        paths.push_back(path);
        expected.push_back(c.codec);
    }
    // Up to two of the eight cases may drop out for want of an encoder. With fewer files the test
    // would check too little to be worth passing.
    ASSERT_GE(paths.size(), 6u);
    std::vector<std::string> args = {"--json"};
    // The files go to the program in a single run, and the results are expected in the order of
    // the arguments.
    args.insert(args.end(), paths.begin(), paths.end());
    Json j = JsonOutput(CliRunner().Run(args));
    // One result per file is required before the loop pairs results and expectations by index.
    ASSERT_EQ(j.array.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(j[i]["fields"]["AUDIO_CODEC"].Str(), expected[i]) << paths[i];
        // The display box must carry the same text as the exported field.
        EXPECT_EQ(j[i]["boxes"]["audio_codec"].Str(), expected[i]) << paths[i];
    }
}

}  // namespace
}  // namespace zimra::test
