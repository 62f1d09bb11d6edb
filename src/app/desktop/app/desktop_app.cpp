#include "app/desktop/app/desktop_app.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <unistd.h>

#include "app/desktop/app/monitor_run.h"
#include "app/desktop/app/options_dialogs.h"
#include "app/desktop/main_window/main_window.h"
#include "app/desktop/messages/qt_message_sink.h"
#include "app/desktop/monitor/render_monitor_link.h"
#include "app/desktop/services/desktop_inventory.h"
#include "app/desktop/services/desktop_render_tests.h"
#include "core/message_sink.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "platform/shell/shell_integration.h"
#include "session/run_profile_store.h"
#include "session/settings.h"

namespace zimra {

namespace {

// The screenshot run has no one to click a message box away: messages go to
// standard error.
class StderrMessages : public MessageSink {
public:
    void Show(std::string_view caption, std::string_view text, MessageIcon) override {
        std::cerr << caption << ": " << text << "\n";
    }
};

// A screenshot run whose render test did not play, as the console's render
// tests end when one fails.
constexpr int kMonitorRunFailed = 5;

// The window size of a screenshot, so that pictures of different runs match.
constexpr int kScreenshotWidth = 1180;
constexpr int kScreenshotHeight = 780;

// Seconds as "--monitor" takes them: a decimal number above 0, bounded so
// that a run cannot be asked to last for days.
std::optional<double> ParseSeconds(const std::string& text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(v > 0) || v > kMaxMonitorSeconds) return std::nullopt;
    return v;
}

int RunScreenshot(const DesktopOptions& options, int argc, char** argv) {
    // No display is needed to draw a picture.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    StderrMessages messages;
    // The stored settings stay out of it: a picture shows the defaults and
    // the run exports nothing. The codec statuses are the machine's.
    MemoryProfileStore store;
    CAppSettings settings;
    const std::string programDir = ProgramDirectory();
    settings.LoadSettings(store, programDir);
    auto codecs = std::make_shared<CCodecDataFile>();
    if (!codecs->LoadCodecDataFile(messages, programDir)) {
        ShowCodecDataFileFatal(messages);
        return 3;
    }
    Registry registry(DefaultRegistryFolder(), messages);
    DesktopInventory inventory(settings, registry, messages, codecs);
    DesktopRenderTests render(settings, *codecs, inventory);
    CMainWindow window(settings, *codecs, messages, DesktopServices{&inventory, &render});
    RenderMonitorLink monitorLink(render, window);
    window.SetSaveOnClose(false);
    window.resize(kScreenshotWidth, kScreenshotHeight);
    window.show();
    QApplication::processEvents();
    inventory.SetWaitTick([&window] { window.ShowInventoryProgress(); });
    window.LoadFromCommandLine(options.args);
    window.ShowInventoryProgress();
    QApplication::processEvents();
    // The picture is drawn in any case: when the test did not play, the
    // render pane says why.
    MonitorRunResult monitor;
    if (options.monitorSeconds > 0) {
        monitor = PlaySystemTestInMonitor(window, options.monitorSeconds);
        if (!monitor.played) std::cerr << "zimra: " << monitor.problem << "\n";
    }
    if (!WriteScreenshot(window, options.screenshot)) {
        std::cerr << "zimra: cannot write " << options.screenshot << "\n";
        return 1;
    }
    return options.monitorSeconds > 0 && !monitor.played ? kMonitorRunFailed : 0;
}

}  // namespace

DesktopOptions ParseDesktopOptions(const std::vector<std::string>& args) {
    DesktopOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--screenshot") {
            if (i + 1 >= args.size()) {
                o.error = "--screenshot needs the name of the picture to write";
                return o;
            }
            o.screenshot = args[++i];
        } else if (a == "--no-codecs") {
            o.noCodecs = true;
        } else if (a.rfind("--screenshot=", 0) == 0) {
            o.screenshot = a.substr(13);
        } else if (a == "--monitor" || a.rfind("--monitor=", 0) == 0) {
            std::string value;
            if (a == "--monitor") {
                if (i + 1 >= args.size()) {
                    o.error = "--monitor needs the seconds of playback to show";
                    return o;
                }
                value = args[++i];
            } else {
                value = a.substr(10);
            }
            std::optional<double> seconds = ParseSeconds(value);
            if (!seconds) {
                o.error = "--monitor needs a number of seconds above 0 and at most " +
                          std::to_string(static_cast<int>(kMaxMonitorSeconds)) + ", not \"" + value + "\"";
                return o;
            }
            o.monitorSeconds = *seconds;
        } else {
            o.args.push_back(a);
        }
    }
    if (o.monitorSeconds > 0 && o.screenshot.empty()) o.error = "--monitor goes with --screenshot";
    return o;
}

std::string DesktopUsage() {
    return "Usage: zimra [-x] [FILE]...\n"
           "       zimra --screenshot OUT.png [--monitor SECONDS] [FILE]\n"
           "Opens the media inspector's window and analyses the files named.\n"
           "  -x                  analyse every file without stopping, with export on, then close\n"
           "  --screenshot OUT    analyse FILE, draw the window into the PNG picture OUT and end\n"
           "  --monitor SECONDS   before drawing, play FILE's system render test in the test\n"
           "                      monitor for SECONDS seconds of playback\n"
           "  --no-codecs         codec interaction off for this run (the start after a crash)\n"
           "  --help              show this text\n";
}

bool WriteScreenshot(QWidget& widget, const std::string& path) {
    QPixmap picture = widget.grab();
    return picture.save(QString::fromStdString(path), "PNG");
}

int RunDesktop(int argc, char** argv) {
    DesktopOptions options = ParseDesktopOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::cout << DesktopUsage();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "zimra: " << options.error << "\n" << DesktopUsage();
        return 2;
    }
    if (!options.screenshot.empty()) return RunScreenshot(options, argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zimra"));
    int status = 3;
    {
        DesktopSession session(options.args);
        session.SetCodecsOff(options.noCodecs);
        if (session.Start()) status = app.exec();
    }
    // A codec load still running (left to end by itself) may be inside codec
    // code that never returns: the program ends without waiting for it.
    if (InventoryLoadsRunning() > 0) ::_exit(status);
    return status;
}

struct DesktopSession::Parts {
    Parts()
        : registry(DefaultRegistryFolder(), messages), savedStore(SettingsProfileStore(registry)), store(savedStore) {}
    // The stored settings with the run's own choices on top: at start and
    // when the export setup is cancelled.
    void LoadSettings() {
        settings.LoadSettings(store, programDir);
        if (codecsOff) settings.UseCodecInfo = 0;
    }
    bool codecsOff = false;
    QtMessageSink messages;
    Registry registry;
    RegistryProfileStore savedStore;
    RunProfileStore store;
    CAppSettings settings;
    // Shared with the inventory's loading thread.
    std::shared_ptr<CCodecDataFile> codecs = std::make_shared<CCodecDataFile>();
    std::string programDir = ProgramDirectory();
    std::unique_ptr<ShellIntegration> shell;
    std::unique_ptr<SessionOptionsDialogs> options;
    std::unique_ptr<DesktopInventory> inventory;
    std::unique_ptr<DesktopRenderTests> render;
};

DesktopSession::DesktopSession(std::vector<std::string> queueArgs)
    : parts_(std::make_unique<Parts>()), queueArgs_(std::move(queueArgs)) {}

DesktopSession::~DesktopSession() {
    // The link goes first: the window and the tests it joins go after it.
    monitorLink_.reset();
    window_.reset();
}

void DesktopSession::SetCodecsOff(bool off) {
    parts_->codecsOff = off;
    // Never saved: the stored setting is the user's.
    if (off) parts_->store.HoldBack("UseCodecInfo");
}

bool DesktopSession::Start() {
    Parts& p = *parts_;
    p.LoadSettings();
    if (!p.codecs->LoadCodecDataFile(p.messages, p.programDir)) {
        ShowCodecDataFileFatal(p.messages);
        return false;
    }
    // The program's "Open With" entries and application command, as the
    // settings ask for them at every start.
    p.shell = std::make_unique<ShellIntegration>(ShellEnvironment::FromProcess(), ShellProgram::Running(), *p.codecs,
                                                 p.registry, p.settings, p.messages);
    RegisterAtStart(p.settings, *p.shell);
    p.options = std::make_unique<SessionOptionsDialogs>(SessionOptionsDialogs::Parts{
        p.settings, p.registry, *p.shell, p.messages, [&p] { p.LoadSettings(); }, [] { return true; }});
    p.inventory = std::make_unique<DesktopInventory>(p.settings, p.registry, p.messages, p.codecs);
    p.render = std::make_unique<DesktopRenderTests>(p.settings, *p.codecs, *p.inventory);
    DesktopServices services;
    services.inventory = p.inventory.get();
    services.render = p.render.get();
    services.options = p.options.get();
    window_ = std::make_unique<CMainWindow>(p.settings, *p.codecs, p.messages, services);
    monitorLink_ = std::make_unique<RenderMonitorLink>(*p.render, *window_);
    CMainWindow* shown = window_.get();
    p.inventory->SetWaitTick([shown] { shown->ShowInventoryProgress(); });
    p.messages.SetOwner(window_.get());
    window_->RestorePlacement();
    window_->show();
    // The files are queued once the window is on screen.
    CMainWindow* w = window_.get();
    QTimer::singleShot(0, w, [w, args = queueArgs_] { w->LoadFromCommandLine(args); });
    return true;
}

}  // namespace zimra
