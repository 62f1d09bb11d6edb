// The console's render tests end to end against the machine's GStreamer:
// every ffmpeg-made sample through the three tests, each outcome the one
// GStreamer itself gives for the file (gst-discoverer-1.0), and the bad
// inputs and faults: cut and damaged files, a decoder that fails in mid-
// stream, a decoder that crashes. The process always ends, within bounds,
// with the render pane saying what happened.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <sstream>

#include "support/cli_runner.h"
#include "support/cli_sample_test.h"
#include "support/ffmpeg_samples.h"
#include "support/json.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::CommandResult;
using test::FfmpegSample;
using test::Json;
using test::ShellQuote;

// Every console run of these tests ends within this (the tests' own bound;
// each render test bounds its waits itself well within it).
constexpr int kRunBoundSeconds = 600;

bool HaveDiscoverer() { return std::system("gst-discoverer-1.0 --gst-version >/dev/null 2>&1") == 0; }

// What GStreamer plays of a file: each kind of stream it found and can
// decode (a missing decoder or demuxer leaves it out).
struct GstVerdict {
    bool video = false, audio = false;
    bool missing = false;  // some stream it found it cannot decode
};
GstVerdict GstDecodes(const std::string& path) {
    CommandResult r = test::RunCommand("gst-discoverer-1.0 -t 30 " + ShellQuote(path) + " 2>&1");
    GstVerdict v;
    std::istringstream lines(r.out);
    const std::regex stream(R"(^\s+(video|audio) #\d+:)");
    bool missingVideo = false, missingAudio = false, missingContainer = false;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, stream)) (m[1] == "video" ? v.video : v.audio) = true;
        if (line.find("|decoder-") == std::string::npos) continue;
        if (line.find("systemstream=(boolean)true") != std::string::npos) missingContainer = true;
        else if (line.find("|decoder-video/") != std::string::npos) missingVideo = true;
        else if (line.find("|decoder-audio/") != std::string::npos) missingAudio = true;
    }
    v.missing = missingVideo || missingAudio || missingContainer;
    v.video = v.video && !missingVideo && !missingContainer;
    v.audio = v.audio && !missingAudio && !missingContainer;
    return v;
}

class RenderTestCli : public test::CliSampleTest {
protected:
    // Runs the console with a bound; the JSON reports, and the status.
    CommandResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
        std::string line = "timeout " + std::to_string(kRunBoundSeconds) + " env ";
        for (const std::string& e : env) line += ShellQuote(e) + " ";
        line += cli.Line(args) + " </dev/null";
        CommandResult r = test::RunCommand(line);
        EXPECT_NE(r.status, 124) << "the console did not end in time";
        return r;
    }
    test::CliRunner cli;
};

const Json& RenderTestOf(const Json& report) { return report["render_test"]; }

std::string LinesOf(const Json& test) {
    std::string text;
    for (const Json& l : test["lines"].array) text += "[" + l["tone"].Str() + "] " + l["text"].Str() + "\n";
    return text;
}

// A fresh configuration whose GStreamer has the test plugin as the only
// MPEG-4 video decoder, in the ZIMRA_TEST_CRASH mode given.
class TestPluginConfig {
public:
    explicit TestPluginConfig(const std::string& mode) : mode_(mode) {
        plugin_ = plugins_.path() / std::filesystem::path(ZIMRA_TEST_PLUGIN).filename();
        std::filesystem::copy_file(ZIMRA_TEST_PLUGIN, plugin_);
    }
    CommandResult Run(const std::vector<std::string>& args) const {
        std::string line = "timeout " + std::to_string(kRunBoundSeconds) + " env";
        for (const std::string& e : {"XDG_CONFIG_HOME=" + config_.path().string(),
                                     "GST_REGISTRY=" + (config_.path() / "gst-registry.bin").string(),
                                     "GST_PLUGIN_PATH=" + plugins_.path().string(),
                                     std::string("GST_PLUGIN_FEATURE_RANK=avdec_mpeg4:NONE,mpeg4videoparse:NONE,"
                                                 "zimracrash:PRIMARY"),
                                     "ZIMRA_TEST_CRASH=" + mode_})
            line += " " + ShellQuote(e);
        line += " " + ShellQuote(test::CliPath());
        for (const std::string& a : args) line += " " + ShellQuote(a);
        return test::RunCommand(line + " </dev/null");
    }
    std::string PluginFileName() const { return plugin_.filename().string(); }
    // The program's folder of this configuration (its settings hive).
    std::filesystem::path Folder() const { return config_.path() / "zimra"; }

private:
    std::string mode_;
    test::TempDir plugins_, config_;
    std::filesystem::path plugin_;
};

// Every sample through the three tests: each renders exactly when GStreamer
// plays that part of the file.
TEST_F(RenderTestCli, EverySampleRendersExactlyWhenGStreamerPlaysIt) {
    ASSERT_TRUE(HaveDiscoverer()) << "gst-discoverer-1.0 (gstreamer1.0-plugins-base-apps) is missing: scripts/setup";
    std::vector<std::string> paths;
    std::vector<const FfmpegSample*> samples;
    for (const FfmpegSample& s : test::FfmpegSamples()) {
        std::string error;
        std::string path = test::MakeFfmpegSample(s, dir_->path().string(), &error);
        if (path.empty()) continue;  // this ffmpeg cannot make it
        paths.push_back(path);
        samples.push_back(&s);
    }
    ASSERT_GT(paths.size(), 10u);
    for (const char* test : {"system", "video", "audio"}) {
        std::vector<std::string> args = {"--json", "--render-test", test};
        args.insert(args.end(), paths.begin(), paths.end());
        CommandResult r = Run(args);
        ASSERT_TRUE(r.status == 0 || r.status == 5) << test << ": " << r.status << "\n" << r.err;
        Json reports = test::JsonOutput(r);
        ASSERT_EQ(reports.array.size(), paths.size()) << test;
        bool anyFailed = false;
        for (size_t i = 0; i < paths.size(); ++i) {
            const FfmpegSample& s = *samples[i];
            const Json& t = RenderTestOf(reports[i]);
            SCOPED_TRACE(std::string(test) + " test of " + s.file + ":\n" + LinesOf(t));
            ASSERT_EQ(t["test"].Str(), test);
            ASSERT_FALSE(t["lines"].array.empty());
            const GstVerdict gst = GstDecodes(paths[i]);
            bool expected;
            if (std::string(test) == "system") expected = (gst.video || gst.audio) && !gst.missing;
            else if (std::string(test) == "video") expected = gst.video;
            else expected = gst.audio;
            EXPECT_EQ(t["ok"].boolean, expected);
            if (t["ok"].boolean) {
                EXPECT_GT(t["frames"].number, 0);
            }
            anyFailed = anyFailed || !t["ok"].boolean;
        }
        EXPECT_EQ(r.status, anyFailed ? 5 : 0) << test;
    }
}

// A two-audio AVI: the first stream plays; the audio test of the second
// takes the splitter's first audio pin, whose type its decoder refuses.
TEST_F(RenderTestCli, TheSecondAudioOfATwoAudioAviFailsWithTheFirstStreamsPin) {
    std::string error;
    const std::string path = test::MakeWithFfmpeg(
        dir_->path().string(), "two-audio.avi",
        "-f lavfi -i testsrc=size=176x144:rate=25:duration=1 -f lavfi -i sine=frequency=440:duration=1 "
        "-f lavfi -i sine=frequency=660:sample_rate=48000:duration=1 -map 0 -map 1 -map 2 -c:v mpeg4 -vtag XVID "
        "-c:a:0 libmp3lame -c:a:1 ac3",
        &error);
    ASSERT_FALSE(path.empty()) << error;
    CommandResult first = Run({"--json", "--render-test", "audio", "--audio-stream", "1", path});
    EXPECT_EQ(first.status, 0) << first.err;
    const Json t1 = RenderTestOf(test::JsonOutput(first)[0]);
    EXPECT_TRUE(t1["ok"].boolean) << LinesOf(t1);
    CommandResult second = Run({"--json", "--render-test", "audio", "--audio-stream=2", path});
    EXPECT_EQ(second.status, 5);
    const Json t2 = RenderTestOf(test::JsonOutput(second)[0]);
    EXPECT_FALSE(t2["ok"].boolean);
    EXPECT_EQ(t2["frames"].number, 0);
    bool refused = false;
    for (const Json& l : t2["lines"].array)
        refused = refused ||
                  (l["tone"].Str() == "bad" && l["text"].Str().find("ConnectDirect() failed") != std::string::npos &&
                   l["text"].Str().find("0x80040207") != std::string::npos);
    EXPECT_TRUE(refused) << LinesOf(t2);
    // A stream the file does not have.
    CommandResult none = Run({"--json", "--render-test", "audio", "--audio-stream", "3", path});
    EXPECT_EQ(none.status, 5);
    EXPECT_EQ(LinesOf(RenderTestOf(test::JsonOutput(none)[0])), "[bad] Unable to render the audio\n");
}

TEST_F(RenderTestCli, TheTextReportShowsThePaneAndTheCount) {
    const std::string avi = Sample("mjpeg-pcm.avi");
    ASSERT_FALSE(avi.empty());
    CommandResult r = Run({"--render-test", "system", avi});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Render test (system):\n+ Render OK; the following combination of filters was used:\n"
                         "+ Video: (S) --> "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Frames rendered: 50\nRendered: yes\n"), std::string::npos) << r.out;
}

TEST_F(RenderTestCli, UsageErrors) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--render-test"}, "--render-test needs one of video, audio, system"},
        {{"--render-test", "picture", "x"}, "unknown render test: picture"},
        {{"--render-test", "audio", "--audio-stream", "0", "x"}, "--audio-stream needs a stream number from 1"},
        {{"--render-test", "audio", "--audio-stream=two", "x"}, "--audio-stream needs a stream number from 1"},
        {{"--render-test", "video", "--no-codecs", "x"}, "--render-test needs codec interaction"},
    };
    for (const auto& [args, message] : cases) {
        CommandResult r = Run(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

// Cut and damaged variants of two samples: each test ends, says what
// happened, and reports frames only where it rendered.
TEST_F(RenderTestCli, CutAndDamagedFilesEndWithAnOutcome) {
    test::TempDir variants;
    std::vector<std::string> paths;
    for (const char* name : {"mpeg4-mp3.avi", "mpeg2-mp2.mpg"}) {
        const std::string path = Sample(name);
        ASSERT_FALSE(path.empty());
        const std::vector<uint8_t> whole = test::ReadFileBytes(path);
        for (size_t k : {0, 1, 3, 7, 12, 20, 31, 47}) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * k / 48));
            paths.push_back(variants.Write(std::string("cut-") + std::to_string(k) + "-" + name, cut));
        }
        std::mt19937 random(20270105);
        for (int round = 0; round < 8; ++round) {
            std::vector<uint8_t> damaged = whole;
            const size_t span = round % 2 ? damaged.size() : std::min<size_t>(damaged.size(), 8192);
            for (int c = 0; c < 1 + round * 4; ++c)
                damaged[std::uniform_int_distribution<size_t>(0, span - 1)(random)] =
                    static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
            paths.push_back(variants.Write("damaged-" + std::to_string(round) + "-" + name, damaged));
        }
    }
    for (const char* test : {"system", "video"}) {
        std::vector<std::string> args = {"--json", "--render-test", test};
        args.insert(args.end(), paths.begin(), paths.end());
        CommandResult r = Run(args);
        ASSERT_TRUE(r.status == 0 || r.status == 1 || r.status == 5) << r.status << "\n" << r.err;
        Json reports = test::JsonOutput(r);
        ASSERT_EQ(reports.array.size(), paths.size());
        for (const Json& report : reports.array) {
            if (!report.Has("render_test")) continue;  // a file the analysis could not open (an empty cut)
            const Json& t = RenderTestOf(report);
            SCOPED_TRACE(report["path"].Str() + ":\n" + LinesOf(t));
            EXPECT_FALSE(t["lines"].array.empty());
            if (t["ok"].boolean) {
                EXPECT_GT(t["frames"].number, 0);
            }
        }
    }
}

// The test plugin as the only MPEG-4 decoder, set to fail on its third
// buffer: each test says so and does not count as rendered.
TEST_F(RenderTestCli, ADecoderThatFailsInMidStreamFailsTheTest) {
    const std::string avi = Sample("mpeg4-mp3.avi");
    ASSERT_FALSE(avi.empty());
    TestPluginConfig config("error");
    for (const char* test : {"system", "video"}) {
        CommandResult r = config.Run({"--json", "--render-test", test, avi});
        EXPECT_EQ(r.status, 5) << test << "\n" << r.err;
        const Json t = RenderTestOf(test::JsonOutput(r)[0]);
        SCOPED_TRACE(std::string(test) + ":\n" + LinesOf(t));
        EXPECT_FALSE(t["ok"].boolean);
        EXPECT_EQ(t["frames"].number, 0);
        ASSERT_FALSE(t["lines"].array.empty());
        EXPECT_EQ(t["lines"].array.back()["tone"].Str(), "bad");
        if (std::string(test) == "system") {
            EXPECT_EQ(t["lines"][0]["text"].Str(), "Rendering failed. Following is the error reported by DirectShow:");
        } else {
            EXPECT_EQ(t["lines"].array.back()["text"].Str(), "The test decoder failed on purpose.");
        }
    }
}

// The crashing test plugin as the only XVID decoder: the crash is caught,
// reported on standard error with the plugin's file, and the run ends with 5.
TEST_F(RenderTestCli, ACrashingDecoderIsReportedAndEndsTheRun) {
    const std::string avi = Sample("mpeg4-mp3.avi");
    ASSERT_FALSE(avi.empty());
    TestPluginConfig config("stream");
    CommandResult r = config.Run({"--json", "--render-test", "system", avi, avi});
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("Warning: DirectShow crashed while attempting to render this file."), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(config.PluginFileName()), std::string::npos) << r.err;
    // The run ends at the crash: the first file's report only.
    Json reports = test::JsonOutput(r);
    ASSERT_EQ(reports.array.size(), 1u);
    const Json& t = RenderTestOf(reports[0]);
    EXPECT_FALSE(t["ok"].boolean);
    EXPECT_EQ(LinesOf(t), "[bad] << DirectShow crashed while rendering >>\n");
}

// After a crash codec interaction is stored off, and the report says so only
// when the write worked; the next run then renders nothing.
TEST_F(RenderTestCli, ACrashStoresCodecInteractionOffAndSaysWhetherItWasStored) {
    const std::string avi = Sample("mpeg4-mp3.avi");
    ASSERT_FALSE(avi.empty());
    const std::string storedText = "codec interaction (the setting UseCodecInfo) has been switched off and stored";
    const std::string notStoredText = "Codec interaction (the setting UseCodecInfo) could not be switched off";
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "settings writable" : "settings hive unreadable");
        TestPluginConfig config("stream");
        // A hive that is a folder cannot be read, so nothing is written to it.
        if (!writable) std::filesystem::create_directories(config.Folder() / "registry.reg");
        CommandResult r = config.Run({"--json", "--render-test", "system", avi});
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_NE(r.err.find("Warning: DirectShow crashed while attempting to render this file."), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find(storedText) != std::string::npos, writable) << r.err;
        EXPECT_EQ(r.err.find(notStoredText) != std::string::npos, !writable) << r.err;
        if (!writable) continue;
        std::ifstream in(config.Folder() / "registry.reg");
        const std::string hive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(hive.find("\"UseCodecInfo\"=dword:00000000"), std::string::npos) << hive;
        CommandResult next = config.Run({"--json", "--render-test", "system", avi});
        // No test runs, so none rendered; and nothing crashes.
        EXPECT_EQ(next.status, 5) << next.err;
        EXPECT_EQ(next.err.find("Warning: DirectShow crashed"), std::string::npos) << next.err;
        Json reports = test::JsonOutput(next);
        ASSERT_EQ(reports.array.size(), 1u);
        EXPECT_EQ(LinesOf(RenderTestOf(reports[0])),
                  "[normal] Rendering disabled by preference setting (see \"Options > Settings\" to change)\n");
    }
}

}  // namespace
}  // namespace zimra
