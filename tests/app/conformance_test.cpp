// Conformance against a peer: files made by ffmpeg at test time, one for every
// kind the engine reads, analysed by zimra-cli --json and by ffprobe; the
// facts both report must agree.
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/ffmpeg_samples.h"
#include "support/json.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::Json;

using test::FfmpegSample;

// gtest builds a new fixture, and so a new cli, for each sample, while the static folder is shared
// by the whole suite. Samples therefore land side by side and need distinct file names.
class Conformance : public ::testing::TestWithParam<FfmpegSample> {
protected:
    static void SetUpTestSuite() { dir_ = std::make_unique<test::TempDir>(); }
    static void TearDownTestSuite() { dir_.reset(); }
    static std::unique_ptr<test::TempDir> dir_;
    test::CliRunner cli;
};
std::unique_ptr<test::TempDir> Conformance::dir_;

// Turns ffprobe's frame rate text into a number: "30000/1001" gives about 29.97, and a text
// without a slash is read as it stands. A zero denominator, as in "0/0", gives 0 instead of a
// division by zero.
double Rate(const std::string& fraction) {
    size_t slash = fraction.find('/');
    if (slash == std::string::npos) return std::atof(fraction.c_str());
    double den = std::atof(fraction.c_str() + slash + 1);
    return den == 0 ? 0 : std::atof(fraction.substr(0, slash).c_str()) / den;
}

// Reads h:m:s, so "0:01:05" gives 65. Text with fewer than three numbers, the empty string
// included, gives -1, which lies outside the one-second tolerance for a 2 s sample and so fails
// the duration check.
int Seconds(const std::string& hms) {
    int h = 0, m = 0, s = 0;
    return std::sscanf(hms.c_str(), "%d:%d:%d", &h, &m, &s) == 3 ? h * 3600 + m * 60 + s : -1;
}

// Keeps ffprobe's stream order. The pointers lead into the parsed document, so probe must outlive
// the returned list.
std::vector<const Json*> StreamsOf(const Json& probe, const char* type) {
    std::vector<const Json*> out;
    for (const Json& s : probe["streams"].array)
        if (s["codec_type"].Str() == type) out.push_back(&s);
    return out;
}

TEST_P(Conformance, AgreesWithFfprobe) {
    if (test::CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
    if (!test::HaveFfmpeg() || !test::HaveFfprobe()) GTEST_SKIP() << "ffmpeg and ffprobe are needed for this test";
    const FfmpegSample& k = GetParam();
    std::string error;
    std::string path = test::MakeFfmpegSample(k, dir_->path().string(), &error);
    // A sample that this build of ffmpeg cannot encode says nothing about the engine, so it skips
    // the case instead of failing it.
    if (path.empty()) GTEST_SKIP() << "this ffmpeg cannot make " << k.file << ": " << error;

    test::CommandResult probed =
        test::RunCommand("ffprobe -v quiet -of json -show_streams -show_format " + test::ShellQuote(path));
    // These checks must be ASSERTs: the lines below dereference both parsed documents, and an
    // EXPECT would let the test run on into an empty optional.
    ASSERT_EQ(probed.status, 0);
    std::optional<Json> probe = test::ParseJson(probed.out);
    ASSERT_TRUE(probe);
    test::CommandResult ran = cli.Run({"--json", path});
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::optional<Json> report = test::ParseJson(ran.out);
    ASSERT_TRUE(report);
    // The report is an array indexed by file. One path was passed, so its facts are in element 0.
    const Json& f = (*report)[0]["fields"];
    auto field = [&](const char* name) { return f[name].Str(); };

    std::vector<const Json*> videos = StreamsOf(*probe, "video");
    if (k.video) {
        ASSERT_FALSE(videos.empty());
        const Json& v = *videos[0];
        EXPECT_EQ(field("VIDEO_SIZE_X"), std::to_string(static_cast<int>(v["width"].number)));
        EXPECT_EQ(field("VIDEO_SIZE_Y"), std::to_string(static_cast<int>(v["height"].number)));
        // The tolerance absorbs the rounding of the shown text: 29.970 against 30000/1001 passes,
        // while 30 against it fails.
        EXPECT_NEAR(std::atof(field("VIDEO_FPS").c_str()), Rate(v["r_frame_rate"].Str()), 0.01) << field("VIDEO_FPS");
        // The field may hold more than the four-character tag, so the tag is searched for and not
        // compared whole.
        if (k.aviFourcc) {
            EXPECT_NE(field("VIDEO_CODEC_TYPE").find(v["codec_tag_string"].Str()), std::string::npos)
                << field("VIDEO_CODEC_TYPE");
        }
        // Play times are shown to the second; the streams here last 2 s.
        double duration = std::atof((*probe)["format"]["duration"].Str().c_str());
        int shown = Seconds(field("VIDEO_DURATION"));
        EXPECT_NEAR(shown, duration, 1.0) << field("VIDEO_DURATION");
    } else {
        EXPECT_EQ(field("VIDEO_SIZE_X"), "");
    }

    std::vector<const Json*> audios = StreamsOf(*probe, "audio");
    ASSERT_EQ(field("CONT_AUDIO_STREAM_COUNT"), std::to_string(audios.size()));
    // Per-stream fields are compared for the first four audio streams at most, though the count
    // above must match in full.
    for (size_t i = 0; i < audios.size() && i < 4; ++i) {
        const Json& a = *audios[i];
        // The first stream's fields carry no suffix and the next ones count from two: index 1
        // reads AUDIO_SAMPLE_RATE_2.
        std::string suffix = i == 0 ? "" : "_" + std::to_string(i + 1);
        auto audioField = [&](const char* name) { return f[std::string(name) + suffix].Str(); };
        EXPECT_EQ(audioField("AUDIO_SAMPLE_RATE"), a["sample_rate"].Str()) << k.file;
        // AC-3 and DTS layouts name the low-frequency channel apart from the
        // main channels, and the channel count shows the main ones only.
        EXPECT_EQ(audioField("AUDIO_CHANNEL_COUNT"),
                  std::to_string(static_cast<int>(a["channels"].number) - k.lfeChannels))
            << k.file;
        // ffprobe gives bits per second as a string and the integer division drops the remainder,
        // so "1411200" is expected as "1411". Samples not marked as constant rate are left out, as
        // are streams for which ffprobe reports no rate.
        if (k.cbrAudio && a.Has("bit_rate")) {
            EXPECT_EQ(audioField("AUDIO_BITRATE"), std::to_string(std::atoi(a["bit_rate"].Str().c_str()) / 1000))
                << k.file;
        }
    }
}

// gtest accepts only letters, digits and underscores in a case name, so "dvd.vob" becomes
// "dvd_vob". Names must also stay unique: two files that differ in punctuation alone would
// collide. The cast keeps isalnum defined for negative char values.
std::string CaseName(const ::testing::TestParamInfo<FfmpegSample>& info) {
    std::string name;
    for (const char* p = info.param.file; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, Conformance,
                         ::testing::ValuesIn(test::FfmpegSamples().begin(), test::FfmpegSamples().end()), CaseName);

}  // namespace
}  // namespace zimra
