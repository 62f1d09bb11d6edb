// Parts of the window: the report panes' line limit, the next-file button's
// menu, the test monitor's place, and the parts that other layers bring
// (inventory, render tests, option dialogs) through their interfaces.
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/desktop/main_window/commands.h"
#include "app/desktop/monitor/test_monitor.h"
#include "desktop_fixture.h"
#include "session/analysis_driver.h"

namespace zimra::test {
namespace {

using namespace std::literals;

TEST(ReportPane, AFullPaneDropsItsOldestLines) {
    ReportPane pane(nullptr, 50);
    for (int i = 0; i < 50; ++i) pane.AddLine("line " + std::to_string(i), Tone::Normal);
    pane.AddLine("new", Tone::Good);
    ASSERT_EQ(pane.count(), 31);
    EXPECT_EQ(pane.LineText(0), "line 20");
    EXPECT_EQ(pane.LineText(30), "new");
    EXPECT_EQ(pane.LineTone(30), Tone::Good);

    // Fewer than 20 lines: all but one go.
    ReportPane small(nullptr, 5);
    // With a limit of 5, the sixth line finds a full pane with fewer than 20 lines to give up.
    // Four go, "4" stays and "next" follows, which makes two.
    for (int i = 0; i < 5; ++i) small.AddLine(std::to_string(i), Tone::Bad);
    small.AddLine("next", Tone::Normal);
    ASSERT_EQ(small.count(), 2);
    EXPECT_EQ(small.LineText(0), "4");
    EXPECT_EQ(small.LineText(1), "next");
    // The line that survives the removal keeps the background of its Bad tone.
    EXPECT_EQ(small.item(0)->background().color(), QColor(255, 225, 225));
}

// Opens the button's context menu and picks its first entry from inside the menu's own event loop.
TEST_F(DesktopTest, NextFileButtonsMenuRunsTheQueueCommands) {
    std::vector<std::string> files;
    for (int i = 1; i <= 3; ++i) files.push_back(dir.Write("n" + std::to_string(i) + ".bin", "bytes"sv));
    CMainWindow& w = Window();
    w.show();
    w.LoadDropped(files);
    QStringList texts;
    // The timer has to be set before the signal is emitted. The texts are compared straight after
    // the emit, so the handler must still be running the menu when the timer fires; set
    // afterwards, it would come too late to read the menu or to close it.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) {
                // Separators are recorded as "-", so one list comparison checks the texts, their
                // order and their grouping.
                for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
                // Return triggers the active action and closes the menu, which lets the blocked
                // emit return.
                menu->setActiveAction(menu->actions()[0]);
                QTest::keyClick(menu, Qt::Key_Return);
            }
    });
    Q_EMIT W().nextFile->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(texts, QStringList({"Process &Next File", "&Reset Back to First File", "-",
                                  "Process &All Files (non-stop)", "Process All Files, stop on &Error"}));
    EXPECT_EQ(Title(), std::string(w.Driver().AppTitle()) + ": n1");
}

TEST_F(DesktopTest, TheMonitorsPlaceShowsTheContainerPaneUntilATestPlays) {
    CMainWindow& w = Window();
    EXPECT_EQ(W().monitorPlace->currentIndex(), 0);
    EXPECT_EQ(W().monitorPlaceTitle->text(), "Container");
    // Each id must lead to a widget of this window; the id is printed on failure because the loop
    // hides which one was missing.
    for (int id : {kMonitorPlayId, kMonitorStopId, kMonitorPauseId, kMonitorCloseId, kMonitorScreenId})
        EXPECT_NE(w.Control(id), nullptr) << id;
    EXPECT_EQ(W().monitor.seek->maximum(), kSeekRange);
    EXPECT_EQ(W().monitor.volume->maximum(), kVolumeRange);
    w.Monitor().SetMonitorMode(true, true, false);
    EXPECT_EQ(W().monitorPlace->currentIndex(), 1);
    // A new file closes the monitor.
    w.LoadDropped({dir.Write("m.bin", "x"sv)});
    EXPECT_EQ(W().monitorPlace->currentIndex(), 0);
}

// Counts the calls it gets and loads nothing. A test sets phase and count by hand to play the
// course of a load; StartLoad does not change the phase, so after a start it still reads
// NotLoaded.
class FakeInventory : public InventoryService {
public:
    Phase CurrentPhase() const override { return phase; }
    int Count() const override { return count; }
    void Tick() override { ++ticks; }
    void Reload() override { ++reloads; }
    void StartLoad() override { ++starts; }
    void ShowCodecList(QWidget*) override { ++lists; }
    void ShowMediaTypes(QWidget*) override { ++mediaTypes; }
    CodecChainSearch* Chains() override { return nullptr; }
    void ShowFilterDetails(QWidget*, int record) override { details.push_back(record); }
    Phase phase = Phase::NotLoaded;
    int count = 0, ticks = 0, reloads = 0, starts = 0, lists = 0, mediaTypes = 0;
    std::vector<int> details;
};

// Plays both the service and the tests it hands out: Tests() returns the object itself, so resets,
// restarts and button presses gather in one place.
class FakeRenderTests : public RenderTests, public RenderTestService {
public:
    void ResetRenderTests(AnalysisState&) override { ++resets; }
    void ReleaseRenderObjects() override {}
    RenderTests& Tests() override { return *this; }
    void OnRenderButton(int index) override { pressed.push_back(index); }
    void Tick() override {}
    void RestartTests() override { ++restarts; }
    int resets = 0, restarts = 0;
    std::vector<int> pressed;
};

// settingsOk is the answer of the settings dialog: false stands for Cancel, true for OK.
class FakeOptions : public OptionsDialogs {
public:
    bool ShowSettings(QWidget*) override {
        ++settings;
        return settingsOk;
    }
    void ShowExportSetup(QWidget*) override { ++exports; }
    int settings = 0, exports = 0;
    bool settingsOk = false;
};

TEST_F(DesktopTest, InventoryStateShowsAsTextOrProgress) {
    CMainWindow& idle = Window();
    EXPECT_EQ(W().inventoryStatus->text().toStdString(), kInventoryIdleText);
    EXPECT_TRUE(W().inventoryProgress->isHidden());
    idle.SetSaveOnClose(false);

    // Declared before the window, so it is destroyed after it; the window is given only a pointer.
    FakeInventory inventory;
    CMainWindow w(settings, ShippedCodecs(), messages, DesktopServices{&inventory, nullptr, nullptr});
    w.SetSaveOnClose(false);
    inventory.phase = InventoryService::Phase::Loading;
    inventory.count = 57;
    // Nothing tells the window of the new phase; it finds it while the event loop runs. The window
    // is never shown, so isVisible() would be false for its children in either phase, while
    // isHidden() reflects only their own state.
    ZIMRA_WAIT_FOR(!w.Widgets().inventoryProgress->isHidden(), 5000);
    EXPECT_EQ(w.Widgets().inventoryProgress->value(), 57);
    EXPECT_TRUE(w.Widgets().inventoryStatus->isHidden());
    inventory.phase = InventoryService::Phase::Ready;
    // Phase and count change together before the event loop runs again, so no update can see Ready
    // with the old 57.
    inventory.count = 121;
    ZIMRA_WAIT_FOR(w.Widgets().inventoryProgress->isHidden(), 5000);
    EXPECT_EQ(w.Widgets().inventoryStatus->text(), "Ready (121 codecs loaded)");
    EXPECT_GT(inventory.ticks, 0);

    for (int c : {kCmdListCodecs, kCmdListMediaTypes, kCmdReloadFilterData}) {
        // trigger() does nothing on a disabled action, so this check names the command that was
        // off instead of leaving a count of 0 to explain.
        ASSERT_TRUE(w.Action(c)->isEnabled()) << c;
        w.Action(c)->trigger();
    }
    EXPECT_EQ(inventory.lists, 1);
    EXPECT_EQ(inventory.mediaTypes, 1);
    EXPECT_EQ(inventory.reloads, 1);
}

TEST_F(DesktopTest, TheInventorysStateIsDrawnAtOnceWhileTheWindowWaitsForIt) {
    FakeInventory inventory;
    CMainWindow w(settings, ShippedCodecs(), messages, DesktopServices{&inventory, nullptr, nullptr});
    w.SetSaveOnClose(false);
    // No event loop runs while an analysis waits: the call itself draws.
    inventory.phase = InventoryService::Phase::Loading;
    inventory.count = 12;
    // The results are checked right after the call, with no wait between, so a repaint left to a
    // timer would fail here.
    w.ShowInventoryProgress();
    EXPECT_FALSE(w.Widgets().inventoryProgress->isHidden());
    EXPECT_EQ(w.Widgets().inventoryProgress->value(), 12);
    inventory.phase = InventoryService::Phase::Ready;
    inventory.count = 300;
    w.ShowInventoryProgress();
    EXPECT_TRUE(w.Widgets().inventoryProgress->isHidden());
    EXPECT_EQ(w.Widgets().inventoryStatus->text(), "Ready (300 codecs loaded)");
}

TEST_F(DesktopTest, RenderButtonsAndOptionDialogsGoToTheirParts) {
    FakeRenderTests render;
    FakeOptions options;
    settings.UseCodecInfo = 1;
    CMainWindow w(settings, ShippedCodecs(), messages, DesktopServices{nullptr, &render, &options});
    w.SetSaveOnClose(false);
    std::string path = dir.Write("r.bin", "bytes"sv);
    w.LoadFromCommandLine({path});
    EXPECT_EQ(render.resets, 1);
    // The render tests enable their buttons through the report sink.
    w.Driver().GetReport().sink.SetRenderButton(2, true);
    // Only button 2 was enabled, so of the two clicks just the first reaches OnRenderButton.
    QTest::mouseClick(w.Widgets().renderButtons[2], Qt::LeftButton);
    QTest::mouseClick(w.Widgets().renderButtons[3], Qt::LeftButton);  // disabled: nothing
    EXPECT_EQ(render.pressed, (std::vector<int>{2}));

    ASSERT_TRUE(w.Action(kCmdSettings)->isEnabled());
    w.Action(kCmdSettings)->trigger();
    w.Action(kCmdExport)->trigger();
    EXPECT_EQ(options.settings, 1);
    EXPECT_EQ(options.exports, 1);
}

// Runs the settings command four times: Cancel, OK without a file, OK with a file during a load,
// and OK in safe mode. Starts go 0, 1, 1, 1 and restarts 0, 0, 1, 2.
TEST_F(DesktopTest, AfterTheSettingsOkTheTestsBeginAgainAndTheInventoryMayLoad) {
    FakeInventory inventory;
    FakeRenderTests render;
    FakeOptions options;
    settings.UseCodecInfo = 1;
    CMainWindow w(settings, ShippedCodecs(), messages, DesktopServices{&inventory, &render, &options});
    w.SetSaveOnClose(false);
    // Cancel: nothing follows.
    w.Action(kCmdSettings)->trigger();
    EXPECT_EQ(inventory.starts, 0);
    // OK without a file: the inventory loads, as codec interaction is on.
    options.settingsOk = true;
    w.Action(kCmdSettings)->trigger();
    EXPECT_EQ(inventory.starts, 1);
    EXPECT_EQ(render.restarts, 0);
    // With a file shown its tests begin again; a load under way is left alone.
    w.LoadFromCommandLine({dir.Write("s.bin", "bytes"sv)});
    // Set by hand, since the fake's StartLoad left the phase at NotLoaded and a second start would
    // otherwise be due.
    inventory.phase = InventoryService::Phase::Loading;
    w.Action(kCmdSettings)->trigger();
    EXPECT_EQ(render.restarts, 1);
    EXPECT_EQ(inventory.starts, 1);
    // In safe mode nothing loads.
    inventory.phase = InventoryService::Phase::NotLoaded;
    // Changed after the window was built, and it still takes effect: the setting is read when the
    // command runs. With the phase back at NotLoaded, it alone holds the load back.
    settings.UseCodecInfo = 0;
    w.Action(kCmdSettings)->trigger();
    EXPECT_EQ(inventory.starts, 1);
    // The file is still shown, so its tests begin again even though nothing loads.
    EXPECT_EQ(render.restarts, 2);
    EXPECT_EQ(options.settings, 4);
}

}  // namespace
}  // namespace zimra::test
