// The test monitor: its arithmetic (aspect, fit, volume curve), the video
// screen's painting, and its controls driven through a test graph of the
// test's own.
#include "app/desktop/monitor/test_monitor.h"

#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

#include "app/desktop/app/desktop_app.h"
#include "app/desktop/monitor/audio_picture.h"
#include "app/desktop/monitor/monitor_geometry.h"
#include "app/desktop/monitor/video_screen.h"
#include "desktop_fixture.h"

namespace zimra::test {
namespace {

TEST(MonitorGeometry, TheAspectIsTheVideosOrElseTheFrameAreas) {
    struct Case {
        bool monitor, video;
        uint32_t width, height;
        int64_t areaWidth, areaHeight, aspect;
    } cases[] = {
        {true, true, 352, 288, 500, 300, 1222},
        {true, true, 720, 576, 10, 10, 1250},
        // A header's absurd width does not overflow.
        {true, true, 0x80000000u, 1, 500, 300, 2147483648000},
        // Unknown size, audio only or outside the monitor: the area's own.
        {true, true, 0, 288, 500, 250, 2000},
        {true, false, 352, 288, 400, 400, 1000},
        {false, true, 352, 288, 300, 400, 750},
        // An area not laid out yet.
        {true, false, 0, 0, 400, 0, 1000},
        {true, false, 0, 0, 0, 300, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorAspect(c.monitor, c.video, c.width, c.height, c.areaWidth, c.areaHeight), c.aspect)
            << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight;
}

TEST(MonitorGeometry, TheScreenIsTheLargestCentredRectangleOfTheAspect) {
    struct Case {
        ScreenRect area;
        int64_t aspect;
        std::optional<ScreenRect> screen;
    } cases[] = {
        // A wide area: margins left and right.
        {{0, 0, 600, 300}, 1333, ScreenRect{100, 0, 399, 300}},
        // A tall area: margins above and below.
        {{0, 0, 400, 600}, 1333, ScreenRect{0, 150, 400, 300}},
        {{10, 20, 352, 288}, 1222, ScreenRect{10, 20, 351, 288}},
        // Narrow areas are used as they are.
        {{0, 0, 10, 300}, 1333, ScreenRect{0, 0, 10, 300}},
        // Collapsed areas leave the screen where it was.
        {{0, 0, 400, 0}, 1333, std::nullopt},
        {{0, 0, 0, 300}, 1333, std::nullopt},
        {{0, 0, -5, -5}, 1333, std::nullopt},
        // Extreme aspects keep at least one pixel and stay inside.
        {{0, 0, 400, 300}, 2147483648000, ScreenRect{0, 149, 400, 1}},
        {{0, 0, 400, 300}, 1, ScreenRect{199, 0, 1, 300}},
        {{0, 0, 400, 300}, 0, ScreenRect{199, 0, 1, 300}},
    };
    for (const Case& c : cases) {
        std::optional<ScreenRect> got = FitScreen(c.area, c.aspect);
        ASSERT_EQ(got.has_value(), c.screen.has_value()) << c.area.width << "x" << c.area.height;
        if (got) {
            EXPECT_EQ(*got, *c.screen) << c.area.width << "x" << c.area.height << " at " << c.aspect << ": " << got->x
                                       << "," << got->y << " " << got->width << "x" << got->height;
        }
    }
    EXPECT_EQ(VideoInside({10, 20, 100, 50}), (ScreenRect{13, 23, 94, 44}));
    EXPECT_EQ(VideoInside({0, 0, 4, 4}), (ScreenRect{3, 3, 0, 0}));
}

// A frame of one colour, with a white bar whose place tells frames apart.
QImage Frame(int width, int height, QColor color, int bar = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(bar % width, 0, 4, height, Qt::white);
    return image;
}

TEST(VideoScreen, PaintsTheFrameWithItsAspectInsideTheScreen) {
    VideoScreen screen;
    screen.resize(406, 206);
    screen.show();
    // Black before any frame.
    QImage blank = screen.grab().toImage();
    EXPECT_EQ(blank.pixelColor(200, 100), QColor(Qt::black));
    EXPECT_EQ(screen.FramesPainted(), 0);

    // A 4:3 frame in a 2:1 screen: pillars left and right, 3 pixels in.
    std::thread streaming([&screen] { screen.PresentFrame(Frame(320, 240, Qt::red, 300)); });
    streaming.join();
    EXPECT_EQ(screen.FramesPresented(), 1);
    ASSERT_TRUE(WaitUntil([&] { return screen.FramesPainted() == 1; }, 5000));
    QImage shot = screen.grab().toImage();
    // The picture is 200 high (206 less 3 on each side) and 266 wide, centred.
    EXPECT_EQ(shot.pixelColor(203, 103), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(72, 103), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(60, 103), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(350, 103), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(203, 1), QColor(Qt::black));
    EXPECT_EQ(screen.LastFrame().size(), QSize(320, 240));

    // Many frames from a streaming thread: the newest shows, and the event
    // queue holds at most one repaint.
    std::thread burst([&screen] {
        for (int i = 0; i < 200; ++i) screen.PresentFrame(Frame(64, 48, QColor(0, 0, 200), i % 60));
    });
    burst.join();
    ASSERT_TRUE(WaitUntil([&] { return screen.LastFrame().size() == QSize(64, 48); }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(screen.FramesPresented(), 201);
    EXPECT_LT(screen.FramesPainted(), 50);
    EXPECT_EQ(screen.grab().toImage().pixelColor(203, 150), QColor(0, 0, 200));

    screen.Clear();
    EXPECT_EQ(screen.grab().toImage().pixelColor(203, 150), QColor(Qt::black));
}

// A test graph that records what the monitor asks of it.
class FakePlayback : public MonitorPlayback {
public:
    PlayState State() const override { return state; }
    bool Play() override {
        calls.push_back("play");
        state = PlayState::Running;
        return true;
    }
    bool Pause() override {
        calls.push_back("pause");
        state = PlayState::Paused;
        return true;
    }
    bool StopAndRewind() override {
        calls.push_back("stop");
        state = PlayState::Paused;
        position = 0;
        return true;
    }
    int Position() override { return position; }
    void SeekTo(int p) override {
        calls.push_back("seek " + std::to_string(p));
        position = p;
    }
    int64_t Duration() override { return duration; }
    void SetVolume(int level) override { volume = level; }

    PlayState state = PlayState::Running;
    int position = 0;
    int64_t duration = 60'000'000;
    int volume = 1;
    std::vector<std::string> calls;
};

class TestMonitorTest : public DesktopTest {
protected:
    const MonitorWidgets& M() { return W().monitor; }
    TestMonitor& Monitor() { return Window().Monitor(); }
    void ShowWindow() {
        Window().resize(1180, 780);
        Window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    }
    QRect ScreenPlace() { return M().screen->geometry(); }
};

TEST_F(TestMonitorTest, ModesShowTheirControlsAndTheScreenTakesTheVideosAspect) {
    ShowWindow();
    TestMonitor& m = Monitor();
    EXPECT_FALSE(m.InMonitorMode());

    // Video: the screen, no volume.
    m.SetMonitorMode(true, true, false, 352, 288);
    EXPECT_EQ(W().monitorPlace->currentIndex(), 1);
    EXPECT_EQ(W().monitorPlaceTitle->text(), "Test Monitor");
    EXPECT_EQ(m.Aspect(), 1222);
    QApplication::processEvents();
    m.Tick();
    EXPECT_TRUE(M().screen->isVisible());
    EXPECT_FALSE(M().volume->isVisible());
    EXPECT_FALSE(M().audioPicture->isVisible());
    for (QWidget* c :
         {static_cast<QWidget*>(M().play), static_cast<QWidget*>(M().stop), static_cast<QWidget*>(M().pause),
          static_cast<QWidget*>(M().close), static_cast<QWidget*>(M().seek), static_cast<QWidget*>(M().seekLabel)})
        EXPECT_TRUE(c->isVisible());
    const QSize area = M().frameArea->size();
    ASSERT_GT(area.width(), 100);
    ASSERT_GT(area.height(), 100);
    QRect place = ScreenPlace();
    // Fitted: as high or as wide as the area, centred, at 352:288.
    EXPECT_TRUE(place.height() == area.height() || place.width() == area.width());
    EXPECT_NEAR(place.width() * 1000.0 / place.height(), 1222.0, 10.0);
    EXPECT_NEAR(place.center().x(), area.width() / 2.0, 1.0);
    EXPECT_NEAR(place.center().y(), area.height() / 2.0, 1.0);

    // A resized window moves the screen at once.
    Window().resize(1400, 900);
    ASSERT_TRUE(WaitUntil([&] { return M().frameArea->size() != area; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return ScreenPlace() != place; }, 5000));
    EXPECT_NEAR(ScreenPlace().width() * 1000.0 / ScreenPlace().height(), 1222.0, 10.0);

    // Audio only: the volume and the audio picture, no screen.
    m.SetMonitorMode(true, false, true);
    m.Tick();
    EXPECT_FALSE(M().screen->isVisible());
    EXPECT_TRUE(M().volume->isVisible());
    EXPECT_TRUE(M().volumeLabel->isVisible());
    EXPECT_TRUE(M().audioPicture->isVisible());
    EXPECT_EQ(M().audioPicture->geometry(), M().frameArea->rect());
    EXPECT_EQ(M().volume->value(), 5000);

    // Both: the screen and the volume.
    M().volume->setValue(100);
    m.SetMonitorMode(true, true, true, 720, 576);
    EXPECT_EQ(M().volume->value(), 5000);
    EXPECT_TRUE(M().screen->isVisible());
    EXPECT_TRUE(M().volume->isVisible());
    EXPECT_FALSE(M().audioPicture->isVisible());

    m.SetMonitorMode(false, false, false);
    EXPECT_EQ(W().monitorPlace->currentIndex(), 0);
    EXPECT_EQ(W().monitorPlaceTitle->text(), "Container");
}

TEST_F(TestMonitorTest, ACollapsedFrameAreaIsNotFitted) {
    // Never shown: the frame area has no size yet.
    TestMonitor& m = Monitor();
    M().frameArea->setFixedSize(0, 0);
    M().screen->setGeometry(5, 6, 70, 80);
    m.SetMonitorMode(true, true, false, 0x80000000u, 1);
    m.Tick();
    EXPECT_EQ(ScreenPlace(), QRect(5, 6, 70, 80));
    EXPECT_GT(m.Aspect(), 0);
    // Laid out later, it is fitted on its resize.
    M().frameArea->setFixedSize(300, 200);
    ShowWindow();
    QRect place = ScreenPlace();
    EXPECT_EQ(place.width(), 300);
    EXPECT_GE(place.height(), 1);
    EXPECT_GE(place.top(), 0);
}

TEST_F(TestMonitorTest, TransportButtonsAndSlidersDriveTheGraph) {
    ShowWindow();
    TestMonitor& m = Monitor();
    m.SetMonitorMode(true, true, true, 352, 288);
    // No graph: the transport is disabled.
    EXPECT_FALSE(M().play->isEnabled());
    EXPECT_FALSE(M().pause->isEnabled());
    EXPECT_FALSE(M().stop->isEnabled());
    EXPECT_TRUE(M().close->isEnabled());

    FakePlayback graph;
    graph.position = 300;
    m.SetPlayback(&graph);
    EXPECT_TRUE(M().seek->isEnabled());
    // The tick follows the graph's position and sets the volume by the curve.
    m.Tick();
    EXPECT_EQ(M().seek->value(), 300);
    EXPECT_EQ(graph.volume, -2500);
    M().volume->setValue(10000);
    EXPECT_EQ(graph.volume, -2500);  // only the tick sets it
    m.Tick();
    EXPECT_EQ(graph.volume, 0);
    M().volume->setValue(0);
    m.Tick();
    EXPECT_EQ(graph.volume, -10000);
    EXPECT_TRUE(M().play->isChecked());
    EXPECT_FALSE(M().pause->isChecked());

    // Pause <--> Play toggles; Play runs; Stop rewinds.
    QTest::mouseClick(M().pause, Qt::LeftButton);
    EXPECT_EQ(graph.state, PlayState::Paused);
    EXPECT_TRUE(M().pause->isChecked());
    EXPECT_FALSE(M().play->isChecked());
    QTest::mouseClick(M().pause, Qt::LeftButton);
    EXPECT_EQ(graph.state, PlayState::Running);
    QTest::mouseClick(M().stop, Qt::LeftButton);
    EXPECT_EQ(M().seek->value(), 0);
    QTest::mouseClick(M().play, Qt::LeftButton);
    // Play on a running graph stays lit.
    QTest::mouseClick(M().play, Qt::LeftButton);
    EXPECT_TRUE(M().play->isChecked());
    EXPECT_EQ(graph.calls, (std::vector<std::string>{"pause", "play", "stop", "play", "play"}));
    graph.calls.clear();

    // Dragging the thumb: the tick leaves it alone; the release seeks.
    graph.position = 100;
    M().seek->setSliderDown(true);
    EXPECT_TRUE(m.CueDragging());
    M().seek->setSliderPosition(700);
    m.Tick();
    EXPECT_EQ(M().seek->value(), 700);
    EXPECT_TRUE(graph.calls.empty());
    M().seek->setSliderDown(false);
    EXPECT_FALSE(m.CueDragging());
    EXPECT_EQ(graph.calls, (std::vector<std::string>{"seek 700"}));
    // A page step from the keyboard seeks as well.
    graph.calls.clear();
    M().seek->setFocus();
    QTest::keyClick(M().seek, Qt::Key_PageUp);
    EXPECT_EQ(graph.calls, (std::vector<std::string>{"seek 764"}));
    m.Tick();
    EXPECT_EQ(M().seek->value(), 764);

    // A graph without a duration cannot be sought.
    FakePlayback endless;
    endless.duration = 0;
    m.SetPlayback(&endless);
    EXPECT_FALSE(M().seek->isEnabled());
    EXPECT_EQ(M().seek->value(), 0);
    m.SetPlayback(nullptr);
    EXPECT_FALSE(M().play->isEnabled());
    m.Tick();  // nothing to drive
}

TEST_F(TestMonitorTest, TheCloseButtonAndANewFileCloseTheMonitor) {
    class Render : public RenderTests, public RenderTestService {
    public:
        void ResetRenderTests(AnalysisState&) override {}
        void ReleaseRenderObjects() override {}
        RenderTests& Tests() override { return *this; }
        void OnRenderButton(int) override {}
        void Tick() override {}
        void RestartTests() override {}
        void CloseMonitor() override { ++closes; }
        int closes = 0;
    } render;
    CMainWindow w(settings, ShippedCodecs(), messages, DesktopServices{nullptr, &render, nullptr});
    w.SetSaveOnClose(false);
    w.show();
    w.Monitor().SetMonitorMode(true, true, false, 320, 240);
    QTest::mouseClick(w.Widgets().monitor.close, Qt::LeftButton);
    EXPECT_EQ(render.closes, 1);
    EXPECT_FALSE(w.Monitor().InMonitorMode());
    EXPECT_EQ(w.Widgets().monitorPlace->currentIndex(), 0);
    w.Monitor().SetMonitorMode(true, false, true);
    w.LoadDropped({dir.Write("m.bin", std::string_view("x"))});
    EXPECT_GT(render.closes, 1);
    EXPECT_EQ(w.Widgets().monitorPlaceTitle->text(), "Container");
}

TEST_F(TestMonitorTest, APictureOfTheMonitorPlaying) {
    ShowWindow();
    TestMonitor& m = Monitor();
    m.SetMonitorMode(true, true, true, 352, 288);
    FakePlayback graph;
    graph.position = 400;
    m.SetPlayback(&graph);
    m.Tick();
    // A frame of the stated size: it fills the screen less its border.
    QImage frame = Frame(352, 288, QColor(40, 90, 160), 170);
    M().screen->PresentFrame(frame);
    ASSERT_TRUE(WaitUntil([&] { return M().screen->FramesPainted() > 0; }, 5000));
    std::filesystem::path folder(ZIMRA_MONITOR_PICTURE_DIR);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "monitor-fake-frame.png").string();
    ASSERT_TRUE(WriteScreenshot(Window(), path));
    QImage shot = M().screen->grab().toImage();
    // No black bars beyond the 3-pixel border: the screen has the frame's aspect.
    const int midY = shot.height() / 2, midX = shot.width() / 2;
    EXPECT_EQ(shot.pixelColor(4, midY), QColor(40, 90, 160));
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, midY), QColor(40, 90, 160));
    EXPECT_EQ(shot.pixelColor(midX, 4), QColor(40, 90, 160));
    EXPECT_EQ(shot.pixelColor(midX, shot.height() - 5), QColor(40, 90, 160));
    EXPECT_EQ(shot.pixelColor(1, midY), QColor(Qt::black));
}

}  // namespace
}  // namespace zimra::test
