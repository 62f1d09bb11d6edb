// Measures the desktop program: the time from a process start to the first
// painted report of one file, and the longest stall of the user-interface
// thread while a batch runs and while a folder of many files is dropped.
//
//   zimra_desktop_bench first-paint FILE [RUNS]
//   zimra_desktop_bench stalls FOLDER_FILES BATCH_FILE...
//   zimra_desktop_bench inventory-stalls
//
// Runs on Qt's offscreen platform; the settings go to a temporary folder.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "app/desktop/app/desktop_app.h"
#include "app/desktop/main_window/main_window.h"
#include "app/desktop/main_window/report_pane.h"
#include "app/desktop/main_window/window_widgets.h"
#include "core/message_sink.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/process.h"
#include "session/file_queue.h"
#include "session/settings.h"

extern char** environ;

namespace {

using namespace zimra;
namespace fs = std::filesystem;

long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Prints the wall clock at the first paint of a container pane that shows a
// report, then ends the program.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(ReportPane* pane) : pane_(pane) { pane->viewport()->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && pane_->count() > 0 && !done_) {
            done_ = true;
            // After this paint has been drawn.
            QTimer::singleShot(0, [] {
                std::printf("%lld\n", NowNs());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(o, e);
    }

private:
    ReportPane* pane_;
    bool done_ = false;
};

int FirstPaintChild(int argc, char** argv, const std::string& file) {
    QApplication app(argc, argv);
    DesktopSession session({file});
    if (!session.Start()) return 3;
    FirstPaint watch(session.Window()->Widgets().panes[static_cast<size_t>(Pane::Container)]);
    return app.exec();
}

int FirstPaintRuns(const char* self, const std::string& file, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        int out[2];
        if (pipe(out) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // The offscreen platform's notices are not part of the measure.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string f = file;
        char* args[] = {const_cast<char*>(self), const_cast<char*>("--first-paint-child"), f.data(), nullptr};
        pid_t pid = 0;
        long long start = NowNs();
        if (posix_spawn(&pid, self, &actions, nullptr, args, environ) != 0) return 1;
        close(out[1]);
        char buf[64] = {};
        ssize_t n = read(out[0], buf, sizeof buf - 1);
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (n <= 0) {
            std::fprintf(stderr, "run %d painted nothing\n", i);
            return 1;
        }
        ms.push_back(static_cast<double>(std::atoll(buf) - start) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("start to first painted report: median %.1f ms, fastest %.1f ms, slowest %.1f ms (%d runs)\n",
                ms[ms.size() / 2], ms.front(), ms.back(), runs);
    return 0;
}

// Samples the event loop every millisecond and keeps the longest gap.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0) worst_ = std::max(worst_, now - last_);
            last_ = now;
        });
    }
    void Start() {
        worst_ = 0;
        last_ = -1;
        clock_.start();
        timer_.start(1);
    }
    double StopMs() {
        timer_.stop();
        return static_cast<double>(worst_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 worst_ = 0;
};

void RunUntil(const std::function<bool()>& done) {
    while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

int Stalls(int argc, char** argv, int folderFiles, const std::vector<std::string>& batchFiles) {
    QApplication app(argc, argv);
    MemoryProfileStore store;
    CAppSettings settings;
    settings.LoadSettings(store, ProgramDirectory());
    settings.UseCodecInfo = 0;
    struct Quiet : MessageSink {
        void Show(std::string_view c, std::string_view t, MessageIcon) override {
            std::fprintf(stderr, "%.*s: %.*s\n", int(c.size()), c.data(), int(t.size()), t.data());
        }
    } messages;
    CCodecDataFile codecs;
    if (!codecs.LoadCodecDataFile(messages, ProgramDirectory())) return 3;
    CMainWindow w(settings, codecs, messages);
    w.SetSaveOnClose(false);
    w.show();
    StallMeter meter;

    // A batch: each file is analysed on the user-interface thread, one per
    // tick of the batch timer.
    std::vector<std::string> queue;
    while (queue.size() < 100)
        for (const std::string& f : batchFiles) queue.push_back(f);
    queue.resize(100);
    w.LoadDropped(queue);
    meter.Start();
    w.RunCommand(32800);  // Process All Files (non-stop)
    RunUntil([&] { return w.Queue().Queue().nBatchMode == kBatchNone; });
    std::printf("longest stall during a batch of %zu files: %.1f ms\n", queue.size(), meter.StopMs());

    // A folder of many files dropped: walked on a worker thread.
    fs::path folder = fs::temp_directory_path() / ("zimra-bench-drop-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (int i = 0; i < folderFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%06d.bin", i);
        std::ofstream(folder / name) << 'x';
    }
    bool queued = false;
    QObject::connect(&w, &CMainWindow::droppedFilesQueued, [&](int) { queued = true; });
    QElapsedTimer walk;
    meter.Start();
    walk.start();
    w.LoadDropped({folder.string()});
    RunUntil([&] { return queued; });
    double walkMs = static_cast<double>(walk.nsecsElapsed()) / 1e6;
    // A few more ticks with the first load queued.
    QElapsedTimer settle;
    settle.start();
    RunUntil([&] { return settle.elapsed() > 200; });
    std::printf("longest stall while a folder of %d files is dropped and queued: %.1f ms (walk %.0f ms)\n", folderFiles,
                meter.StopMs(), walkMs);
    fs::remove_all(folder);
    return 0;
}

// The window started as the program starts it, on a fresh configuration, so
// that its codec inventory registers GStreamer's plugins and loads them on
// its worker thread; the event loop is sampled until the status bar says the
// inventory is ready.
int InventoryStalls(int argc, char** argv) {
    fs::path config = fs::temp_directory_path() / ("zimra-bench-inventory-" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", (config / "data").c_str(), 1);
    int status = 0;
    {
        QApplication app(argc, argv);
        DesktopSession session({});
        if (!session.Start()) return 3;
        const QLabel* label = session.Window()->Widgets().inventoryStatus;
        StallMeter meter;
        QElapsedTimer load;
        meter.Start();
        load.start();
        RunUntil([&] { return label->text().startsWith("Ready") || load.elapsed() > 60000; });
        double worst = meter.StopMs();
        if (!label->text().startsWith("Ready")) {
            std::fprintf(stderr, "the inventory did not load: %s\n", label->text().toUtf8().constData());
            status = 1;
        } else {
            std::printf(
                "longest stall while the codec inventory registers and loads: %.1f ms (ready after %lld ms: %s)\n",
                worst, static_cast<long long>(load.elapsed()), label->text().toUtf8().constData());
        }
    }
    fs::remove_all(config);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--first-paint-child") return FirstPaintChild(argc, argv, args[1]);
    if (args.size() >= 2 && args[0] == "first-paint") {
        fs::path config = fs::temp_directory_path() / ("zimra-bench-config-" + std::to_string(getpid()));
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // The program's desktop entries, written at start, go there too.
        setenv("XDG_DATA_HOME", (config / "data").c_str(), 1);
        int runs = args.size() >= 3 ? std::atoi(args[2].c_str()) : 20;
        int status = FirstPaintRuns("/proc/self/exe", args[1], runs > 0 ? runs : 20);
        fs::remove_all(config);
        return status;
    }
    if (args.size() >= 3 && args[0] == "stalls")
        return Stalls(argc, argv, std::atoi(args[1].c_str()), std::vector<std::string>(args.begin() + 2, args.end()));
    if (args.size() == 1 && args[0] == "inventory-stalls") return InventoryStalls(argc, argv);
    std::fprintf(
        stderr,
        "usage: zimra_desktop_bench first-paint FILE [RUNS] | stalls FOLDER_FILES FILE... | inventory-stalls\n");
    return 2;
}
