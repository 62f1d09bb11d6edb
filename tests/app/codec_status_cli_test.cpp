// The console's codec statuses and proposed chains against the machine's
// GStreamer: a stream reads "Codec(s) are Installed" exactly when GStreamer
// itself decodes it.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include "support/cli_runner.h"
#include "support/cli_sample_test.h"
#include "support/ffmpeg_samples.h"
#include "support/json.h"
#include "support/riff_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::CommandResult;
using test::FfmpegSample;
using test::Json;
using test::ShellQuote;

// Runs the console on sample media and checks the codec statuses and proposed chains it reports.
// One parameterised suite makes each ffmpeg sample, reads its JSON report and compares every
// checked stream with the verdict parsed from gst-discoverer-1.0. The other tests use a few
// samples to cover kept-out decoders, unknown types, chain text, codec interaction switched off
// and how often the inventory is loaded. Where a test needs its own settings, FreshConsole builds
// an environment prefix with a private configuration folder and GStreamer registry. The same
// prefix can be given to the discoverer, so both sides judge under equal conditions.
constexpr const char* kInstalled = "Codec(s) are Installed";
constexpr const char* kNotInstalled = "Codec(s) are NOT Installed";
constexpr const char* kNotRequired = "No Codec Required";
constexpr const char* kDisabled = "n.a. (disabled in Zimra settings)";

// Zero means the shell found the tool and it exited cleanly; a missing program gives a nonzero
// status. The output is discarded, so only the status counts.
bool HaveDiscoverer() { return std::system("gst-discoverer-1.0 --gst-version >/dev/null 2>&1") == 0; }

// What GStreamer decodes of a file, by gst-discoverer-1.0: the kinds of
// stream it found, less those it names a missing decoder for (a missing
// demuxer leaves nothing).
struct GstVerdict {
    // One flag per kind, not per stream: a file with two audio streams of which one lacks a
    // decoder ends with audio false.
    bool video = false, audio = false;
};
// The prefix in env goes before the command, so a test can hand in FreshConsole::Env and have the
// discoverer see the same registry and ranks as the console. Standard error is merged into the
// output that is parsed.
GstVerdict GstDecodes(const std::string& path, const std::string& env = "") {
    CommandResult r = test::RunCommand(env + " gst-discoverer-1.0 -t 30 " + ShellQuote(path) + " 2>&1");
    GstVerdict v;
    std::istringstream lines(r.out);
    bool missingVideo = false, missingAudio = false, missingContainer = false;
    // Stream lines are indented and numbered: "  audio #2: ..." matches and captures "audio". The
    // leading whitespace is required, so a heading at the margin does not count as a stream.
    const std::regex stream(R"(^\s+(video|audio) #\d+:)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // The conditional picks one of the two flags as an lvalue, and the assignment sets just
        // that one.
        if (std::regex_search(line, m, stream)) (m[1] == "video" ? v.video : v.audio) = true;
        // From here on only lines naming a missing decoder matter. For instance
        // "|decoder-video/mpeg, mpegversion=(int)4" marks video as missing.
        if (line.find("|decoder-") == std::string::npos) continue;
        // This has to be tested before the kinds: a system stream's caps can also start with
        // "video/", and would then count against video alone although no stream inside the
        // container can be reached.
        if (line.find("systemstream=(boolean)true") != std::string::npos) missingContainer = true;
        else if (line.find("|decoder-video/") != std::string::npos || line.find("|decoder-image/") != std::string::npos)
            missingVideo = true;
        else if (line.find("|decoder-audio/") != std::string::npos) missingAudio = true;
    }
    // Combined only after the whole output is read, so it does not matter whether a missing
    // decoder is named before or after the stream it belongs to.
    v.video = v.video && !missingVideo && !missingContainer;
    v.audio = v.audio && !missingAudio && !missingContainer;
    return v;
}

// The console on a fresh configuration of its own, with environment
// settings ("NAME=value") for it and for GStreamer.
class FreshConsole {
public:
    // Builds a command prefix without a trailing space; callers add one. The -u options drop
    // plugin path and rank settings inherited from the developer's shell. The test's own settings
    // come last, so a test can still set a rank again. Each "NAME=value" is quoted whole and stays
    // one shell word even with spaces in it.
    std::string Env(const std::vector<std::string>& env) const {
        std::string line =
            "env -u GST_PLUGIN_PATH -u GST_PLUGIN_FEATURE_RANK XDG_CONFIG_HOME=" + ShellQuote(config.path().string()) +
            " GST_REGISTRY=" + ShellQuote((config.path() / "gst-registry.bin").string());
        for (const std::string& e : env) line += " " + ShellQuote(e);
        return line;
    }
    // Standard input is /dev/null, so the console can neither wait for a terminal nor consume the
    // test runner's input.
    CommandResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
        std::string line = Env(env) + " " + ShellQuote(test::CliPath());
        for (const std::string& a : args) line += " " + ShellQuote(a);
        return test::RunCommand(line + " </dev/null");
    }
    // Runs with --json put first and parses the output. A nonzero exit is recorded with EXPECT
    // because an ASSERT cannot be used in a function that returns a value; tests that want a
    // failing exit call Run instead.
    Json Report(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
        std::vector<std::string> all = {"--json"};
        all.insert(all.end(), args.begin(), args.end());
        CommandResult r = Run(all, env);
        EXPECT_EQ(r.status, 0) << r.err;
        return test::JsonOutput(r);
    }
    // The path follows from XDG_CONFIG_HOME in Env. Nothing is created here: a test that puts a
    // file in it before the first run has to make the folder itself.
    std::filesystem::path Folder() const { return config.path() / "zimra"; }
    // All runs of one FreshConsole share this folder and the registry in it, so a second run sees
    // what the first one registered.
    test::TempDir config;
};

// Adds nothing to its base; it gives the TEST_F cases below their suite name.
class Samples : public test::CliSampleTest {};

// One case per ffmpeg sample. The sample folder is static and so shared by the cases, while each
// case gets a console runner of its own.
class CodecTruth : public ::testing::TestWithParam<FfmpegSample> {
protected:
    // Held by pointer so that the folder is made when the suite starts and let go when it ends,
    // not during static construction and destruction.
    static void SetUpTestSuite() { dir_ = std::make_unique<test::TempDir>(); }
    static void TearDownTestSuite() { dir_.reset(); }
    static std::unique_ptr<test::TempDir> dir_;
    test::CliRunner cli;
};
std::unique_ptr<test::TempDir> CodecTruth::dir_;

// A missing console path or ffmpeg skips the case, but a missing gst-discoverer-1.0 fails it,
// since without it there is no verdict to compare with. The comparison goes both ways: claiming a
// codec that GStreamer lacks fails, and so does denying one it has.
TEST_P(CodecTruth, InstalledExactlyWhenGStreamerDecodesTheStream) {
    if (test::CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
    if (!test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed for this test";
    ASSERT_TRUE(HaveDiscoverer()) << "gst-discoverer-1.0 (gstreamer1.0-plugins-base-apps) is missing: scripts/setup";
    const FfmpegSample& k = GetParam();
    std::string error;
    const std::string path = test::MakeFfmpegSample(k, dir_->path().string(), &error);
    // An empty path means the sample could not be made, for instance for want of an encoder. That
    // says nothing about the console, so the case is skipped with the reason.
    if (path.empty()) GTEST_SKIP() << "this ffmpeg cannot make " << k.file << ": " << error;
    CommandResult ran = cli.Run({"--json", path});
    ASSERT_EQ(ran.status, 0) << ran.err;
    Json report = test::JsonOutput(ran);
    const Json& f = report[0]["fields"];
    const GstVerdict gst = GstDecodes(path);
    int checked = 0;
    // The ASSERT inside leaves only this lambda, so a stream with an unexpected status text is
    // reported and the remaining streams are still checked.
    auto check = [&](const std::string& status, bool decodes, const std::string& what) {
        ++checked;
        // Tested one way only: a stream that needs no codec must be playable. Any status other
        // than the three known texts, the disabled one included, fails at the ASSERT below.
        if (status == kNotRequired) {
            EXPECT_TRUE(decodes) << what << ": needs no codec, yet GStreamer cannot play it";
            return;
        }
        ASSERT_TRUE(status == kInstalled || status == kNotInstalled) << what << ": " << status;
        EXPECT_EQ(status == kInstalled, decodes) << what << ": " << status;
    };
    if (k.video) check(f["VIDEO_CODEC_STATUS"].Str(), gst.video, std::string(k.file) + " video");
    // An empty or non-numeric count turns into 0 here, and the loop then checks no audio.
    const int audios = std::atoi(f["CONT_AUDIO_STREAM_COUNT"].Str().c_str());
    // At most four audio streams are looked at. The first key has no number and the second starts
    // at 2: i = 0 reads AUDIO_CODEC_STATUS, i = 1 reads AUDIO_CODEC_STATUS_2. All of them are held
    // against the one audio flag of the verdict.
    for (int i = 0; i < audios && i < 4; ++i) {
        const std::string key = i == 0 ? "AUDIO_CODEC_STATUS" : "AUDIO_CODEC_STATUS_" + std::to_string(i + 1);
        check(f[key].Str(), gst.audio, std::string(k.file) + " audio " + std::to_string(i + 1));
    }
    // Keeps a case from passing emptily when the sample is not marked as video and the report
    // counts no audio.
    EXPECT_GT(checked, 0);
}

// GoogleTest accepts only letters, digits and underscores in case names, so "mpeg4-mp3.avi"
// becomes "mpeg4_mp3_avi". Names must also be unique: two files that differ only in punctuation
// would clash. The cast is needed because isalnum is undefined for negative char values.
std::string CaseName(const ::testing::TestParamInfo<FfmpegSample>& info) {
    std::string name;
    for (const char* p = info.param.file; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, CodecTruth,
                         ::testing::ValuesIn(test::FfmpegSamples().begin(), test::FfmpegSamples().end()), CaseName);

TEST_F(Samples, ADecoderKeptOutOfAFreshRegistrationMakesItsStreamsNotInstalledAndOnlyThem) {
    ASSERT_TRUE(HaveDiscoverer()) << "gst-discoverer-1.0 is missing: scripts/setup";
    const std::string avi = Sample("mpeg4-mp3.avi");
    ASSERT_FALSE(avi.empty());
    FreshConsole console;
    // Rank NONE keeps this one element out of automatic selection while its plugin, and the other
    // decoders in it, stay available. That is why only the MPEG-4 video stream should lose its
    // codec.
    const std::vector<std::string> rank = {"GST_PLUGIN_FEATURE_RANK=avdec_mpeg4:NONE"};
    Json report = console.Report({"--chains", avi}, rank);
    const Json& f = report[0]["fields"];
    EXPECT_EQ(f["VIDEO_CODEC_STATUS"].Str(), kNotInstalled);
    EXPECT_EQ(f["AUDIO_CODEC_STATUS"].Str(), kInstalled);
    EXPECT_EQ(report[0]["boxes"]["codec_status"].Str(), kNotInstalled);
    EXPECT_EQ(report[0]["box_backgrounds"]["codec_status"].Str(), "#ffc0c0");
    // The two kinds have different shapes: "video" is a flat list of proposals, while "audio"
    // holds one list per stream. A missing video decoder therefore gives an empty list, and the
    // audio needs two steps, first its stream and then its proposals.
    EXPECT_TRUE(report[0]["chains"]["video"].array.empty());
    ASSERT_EQ(report[0]["chains"]["audio"].array.size(), 1u);
    EXPECT_FALSE(report[0]["chains"]["audio"][0].array.empty());
    // GStreamer agrees under the same setting.
    GstVerdict gst = GstDecodes(avi, console.Env(rank));
    // Checks the premise of the test: the rank really takes the video decoder away from GStreamer
    // and leaves the audio one.
    EXPECT_FALSE(gst.video);
    EXPECT_TRUE(gst.audio);
    // Another MPEG-4 decoder family stays installed.
    const std::string msmpeg4 = Sample("msmpeg4-ac3.avi");
    // Run on the same console, which registered under this rank above, so the status comes from
    // the same reduced set of decoders.
    EXPECT_EQ(console.Report({msmpeg4}, rank)[0]["fields"]["VIDEO_CODEC_STATUS"].Str(), kInstalled);
}

TEST_F(Samples, WithoutAnyPluginNothingIsInstalledAndWhatNeedsNoCodecSaysSo) {
    const std::string avi = Sample("mpeg4-mp3.avi"), mjpeg = Sample("mjpeg-pcm.avi"), wav = Sample("pcm.wav");
    FreshConsole console;
    test::TempDir none;
    // Pointing the system path at an empty folder replaces GStreamer's default plugin folder. Env
    // has already removed GST_PLUGIN_PATH, so neither place offers a plugin.
    const std::vector<std::string> env = {"GST_PLUGIN_SYSTEM_PATH=" + none.path().string()};
    Json report = console.Report({"--chains", avi, mjpeg, wav}, env);
    ASSERT_EQ(report.array.size(), 3u);
    EXPECT_EQ(report[0]["fields"]["VIDEO_CODEC_STATUS"].Str(), kNotInstalled);
    EXPECT_EQ(report[0]["fields"]["AUDIO_CODEC_STATUS"].Str(), kNotInstalled);
    EXPECT_EQ(report[1]["fields"]["VIDEO_CODEC_STATUS"].Str(), kNotInstalled);
    // PCM audio keeps its status even with an empty inventory, while the MJPEG video beside it
    // does not.
    EXPECT_EQ(report[1]["fields"]["AUDIO_CODEC_STATUS"].Str(), kNotRequired);
    EXPECT_EQ(report[2]["fields"]["AUDIO_CODEC_STATUS"].Str(), kNotRequired);
    for (const Json& r : report.array) {
        EXPECT_TRUE(r["chains"]["video"].array.empty()) << r["path"].Str();
        // The entry of each audio stream may still be there, but it holds no proposal. This covers
        // the PCM streams too: needing no codec does not give them a chain when there are no
        // plugins.
        for (const Json& stream : r["chains"]["audio"].array) EXPECT_TRUE(stream.array.empty()) << r["path"].Str();
    }
}

TEST_F(Samples, TypesNothingTakesAreNotInstalledAndHaveNoChain) {
    test::TempDir dir;
    test::AviStreamSpec video = test::VideoStreamSpec(10, 320, 240, "ZZZZ");
    test::AviStreamSpec audio = test::PcmStreamSpec();
    // Replaces only the format block of the PCM stream, giving it the tag 0x7777. The file stays a
    // well-formed AVI, so the statuses are about the stream types and not about a parse failure.
    audio.strf = test::WaveFormatEx({0x7777, 2, 44100, 16000, 4, 0, {}});
    test::AviSpec spec;
    spec.streams = {video, audio};
    // Interleaves ten chunks per stream. The chunk numbers follow the order in spec.streams: 0
    // with "dc" is the video and 1 with "wb" is the audio.
    for (int i = 0; i < 10; ++i) {
        spec.movi.push_back(test::DataChunk(0, "dc", 200, 0x11));
        spec.movi.push_back(test::DataChunk(1, "wb", 160, 0x22));
    }
    const std::string path = dir.Write("unknown.avi", test::BuildAvi(spec));
    test::CliRunner cli;
    CommandResult r = cli.Run({"--json", "--chains", path});
    ASSERT_EQ(r.status, 0) << r.err;
    Json report = test::JsonOutput(r);
    EXPECT_EQ(report[0]["fields"]["VIDEO_CODEC_STATUS"].Str(), kNotInstalled);
    EXPECT_EQ(report[0]["fields"]["AUDIO_CODEC_STATUS"].Str(), kNotInstalled);
    // The box uses a shorter wording than the field above, so it is compared with its own text.
    EXPECT_EQ(report[0]["boxes"]["audio_codec_status"].Str(), "Codec NOT Installed");
    EXPECT_TRUE(report[0]["chains"]["video"].array.empty());
    ASSERT_EQ(report[0]["chains"]["audio"].array.size(), 1u);
    EXPECT_TRUE(report[0]["chains"]["audio"][0].array.empty());
    // The discoverer only confirms the result here. Without it the console's own checks still
    // count and the test is not skipped.
    if (HaveDiscoverer()) {
        GstVerdict gst = GstDecodes(path);
        EXPECT_FALSE(gst.video);
        EXPECT_FALSE(gst.audio);
    }
    CommandResult text = cli.Run({"--chains", path});
    // The text form prints a "none" line for a stream without proposals instead of leaving it out.
    // The leading newline ties the match to the start of a line.
    EXPECT_NE(text.out.find("\nVideo chains: none\nAudio 1 chains: none\n"), std::string::npos) << text.out;
}

TEST_F(Samples, ChainsAreEachStreamsProposalsInTheReport) {
    const std::string avi = Sample("mpeg4-mp3.avi"), wav = Sample("adpcm.wav"), m1v = Sample("video.m1v");
    test::CliRunner cli;
    CommandResult r = cli.Run({"--json", "--chains", avi, wav, m1v});
    ASSERT_EQ(r.status, 0) << r.err;
    Json report = test::JsonOutput(r);
    ASSERT_EQ(report.array.size(), 3u);
    // Splits at newlines. A newline at the end yields no extra empty line, so back() is the last
    // line with text, which the renderer checks below depend on.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    const Json& chains = report[0]["chains"];
    ASSERT_GE(chains["video"].array.size(), 1u);
    // A stream gets at most three proposals.
    ASSERT_LE(chains["video"].array.size(), 3u);
    for (const Json& chain : chains["video"].array) {
        std::vector<std::string> l = lines(chain.Str());
        // Five lines are the shortest chain: source, type A, demuxer, type B, renderer. The ASSERT
        // also guards the fixed indexes 0 to 3 used below.
        ASSERT_GE(l.size(), 5u) << chain.Str();
        EXPECT_EQ(l[0], "(Src)-->\t" + avi);
        EXPECT_EQ(l[1], ">--(A)-->\tMEDIASUBTYPE_Avi");
        // rfind with position 0 looks at the start of the string only, so a result of 0 means
        // "starts with". The rest of the line after the tab is left open.
        EXPECT_EQ(l[2].rfind("[Avi demuxer ]\t", 0), 0u) << l[2];
        // The trailing spaces belong to the line, as the comparison is exact.
        EXPECT_EQ(l[3], ">--(B)-->\t4cc: XVID    ");
        EXPECT_EQ(l.back().rfind("[Video Renderer ]\t", 0), 0u) << l.back();
        // Filter and media-type lines take turns, the types lettered on.
        for (size_t i = 1; i + 1 < l.size(); i += 2) {
            // Odd indexes hold types and even ones filters. The letter comes from i / 2: i = 1
            // gives A, i = 3 gives B, i = 5 gives C. The bound i + 1 < size keeps the filter line
            // after each type within the vector.
            EXPECT_EQ(l[i].rfind(std::string(">--(") + static_cast<char>('A' + i / 2) + ")-->\t", 0), 0u) << l[i];
            EXPECT_EQ(l[i + 1][0], '[') << l[i + 1];
        }
    }
    ASSERT_EQ(chains["audio"].array.size(), 1u);
    ASSERT_FALSE(chains["audio"][0].array.empty());
    // The first index is the audio stream, the second its proposal.
    std::vector<std::string> audio = lines(chains["audio"][0][0].Str());
    // Seven lines cover the source, types A to C, the demuxer, the decoder and the renderer, and
    // make the indexes up to 5 valid.
    ASSERT_GE(audio.size(), 7u);
    EXPECT_EQ(audio[3], ">--(B)-->\tWMMEDIASUBTYPE_MP3");
    EXPECT_EQ(audio[4].rfind("[ACM:", 0), 0u) << audio[4];
    EXPECT_EQ(audio[5], ">--(C)-->\t{ * }");
    EXPECT_EQ(audio.back().rfind("[Audio Renderer ]\t", 0), 0u) << audio.back();
    // A WAVE file: no video, its one stream through the WAVE parser and an
    // ADPCM decoder. An elementary video file: no audio stream at all.
    EXPECT_TRUE(report[1]["chains"]["video"].array.empty());
    ASSERT_EQ(report[1]["chains"]["audio"].array.size(), 1u);
    ASSERT_FALSE(report[1]["chains"]["audio"][0].array.empty());
    EXPECT_EQ(lines(report[1]["chains"]["audio"][0][0].Str())[1], ">--(A)-->\tMEDIASUBTYPE_WAVE");
    EXPECT_EQ(lines(report[1]["chains"]["audio"][0][0].Str())[3], ">--(B)-->\tFmtTag: 0x0002    ");
    EXPECT_FALSE(report[2]["chains"]["video"].array.empty());
    EXPECT_TRUE(report[2]["chains"]["audio"].array.empty());
    // Without --chains there is no such key.
    EXPECT_FALSE(cli.Run({"--json", avi}).out.find("\"chains\"") != std::string::npos);

    // The text form: each chain's lines indented under its heading.
    CommandResult text = cli.Run({"--chains", avi});
    ASSERT_EQ(text.status, 0);
    const size_t at = text.out.find("\nVideo chain 1:\n  (Src)-->\t" + avi + "\n  >--(A)-->\tMEDIASUBTYPE_Avi\n");
    EXPECT_NE(at, std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nAudio 1 chain 1:\n  (Src)-->\t"), std::string::npos) << text.out;
}

TEST_F(Samples, NoCodecsSwitchesCodecInteractionOffForTheRunAndTouchesNoRegistration) {
    const std::string avi = Sample("mpeg4-mp3.avi");
    FreshConsole console;
    Json report = console.Report({"--no-codecs", avi});
    const Json& r = report[0];
    EXPECT_EQ(r["fields"]["VIDEO_CODEC_STATUS"].Str(), kDisabled);
    EXPECT_EQ(r["fields"]["AUDIO_CODEC_STATUS"].Str(), kDisabled);
    EXPECT_EQ(r["boxes"]["audio_codec_status"].Str(), "(disabled in settings)");
    EXPECT_EQ(r["box_backgrounds"]["codec_status"].Str(), "#ffffc0");
    ASSERT_EQ(r["render"].array.size(), 1u);
    EXPECT_EQ(r["render"][0]["text"].Str(),
              "Rendering disabled by preference setting (see \"Options > Settings\" to change)");
    // Proves that no registration took place only because the folder is fresh; after an ordinary
    // run the file could already be there.
    EXPECT_FALSE(std::filesystem::exists(console.Folder() / "machine.reg"));
    EXPECT_FALSE(std::filesystem::exists(console.Folder() / "inventory.cache"));
    // Asking for chains and switching codecs off contradict each other, and the console refuses
    // with status 2. Run is used since Report expects status 0.
    CommandResult both = console.Run({"--chains", "--no-codecs", avi});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--chains needs the codec inventory"), std::string::npos) << both.err;
}

TEST_F(Samples, TheSavedSettingSwitchesCodecInteractionOffAndARunKeepsIt) {
    const std::string avi = Sample("mpeg4-mp3.avi");
    FreshConsole console;
    // The setting has to be in place before the first run, so the test makes the folder itself.
    std::filesystem::create_directories(console.Folder());
    // Registry export text: a header line, a blank line, then the key and its values. The doubled
    // backslashes are C++ escapes and reach the file as single ones.
    const std::string saved =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Zimra Labs\\zimra\\v2.5 Settings]\n"
        "\"UseCodecInfo\"=dword:00000000\n\n";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the console starts.
    std::ofstream(console.Folder() / "registry.reg") << saved;
    Json report = console.Report({"--chains", avi});
    EXPECT_EQ(report[0]["fields"]["VIDEO_CODEC_STATUS"].Str(), kDisabled);
    // Unlike the --no-codecs option, the saved setting can be combined with --chains: the run ends
    // with status 0 and simply proposes nothing.
    EXPECT_TRUE(report[0]["chains"]["video"].array.empty());
    EXPECT_FALSE(std::filesystem::exists(console.Folder() / "machine.reg"));
    // Read only after the run, which may have written the file again; the setting must survive
    // that.
    std::ifstream in(console.Folder() / "registry.reg");
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(after.find("\"UseCodecInfo\"=dword:00000000"), std::string::npos) << after;
}

TEST_F(Samples, ARunLoadsTheInventoryOnceHoweverManyFilesItAnalyses) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is needed for this test";
    const std::string avi = Sample("mpeg4-mp3.avi"), mp3 = Sample("cbr.mp3"), vob = Sample("dvd.vob");
    FreshConsole console;
    const std::string trace = (console.config.path() / "trace").string();
    // The leak check does not run under a tracer.
    const std::string line = console.Env({"ASAN_OPTIONS=detect_leaks=0"}) +
                             " strace -f -qq -e trace=execve,openat -o " + ShellQuote(trace) + " " +
                             ShellQuote(test::CliPath()) + " --json " + ShellQuote(avi) + " " + ShellQuote(mp3) + " " +
                             ShellQuote(vob) + " " + ShellQuote(avi) + " >/dev/null 2>&1";
    // strace passes on the exit status of the program it traces, so this also checks the analysis.
    // The line names four paths, one of them twice. With -o the trace file is written anew on each
    // run, so the counts below belong to the latest run only.
    ASSERT_EQ(test::RunCommand(line).status, 0);
    // Lines of the trace naming `what`, failed opens of missing files too.
    auto count = [&](const std::string& what) {
        std::ifstream in(trace);
        int n = 0;
        // The comparison adds 1 for a matching line, however often the text occurs in it. With -f
        // the trace also holds the calls of child processes.
        for (std::string l; std::getline(in, l);) n += l.find(what) != std::string::npos;
        return n;
    };
    // A fresh configuration: one registration, one load (which finds no copy).
    EXPECT_EQ(
        count("execve(\"" + std::filesystem::path(test::CliPath()).parent_path().string() + "/zimra-cli-codecs\""), 1);
    // The closing quote and the O_RDONLY restrict the match to opens of exactly this file for
    // reading, leaving out the one that writes the copy.
    EXPECT_EQ(count("inventory.cache\", O_RDONLY"), 1);
    // Registered: the next run takes the copy, once, and starts no other program.
    ASSERT_EQ(test::RunCommand(line).status, 0);
    // Searched by bare name and not as an execve, so even a mention of the helper in the second
    // trace would fail.
    EXPECT_EQ(count("zimra-cli-codecs"), 0);
    EXPECT_EQ(count("inventory.cache\", O_RDONLY"), 1);
    // The copy alone is enough for the second run; the registrations behind it are not opened for
    // reading.
    EXPECT_EQ(count("machine.reg\", O_RDONLY"), 0);
}

}  // namespace
}  // namespace zimra
