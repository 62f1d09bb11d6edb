// The test monitor joined to the window's render tests over this machine's
// codecs (its GStreamer registered into a fresh configuration): the buttons
// as a user presses them, their states, and the graphs played in the
// monitor with its screen, loudspeaker, sliders and close button.
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

#include "app/desktop/app/desktop_app.h"
#include "app/desktop/monitor/audio_picture.h"
#include "app/desktop/monitor/render_monitor_link.h"
#include "app/desktop/monitor/test_monitor.h"
#include "app/desktop/monitor/video_screen.h"
#include "app/desktop/services/desktop_inventory.h"
#include "app/desktop/services/desktop_render_tests.h"
#include "desktop_fixture.h"
#include "platform/registry.h"
#include "rendertest/chain_text.h"
#include "rendertest/render_texts.h"

namespace zimra::test {
namespace {

// The codec registrations of the run go to a folder of the test's own.
class ConfigHome {
public:
    ConfigHome() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    ~ConfigHome() {
        if (old_) ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    TempDir dir_;
    std::optional<std::string> old_;
};

class MonitorRenderTests : public DesktopTest {
protected:
    void SetUp() override {
        settings.UseCodecInfo = 1;
        auto data = std::make_shared<CCodecDataFile>();
        ASSERT_TRUE(data->LoadCodecDataFile(messages, ProgramDirectory()));
        codecs = data;
        registry = std::make_unique<Registry>(DefaultRegistryFolder(), messages);
        inventory = std::make_unique<DesktopInventory>(settings, *registry, messages, codecs);
        render = std::make_unique<DesktopRenderTests>(settings, *codecs, *inventory);
        window = std::make_unique<CMainWindow>(settings, *codecs, messages,
                                               DesktopServices{inventory.get(), render.get(), nullptr});
        link = std::make_unique<RenderMonitorLink>(*render, *window);
        window->SetSaveOnClose(false);
        window->resize(1180, 780);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        link.reset();
        window.reset();
        render.reset();
        inventory.reset();
    }
    QPushButton* Button(int index) { return W().renderButtons[static_cast<size_t>(index)]; }
    std::vector<bool> ButtonStates() {
        std::vector<bool> out;
        for (QPushButton* b : W().renderButtons) out.push_back(b->isEnabled());
        return out;
    }
    bool PaneHas(std::string_view text) {
        for (const std::string& l : PaneTexts(Pane::Render))
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int PaneLineOf(std::string_view text) {
        std::vector<std::string> lines = PaneTexts(Pane::Render);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text) return static_cast<int>(i);
        return -1;
    }
    const MonitorWidgets& M() { return W().monitor; }
    // A picture of the window, to look at.
    void Picture(const std::string& name) {
        std::filesystem::create_directories(ZIMRA_MONITOR_PICTURE_DIR);
        EXPECT_TRUE(WriteScreenshot(*window, std::string(ZIMRA_MONITOR_PICTURE_DIR) + "/" + name));
    }
    // Lets the monitor play, and says how many distinct pictures it painted.
    int PicturesWhilePlaying(int ms) {
        std::vector<QImage> seen;
        QDeadlineTimer until(ms);
        while (!until.hasExpired()) {
            QTest::qWait(40);
            QImage last = M().screen->LastFrame();
            if (!last.isNull() && (seen.empty() || seen.back() != last)) seen.push_back(last.copy());
        }
        return static_cast<int>(seen.size());
    }

    ConfigHome home;
    std::shared_ptr<CCodecDataFile> codecs;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<DesktopInventory> inventory;
    std::unique_ptr<DesktopRenderTests> render;
    std::unique_ptr<RenderMonitorLink> link;
};

TEST_F(MonitorRenderTests, TheSystemsOwnTestRendersAndPlaysInTheMonitor) {
    const std::string path = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(path);
    window->LoadFromCommandLine({path});
    // A file with video and audio: every [1] is there, nothing else yet.
    EXPECT_EQ(ButtonStates(), (std::vector<bool>{true, true, true, false, false, false, false, false}));

    QTest::mouseClick(Button(kSystemStep1), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return window->Driver().State().renderState == kRenderSucceeded; }, 45000))
        << window->Driver().State().renderState;
    std::vector<std::string> lines = PaneTexts(Pane::Render);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], kRenderOkFilters);
    EXPECT_EQ(lines[1].rfind("Video: (S) --> Avi demuxer --> ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("Audio: (S) --> Avi demuxer --> ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "(R)") << lines[1];
    EXPECT_EQ(PaneOf(Pane::Render)->LineTone(0), Tone::Good);
    EXPECT_TRUE(Button(kSystemStep2)->isEnabled());
    EXPECT_FALSE(window->Monitor().InMonitorMode());

    QTest::mouseClick(Button(kSystemStep2), Qt::LeftButton);
    ASSERT_NE(render->CurrentPlayback(), nullptr);
    EXPECT_TRUE(window->Monitor().InMonitorMode());
    EXPECT_EQ(W().monitorPlaceTitle->text(), "Test Monitor");
    EXPECT_TRUE(M().screen->isVisible());
    EXPECT_TRUE(M().volume->isVisible());
    EXPECT_TRUE(M().seek->isEnabled());
    EXPECT_TRUE(M().play->isChecked());
    EXPECT_GE(PicturesWhilePlaying(1500), 5);
    EXPECT_GT(M().seek->value(), 100);
    EXPECT_EQ(M().screen->LastFrame().size(), QSize(352, 288));

    // Stop goes back to the first frame, paused; Play goes on from there.
    QTest::mouseClick(M().stop, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return M().seek->value() == 0; }, 5000)) << M().seek->value();
    EXPECT_TRUE(M().pause->isChecked());
    QTest::mouseClick(M().play, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return M().seek->value() > 100; }, 5000)) << M().seek->value();
    EXPECT_GE(PicturesWhilePlaying(500), 2);

    // The close button: the graph goes, the container pane comes back and
    // the tests begin again from their [1].
    QTest::mouseClick(M().close, Qt::LeftButton);
    EXPECT_FALSE(window->Monitor().InMonitorMode());
    EXPECT_EQ(W().monitorPlaceTitle->text(), "Container");
    EXPECT_EQ(render->CurrentPlayback(), nullptr);
    EXPECT_EQ(PaneOf(Pane::Render)->count(), 0);
    EXPECT_EQ(ButtonStates(), (std::vector<bool>{true, true, true, false, false, false, false, false}));
}

TEST_F(MonitorRenderTests, ProposedChainsRenderAndPlayVideoAndAudio) {
    const std::string path = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(path);
    window->LoadFromCommandLine({path});

    // Video [1]: the chains and their status lines; [2] is there.
    QTest::mouseClick(Button(kVideoStep1), Qt::LeftButton);
    const int status = PaneLineOf(kChainNotRenderedYet);
    ASSERT_GE(status, 1);
    EXPECT_TRUE(Button(kVideoStep2)->isEnabled());
    EXPECT_FALSE(Button(kVideoStep3)->isEnabled());

    // [2]: the first chain renders; its status line says so.
    QTest::mouseClick(Button(kVideoStep2), Qt::LeftButton);
    EXPECT_EQ(PaneTexts(Pane::Render)[static_cast<size_t>(status)], kVideoRenderOk);
    EXPECT_EQ(PaneOf(Pane::Render)->LineTone(status), Tone::Good);
    EXPECT_TRUE(Button(kVideoStep3)->isEnabled());
    Picture("render-video-chains.png");

    // [3]: the video plays in the monitor, without the volume.
    QTest::mouseClick(Button(kVideoStep3), Qt::LeftButton);
    ASSERT_NE(render->CurrentPlayback(), nullptr);
    EXPECT_TRUE(window->Monitor().InMonitorMode());
    EXPECT_TRUE(M().screen->isVisible());
    EXPECT_FALSE(M().volume->isVisible());
    EXPECT_GE(PicturesWhilePlaying(1200), 4);
    // [3] again while it plays: the tests give the graph a new playback,
    // which the monitor's controls follow.
    QTest::mouseClick(Button(kVideoStep3), Qt::LeftButton);
    EXPECT_TRUE(window->Monitor().InMonitorMode());
    EXPECT_GE(PicturesWhilePlaying(600), 2);
    QTest::mouseClick(M().pause, Qt::LeftButton);
    EXPECT_EQ(render->CurrentPlayback()->PlayState(), media::kPlayPaused);
    EXPECT_TRUE(M().pause->isChecked());
    QTest::mouseClick(M().play, Qt::LeftButton);
    EXPECT_EQ(render->CurrentPlayback()->PlayState(), media::kPlayRunning);

    // Audio [1] closes the monitor and proposes the audio chains.
    QTest::mouseClick(Button(kAudioStep1), Qt::LeftButton);
    EXPECT_FALSE(window->Monitor().InMonitorMode());
    EXPECT_FALSE(Button(kVideoStep2)->isEnabled());
    EXPECT_FALSE(PaneHas(std::string(kVideoRenderOk)));
    EXPECT_TRUE(Button(kAudioStep2)->isEnabled());
    QTest::mouseClick(Button(kAudioStep2), Qt::LeftButton);
    EXPECT_TRUE(PaneHas(std::string(kAudioRenderOk)));
    QTest::mouseClick(Button(kAudioStep3), Qt::LeftButton);
    ASSERT_NE(render->CurrentPlayback(), nullptr);
    // Audio only: the loudspeaker instead of the screen, and the volume.
    EXPECT_FALSE(M().screen->isVisible());
    EXPECT_TRUE(M().audioPicture->isVisible());
    EXPECT_TRUE(M().volume->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return M().seek->value() > 100; }, 5000)) << M().seek->value();
    Picture("render-audio-playing.png");
}

TEST_F(MonitorRenderTests, ANewFileGivesUpARunningTestAndNeverShowsItsResult) {
    const std::string first = Sample("mpeg4-mp3.avi");
    const std::string second = Sample("pcm.wav");
    ZIMRA_REQUIRE(first);
    ZIMRA_REQUIRE(second);
    // The inventory first, so that the test starts at once.
    inventory->Search().WaitForInventory();
    window->LoadFromCommandLine({first});
    QTest::mouseClick(Button(kSystemStep1), Qt::LeftButton);
    EXPECT_EQ(window->Driver().State().renderState, kRenderStarting);
    window->LoadDropped({second});
    EXPECT_EQ(window->Driver().State().renderState, kRenderIdle);
    QTest::qWait(2000);
    EXPECT_FALSE(PaneHas(std::string(kRenderOkFilters)));
    EXPECT_EQ(window->Driver().State().renderState, kRenderIdle);
    // A WAVE file has no video: video [1] stays disabled, audio [1] is there.
    EXPECT_FALSE(Button(kVideoStep1)->isEnabled());
    EXPECT_TRUE(Button(kAudioStep1)->isEnabled());
    EXPECT_TRUE(Button(kSystemStep1)->isEnabled());

    // Its own test shows the audio picture in the monitor.
    QTest::mouseClick(Button(kSystemStep1), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return window->Driver().State().renderState == kRenderSucceeded; }, 45000));
    EXPECT_TRUE(PaneHas("Audio: (S) --> "));
    EXPECT_FALSE(PaneHas("Video: "));
    QTest::mouseClick(Button(kSystemStep2), Qt::LeftButton);
    EXPECT_TRUE(M().audioPicture->isVisible());
    EXPECT_FALSE(M().screen->isVisible());
}

TEST_F(MonitorRenderTests, AFileNoTestCanRenderSaysWhy) {
    const std::string path = dir.Write("noise.avi", std::string(4096, '\x5a'));
    window->LoadFromCommandLine({path});
    QTest::mouseClick(Button(kSystemStep1), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return window->Driver().State().renderState == kRenderFailed; }, 45000))
        << window->Driver().State().renderState;
    EXPECT_EQ(PaneTexts(Pane::Render).at(0), kRenderFailedText);
    EXPECT_FALSE(Button(kSystemStep2)->isEnabled());
    // Nothing to play: [2] pressed anyway does nothing.
    render->OnRenderButton(kSystemStep2);
    EXPECT_FALSE(window->Monitor().InMonitorMode());
}

}  // namespace
}  // namespace zimra::test
