// The window's render tests with the machine's codecs: the buttons write
// the render pane's lines, the framework's own test reports through the
// tick, a test graph plays its frames to the monitor's callback, and a test
// still running when the next file comes never reports into it.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/desktop/app/desktop_app.h"
#include "app/desktop/main_window/main_window.h"
#include "app/desktop/main_window/report_pane.h"
#include "app/desktop/main_window/window_widgets.h"
#include "app/desktop/services/desktop_inventory.h"
#include "app/desktop/services/desktop_render_tests.h"
#include "app/desktop/table_dialog/table_dialog.h"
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

// A new file while the framework's test of the file before still runs and
// that file's export waits for it: the test is given up, and the export runs
// with that file's own report before the next file's analysis resets it; the
// one export file gets the first file's row, then the second file's.
TEST_F(RenderTestsWindow, AnExportWaitingForATestIsWrittenForItsOwnFileWhenTheNextComes) {
    const std::string avi = Sample("mpeg4-mp3.avi");
    const std::string wav = Sample("pcm.wav");
    ZIMRA_REQUIRE(avi);
    ZIMRA_REQUIRE(wav);
    const std::string first = (dir.path() / "first-file.avi").string();
    std::filesystem::copy_file(avi, first);
    const std::filesystem::path all = dir.path() / "all.txt";
    settings.ExportMode = 3;
    settings.ExportFile = all.string();
    // Exporting off while the first file is analysed, so that its export is
    // the one left waiting.
    Window().LoadFromCommandLine({first});
    W().renderButtons[kSystemStep1]->click();
    ASSERT_EQ(render->RenderState(), kRenderStarting);
    settings.ExportEnabled = 1;
    Window().Driver().State().bExportPending = true;
    // The next file at once, before the test's report could reach a tick.
    Window().LoadFromCommandLine({wav});
    ASSERT_NE(Title().find("pcm"), std::string::npos) << Title();
    EXPECT_FALSE(Window().Driver().State().bExportPending);
    EXPECT_EQ(render->RenderState(), kRenderIdle);
    EXPECT_TRUE(Line(std::string(kPreviousTestGivenUpExported)));
    std::ifstream in(all);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        if (line.find("first-file.avi") != std::string::npos || line.find("pcm.wav") != std::string::npos)
            rows.push_back(line);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("first-file.avi"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[0].find("pcm.wav"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("pcm.wav"), std::string::npos) << rows[1];
    // The late report of the test given up never lands on the next file.
    QTest::qWait(2000);
    EXPECT_FALSE(Line("Render OK"));
    EXPECT_TRUE(messages.shown.empty());
}

// The render pane's context menu on the lines of a proposed chain, opened
// as a right click opens it: its four commands, enabled by the line and the
// chain's state, each doing what it says.
TEST_F(RenderTestsWindow, ThePanesMenuKnowsEachChainLine) {
    const std::string avi = Sample("mjpeg-pcm.avi");
    ZIMRA_REQUIRE(avi);
    std::vector<std::string> tables;
    int highlighted = -1;
    inventory->Lists().run = [&](CTableDialog& d) {
        tables.push_back(d.Spec().title);
        highlighted = d.Spec().highlightedRow;
    };
    Window().show();
    Window().LoadFromCommandLine({avi});
    ASSERT_TRUE(W().renderButtons[kVideoStep1]->isEnabled());
    W().renderButtons[kVideoStep1]->click();
    ReportPane* pane = PaneOf(Pane::Render);
    // The first chain's lines: the source, a type, a filter (the splitter).
    auto rowOf = [&](const std::string& prefix) {
        for (int i = 0; i < pane->count(); ++i)
            if (pane->LineText(i).toStdString().rfind(prefix, 0) == 0) return i;
        return -1;
    };
    const int source = rowOf("(Src)-->"), type = rowOf(">--(A)-->"), filter = rowOf("[");
    const int status = rowOf(std::string(kChainNotRenderedYet));
    ASSERT_GE(source, 0);
    ASSERT_GT(type, source);
    ASSERT_GT(filter, type);
    ASSERT_GT(status, filter);

    // Opens the menu on pane row `row`, hands it to `use` (which may choose
    // an entry) and closes it when nothing was chosen.
    auto withMenu = [&](int row, const std::function<void(QMenu&)>& use) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen = true;
            use(*menu);
            if (menu->isVisible()) menu->close();
        });
        pane->scrollToItem(pane->item(row));
        const QPoint at = pane->visualItemRect(pane->item(row)).center();
        Q_EMIT pane->customContextMenuRequested(at);
        EXPECT_TRUE(seen) << "no menu on row " << row;
    };
    auto enabled = [](QMenu& menu) {
        std::string text;
        for (QAction* a : menu.actions()) text += a->text().toStdString() + (a->isEnabled() ? " on\n" : " off\n");
        return text;
    };
    auto choose = [](QMenu& menu, int command) {
        for (QAction* a : menu.actions())
            if (a->data().toInt() == command) a->trigger();
    };

    withMenu(filter, [&](QMenu& menu) {
        EXPECT_EQ(enabled(menu),
                  "&Details of This Filter on\n&Play This Graph off\n&Render This Graph on\n&Clear All Graphs on\n");
        // A picture of the window with the menu open, to look at.
        if (const char* picture = std::getenv("ZIMRA_PANE_MENU_PICTURE")) {
            QPixmap shot = Window().grab();
            QPainter painter(&shot);
            painter.drawPixmap(Window().mapFromGlobal(menu.mapToGlobal(QPoint(0, 0))), menu.grab());
            painter.end();
            EXPECT_TRUE(shot.save(QString::fromStdString(picture)));
        }
    });
    // A line that is no chain's: only Clear.
    withMenu(status, [&](QMenu& menu) {
        EXPECT_EQ(enabled(menu),
                  "&Details of This Filter off\n&Play This Graph off\n&Render This Graph off\n&Clear All Graphs on\n");
    });
    // Details: the filter's own details, the type's row among all types.
    withMenu(filter, [&](QMenu& menu) { choose(menu, kCmdFilterDetails); });
    ASSERT_EQ(tables.size(), 1u);
    const std::string filterName = pane->LineText(filter).toStdString().substr(1, 6);
    EXPECT_NE(tables[0].find(filterName), std::string::npos) << tables[0] << " / " << filterName;
    withMenu(type, [&](QMenu& menu) { choose(menu, kCmdFilterDetails); });
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_GE(highlighted, 0) << tables[1];
    // Render, then Play (enabled now) through the menu.
    withMenu(source, [&](QMenu& menu) { choose(menu, kCmdRenderGraph); });
    EXPECT_EQ(pane->LineText(status).toStdString(), "Video Render OK. Use [3] to play.");
    withMenu(source, [&](QMenu& menu) {
        EXPECT_EQ(enabled(menu),
                  "&Details of This Filter on\n&Play This Graph on\n&Render This Graph on\n&Clear All Graphs on\n");
        choose(menu, kCmdPlayGraph);
    });
    ASSERT_NE(render->CurrentPlayback(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames.load() > 5; }, kWaitMs));
    withMenu(status, [&](QMenu& menu) { choose(menu, kCmdClearGraphs); });
    EXPECT_EQ(render->CurrentPlayback(), nullptr);
    EXPECT_TRUE(PaneTexts(Pane::Render).empty());
}

}  // namespace
}  // namespace zimra::test
