/*
 * Drives the file queue controller with real files, a fake host in place of the timer and window,
 * and an exporter that records file names. Loading fills the queue held in the driver's state;
 * NextFile or a timer tick then moves to a file, analyses it and passes it to the exporter. The
 * recorded names therefore show which files were handled and in what order. Nothing ticks by
 * itself: a test calls OnBatchTimer directly or through RunTimer. A batch starts with ProcessAll,
 * or with the -x option on the command line.
 */
#include "session/file_queue.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "session/export/export_engine.h"
#include "support/analysis_harness.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using test::AnalysisHarness;
using test::TempDir;

// Only notes what the controller asks for. Stopping clears a flag and no more, so a test can still
// deliver a tick afterwards and see how the controller takes it.
class FakeHost : public QueueHost {
public:
    void StartBatchTimer(int intervalMs) override {
        running = true;
        interval = intervalMs;
        ++starts;
    }
    void StopBatchTimer() override { running = false; }
    void CloseMainWindow() override { closed = true; }
    void ClosePopups() override { ++popupCloses; }
    bool running = false;
    int interval = 0;
    int starts = 0;
    bool closed = false;
    int popupCloses = 0;
};

// Records each export; the file named `problemPath` is marked the way the
// AVI integrity check marks a file with a structural problem.
class RecordingExporter : public FileExporter {
public:
    explicit RecordingExporter(AnalysisState& state) : state_(state) {}
    bool ExportCurrentFile(const std::string& mediaPath) override {
        exported.push_back(fs::path(mediaPath).filename().string());
        // The mark is set while the file is being exported. The controller must therefore look at
        // it after the analysis and export of a file, not before.
        if (mediaPath == problemPath) state_.bBatchStop = 1;
        return true;
    }
    std::vector<std::string> exported;
    std::string problemPath;

private:
    AnalysisState& state_;
};

class FileQueueTest : public ::testing::Test {
protected:
    // The constructor body runs once the members below exist, so the exporter can be handed over
    // although it is declared later.
    FileQueueTest() { h.driver.SetExporter(&exporter); }
    // Small files the analysis opens (their kind does not matter here).
    std::vector<std::string> Files(int n) {
        std::vector<std::string> paths;
        // Names count from 1 and the returned list from 0, so files[1] is f2.bin.
        for (int i = 1; i <= n; ++i) paths.push_back(dir.Write("f" + std::to_string(i) + ".bin", "some bytes"sv));
        return paths;
    }
    // Ticks the batch timer while it runs; at most `limit` ticks.
    int RunTimer(int limit = 50) {
        int ticks = 0;
        // The limit ends the loop if a batch never stops its timer; the test then fails on its
        // expectations instead of hanging.
        while (host.running && ticks < limit) {
            queue.OnBatchTimer();
            ++ticks;
        }
        return ticks;
    }
    FileQueue& Q() { return h.driver.State().queue; }

    // The order of these members matters. The exporter refers to the state inside h, and the
    // controller to h and host, so both must be declared after what they refer to.
    TempDir dir;
    AnalysisHarness h;
    RecordingExporter exporter{h.driver.State()};
    FakeHost host;
    CFileQueueController queue{h.driver, h.settings, host};
};

TEST_F(FileQueueTest, OneFileIsAnalysedAtOnce) {
    queue.LoadAndStart(Files(1));
    EXPECT_EQ(exporter.exported, std::vector<std::string>{"f1.bin"});
    // nCurrent counts from 0, the caption from 1.
    EXPECT_EQ(Q().nCurrent, 0);
    EXPECT_EQ(h.sink.nextFileCaption, "  1/1  ");
    EXPECT_FALSE(h.sink.nextFileEnabled);
    EXPECT_FALSE(h.sink.nextFilePressed);
    EXPECT_FALSE(host.running);
    EXPECT_EQ(host.popupCloses, 1);
}

TEST_F(FileQueueTest, SeveralFilesWaitForNextFile) {
    queue.LoadAndStart(Files(3));
    EXPECT_TRUE(exporter.exported.empty());
    EXPECT_EQ(h.Texts(Pane::Container), std::vector<std::string>{"3 files queued..."});
    EXPECT_EQ(h.sink.nextFileCaption, "next file");
    EXPECT_TRUE(h.sink.nextFileEnabled);
    // -1 stands for a loaded queue in which no file has been analysed yet; the first NextFile
    // moves it to 0.
    EXPECT_EQ(Q().nCurrent, -1);

    queue.NextFile();
    EXPECT_EQ(exporter.exported, std::vector<std::string>{"f1.bin"});
    EXPECT_EQ(h.sink.nextFileCaption, "  1/3  ");
    EXPECT_TRUE(h.sink.nextFileEnabled);
    EXPECT_TRUE(h.sink.nextFilePressed);
    queue.NextFile();
    queue.NextFile();
    EXPECT_EQ(h.sink.nextFileCaption, "  3/3  ");
    // Past the last file, next file only releases the button.
    queue.NextFile();
    EXPECT_EQ(exporter.exported.size(), 3u);
    EXPECT_FALSE(h.sink.nextFileEnabled);
    EXPECT_FALSE(queue.Queue().CanAdvance());
    EXPECT_TRUE(queue.Queue().HasSeveral());
}

TEST_F(FileQueueTest, CounterCaptionIsPaddedToThreeDigits) {
    // The same path twelve times: the queue keeps duplicates, so one small file is enough for a
    // two-digit count.
    std::vector<std::string> paths(12, dir.Write("same.bin", "x"sv));
    queue.Load(paths);
    // Set by hand to reach the twelfth file without analysing the eleven before it. Each number
    // takes three places, the first aligned right and the second left: " 12/12 " here, "  1/1  "
    // for a single file.
    Q().nCurrent = 11;
    h.driver.AnalyseCurrentFile();
    EXPECT_EQ(h.sink.nextFileCaption, " 12/12 ");
}

TEST_F(FileQueueTest, AtMostAThousandFilesAreQueued) {
    std::vector<std::string> paths(kMaxQueuedFiles + 5, "/no/such/file");
    // Load returns how many paths it took. The five beyond the limit are left out, and after that
    // Append refuses with false.
    EXPECT_EQ(queue.Load(paths), kMaxQueuedFiles);
    EXPECT_FALSE(Q().Append("/one/more"));
    EXPECT_EQ(Q().Count(), kMaxQueuedFiles);
}

TEST_F(FileQueueTest, NonStopBatchAnalysesEveryFileInOrder) {
    queue.Load(Files(5));
    // ProcessAll goes on from the current position, so the reset is what makes the first tick take
    // f1.bin.
    queue.ResetToFirstFile();
    queue.ProcessAll(kBatchNonStop);
    // ProcessAll only starts the timer. The six ticks counted below show that it analyses no file
    // itself, since five would then be enough.
    EXPECT_TRUE(host.running);
    EXPECT_EQ(host.interval, kBatchIntervalMs);
    EXPECT_EQ(RunTimer(), 6);  // one tick per file, one that ends the batch
    EXPECT_EQ(exporter.exported, (std::vector<std::string>{"f1.bin", "f2.bin", "f3.bin", "f4.bin", "f5.bin"}));
    EXPECT_EQ(Q().nBatchMode, kBatchNone);
    // Only a batch begun from the command line closes the window at its end.
    EXPECT_FALSE(host.closed);
}

TEST_F(FileQueueTest, EachFileWaitsForTheRenderTests) {
    queue.Load(Files(2));
    queue.ResetToFirstFile();
    queue.ProcessAll(kBatchNonStop);
    queue.OnBatchTimer();
    ASSERT_EQ(exporter.exported.size(), 1u);
    // Set by hand to stand for render tests in progress. Ticks then leave the queue where it is
    // but keep the timer running, so that a later tick can go on once the state changes.
    h.driver.State().renderState = kRenderRunning;
    queue.OnBatchTimer();
    queue.OnBatchTimer();
    EXPECT_EQ(exporter.exported.size(), 1u);
    EXPECT_TRUE(host.running);
    h.driver.State().renderState = kRenderSucceeded;
    queue.OnBatchTimer();
    EXPECT_EQ(exporter.exported.size(), 2u);
}

TEST_F(FileQueueTest, StopOnProblemEndsAfterTheProblemFile) {
    std::vector<std::string> files = Files(4);
    exporter.problemPath = files[1];
    queue.Load(files);
    queue.ResetToFirstFile();
    queue.ProcessAll(kBatchStopOnProblem);
    queue.OnBatchTimer();
    EXPECT_TRUE(host.running);
    queue.OnBatchTimer();
    // The tick that analysed the problem file leaves the timer stopped.
    EXPECT_FALSE(host.running);
    EXPECT_EQ(exporter.exported, (std::vector<std::string>{"f1.bin", "f2.bin"}));
    // The queue stays on the problem file, which is the second, and does not move on to the next.
    EXPECT_EQ(Q().nCurrent, 1);
    EXPECT_EQ(Q().nBatchMode, kBatchNone);
    // A late tick does not bring the batch back.
    queue.OnBatchTimer();
    EXPECT_EQ(exporter.exported.size(), 2u);
    EXPECT_FALSE(host.running);
}

TEST_F(FileQueueTest, NonStopBatchGoesOnPastAProblemAndAnUnopenableFile) {
    std::vector<std::string> files = Files(3);
    exporter.problemPath = files[0];
    // The order becomes f1, missing, f2, f3. The path of the problem file was copied before the
    // insertion, so it still names f1.bin.
    files.insert(files.begin() + 1, (dir.path() / "missing.avi").string());
    queue.Load(files);
    queue.ResetToFirstFile();
    queue.ProcessAll(kBatchNonStop);
    RunTimer();
    EXPECT_EQ(exporter.exported, (std::vector<std::string>{"f1.bin", "f2.bin", "f3.bin"}));
    // The missing file costs one message and is not exported; the mark on f1.bin shows no message
    // and has no effect in this mode.
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].caption, "File Open Failure");
}

TEST_F(FileQueueTest, UnopenableFileDoesNotStopAStopOnProblemBatch) {
    std::vector<std::string> files = Files(2);
    // No file is marked in this test. Failing to open a file does not count as a structural
    // problem, so the batch passes over it and reaches f2.bin.
    files.insert(files.begin() + 1, (dir.path() / "missing.avi").string());
    queue.Load(files);
    queue.ResetToFirstFile();
    queue.ProcessAll(kBatchStopOnProblem);
    RunTimer();
    EXPECT_EQ(exporter.exported, (std::vector<std::string>{"f1.bin", "f2.bin"}));
}

TEST_F(FileQueueTest, StopOnProblemStopsAtATruncatedAvi) {
    if (test::RunCommand("ffmpeg -version").status != 0) GTEST_SKIP() << "ffmpeg is not installed";
    std::string good = (dir.path() / "good.avi").string();
    test::CommandResult made =
        test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 1 -c:v mpeg4 " +
                         test::ShellQuote(good));
    ASSERT_EQ(made.status, 0) << made.err;
    std::string cut = (dir.path() / "cut.avi").string();
    fs::copy_file(good, cut);
    // Half of the bytes go, but the AVI headers still describe the full length, which is how the
    // cut can be detected.
    fs::resize_file(cut, fs::file_size(good) / 2);
    std::string after = (dir.path() / "after.avi").string();
    fs::copy_file(good, after);

    // The integrity check must see the cut for this test to say anything.
    ASSERT_TRUE(h.Analyse(cut));
    std::vector<std::string> lines = h.Texts(Pane::Container);
    if (std::find(lines.begin(), lines.end(), "File truncated.") == lines.end())
        GTEST_SKIP() << "this build's AVI assessment does not report truncation";
    // The trial analysis may have been recorded too, and the comparison below needs an empty list.
    exporter.exported.clear();

    queue.Load({good, cut, after});
    queue.ResetToFirstFile();
    queue.ProcessAll(kBatchStopOnProblem);
    RunTimer();
    EXPECT_EQ(exporter.exported, (std::vector<std::string>{"good.avi", "cut.avi"}));
    // The title still names the cut file, where the batch stopped. The literal is split because a
    // \x escape takes in the hex digits that follow it: the 0 and 1 of "01" would otherwise become
    // part of \x9F.
    EXPECT_EQ(h.sink.title,
              "Zimra v2.51 \xC3\x9F"
              "01: cut");

    // The same files non-stop: all three.
    exporter.exported.clear();
    // The stopped run left the queue on cut.avi; without the reset only after.avi would remain to
    // be analysed.
    queue.ResetToFirstFile();
    queue.ProcessAll(kBatchNonStop);
    RunTimer();
    EXPECT_EQ(exporter.exported, (std::vector<std::string>{"good.avi", "cut.avi", "after.avi"}));
}

TEST_F(FileQueueTest, ProcessAllOnTheLastFileDoesNothing) {
    queue.Load(Files(2));
    // The last of two files: nothing comes after it, so there is no batch to start.
    Q().nCurrent = 1;
    queue.ProcessAll(kBatchNonStop);
    EXPECT_FALSE(host.running);
    EXPECT_EQ(Q().nBatchMode, kBatchNone);
    queue.ProcessAll(5);
    EXPECT_FALSE(host.running);
}

TEST_F(FileQueueTest, StopBatchEndsANonStopBatch) {
    queue.Load(Files(3));
    queue.ResetToFirstFile();
    queue.ProcessAll(kBatchNonStop);
    queue.OnBatchTimer();
    queue.StopBatch();
    EXPECT_FALSE(host.running);
    // A tick that arrives after the stop must not analyse another file.
    queue.OnBatchTimer();
    EXPECT_EQ(exporter.exported.size(), 1u);
}

TEST_F(FileQueueTest, CommandLineWithRunOptionAnalysesEveryFileThenCloses) {
    std::vector<std::string> files = Files(2);
    // The option stands between two paths to show that its place does not matter and that it is
    // not queued as a path. It also switches exporting on and starts the batch, which closes the
    // window when it is done.
    queue.LoadFromCommandLine({files[0], "-x", files[1]});
    EXPECT_EQ(h.settings.ExportEnabled, 1);
    EXPECT_TRUE(host.running);
    RunTimer();
    EXPECT_EQ(exporter.exported, (std::vector<std::string>{"f1.bin", "f2.bin"}));
    EXPECT_TRUE(host.closed);
}

TEST_F(FileQueueTest, CommandLineWithOnePathAndRunOption) {
    // The upper-case letter works as well. A single file is otherwise analysed as soon as it is
    // loaded; the list with one entry shows that the run does not handle it twice.
    queue.LoadFromCommandLine({"-X", Files(1)[0]});
    RunTimer();
    EXPECT_EQ(exporter.exported, std::vector<std::string>{"f1.bin"});
    EXPECT_TRUE(host.closed);
}

TEST_F(FileQueueTest, CommandLineOptionsBeginWithADashOnly) {
    std::vector<std::string> files = Files(1);
    // "/x" is a path here; "-y" and "--x" are other options, ignored.
    queue.LoadFromCommandLine({"", "-y", "--x", "/x", files[0]});
    EXPECT_EQ(Q().entries, (std::vector<std::string>{"/x", files[0]}));
    EXPECT_FALSE(host.running);
    EXPECT_EQ(h.settings.ExportEnabled, 0);
    EXPECT_EQ(h.Texts(Pane::Container), std::vector<std::string>{"2 files queued..."});
}

TEST_F(FileQueueTest, CommandLineWithoutAFileChangesNothing) {
    queue.Load(Files(2));
    // With no path given, the option alone neither clears the queue loaded before nor switches
    // exporting on.
    queue.LoadFromCommandLine({"-x"});
    EXPECT_EQ(Q().Count(), 2);
    EXPECT_FALSE(host.running);
    EXPECT_EQ(h.settings.ExportEnabled, 0);
}

TEST_F(FileQueueTest, CommandLineRunExportsThroughTheEngine) {
    // Exporting is off in the settings; -x switches it on for the run.
    CExportEngine engine(h.fields, h.settings, h.messages);
    // Replaces the recording exporter of the fixture, so the results are read from the export file
    // and not from the recorded list.
    h.driver.SetExporter(&engine);
    engine.SetQueue(&Q());
    // Append mode collects the records of the three files in one file.
    h.settings.ExportMode = kExportAppend;
    h.settings.ExportFile = (dir.path() / "all.txt").string();
    std::vector<std::string> files = Files(3);
    queue.LoadFromCommandLine({"-x", files[0], files[1], files[2]});
    RunTimer();
    std::vector<uint8_t> bytes = test::ReadFileBytes(h.settings.ExportFile);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_TRUE(text.starts_with("f1.bin\t")) << text;
    // Including the line end before the name shows that each record starts on a line of its own.
    EXPECT_NE(text.find("\r\nf2.bin\t"), std::string::npos);
    EXPECT_NE(text.find("\r\nf3.bin\t"), std::string::npos);
    EXPECT_TRUE(h.messages.shown.empty());
}

}  // namespace
}  // namespace zimra
