// The file queue in the window: drops of files and folders, loads beyond the
// queue's 1,000, batches, -x, files that cannot be opened or that vanish.
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/desktop/drops/dropped_paths.h"
#include "app/desktop/drops/queue_loads.h"
#include "app/desktop/main_window/commands.h"
#include "desktop_fixture.h"
#include "session/file_queue.h"

namespace zimra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// Sends a real drag and drop of `paths` to the window.
void Drop(CMainWindow& w, const std::vector<std::string>& paths) {
    // Both events keep only a pointer to this data. It can live on the stack because sendEvent
    // returns after the window has handled the event.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
    data.setUrls(urls);
    QPoint at(w.width() / 2, w.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    // A window that refuses the enter event would get no drop from the desktop, so the helper
    // stops here. The ASSERT leaves only this function; the calling test runs on.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
}

// Runs the event loop until the batch has ended.
void WaitForBatchEnd(CMainWindow& w, int timeoutMs = 60000) {
    // Batch steps are driven by the event loop, so the wait has to keep it running until the mode
    // falls back to none.
    ZIMRA_WAIT_FOR_EQ(w.Queue().Queue().nBatchMode, static_cast<int>(kBatchNone), timeoutMs);
}

class QueueWindowTest : public DesktopTest {
protected:
    // Makes n one-byte files and returns their paths in the order made. The five-digit padding
    // makes that order equal to name order, f00002 before f00010, so tests can compare paths[i]
    // with the queue. It holds up to 100,000 files; a sixth digit would break the order.
    std::vector<std::string> SmallFiles(const fs::path& folder, int n, std::string_view stem = "f") {
        fs::create_directories(folder);
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            char name[32];
            // A string_view need not end in a null, so its length is passed along with the
            // pointer.
            std::snprintf(name, sizeof name, "%.*s%05d.bin", static_cast<int>(stem.size()), stem.data(), i);
            std::string p = (folder / name).string();
            std::ofstream(p) << "x";
            paths.push_back(p);
        }
        return paths;
    }
};

TEST_F(QueueWindowTest, DroppingThreeFilesQueuesThem) {
    std::string a = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(a);
    std::string b = Sample("pcm.wav");
    ZIMRA_REQUIRE(b);
    std::string c = Sample("dvd.vob");
    ZIMRA_REQUIRE(c);
    CMainWindow& w = Window();
    w.LoadFromCommandLine({a});  // a report that the drop replaces
    Drop(w, {a, b, c});
    // Dropping several files only queues them. The earlier report is cleared and no file is open
    // until the first next-file command, which moves to 1/3.
    EXPECT_EQ(PaneTexts(Pane::Container), (std::vector<std::string>{"3 files queued..."}));
    EXPECT_TRUE(BoxText(Box::FileName).isEmpty());
    EXPECT_EQ(W().nextFile->text(), "next file");
    w.RunCommand(kCmdNextFile);
    EXPECT_EQ(W().nextFile->text(), "  1/3  ");
    EXPECT_EQ(BoxText(Box::FileName).toStdString(), a);
}

TEST_F(QueueWindowTest, ADroppedFolderIsWalkedAndQueuedInLoads) {
    fs::path top = dir.path() / "drop";
    std::vector<std::string> files = SmallFiles(top / "b", 1500);
    // Folder "a" is made after "b", so finding its files first shows that the walk sorts by name
    // and does not follow creation order.
    std::vector<std::string> more = SmallFiles(top / "a", 1000);
    std::string loose = dir.Write("loose.bin", "y"sv);
    CMainWindow& w = Window();
    // The spy must be connected before the drop, or the signal that ends the walk could be missed.
    QSignalSpy queued(&w, &CMainWindow::droppedFilesQueued);
    Drop(w, {loose, top.string()});
    ASSERT_TRUE(queued.wait(60000));
    EXPECT_EQ(queued.front().front().toInt(), 2501);

    // The loose file first, then the folder's files in name order.
    const FileQueue& q = w.Queue().Queue();
    // Of 1 + 1000 + 1500 = 2501 files, the queue takes 1000. The loose file has slot 0, so slot i
    // holds more[i - 1] and the last slot, 999, holds more[998]. The other 1501 wait in Loads().
    ASSERT_EQ(q.Count(), kMaxQueuedFiles);
    EXPECT_EQ(q.entries[0], loose);
    EXPECT_EQ(q.entries[1], more[0]);
    EXPECT_EQ(q.entries[1000 - 1], more[998]);
    EXPECT_EQ(w.Loads().Remaining(), 1501u);
    EXPECT_EQ(PaneTexts(Pane::Container), (std::vector<std::string>{"1000 files queued..."}));
}

TEST_F(QueueWindowTest, AHundredThousandDroppedFilesAreQueuedWithoutHoldingTheWindow) {
    const int n = 100000;
    std::vector<std::string> files = SmallFiles(dir.path() / "huge", n);
    CMainWindow& w = Window();
    QSignalSpy queued(&w, &CMainWindow::droppedFilesQueued);
    w.LoadDropped({(dir.path() / "huge").string()});
    // The drop returns at once: the walk runs elsewhere and its result comes
    // back through the event loop.
    EXPECT_EQ(w.Queue().Queue().Count(), 0);
    // No event has been processed since the drop, so a queue or signal count above zero here would
    // mean that the walk ran inside the call.
    EXPECT_EQ(queued.count(), 0);
    ASSERT_TRUE(queued.wait(120000));
    EXPECT_EQ(queued.front().front().toInt(), n);
    EXPECT_EQ(w.Queue().Queue().Count(), kMaxQueuedFiles);
    EXPECT_EQ(w.Queue().Queue().entries.front(), files.front());
    EXPECT_EQ(w.Loads().Remaining(), static_cast<size_t>(n - kMaxQueuedFiles));
    EXPECT_EQ(PaneTexts(Pane::Container), (std::vector<std::string>{"1000 files queued..."}));
}

TEST_F(QueueWindowTest, ABatchGoesOnIntoTheNextLoad) {
    // Two files more than one load holds, so the second load has just two entries.
    std::vector<std::string> files = SmallFiles(dir.path() / "many", kMaxQueuedFiles + 2);
    CMainWindow& w = Window();
    w.LoadDropped({(dir.path() / "many").string()});
    ZIMRA_WAIT_FOR(w.Queue().Queue().Count() > 0, 30000);
    // Near the end of the first load (each batch tick takes a tenth of a
    // second).
    w.Queue().Queue().nCurrent = kMaxQueuedFiles - 3;
    w.RunCommand(kCmdBatchNonStop);
    WaitForBatchEnd(w);
    EXPECT_FALSE(w.Loads().HasMore());
    EXPECT_EQ(w.Queue().Queue().nCurrent, 1);
    EXPECT_EQ(BoxText(Box::FileName).toStdString(), files.back());
    EXPECT_EQ(W().nextFile->text(), "  2/2  ");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(QueueWindowTest, NextFileStepsIntoTheNextLoad) {
    std::vector<std::string> files = SmallFiles(dir.path() / "many", kMaxQueuedFiles + 2);
    CMainWindow& w = Window();
    w.LoadDropped({(dir.path() / "many").string()});
    ZIMRA_WAIT_FOR(w.Queue().Queue().Count() > 0, 30000);
    // One step from index 998 reaches the last slot, 999. The next-file action must stay enabled
    // there because another load is waiting, and the following step restarts the count at 1/2 with
    // files[1000].
    w.Queue().Queue().nCurrent = kMaxQueuedFiles - 2;
    w.RunCommand(kCmdNextFile);
    EXPECT_EQ(BoxText(Box::FileName).toStdString(), files[kMaxQueuedFiles - 1]);
    EXPECT_TRUE(w.Action(kCmdNextFile)->isEnabled());
    w.RunCommand(kCmdNextFile);
    EXPECT_EQ(BoxText(Box::FileName).toStdString(), files[kMaxQueuedFiles]);
    EXPECT_EQ(W().nextFile->text(), "  1/2  ");
}

TEST_F(QueueWindowTest, ClosingDuringAFolderWalkEndsTheWalk) {
    SmallFiles(dir.path() / "walk", 3000);
    // This window belongs to the test and not to the fixture, so it can be destroyed at a chosen
    // moment, straight after the walk was started.
    auto w = std::make_unique<CMainWindow>(settings, ShippedCodecs(), messages);
    w->LoadDropped({(dir.path() / "walk").string()});
    w.reset();  // must neither hang nor touch the window afterwards
    // Running the event loop for a moment gives a late result from the walk the chance to arrive,
    // which would show up as a crash.
    QTest::qWait(50);
    SUCCEED();
}

TEST_F(QueueWindowTest, AFileThatCannotBeOpenedShowsTheMessageAndKeepsTheReport) {
    std::string good = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(good);
    // A link to itself: no user can open it.
    std::string loop = (dir.path() / "loop.avi").string();
    fs::create_symlink(loop, loop);
    CMainWindow& w = Window();
    w.LoadFromCommandLine({good});
    std::vector<std::string> before = PaneTexts(Pane::Container);
    // A single dropped file is opened at once, without the queue's wait, so the message can be
    // checked on the next line.
    w.LoadDropped({loop});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "File Open Failure");
    EXPECT_EQ(messages.shown[0].text, "Unable to open file " + loop + ":\n\n" + std::strerror(ELOOP));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    // The failed open must leave the earlier report whole: the pane lines and the file name are
    // still those of the good file.
    EXPECT_EQ(PaneTexts(Pane::Container), before);
    EXPECT_EQ(BoxText(Box::FileName).toStdString(), good);
}

TEST_F(QueueWindowTest, AFileRemovedWhileQueuedIsReportedAndTheBatchGoesOn) {
    std::vector<std::string> files;
    for (const char* name : {"one.avi", "two.avi", "three.avi"}) {
        std::string src = Sample("mpeg4-mp3.avi");
        ZIMRA_REQUIRE(src);
        std::string p = (dir.path() / name).string();
        // The sample is made once and shared by the whole run, so the test works on copies that it
        // may delete.
        fs::copy_file(src, p);
        files.push_back(p);
    }
    CMainWindow& w = Window();
    w.LoadDropped(files);
    // Removed only after queueing, so the loss is found when the batch reaches the second file.
    // One message is expected, and the batch must still end on 3/3.
    fs::remove(files[1]);
    w.RunCommand(kCmdBatchNonStop);
    WaitForBatchEnd(w);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Unable to open file " + files[1] + ":\n\n" + std::strerror(ENOENT));
    EXPECT_EQ(Title(), std::string(Window().Driver().AppTitle()) + ": three");
    EXPECT_EQ(W().nextFile->text(), "  3/3  ");
}

TEST_F(QueueWindowTest, StopOnProblemStopsAtATruncatedAvi) {
    std::string src = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(src);
    std::vector<std::string> files;
    for (const char* name : {"good.avi", "cut.avi", "after.avi"}) {
        std::string p = (dir.path() / name).string();
        fs::copy_file(src, p);
        files.push_back(p);
    }
    // Cuts the copy, not the shared sample. Half of the file keeps the AVI header but loses data
    // that the header promises, which counts as a problem for the stopping batch.
    fs::resize_file(files[1], fs::file_size(files[1]) / 2);
    CMainWindow& w = Window();
    w.LoadDropped(files);
    w.RunCommand(kCmdBatchStopOnError);
    WaitForBatchEnd(w);
    // Index 1 is the cut file: the batch stops on it and does not open the third.
    EXPECT_EQ(w.Queue().Queue().nCurrent, 1);
    std::vector<std::string> lines = PaneTexts(Pane::Container);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "File truncated."), lines.end());
    // Non-stop from the start: all three.
    w.RunCommand(kCmdResetToFirst);
    w.RunCommand(kCmdBatchNonStop);
    WaitForBatchEnd(w);
    EXPECT_EQ(w.Queue().Queue().nCurrent, 2);
}

TEST_F(QueueWindowTest, CommandLineRunExportsEveryFileAndCloses) {
    std::string src = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(src);
    std::vector<std::string> files;
    for (const char* name : {"first.avi", "second.avi"}) {
        std::string p = (dir.path() / name).string();
        fs::copy_file(src, p);
        files.push_back(p);
    }
    CMainWindow& w = Window();
    // The window has to be visible first, or the wait for it to close would succeed before
    // anything had run.
    w.show();
    // The option stands between the two names to show that it applies to the whole run: the file
    // before it is exported too.
    w.LoadFromCommandLine({files[0], "-x", files[1]});
    ZIMRA_WAIT_FOR(!w.isVisible(), 30000);
    EXPECT_TRUE(fs::exists(dir.path() / "first.txt"));
    EXPECT_TRUE(fs::exists(dir.path() / "second.txt"));
    EXPECT_TRUE(messages.shown.empty());
    // Exporting was on for the run only.
    EXPECT_FALSE(store.GetInt("ExportEnabled").has_value());
}

TEST(DroppedPaths, FoldersExpandInNameOrderAndFilesStay) {
    TempDir dir;
    fs::create_directories(dir.path() / "d" / "sub");
    // Written in the order b, a, so the expected a, b, sub/c can come only from sorting. A dropped
    // file keeps its own place ahead of the folder.
    std::string f2 = dir.Write("d/b.avi", "x"sv);
    std::string f1 = dir.Write("d/a.avi", "x"sv);
    std::string f3 = dir.Write("d/sub/c.avi", "x"sv);
    std::string loose = dir.Write("z.avi", "x"sv);
    std::atomic<bool> cancel{false};
    EXPECT_EQ(ExpandDroppedPaths({loose, (dir.path() / "d").string()}, cancel),
              (std::vector<std::string>{loose, f1, f2, f3}));
    // The third argument caps the result: two of the folder's three files. A cancel flag that is
    // already set yields an empty list.
    EXPECT_EQ(ExpandDroppedPaths({(dir.path() / "d").string()}, cancel, 2).size(), 2u);
    cancel = true;
    EXPECT_TRUE(ExpandDroppedPaths({(dir.path() / "d").string()}, cancel).empty());
}

// Five names taken in twos come out as 2, 2 and 1: a last load may be short, and asking again once
// nothing is left returns an empty list.
TEST(QueueLoads, HandsOutLoadsInOrder) {
    QueueLoads loads;
    loads.Reset({"a", "b", "c", "d", "e"});
    EXPECT_EQ(loads.Next(2), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(loads.Remaining(), 3u);
    EXPECT_EQ(loads.Next(2), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(loads.Next(2), (std::vector<std::string>{"e"}));
    EXPECT_FALSE(loads.HasMore());
    EXPECT_TRUE(loads.Next(2).empty());
}

}  // namespace
}  // namespace zimra::test
