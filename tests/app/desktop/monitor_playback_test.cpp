// The test monitor over the machine's GStreamer: a conformance file rendered
// by the framework itself onto the layer's renderers and played, its frames
// painted on the screen, the transport and seeking through the real playback.
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/desktop/app/desktop_app.h"
#include "app/desktop/monitor/graph_playback.h"
#include "app/desktop/monitor/test_monitor.h"
#include "app/desktop/monitor/video_screen.h"
#include "desktop_fixture.h"
#include "platform/media/gst_session.h"
#include "platform/media/media_graph.h"
#include "platform/media/playback.h"
#include "platform/media/render_file.h"
#include "platform/media/renderers.h"

namespace zimra::test {
namespace {

TEST(FrameImages, AFrameBecomesAnImageOverItsPixels) {
    auto frame = std::make_shared<media::VideoFrame>();
    frame->width = 3;
    frame->height = 2;
    frame->stride = 16;
    frame->pixels.assign(32, 0);
    // Pixel (1, 1): B, G, R.
    frame->pixels[16 + 4] = 0x30;
    frame->pixels[16 + 5] = 0x20;
    frame->pixels[16 + 6] = 0x10;
    QImage image = ImageOfFrame(frame);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));
    // The image keeps the frame.
    std::weak_ptr<media::VideoFrame> watch = frame;
    frame.reset();
    EXPECT_FALSE(watch.expired());
    image = QImage();
    EXPECT_TRUE(watch.expired());

    // Frames whose numbers do not describe their pixels give no image.
    auto bad = [](int w, int h, int stride, size_t bytes) {
        auto f = std::make_shared<media::VideoFrame>();
        f->width = w;
        f->height = h;
        f->stride = stride;
        f->pixels.assign(bytes, 0);
        return f;
    };
    EXPECT_TRUE(ImageOfFrame(bad(4, 4, 16, 63)).isNull());
    EXPECT_TRUE(ImageOfFrame(bad(4, 4, 12, 64)).isNull());
    EXPECT_TRUE(ImageOfFrame(bad(0, 4, 16, 64)).isNull());
    EXPECT_TRUE(ImageOfFrame(bad(4, -1, 16, 64)).isNull());
    EXPECT_TRUE(ImageOfFrame(nullptr).isNull());
}

TEST(FrameImages, FramesForAScreenThatIsGoneAreDropped) {
    auto screen = std::make_unique<VideoScreen>();
    media::VideoFrameCallback paint = PaintOnScreen(*screen);
    auto frame = std::make_shared<media::VideoFrame>();
    frame->width = frame->height = 2;
    frame->stride = 8;
    frame->pixels.assign(16, 0xFF);
    paint(frame);
    EXPECT_EQ(screen->FramesPresented(), 1);
    screen.reset();
    paint(frame);  // nothing to paint on: no crash
}

// The framework's own rendering of the file (the system render test's
// graph), the video renderer painting on `screen`.
std::shared_ptr<media::MediaGraph> RenderedGraph(const std::string& path, VideoScreen& screen) {
    std::shared_ptr<media::MediaGraph> graph = media::MediaGraph::Create();
    if (!graph) return nullptr;
    media::RenderFileResult r = media::RenderFile(*graph, path, {media::RenderClock::Clocked, PaintOnScreen(screen)},
                                                  {media::RenderClock::Clocked});
    EXPECT_EQ(r.hr, media::kSOk) << r.error;
    return media::Succeeded(r.hr) ? graph : nullptr;
}

class MonitorPlaysAFile : public DesktopTest {
protected:
    void SetUp() override {
        media::FrameworkStart start = media::StartMediaFramework();
        ASSERT_TRUE(start.ok) << start.error;
    }
};

// Distinct pictures among the screen's painted frames, sampled as it plays.
struct PictureLog {
    std::vector<QImage> seen;
    void Look(const VideoScreen& screen) {
        QImage last = screen.LastFrame();
        if (last.isNull()) return;
        if (seen.empty() || seen.back() != last) seen.push_back(last.copy());
    }
};

TEST_F(MonitorPlaysAFile, AConformanceFilePlaysToItsEndWithChangingFrames) {
    const std::string path = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(path);
    Window().resize(1180, 780);
    Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    TestMonitor& monitor = Window().Monitor();
    VideoScreen& screen = monitor.Screen();
    monitor.SetMonitorMode(true, true, true, 352, 288);

    std::shared_ptr<media::MediaGraph> graph = RenderedGraph(path, screen);
    ASSERT_NE(graph, nullptr);
    media::TestPlayback playback(graph);
    GraphMonitorPlayback adapter(playback);
    ASSERT_TRUE(playback.StartPlayback());
    monitor.SetPlayback(&adapter);
    // Two seconds of 25 frames a second.
    EXPECT_NEAR(static_cast<double>(adapter.Duration()), 2e7, 1e6);
    EXPECT_TRUE(W().monitor.seek->isEnabled());
    EXPECT_TRUE(W().monitor.play->isChecked());

    // The window's own 50 ms tick drives the monitor while the file plays.
    PictureLog log;
    int lastSlider = 0;
    bool sliderMoved = false;
    bool pictured = false;
    QDeadlineTimer bound(20000);
    while (!graph->EndOfStream() && !bound.hasExpired()) {
        QTest::qWait(40);
        log.Look(screen);
        sliderMoved |= W().monitor.seek->value() > lastSlider;
        // A picture of the window halfway, to look at.
        if (!pictured && W().monitor.seek->value() > 400) {
            std::filesystem::create_directories(ZIMRA_MONITOR_PICTURE_DIR);
            pictured = WriteScreenshot(Window(), std::string(ZIMRA_MONITOR_PICTURE_DIR) + "/monitor-playing.png");
        }
        lastSlider = W().monitor.seek->value();
        ASSERT_FALSE(graph->Crashed());
        ASSERT_TRUE(graph->ErrorText().empty()) << graph->ErrorText() << " from " << graph->ErrorSource();
    }
    ASSERT_TRUE(graph->EndOfStream()) << "the file did not end within 20 s";
    QTest::qWait(120);
    log.Look(screen);
    EXPECT_GE(screen.FramesPresented(), 45);
    EXPECT_GE(screen.FramesPainted(), 10);
    // testsrc's pictures change from frame to frame.
    EXPECT_GE(log.seen.size(), 5u);
    EXPECT_EQ(screen.LastFrame().size(), QSize(352, 288));
    EXPECT_TRUE(sliderMoved);
    EXPECT_TRUE(pictured);
    EXPECT_GE(W().monitor.seek->value(), 900);

    // Stop rewinds and shows the first frame, paused.
    const int before = screen.FramesPresented();
    QTest::mouseClick(W().monitor.stop, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return screen.FramesPresented() > before; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return W().monitor.seek->value() == 0; }, 5000));
    EXPECT_TRUE(W().monitor.pause->isChecked());
    EXPECT_EQ(playback.PlayState(), media::kPlayPaused);
    ASSERT_TRUE(WaitUntil([&] { return !screen.LastFrame().isNull(); }, 5000));
    QTest::qWait(150);
    const QImage first = screen.LastFrame().copy();

    // Dragging the thumb to the middle seeks there: the paused graph shows
    // that frame.
    W().monitor.seek->setSliderDown(true);
    W().monitor.seek->setSliderPosition(512);
    W().monitor.seek->setSliderDown(false);
    ASSERT_TRUE(WaitUntil([&] { return screen.LastFrame() != first; }, 5000)) << screen.FramesPresented();
    ASSERT_TRUE(WaitUntil([&] { return std::abs(W().monitor.seek->value() - 512) < 80; }, 5000))
        << W().monitor.seek->value();

    // Play goes on from there to the end again.
    QTest::mouseClick(W().monitor.play, Qt::LeftButton);
    EXPECT_TRUE(W().monitor.play->isChecked());
    const int fromMiddle = W().monitor.seek->value();
    ASSERT_TRUE(WaitUntil([&] { return graph->EndOfStream(); }, 20000));
    EXPECT_GT(W().monitor.seek->value(), fromMiddle);

    monitor.SetPlayback(nullptr);
    EXPECT_TRUE(playback.StopPlayback());
}

}  // namespace
}  // namespace zimra::test
