// Graph building and the framework's own rendering against the machine's
// GStreamer, on ffmpeg-made files: pins found by discovery, connections with
// their result codes, hidden parsers, the wrappers' own choice of decoder,
// the read-back of what uridecodebin chose.
#include "platform/media/filter_graph.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "platform/media/media_guids.h"
#include "platform/media/media_test_env.h"
#include "platform/media/render_file.h"
#include "support/ffmpeg_samples.h"
#include "support/temp_dir.h"

namespace zimra::media {
namespace {

// Bounds the wait for a one second clip, so a graph that stalls fails its test instead of hanging
// the program.
constexpr auto kEndBound = std::chrono::seconds(30);

// GoogleTest builds a new fixture for each test, so each has its own directory and its own
// samples. A fatal failure or a skip in SetUp keeps the test body from running.
class FilterGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        zimra::test::RequireMediaFramework();
        if (!zimra::test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    }
    std::string Make(const char* name, const char* options) {
        std::string error;
        std::string path = zimra::test::MakeWithFfmpeg(dir.path().string(), name, options, &error);
        EXPECT_FALSE(path.empty()) << error;
        return path;
    }
    // One second at 25 frames a second gives the 25 video buffers that the playing tests expect at
    // the renderer.
    std::string XvidMp3() {
        return Make("xvid-mp3.avi",
                    "-f lavfi -i testsrc=size=176x144:rate=25:duration=1 -f lavfi -i sine=duration=1 "
                    "-c:v mpeg4 -vtag XVID -c:a libmp3lame -b:a 128k");
    }
    zimra::test::TempDir dir;
};

// Returns the first pin of the given direction whose name contains the text, so "video" also finds
// "video_0". The filter still owns the pin. The result is null when nothing matches.
GraphPin* PinNamed(GraphFilter& f, std::string_view part, PinDirection d) {
    for (auto& p : f.pins)
        if (p->direction == d && p->name.find(part) != std::string::npos) return p.get();
    return nullptr;
}

TEST_F(FilterGraphTest, ASplitterShowsTheStreamsItWillMakeAndAChainPlaysThroughThem) {
    const std::string path = XvidMp3();
    std::shared_ptr<MediaGraph> graph = MediaGraph::Create();
    // Both renderers are unclocked, so the clip plays as fast as it decodes.
    FilterGraph g(graph, {RenderClock::Unclocked, {}}, {RenderClock::Unclocked});
    GraphFilter* source = nullptr;
    ASSERT_TRUE(Succeeded(g.AddSourceFilter(path, "xvid-mp3.avi", &source)));
    ASSERT_EQ(source->pins.size(), 1u);
    EXPECT_EQ(source->pins[0]->name, "Output");

    GraphFilter* demux = nullptr;
    // The order used throughout is create, add to the graph, then connect.
    ASSERT_TRUE(Succeeded(g.CreateFilter(ClassOfFactory("avidemux"), "", &demux)));
    ASSERT_TRUE(Succeeded(g.AddFilter(demux, "AVI Splitter")));
    ASSERT_TRUE(Succeeded(g.ConnectDirect(source->pins[0].get(), PinNamed(*demux, "sink", PinDirection::Input))));
    // The stream pins can be looked up only after the source is connected, because avidemux makes
    // its pads from what it finds in the file. They are needed here before the graph has run, so
    // that the rest of the chain can be built on them.
    GraphPin* videoPin = PinNamed(*demux, "video_0", PinDirection::Output);
    GraphPin* audioPin = PinNamed(*demux, "audio_0", PinDirection::Output);
    ASSERT_NE(videoPin, nullptr);
    ASSERT_NE(audioPin, nullptr);

    // The MPEG-4 video through the AVI Decompressor, which picks its decoder.
    GraphFilter* vfw = nullptr;
    ASSERT_TRUE(Succeeded(g.CreateFilter(kClsidAviDecompressor, "", &vfw)));
    ASSERT_TRUE(Succeeded(g.AddFilter(vfw, "{ VFW } decoder")));
    ASSERT_TRUE(Succeeded(g.ConnectDirect(videoPin, PinNamed(*vfw, "Input", PinDirection::Input))));
    // Checked after the connection, when the wrapper has seen the video type. The name itself is
    // left open, since the choice may differ with the decoders installed.
    EXPECT_FALSE(vfw->factory.empty());
    // The MP3 through a decoder that takes parsed MP3 only: a parser goes in before it.
    GraphFilter* mp3 = nullptr;
    ASSERT_TRUE(Succeeded(g.CreateFilter(ClassOfFactory("mpg123audiodec"), "", &mp3)));
    ASSERT_TRUE(Succeeded(g.AddFilter(mp3, "mp3")));
    ASSERT_TRUE(Succeeded(g.ConnectDirect(audioPin, PinNamed(*mp3, "sink", PinDirection::Input))));
    EXPECT_EQ(mp3->hiddenParser, "mpegaudioparse");

    GraphFilter* vr = nullptr;
    GraphFilter* ar = nullptr;
    ASSERT_TRUE(Succeeded(g.CreateFilter(kClsidVideoRendererDefault, "", &vr)));
    ASSERT_TRUE(Succeeded(g.CreateFilter(kClsidDSoundRender, "", &ar)));
    ASSERT_TRUE(Succeeded(g.AddFilter(vr, "Video Renderer")));
    ASSERT_TRUE(Succeeded(g.AddFilter(ar, "Audio Renderer")));
    // A connection the types cannot make, and one made twice.
    EXPECT_EQ(g.ConnectDirect(PinNamed(*mp3, "src", PinDirection::Output), vr->pins[0].get()), kVfwENoAcceptableTypes);
    // Read straight after the refused connection that it describes.
    EXPECT_EQ(g.LastLinkText(), "no common format");
    // The refused attempt must leave the renderer's pin free, as the same pin is connected here.
    ASSERT_TRUE(Succeeded(g.ConnectDirect(PinNamed(*vfw, "Output", PinDirection::Output), vr->pins[0].get())));
    EXPECT_EQ(g.ConnectDirect(PinNamed(*vfw, "Output", PinDirection::Output), vr->pins[0].get()),
              kVfwEAlreadyConnected);
    // The arguments are output first, input second. The renderer's pin is already connected by
    // now, so this also shows that a wrong direction is reported ahead of an existing connection.
    EXPECT_EQ(g.ConnectDirect(vr->pins[0].get(), PinNamed(*mp3, "src", PinDirection::Output)), kVfwEInvalidDirection);
    // The decoder's output took part in two failed attempts above and must still be usable.
    ASSERT_TRUE(Succeeded(g.ConnectDirect(PinNamed(*mp3, "src", PinDirection::Output), ar->pins[0].get())));

    ASSERT_TRUE(Succeeded(graph->Run()));
    ASSERT_EQ(graph->WaitForEnd(kEndBound), GraphEnd::EndOfStream) << graph->ErrorText();
    EXPECT_EQ(RenderedBuffers(vr->element), 25);
    // The number of audio buffers depends on how the MP3 was framed, so only their arrival is
    // checked.
    EXPECT_GT(RenderedBuffers(ar->element), 0);
}

// The splitter's audio pin is never connected. The graph must still reach its end, without the
// open branch stopping the video or raising an error.
TEST_F(FilterGraphTest, AnUnusedStreamIsDroppedAndTheOtherPlays) {
    const std::string path = XvidMp3();
    std::shared_ptr<MediaGraph> graph = MediaGraph::Create();
    FilterGraph g(graph, {RenderClock::Unclocked, {}}, {RenderClock::Unclocked});
    GraphFilter *source = nullptr, *demux = nullptr, *dec = nullptr, *vr = nullptr;
    ASSERT_TRUE(Succeeded(g.AddSourceFilter(path, "a", &source)));
    ASSERT_TRUE(Succeeded(g.CreateFilter(ClassOfFactory("avidemux"), "", &demux)));
    ASSERT_TRUE(Succeeded(g.AddFilter(demux, "b")));
    // Pins are taken by index here: the input comes first, so pins[0] is the splitter's sink and
    // pins[1], further down, is the decoder's output.
    ASSERT_TRUE(Succeeded(g.ConnectDirect(source->pins[0].get(), demux->pins[0].get())));
    ASSERT_TRUE(Succeeded(g.CreateFilter(ClassOfFactory("avdec_mpeg4"), "", &dec)));
    ASSERT_TRUE(Succeeded(g.AddFilter(dec, "c")));
    ASSERT_TRUE(Succeeded(g.ConnectDirect(PinNamed(*demux, "video", PinDirection::Output), dec->pins[0].get())));
    // This decoder accepts the splitter's video as it is, so no parser is put in, unlike the MP3
    // case above.
    EXPECT_TRUE(dec->hiddenParser.empty());
    ASSERT_TRUE(Succeeded(g.CreateFilter(kClsidVideoRenderer, "", &vr)));
    ASSERT_TRUE(Succeeded(g.AddFilter(vr, "d")));
    ASSERT_TRUE(Succeeded(g.ConnectDirect(dec->pins[1].get(), vr->pins[0].get())));
    ASSERT_TRUE(Succeeded(graph->Run()));
    ASSERT_EQ(graph->WaitForEnd(kEndBound), GraphEnd::EndOfStream) << graph->ErrorText();
    EXPECT_EQ(RenderedBuffers(vr->element), 25);
}

// Each step reports its own failure: a missing file when the source is added, an unknown class
// when the filter is created, an unsuitable format when the pins are connected.
TEST_F(FilterGraphTest, CallsThatFailGiveTheirCodes) {
    std::shared_ptr<MediaGraph> graph = MediaGraph::Create();
    FilterGraph g(graph, {}, {});
    GraphFilter* f = nullptr;
    EXPECT_EQ(g.AddSourceFilter((dir.path() / "absent.avi").string(), "absent.avi", &f), kEFileNotFound);
    EXPECT_EQ(g.CreateFilter(Guid{}, "", &f), kRegdbEClassNotReg);
    EXPECT_EQ(g.CreateFilter(kClsidDmoWrapper, "", &f), kRegdbEClassNotReg);
    // A WAVE splitter refuses an AVI file.
    const std::string path = XvidMp3();
    GraphFilter *source = nullptr, *wav = nullptr;
    ASSERT_TRUE(Succeeded(g.AddSourceFilter(path, "x", &source)));
    ASSERT_TRUE(Succeeded(g.CreateFilter(ClassOfFactory("wavparse"), "", &wav)));
    ASSERT_TRUE(Succeeded(g.AddFilter(wav, "w")));
    // Creating and adding the splitter succeed; it is refused only once it is joined to a source
    // that carries AVI data.
    EXPECT_EQ(g.ConnectDirect(source->pins[0].get(), wav->pins[0].get()), kVfwENoAcceptableTypes);
    // Link results with no counterpart of their own, such as a wrong hierarchy, fall back to the
    // general failure code.
    const std::pair<GstPadLinkReturn, HResult> links[] = {
        {GST_PAD_LINK_OK, kSOk},
        {GST_PAD_LINK_NOFORMAT, kVfwENoAcceptableTypes},
        {GST_PAD_LINK_REFUSED, kVfwENoAcceptableTypes},
        {GST_PAD_LINK_WAS_LINKED, kVfwEAlreadyConnected},
        {GST_PAD_LINK_WRONG_DIRECTION, kVfwEInvalidDirection},
        {GST_PAD_LINK_WRONG_HIERARCHY, kEFail},
        {GST_PAD_LINK_NOSCHED, kEFail},
    };
    for (auto [r, hr] : links) EXPECT_EQ(ResultOfPadLink(r), hr) << r;
}

// Starts at the first filter with the given role and follows the upstream indices, putting each
// name in front. With source 0, avidemux 1 and renderer 2 the text grows from "(R)" to "avidemux
// --> (R)" to "(S) --> avidemux --> (R)". It is empty when no filter has the role.
std::string ChainOf(const RenderFileResult& r, RenderedRole renderer) {
    for (size_t i = 0; i < r.filters.size(); ++i) {
        if (r.filters[i].role != renderer) continue;
        std::string text = "(R)";
        int at = r.filters[i].upstream;
        // A negative index ends the walk, and the step limit ends it if the links ever form a
        // loop.
        for (int steps = 0; at >= 0 && steps < 20; ++steps) {
            const RenderedFilter& f = r.filters[static_cast<size_t>(at)];
            text = (f.role == RenderedRole::Source ? std::string("(S)") : f.factory) + " --> " + text;
            at = f.upstream;
        }
        // Marks a chain whose beginning could not be traced, so it cannot pass for one that
        // reaches the source.
        if (at == kUpstreamUnknown) text = "(?) --> " + text;
        return text;
    }
    return {};
}

TEST_F(FilterGraphTest, TheFrameworksOwnRenderIsReadBack) {
    const std::string path = XvidMp3();
    std::shared_ptr<MediaGraph> graph = MediaGraph::Create();
    RenderFileResult r = RenderFile(*graph, path, {RenderClock::Unclocked, {}}, {RenderClock::Unclocked});
    ASSERT_EQ(r.hr, kSOk) << r.error;
    EXPECT_EQ(ChainOf(r, RenderedRole::VideoRenderer), "(S) --> avidemux --> mpeg4videoparse --> avdec_mpeg4 --> (R)");
    const std::string audio = ChainOf(r, RenderedRole::AudioRenderer);
    // rfind with position 0 tests for a prefix. The audio decoder that follows is left open
    // because it depends on the plugins installed.
    EXPECT_EQ(audio.rfind("(S) --> avidemux --> mpegaudioparse --> ", 0), 0u) << audio;
    // The graph plays on.
    ASSERT_TRUE(Succeeded(graph->Run()));
    EXPECT_EQ(graph->WaitForEnd(kEndBound), GraphEnd::EndOfStream) << graph->ErrorText();
}

TEST_F(FilterGraphTest, TheFrameworksOwnRenderOfWhatItCannotPlay) {
    // 4096 equal bytes carry no container signature, so the file exists and can be read but has no
    // recognisable type.
    const std::string garbage = dir.Write("garbage.avi", std::vector<uint8_t>(4096, 0x5A));
    const std::string empty = dir.Write("empty.avi", std::vector<uint8_t>{});
    const std::string absent = (dir.path() / "absent.avi").string();
    const std::pair<std::string, HResult> cases[] = {
        {garbage, kVfwEUnsupportedStream}, {empty, kVfwEUnsupportedStream}, {absent, kEFileNotFound}};
    // A new graph for each file keeps the leftovers of one failed render out of the next.
    for (const auto& [path, hr] : cases) {
        std::shared_ptr<MediaGraph> graph = MediaGraph::Create();
        RenderFileResult r = RenderFile(*graph, path, {}, {});
        EXPECT_EQ(r.hr, hr) << path << ": " << r.error;
    }
}

}  // namespace
}  // namespace zimra::media
