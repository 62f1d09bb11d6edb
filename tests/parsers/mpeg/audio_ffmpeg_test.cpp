// Elementary audio files made by ffmpeg, scanned as they are and checked
// against the parameters they were made with.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "parsers/mpeg/audio_scanners.h"
#include "support/audio_frames.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::ByteVec;

class FfmpegAudio : public testing::Test {
protected:
    void SetUp() override {
        if (test::RunCommand("ffmpeg -hide_banner -version").status != 0) GTEST_SKIP() << "ffmpeg is not installed";
    }

    // Makes `name` from `seconds` of a test signal with the given output
    // options; empty when ffmpeg cannot (for example a missing encoder).
    ByteVec Make(const std::string& name, const std::string& source, const std::string& options) {
        std::string path = (dir_.path() / name).string();
        std::string cmd = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i " + test::ShellQuote(source) + " " +
                          options + " " + test::ShellQuote(path);
        test::CommandResult r = test::RunCommand(cmd);
        if (r.status != 0) {
            ADD_FAILURE() << cmd << "\n" << r.err;
            return {};
        }
        return test::ReadFileBytes(path);
    }

    static Bytes View(const ByteVec& v) { return Bytes(v.data(), v.size()); }

    std::string PathOf(const std::string& name) const { return (dir_.path() / name).string(); }

    // Runs an encoder (lame, twolame) that reads `input` and writes `name`;
    // empty when the encoder is not installed.
    ByteVec Encode(const std::string& tool, const std::string& options, const std::string& input,
                   const std::string& name) {
        if (test::RunCommand("command -v " + tool).status != 0) return {};
        std::string cmd =
            tool + " --quiet " + options + " " + test::ShellQuote(PathOf(input)) + " " + test::ShellQuote(PathOf(name));
        test::CommandResult r = test::RunCommand(cmd);
        if (r.status != 0) {
            ADD_FAILURE() << cmd << "\n" << r.err;
            return {};
        }
        return test::ReadFileBytes(PathOf(name));
    }

    // The bit rate ffprobe gives the first audio stream, in kb/s to the nearest.
    int ProbedKbps(const std::string& name) const {
        test::CommandResult r = test::RunCommand(
            "ffprobe -v quiet -select_streams a:0 -show_entries stream=bit_rate -of default=nw=1:nk=1 " +
            test::ShellQuote(PathOf(name)));
        return r.status == 0 ? static_cast<int>((std::atol(r.out.c_str()) + 500) / 1000) : -1;
    }

    test::TempDir dir_;
};

// Three seconds of noise, so that the encoders use the rate they are given.
std::string Noise(int rate) {
    return "anoisesrc=color=pink:amplitude=0.3:duration=3:sample_rate=" + std::to_string(rate);
}

TEST_F(FfmpegAudio, VariableRateMp3WithId3TagAndXingHeader) {
    const struct {
        const char* name;
        int rate, channels, version;
        const char* mode;
        int samples;
    } cases[] = {
        {"joint.mp3", 44100, 2, 2, "Joint Stereo", 1152},
        {"mono.mp3", 48000, 1, 2, "Monophonic", 1152},
        {"lsf.mp3", 22050, 2, 3, "Joint Stereo", 576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec file = Make(c.name, Noise(c.rate),
                            "-ac " + std::to_string(c.channels) +
                                " -c:a libmp3lame -q:a 2 -joint_stereo 1 -id3v2_version 3 -metadata title=Zimra");
        ASSERT_FALSE(file.empty());
        ASSERT_EQ(std::string(file.begin(), file.begin() + 3), "ID3");
        AudioSummary r;
        ASSERT_TRUE(ScanMpegAudio(View(file), r));
        EXPECT_EQ(r.MP3_VER, c.version);
        EXPECT_EQ(r.MP3_LAYER, 4);
        EXPECT_EQ(r.nSampleFreq, c.rate);
        EXPECT_EQ(r.Channels, c.channels);
        EXPECT_EQ(r.MPEG_STEREO_TYPE, c.mode);
        EXPECT_EQ(r.BITRATE_TYPE, 2);
        // The mean rate the Xing header's frame and byte counts give, as ffprobe reads them.
        EXPECT_GT(r.nBitrate1, 0);
        EXPECT_NEAR(r.nBitrate1, ProbedKbps(c.name), 1);
        EXPECT_EQ(r.nFramePeriod, c.samples * 1'000'000 / c.rate);
        // The Xing header counts the frames after its own: three seconds'
        // worth, give or take the encoder's delay.
        int expected = (3 * c.rate + c.samples - 1) / c.samples;
        EXPECT_GE(r.nFrameCount, expected - 1);
        EXPECT_LE(r.nFrameCount, expected + 3);
        EXPECT_EQ(r.nGoodSamples, r.nFrameCount + 1);
        EXPECT_EQ(r.nBadSamples, 0);
    }
}

TEST_F(FfmpegAudio, ConstantRateMp3) {
    const struct {
        const char* name;
        int rate, channels;
        const char* options;
        int version;
        const char* mode;
        int kbps, period;
    } cases[] = {
        {"cbr.mp3", 44100, 2, "-c:a libmp3lame -b:a 128k -joint_stereo 0", 2, "Stereo", 128, 26122},
        {"mono.mp3", 22050, 1, "-c:a libmp3lame -b:a 64k", 3, "Monophonic", 64, 26122},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec file = Make(c.name, Noise(c.rate), "-ac " + std::to_string(c.channels) + " " + c.options);
        ASSERT_FALSE(file.empty());
        AudioSummary r;
        ASSERT_TRUE(ScanMpegAudio(View(file), r));
        EXPECT_EQ(r.MP3_VER, c.version);
        EXPECT_EQ(r.MP3_LAYER, 4);
        EXPECT_EQ(r.nSampleFreq, c.rate);
        EXPECT_EQ(r.Channels, c.channels);
        EXPECT_EQ(r.MPEG_STEREO_TYPE, c.mode);
        EXPECT_EQ(r.BITRATE_TYPE, 1);  // its Info header does not make it variable
        EXPECT_EQ(r.nBitrate1, c.kbps);
        EXPECT_EQ(r.nFramePeriod, c.period);
        EXPECT_GT(r.nFrameCount, 0);
        EXPECT_EQ(r.nBadSamples, 0);
    }
}

TEST_F(FfmpegAudio, LameEncodedMp3) {
    ASSERT_FALSE(Make("noise.wav", Noise(44100), "-ac 2 -c:a pcm_s16le").empty());
    const struct {
        const char* name;
        const char* options;
        int type;
        bool lameTag;
    } cases[] = {
        {"v2.mp3", "-V 2", 2, true},      // a Xing header with the LAME tag
        {"cbr.mp3", "-b 128", 1, false},  // an Info header: its LAME tag is not read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec file = Encode("lame", c.options, "noise.wav", c.name);
        if (file.empty()) GTEST_SKIP() << "lame is not installed";
        AudioSummary r;
        ASSERT_TRUE(ScanMpegAudio(View(file), r));
        EXPECT_EQ(r.BITRATE_TYPE, c.type);
        EXPECT_NEAR(r.nBitrate1, ProbedKbps(c.name), 1);
        if (c.type == 1) {
            EXPECT_EQ(r.nBitrate1, 128);
        }
        EXPECT_EQ(std::string(r.szVbrTag).starts_with("LAME"), c.lameTag) << r.szVbrTag;
        EXPECT_GT(r.nFrameCount, 0);
    }
}

TEST_F(FfmpegAudio, VariableRateMp2WithoutHeader) {
    ASSERT_FALSE(Make("noise48.wav", Noise(48000), "-ac 2 -c:a pcm_s16le").empty());
    ByteVec file = Encode("twolame", "-V 5", "noise48.wav", "vbr.mp2");
    if (file.empty()) GTEST_SKIP() << "twolame is not installed";
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(file), r));
    EXPECT_EQ(r.MP3_LAYER, 3);
    EXPECT_EQ(r.BITRATE_TYPE, 2);
    EXPECT_STREQ(r.szVbrTag, "");
    // No header counts the stream: the mean of its frames, three seconds of them.
    double kbps = static_cast<double>(file.size()) * 8 / 3 / 1000;
    EXPECT_NEAR(r.nBitrate1, kbps, kbps * 0.03);
}

TEST_F(FfmpegAudio, Mp2) {
    ByteVec file = Make("a.mp2", Noise(48000), "-ac 2 -c:a mp2 -b:a 224k");
    ASSERT_FALSE(file.empty());
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(file), r));
    EXPECT_EQ(r.MP3_VER, 2);
    EXPECT_EQ(r.MP3_LAYER, 3);
    EXPECT_EQ(r.nSampleFreq, 48000);
    EXPECT_EQ(r.Channels, 2);
    EXPECT_EQ(r.nBitrate1, 224);
    EXPECT_EQ(r.BITRATE_TYPE, 1);
    EXPECT_EQ(r.nFramePeriod, 24000);
    EXPECT_EQ(r.nGoodSamples, 125);  // 3 s of 24 ms frames
    EXPECT_EQ(r.nBadSamples, 0);
    AudioSummary ac3;
    EXPECT_FALSE(ScanAc3(View(file), ac3));
}

TEST_F(FfmpegAudio, Ac3) {
    const struct {
        const char* name;
        int rate, channels, kbps;
        const char* layout;
        int shown, period;
    } cases[] = {
        {"a51.ac3", 48000, 6, 448, "L, C, R, SL, SR", 5, 32000},
        {"stereo.ac3", 44100, 2, 192, "stereo", 2, 34829},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec file = Make(c.name, Noise(c.rate),
                            "-ac " + std::to_string(c.channels) + " -c:a ac3 -b:a " + std::to_string(c.kbps) + "k");
        ASSERT_FALSE(file.empty());
        AudioSummary r;
        ASSERT_TRUE(ScanAc3(View(file), r));
        EXPECT_EQ(r.nSampleFreq, c.rate);
        EXPECT_EQ(r.nBitrate1, c.kbps);
        EXPECT_EQ(r.MPEG_STEREO_TYPE, c.layout);
        EXPECT_EQ(r.Channels, c.shown);
        EXPECT_EQ(r.Usage, "CM");
        EXPECT_EQ(r.BITRATE_TYPE, 1);
        EXPECT_EQ(r.nFramePeriod, c.period);
        EXPECT_EQ(r.nBadSamples, 0);
        EXPECT_EQ(r.FrameBound(static_cast<size_t>(r.nGoodSamples)), file.size());
        AudioSummary mp3;
        EXPECT_FALSE(ScanMpegAudio(View(file), mp3));
    }
}

TEST_F(FfmpegAudio, Dts) {
    const struct {
        const char* name;
        int rate, channels;
        const char* layout;
        int shown, kbps;
        const char* rateOption;
    } cases[] = {
        {"a51.dts", 48000, 6, "C + L + R + SL + SR", 5, 1536, " -b:a 1536k"},
        {"stereo.dts", 44100, 2, "stereo", 2, 1411, ""},  // the encoder's default rate, 1411.2 kb/s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec file =
            Make(c.name, Noise(c.rate), "-ac " + std::to_string(c.channels) + " -strict -2 -c:a dca" + c.rateOption);
        ASSERT_FALSE(file.empty());
        AudioSummary r;
        ASSERT_TRUE(ScanDts(View(file), r));
        EXPECT_EQ(r.nSampleFreq, c.rate);
        EXPECT_EQ(r.MPEG_STEREO_TYPE, c.layout);
        EXPECT_EQ(r.Channels, c.shown);
        EXPECT_EQ(r.nBitrate1, c.kbps);
        // Cut off its first bytes, as a substream may be: found at the next
        // frame, but no longer a DTS file.
        AudioSummary cut;
        ASSERT_TRUE(ScanDtsSubstream(View(file).subspan(100), cut));
        EXPECT_EQ(cut.nSampleFreq, c.rate);
        AudioSummary whole;
        EXPECT_FALSE(ScanDts(View(file).subspan(100), whole));
    }
}

TEST_F(FfmpegAudio, AdtsAac) {
    const struct {
        const char* name;
        int rate, channels;
    } cases[] = {
        {"stereo.aac", 44100, 2},
        {"a51.aac", 48000, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec file = Make(c.name, Noise(c.rate), "-ac " + std::to_string(c.channels) + " -c:a aac -b:a 192k");
        ASSERT_FALSE(file.empty());
        AudioSummary r;
        ContainerRecord cont;
        const AacScan scan = ScanAac(View(file), r, cont, static_cast<int64_t>(file.size()));
        ASSERT_TRUE(scan);
        EXPECT_EQ(r.Profile, "LC Profile");
        EXPECT_EQ(r.MP3_VER, 5);
        EXPECT_EQ(r.nSampleFreq, c.rate);
        EXPECT_EQ(r.Channels, c.channels);
        EXPECT_EQ(r.nFramePeriod, 1'024'000'000 / c.rate);
        EXPECT_EQ(r.nBadSamples, 0);
        // The encoder holds its rate on average; noise needs all of it.
        EXPECT_GE(r.nBitrate1, 150);
        EXPECT_LE(r.nBitrate1, 230);
        // Three seconds, give or take the encoder's padding frames.
        EXPECT_GE(scan.playTimeMs.value_or(0), 2900);
        EXPECT_LE(scan.playTimeMs.value_or(0), 3200);
        AudioSummary mp3;
        EXPECT_FALSE(ScanMpegAudio(View(file), mp3));
    }
}

}  // namespace
}  // namespace zimra
