// The window's render tests with the machine's codecs: the buttons write
// the render pane's lines, the framework's own test reports through the
// tick, a test graph plays its frames to the monitor's callback, and a test
// still running when the next file comes never reports into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <cstdlib>
#include <algorithm>
#include <atomic>

#include "app/desktop/app/desktop_app.h"
#include "app/desktop/main_window/main_window.h"
#include "app/desktop/main_window/window_widgets.h"
#include "app/desktop/services/desktop_inventory.h"
#include "app/desktop/services/desktop_render_tests.h"
#include "desktop_fixture.h"
#include "platform/registry.h"
#include "rendertest/render_texts.h"
#include "session/analysis_state.h"

namespace zimra::test {
namespace {

constexpr int kWaitMs = 60000;

class RenderTestsWindow : public DesktopTest {
protected:
    void SetUp() override {
        settings.UseCodecInfo = 1;
        settings.PreloadCodecInfo = 0;
        ASSERT_TRUE(codecs->LoadCodecDataFile(messages, ProgramDirectory()));
        inventory = std::make_unique<DesktopInventory>(settings, registry, messages, codecs);
        render = std::make_unique<DesktopRenderTests>(settings, *codecs, *inventory);
        render->SetFrameCallback([this](std::shared_ptr<const media::VideoFrame> f) {
            if (f && f->width > 0) ++frames;
        });
        window = std::make_unique<CMainWindow>(settings, *codecs, messages,
                                               DesktopServices{inventory.get(), render.get(), nullptr});
        window->SetSaveOnClose(false);
    }
    void TearDown() override {
        window.reset();
        render.reset();
        inventory.reset();
    }
    bool Line(const std::string& prefix) {
        for (const std::string& l : PaneTexts(Pane::Render))
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    Registry registry{dir.path() / "zimra", messages};
    std::shared_ptr<CCodecDataFile> codecs = std::make_shared<CCodecDataFile>();
    std::unique_ptr<DesktopInventory> inventory;
    std::unique_ptr<DesktopRenderTests> render;
    std::atomic<int> frames{0};
};

TEST_F(RenderTestsWindow, TheFrameworksOwnTestReportsThroughTheTickAndPlays) {
    const std::string avi = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(avi);
    Window().LoadFromCommandLine({avi});
    ASSERT_TRUE(W().renderButtons[kSystemStep1]->isEnabled());
    EXPECT_FALSE(W().renderButtons[kSystemStep2]->isEnabled());
    W().renderButtons[kSystemStep1]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return render->RenderState() == kRenderSucceeded; }, kWaitMs))
        << render->RenderState();
    EXPECT_TRUE(Line("Render OK; the following combination of filters was used:"));
    EXPECT_TRUE(Line("Video: (S) --> Avi demuxer --> "));
    EXPECT_TRUE(Line("Audio: (S) --> Avi demuxer --> "));
    // A picture of the window with the outcome, to look at.
    if (const char* picture = std::getenv("ZIMRA_RENDER_PICTURE")) {
        Window().show();
        QApplication::processEvents();
        EXPECT_TRUE(WriteScreenshot(Window(), picture));
    }
    ASSERT_TRUE(W().renderButtons[kSystemStep2]->isEnabled());
    W().renderButtons[kSystemStep2]->click();
    ASSERT_NE(render->CurrentPlayback(), nullptr);
    EXPECT_EQ(render->CurrentPlayback()->PlayState(), media::kPlayRunning);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames.load() > 5; }, kWaitMs));
    render->CloseMonitor();
    EXPECT_EQ(render->CurrentPlayback(), nullptr);
    EXPECT_TRUE(PaneTexts(Pane::Render).empty());
}

TEST_F(RenderTestsWindow, TheRenderProgressBarCountsTheTicksOfTheFrameworksTest) {
    const std::string avi = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(avi);
    Window().LoadFromCommandLine({avi});
    QProgressBar* bar = W().renderProgress;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(render->RenderProgress(), 0);
    W().renderButtons[kSystemStep1]->click();
    // Ticked by hand, without the event loop: the first tick starts the
    // count at 0, every later one that finds the test running adds one, up
    // to one past the bar's end.
    render->Tick();
    for (int ticks = 0; ticks < 120 && render->RenderState() == kRenderRunning; ++ticks) {
        ASSERT_EQ(render->RenderProgress(), std::min(ticks, kRenderProgressEnd)) << ticks;
        render->Tick();
    }
    // The window's own tick shows it on the bar, which stays full past its end.
    const char* picture = std::getenv("ZIMRA_RENDER_PROGRESS_PICTURE");
    if (picture) Window().show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (render->RenderState() == kRenderRunning && bar->value() > 0) {
                EXPECT_EQ(bar->value(), std::min(render->RenderProgress(), 100));
                // A picture of the window with the bar under way, to look at.
                if (picture) {
                    EXPECT_TRUE(WriteScreenshot(Window(), std::exchange(picture, nullptr)));
                }
            }
            return render->RenderState() == kRenderSucceeded;
        },
        kWaitMs))
        << render->RenderState();
    // The test's end sets the progress back to 0.
    EXPECT_EQ(render->RenderProgress(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, kWaitMs));
}

TEST_F(RenderTestsWindow, TheVideoTestsProposeBuildAndPlay) {
    const std::string avi = Sample("mjpeg-pcm.avi");
    ZIMRA_REQUIRE(avi);
    Window().LoadFromCommandLine({avi});
    ASSERT_TRUE(W().renderButtons[kVideoStep1]->isEnabled());
    W().renderButtons[kVideoStep1]->click();
    EXPECT_TRUE(Line(std::string(kChainNotRenderedYet)));
    ASSERT_TRUE(W().renderButtons[kVideoStep2]->isEnabled());
    W().renderButtons[kVideoStep2]->click();
    EXPECT_FALSE(Line(std::string(kChainNotRenderedYet)));
    EXPECT_TRUE(Line("Video Render OK. Use [3] to play."));
    ASSERT_TRUE(W().renderButtons[kVideoStep3]->isEnabled());
    W().renderButtons[kVideoStep3]->click();
    ASSERT_NE(render->CurrentPlayback(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames.load() > 5; }, kWaitMs));
    media::TestPlayback* p = render->CurrentPlayback();
    p->TogglePause();
    EXPECT_EQ(p->PlayState(), media::kPlayPaused);
    p->StopAndRewind();
    EXPECT_EQ(p->PlayState(), media::kPlayPaused);
}

TEST_F(RenderTestsWindow, ALateReportNeverLandsOnTheNextFile) {
    const std::string avi = Sample("mpeg4-mp3.avi");
    const std::string wav = Sample("pcm.wav");
    ZIMRA_REQUIRE(avi);
    ZIMRA_REQUIRE(wav);
    Window().LoadFromCommandLine({avi});
    W().renderButtons[kSystemStep1]->click();
    // Another file at once (as opened or dropped), while the test of the first still runs.
    Window().LoadFromCommandLine({wav});
    ASSERT_NE(Title().find("pcm"), std::string::npos) << Title();
    QTest::qWait(3000);
    EXPECT_EQ(render->RenderState(), kRenderIdle);
    EXPECT_FALSE(Line("Render OK"));
    EXPECT_FALSE(Line("Video: "));
}

}  // namespace
}  // namespace zimra::test
