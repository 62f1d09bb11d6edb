// The layer's renderers and the playback of a graph, on the machine's
// GStreamer: frames reach the painter's callback as BGRx with their size,
// stride and pixel aspect, buffers are counted, a clocked renderer keeps the
// clock, and run, pause, seek, stop and rewind behave as the monitor needs.
#include "platform/media/playback.h"

#include <atomic>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <mutex>

#include "platform/media/media_graph.h"
#include "platform/media/media_test_env.h"
#include "platform/media/renderers.h"
#include "support/ffmpeg_samples.h"
#include "support/temp_dir.h"

namespace zimra::media {
namespace {

// An upper bound for clips of at most two seconds; reaching it means that the graph has stalled.
constexpr auto kEndBound = std::chrono::seconds(20);

// Adds `source` (a description of a bin with one unlinked src pad) and
// `renderer` to the graph and links them.
void AddSourceAndRenderer(MediaGraph& graph, const char* source, GstElement* renderer) {
    GError* error = nullptr;
    // TRUE gives the bin a ghost pad for the unlinked src pad inside it; without one the link
    // below would find nothing to connect.
    GstElement* bin = gst_parse_bin_from_description(source, TRUE, &error);
    ASSERT_NE(bin, nullptr) << (error ? error->message : "");
    ASSERT_NE(renderer, nullptr);
    // Elements must share a parent before they can be linked. The pipeline takes ownership of both
    // here, so the tests do not release them.
    gst_bin_add_many(GST_BIN(graph.Pipeline()), bin, renderer, nullptr);
    ASSERT_TRUE(gst_element_link(bin, renderer));
}

// Collects frames for later inspection. The lock is needed because frames are delivered by
// GStreamer's threads while the test thread counts them.
struct Frames {
    std::mutex mutex;
    std::vector<std::shared_ptr<const VideoFrame>> frames;
    VideoFrameCallback Callback() {
        return [this](std::shared_ptr<const VideoFrame> f) {
            std::lock_guard lock(mutex);
            frames.push_back(std::move(f));
        };
    }
    size_t Count() {
        std::lock_guard lock(mutex);
        return frames.size();
    }
};

class Playback : public ::testing::Test {
protected:
    void SetUp() override { zimra::test::RequireMediaFramework(); }
};

TEST_F(Playback, VideoFramesReachThePainterAsBgrxWithTheirGeometry) {
    struct Case {
        const char* caps;
        int width, height, parNum, parDen;
    };
    const Case cases[] = {
        {"video/x-raw,format=I420,width=64,height=48,pixel-aspect-ratio=1/1", 64, 48, 1, 1},
        // An odd width: rows are copied without the source's padding.
        {"video/x-raw,format=I420,width=37,height=21,pixel-aspect-ratio=16/15", 37, 21, 16, 15},
        {"video/x-raw,format=RGB,width=720,height=576,pixel-aspect-ratio=64/45", 720, 576, 64, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        std::shared_ptr<MediaGraph> graph = MediaGraph::Create();
        ASSERT_NE(graph, nullptr);
        Frames seen;
        GstElement* renderer = MakeVideoRenderer({RenderClock::Unclocked, seen.Callback()});
        // The capsfilter forces the exact format, size and pixel aspect of the case, which
        // videotestsrc would otherwise choose itself.
        const std::string source = std::string("videotestsrc num-buffers=7 pattern=white ! capsfilter caps=") + c.caps;
        AddSourceAndRenderer(*graph, source.c_str(), renderer);
        ASSERT_TRUE(Succeeded(graph->Run()));
        ASSERT_EQ(graph->WaitForEnd(kEndBound), GraphEnd::EndOfStream) << graph->ErrorText();
        // The count leaves out the preroll frame, while the callback may see it; hence an exact 7
        // here and a lower bound below.
        EXPECT_EQ(RenderedBuffers(renderer), 7);
        // The paused graph's frame (preroll) and the seven played ones.
        ASSERT_GE(seen.Count(), 7u);
        for (const auto& f : seen.frames) {
            EXPECT_EQ(f->width, c.width);
            EXPECT_EQ(f->height, c.height);
            // Four bytes a pixel with no padding: a width of 37 gives a stride of 148, and 21 rows
            // make 3108 bytes.
            EXPECT_EQ(f->stride, c.width * 4);
            EXPECT_EQ(f->pixelAspectNum, c.parNum);
            EXPECT_EQ(f->pixelAspectDen, c.parDen);
            ASSERT_EQ(f->pixels.size(), static_cast<size_t>(f->stride) * static_cast<size_t>(f->height));
            // White: B, G, R at full (the fourth byte is unused).
            for (size_t i : {size_t{0}, f->pixels.size() - 4}) {
                // The threshold is a little below full, as a conversion from YUV need not give
                // exactly 255.
                EXPECT_GE(f->pixels[i], 0xF0);
                EXPECT_GE(f->pixels[i + 1], 0xF0);
                EXPECT_GE(f->pixels[i + 2], 0xF0);
            }
        }
        // Times are in units of 100 ns. The seventh frame has index 6, so it is due at 6 / 30 s =
        // 2000000.
        EXPECT_EQ(seen.frames.back()->time, 6 * 10000000LL / 30);  // videotestsrc's 30 frames a second
    }
}

// Also checks how renderers are told apart from each other and from a foreign element, for which
// the count is 0.
TEST_F(Playback, ARendererCountsWhatReachedIt) {
    std::shared_ptr<MediaGraph> graph = MediaGraph::Create();
    ASSERT_NE(graph, nullptr);
    GstElement* video = MakeVideoRenderer({RenderClock::Unclocked, {}});
    GstElement* audio = MakeAudioRenderer({RenderClock::Unclocked});
    EXPECT_TRUE(IsVideoRenderer(video));
    EXPECT_FALSE(IsAudioRenderer(video));
    EXPECT_TRUE(IsAudioRenderer(audio));
    EXPECT_FALSE(AudioRendererHasDevice(audio));
    AddSourceAndRenderer(
        *graph, "videotestsrc num-buffers=12 ! capsfilter caps=video/x-raw,format=YUY2,width=32,height=32", video);
    AddSourceAndRenderer(*graph, "audiotestsrc num-buffers=9 samplesperbuffer=441", audio);
    ASSERT_TRUE(Succeeded(graph->Run()));
    // A pipeline reports its end only when each of its sinks has finished, so both counts are
    // final after this.
    ASSERT_EQ(graph->WaitForEnd(kEndBound), GraphEnd::EndOfStream) << graph->ErrorText();
    EXPECT_EQ(RenderedBuffers(video), 12);
    EXPECT_EQ(RenderedBuffers(audio), 9);
    GstElement* other = gst_element_factory_make("identity", nullptr);
    EXPECT_EQ(RenderedBuffers(other), 0);
    EXPECT_FALSE(IsVideoRenderer(other));
    // The element was never put in a bin and still has its floating reference. Sinking it first
    // turns that into a real one, which the outer call then releases.
    gst_object_unref(gst_object_ref_sink(other));
}

TEST_F(Playback, AClockedAudioRendererPlaysInRealTimeWithOrWithoutADevice) {
    std::shared_ptr<MediaGraph> graph = MediaGraph::Create();
    ASSERT_NE(graph, nullptr);
    GstElement* audio = MakeAudioRenderer({RenderClock::Clocked});
    // Twenty seconds of tone.
    AddSourceAndRenderer(*graph, "audiotestsrc num-buffers=200 samplesperbuffer=4410", audio);
    ASSERT_TRUE(Succeeded(graph->Run()));
    // 200 buffers of 4410 samples make 882000 samples, 20 s at 44100 a second. A renderer that
    // keeps the clock is far from done after 600 ms, whereas an unclocked one could have run
    // through them.
    EXPECT_EQ(graph->WaitForEnd(std::chrono::milliseconds(600)), GraphEnd::TimedOut)
        << "the tone was not played at its rate";
    EXPECT_LT(RenderedBuffers(audio), 200);
    EXPECT_TRUE(Succeeded(graph->Stop()));
}

// The curve is made of straight pieces through 0, 2500, 5000, 7500 and 10000, each flatter than
// the one before. Fractions go down: 7499 gives -2500 + 2499 * 0.6 = -1000.6, so -1001, and 9999
// gives -0.4, so -1. Positions outside the range take the value of the nearer end.
TEST_F(Playback, TheTrackbarCurveGivesTheVolume) {
    const std::pair<int, long> cases[] = {{0, -10000},   {1, -9998},    {2499, -5002}, {2500, -5000},
                                          {4999, -2501}, {5000, -2500}, {7499, -1001}, {7500, -1000},
                                          {9999, -1},    {10000, 0},    {-5, -10000},  {20000, 0}};
    for (auto [p, volume] : cases) EXPECT_EQ(VolumeOfTrackbar(p), volume) << p;
}

// Two seconds of video and tone in an AVI, decoded by decodebin into the
// renderers (the graph as a render test leaves it).
class FilePlayback : public Playback {
protected:
    void SetUp() override {
        // The override replaces the base version, so the framework has to be started by an
        // explicit call.
        Playback::SetUp();
        if (!zimra::test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
        std::string error;
        path = zimra::test::MakeWithFfmpeg(
            dir.path().string(), "clip.avi",
            "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 "
            "-c:v mjpeg -c:a pcm_s16le",
            &error);
        ASSERT_FALSE(path.empty()) << error;
        graph = MediaGraph::Create();
        ASSERT_NE(graph, nullptr);
        GstElement* src = gst_element_factory_make("filesrc", nullptr);
        g_object_set(src, "location", path.c_str(), nullptr);
        GstElement* decode = gst_element_factory_make("decodebin", nullptr);
        video = MakeVideoRenderer({RenderClock::Clocked, frames.Callback()});
        audio = MakeAudioRenderer({RenderClock::Clocked});
        gst_bin_add_many(GST_BIN(graph->Pipeline()), src, decode, video, audio, nullptr);
        // Only this link can be made now. The decodebin has no output pads until it has looked at
        // the data.
        ASSERT_TRUE(gst_element_link(src, decode));
        // Called for each stream that decodebin exposes; the fixture is passed as user data
        // because a lambda without captures is needed for a C callback. Caps that begin with
        // "video/" go to the video renderer and anything else to the audio one, which suits a clip
        // with one stream of each.
        g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer self) {
                             auto* me = static_cast<FilePlayback*>(self);
                             GstCaps* caps = gst_pad_get_current_caps(pad);
                             const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
                             GstElement* to = g_str_has_prefix(name, "video/") ? me->video : me->audio;
                             GstPad* sink = gst_element_get_static_pad(to, "Input");
                             gst_pad_link(pad, sink);
                             gst_object_unref(sink);
                             gst_caps_unref(caps);
                         }),
                         this);
    }

    zimra::test::TempDir dir;
    std::string path;
    std::shared_ptr<MediaGraph> graph;
    // Plain pointers to elements that the pipeline owns once SetUp has added them; they are not
    // released here.
    GstElement* video = nullptr;
    GstElement* audio = nullptr;
    Frames frames;
};

TEST_F(FilePlayback, RunsPausesSeeksRewindsAndStops) {
    TestPlayback playback(graph);
    ASSERT_TRUE(playback.StartPlayback());
    EXPECT_EQ(playback.PlayState(), kPlayRunning);
    // Two seconds in units of 100 ns, give or take a tenth of a second.
    EXPECT_NEAR(static_cast<double>(playback.Duration()), 2e7, 1e6);
    // None means that the graph got ready without ending or failing, so the pause and the seek act
    // on a graph that has data.
    ASSERT_EQ(graph->WaitForPreroll(kEndBound), GraphEnd::None) << graph->ErrorText();

    ASSERT_TRUE(playback.Pause());
    EXPECT_EQ(playback.PlayState(), kPlayPaused);
    playback.SeekTo(768);
    // A flushing seek completes in the background; waiting for the state to settle keeps the
    // position below from being read too early.
    ASSERT_TRUE(Succeeded(graph->GetState(std::chrono::seconds(5))));
    // MJPEG frames are all key frames: the seek lands within a frame.
    EXPECT_NEAR(playback.Position(), 768, 1024 / 50 + 1);
    playback.SetVolume(VolumeOfTrackbar(0));
    playback.SetVolume(VolumeOfTrackbar(5000));

    playback.TogglePause();
    EXPECT_EQ(playback.PlayState(), kPlayRunning);
    // About half a second is left after the seek.
    ASSERT_EQ(graph->WaitForEnd(kEndBound), GraphEnd::EndOfStream) << graph->ErrorText();

    // Stop and rewind: paused at the start, its first frame shown.
    const size_t before = frames.Count();
    playback.StopAndRewind();
    EXPECT_EQ(playback.PlayState(), kPlayPaused);
    // The first frame is delivered while the graph settles in the paused state, so the checks
    // below have to wait for that.
    ASSERT_TRUE(Succeeded(graph->GetState(std::chrono::seconds(5))));
    EXPECT_EQ(playback.Position(), 0);
    EXPECT_GT(frames.Count(), before);
    {
        // Reads the vector directly, so it takes the lock that Count() takes for itself.
        std::lock_guard lock(frames.mutex);
        EXPECT_EQ(frames.frames.back()->time, 0);
        EXPECT_EQ(frames.frames.back()->width, 160);
    }

    EXPECT_TRUE(playback.StopPlayback());
    EXPECT_EQ(playback.PlayState(), kPlayStopped);
    // The playback lets go of its graph when it stops; the fixture still holds its own reference.
    EXPECT_EQ(playback.Graph(), nullptr);
    EXPECT_TRUE(playback.StopPlayback());  // nothing left to stop
}

TEST_F(FilePlayback, TheDurationIsKnownBeforeTheGraphRunsAndASeekWaitsForIt) {
    EXPECT_NEAR(static_cast<double>(graph->Duration()), 2e7, 1e6);
    GraphState state = GraphState::VoidPending;
    // Asking for the duration must not leave the graph paused or running, so the state is checked
    // right after it.
    ASSERT_TRUE(Succeeded(graph->GetState(std::chrono::seconds(5), &state)));
    // The comparison relies on the states being numbered in order, with the stopped ones below
    // Paused.
    EXPECT_LT(static_cast<int>(state), static_cast<int>(GraphState::Paused));
    // A seek while stopped applies when the graph pauses.
    ASSERT_TRUE(Succeeded(graph->SetPosition(10000000, true)));
    ASSERT_TRUE(Succeeded(graph->Pause()));
    // The pause finishes in the background, and the position is meaningful only once a frame has
    // arrived.
    ASSERT_TRUE(Succeeded(graph->GetState(std::chrono::seconds(5))));
    // The seek went to 1 s. The tolerance is 0.05 s, a little more than the 0.04 s of one frame.
    EXPECT_NEAR(static_cast<double>(graph->Position()), 1e7, 5e5);
}

}  // namespace
}  // namespace zimra::media
