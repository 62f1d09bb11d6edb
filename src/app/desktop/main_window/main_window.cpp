/*
 * Ties the analysis driver, the file queue, the exporter and the optional desktop services to one
 * window, with the shared state held in Impl. Menu entries, buttons and shortcuts arrive as
 * command numbers in RunCommand, while drops and the Open dialog feed the queue directly. A long
 * list of dropped files waits in the loads, and TakeNextLoad moves the next part into the queue
 * once the current part is done. Two timers drive the rest: one steps a batch, the other polls the
 * services and refreshes what the window shows. Shutdown has to stop both before the state goes
 * away.
 */
#include "app/desktop/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <map>

#include "app/desktop/about/about_dialog.h"
#include "app/desktop/common/qt_text.h"
#include "app/desktop/drops/dropped_paths.h"
#include "app/desktop/drops/queue_loads.h"
#include "app/desktop/info_tip/help_texts.h"
#include "app/desktop/info_tip/info_tip.h"
#include "app/desktop/info_tip/link_address.h"
#include "app/desktop/known_codes/known_codes_dialog.h"
#include "app/desktop/main_window/commands.h"
#include "app/desktop/main_window/control_ids.h"
#include "app/desktop/main_window/report_pane.h"
#include "app/desktop/main_window/window_layout.h"
#include "app/desktop/main_window/window_placement.h"
#include "app/desktop/main_window/window_sink.h"
#include "app/desktop/monitor/test_monitor.h"
#include "app/desktop/open_dialog/open_dialog.h"
#include "core/message_sink.h"
#include "core/result_fields.h"
#include "parsers/codecdb/codec_data_file.h"
#include "presentation/aspect_presentation.h"
#include "session/analysis_driver.h"
#include "session/app_title.h"
#include "session/export/export_engine.h"
#include "session/file_queue.h"
#include "session/settings.h"

namespace zimra {

namespace {

// The inventory holds at most this many records: the progress bar's range.
constexpr int kInventoryCapacity = 400;

// The shortcuts the menu texts name. Ctrl+O opens files too.
struct Accelerator {
    int command;
    QKeySequence key;
};
// Read by BuildMenus, which sets the shortcuts, and by eventFilter, which keeps the text boxes
// from taking the same keys. A key added here therefore works in both places.
std::vector<Accelerator> Accelerators() {
    return {{kCmdOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
            {kCmdNextFile, QKeySequence(Qt::Key_Plus)},
            {kCmdPlay, QKeySequence(Qt::CTRL | Qt::Key_G)},
            {kCmdBatchStopOnError, QKeySequence(Qt::Key_F5)},
            {kCmdBatchNonStop, QKeySequence(Qt::CTRL | Qt::Key_F5)},
            {kCmdResetToFirst, QKeySequence(Qt::CTRL | Qt::Key_Home)}};
}

}  // namespace

// The queue's window services: the batch timer, closing the window after a
// command-line batch, and closing the pop-ups a new file makes stale.
class WindowQueueHost : public QueueHost {
public:
    // Holds the timer by reference, so the timer must outlive the host; Impl declares batchTimer
    // ahead of host for this.
    WindowQueueHost(QTimer& batchTimer, std::function<void()> closeWindow, std::function<void()> closePopups)
        : timer_(batchTimer), closeWindow_(std::move(closeWindow)), closePopups_(std::move(closePopups)) {}
    void StartBatchTimer(int intervalMs) override { timer_.start(intervalMs); }
    void StopBatchTimer() override { timer_.stop(); }
    void CloseMainWindow() override { closeWindow_(); }
    void ClosePopups() override { closePopups_(); }

private:
    QTimer& timer_;
    std::function<void()> closeWindow_;
    std::function<void()> closePopups_;
};

// The members are built in the order of their declaration, and later ones keep references to
// earlier ones: the sink to the widgets, the driver to the sink and the fields, the queue to the
// driver and the host. Moving a declaration can hand a constructor an object that does not exist
// yet.
struct CMainWindow::Impl {
    // The host's close request is posted to the event loop, so the queue code that asks for it
    // returns before the window starts to shut down. The pop-up callback looks up d_ when it is
    // called, and d_ is set only after this constructor ends; it must not be called during
    // construction.
    Impl(CMainWindow* window, CAppSettings& settings, const CCodecDataFile& codecs, MessageSink& messages,
         DesktopServices services)
        : settings(settings),
          codecs(codecs),
          messages(messages),
          services(services),
          sink(widgets),
          driver(sink, fields, settings, codecs, messages),
          exporter(fields, settings, messages),
          host(
              batchTimer, [window] { QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection); },
              [window] { window->d_->ClosePopups(); }),
          queue(driver, settings, host),
          tips(window),
          keepPlacement(settings.SaveWindowSize != 0) {}

    void ClosePopups() {
        tips.CloseTip(true);
        CloseMonitor();
    }
    // The monitor's close button: the tests stop and the container pane
    // comes back. Only a monitor that is shown is closed: the Open command and a drop
    // close it too, and the render pane stays as it is when there is none.
    void CloseMonitor() {
        // The monitor is created after Impl, once the layout has made its widgets, so the pointer
        // is null until then.
        if (!monitor || !monitor->InMonitorMode()) return;
        if (services.render) services.render->CloseMonitor();
        monitor->SetMonitorMode(false, false, false);
    }

    CAppSettings& settings;
    const CCodecDataFile& codecs;
    MessageSink& messages;
    DesktopServices services;
    WindowWidgets widgets;
    WindowSink sink;
    CResultFieldTable fields;
    CAnalysisDriver driver;
    CExportEngine exporter;
    QTimer batchTimer;
    QTimer monitorTimer;
    WindowQueueHost host;
    CFileQueueController queue;
    QueueLoads loads;
    FolderWalker walker;
    TipOwner tips;
    // Null until the window's constructor has built the layout; from then on it stays set, and
    // Monitor() and OnMonitorTick dereference it unchecked.
    std::unique_ptr<TestMonitor> monitor;
    // The main menu's actions by command. UpdateCommands dereferences each entry, so a null must
    // not get in.
    std::map<int, QAction*> actions;
    // Read from the settings once, at construction: changing SaveWindowSize later takes effect
    // with the next window.
    bool keepPlacement;
    // Set by the first Shutdown, since closing the window and destroying it both call it.
    bool shutDown = false;
    // The inventory state last shown (-1: none yet).
    int shownPhase = -1;
    int shownCount = -1;
};

CMainWindow::CMainWindow(CAppSettings& settings, const CCodecDataFile& codecs, MessageSink& messages,
                         DesktopServices services, QWidget* parent)
    : QMainWindow(parent),
      d_(std::make_unique<Impl>(this, settings, codecs, messages, services)),
      openDialog_([](CMainWindow& w) {
          auto dialog = MakeOpenDialog(w.d_->settings, w.d_->codecs, &w);
          return RunOpenDialog(*dialog);
      }),
      openUrl_(OpenWithDesktop) {
    const std::string title = ApplicationTitle();
    setWindowTitle(QtText(title));
    setAcceptDrops(true);
    // The layout fills the widget table that the monitor and ConnectControls read, and
    // ConnectControls also needs the monitor itself. These steps have to keep their order.
    BuildWindowLayout(this, d_->widgets);
    d_->monitor =
        std::make_unique<TestMonitor>(d_->widgets.monitor, d_->widgets.monitorPlace, d_->widgets.monitorPlaceTitle);
    BuildMenus();
    ConnectControls();
    resize(1180, 780);

    CAnalysisDriver& driver = d_->driver;
    driver.SetAppTitle(title);
    driver.SetExporter(&d_->exporter);
    // The exporter keeps a pointer to the queue inside the driver's state, which lives in the same
    // Impl.
    d_->exporter.SetQueue(&driver.State().queue);
    if (services.inventory) driver.SetCodecChainSearch(services.inventory->Chains());
    if (services.render) {
        // The export callback holds a plain pointer to Impl, good for as long as the window
        // exists. It reads ansiPath when it is called, so it exports the file that is current
        // then.
        services.render->Attach(
            d_->sink, [d = d_.get()] { (void)d->exporter.ExportCurrentFile(d->driver.State().ansiPath); }, this);
        driver.SetRenderTests(&services.render->Tests());
    }
    driver.ResetReport(true);

    d_->batchTimer.setObjectName(QStringLiteral("batchTimer"));
    connect(&d_->batchTimer, &QTimer::timeout, this, &CMainWindow::OnBatchTick);
    d_->monitorTimer.setObjectName(QStringLiteral("monitorTimer"));
    connect(&d_->monitorTimer, &QTimer::timeout, this, &CMainWindow::OnMonitorTick);
    connect(&d_->tips, &TipOwner::linkClicked, this, &CMainWindow::OpenLink);
    ShowInventoryState();
    UpdateCommands();
    // Started last, because a tick uses the monitor, the services and the actions set up above. At
    // 50 ms it runs about 20 times a second.
    d_->monitorTimer.start(kMonitorIntervalMs);
}

// Covers a window destroyed without having been closed. The body runs while d_ is still there, and
// d_ in turn goes before QMainWindow deletes the child widgets.
CMainWindow::~CMainWindow() { Shutdown(); }

void CMainWindow::BuildMenus() {
    // A std::function so that it can call itself for nested pop-ups. An entry with a pop-up
    // becomes a submenu, one with command 0 a separator, and the rest become actions. Capturing by
    // reference works because fill is used only within BuildMenus; the connected slots capture
    // their own values.
    std::function<void(QMenu*, std::span<const MenuEntry>)> fill = [&](QMenu* menu,
                                                                       std::span<const MenuEntry> entries) {
        for (const MenuEntry& e : entries) {
            if (!e.popup.empty()) {
                fill(menu->addMenu(QtText(e.text)), e.popup);
            } else if (e.command == 0) {
                menu->addSeparator();
            } else {
                QAction* a = menu->addAction(QtText(e.text));
                int command = e.command;
                connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
                // If the menu names a command twice, the later action is the one kept here, and so
                // the one that UpdateCommands enables and that gets the shortcut.
                d_->actions[command] = a;
            }
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainWindow::UpdateCommands);
    };
    for (const MenuEntry& top : MainMenu()) fill(menuBar()->addMenu(QtText(top.text)), top.popup);
    for (const Accelerator& acc : Accelerators()) {
        // An accelerator's command must also stand in MainMenu(). For one that does not, the
        // lookup would add a null pointer, which the next line dereferences.
        QAction* a = d_->actions[acc.command];
        a->setShortcut(acc.key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    // Escape stops a running batch and keeps the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { d_->queue.StopBatch(); });
}

void CMainWindow::ConnectControls() {
    WindowWidgets& w = d_->widgets;
    // The boxes take the keyboard to let their text be selected; the
    // window's accelerators come first all the same.
    for (QLineEdit* box : w.boxes) box->installEventFilter(this);
    // The buttons take the same path as the menu, so the checks and the final UpdateCommands in
    // RunCommand apply to them too.
    connect(w.open, &QPushButton::clicked, this, [this] { RunCommand(kCmdOpen); });
    connect(w.nextFile, &QPushButton::clicked, this, [this] { RunCommand(kCmdNextFile); });
    connect(w.nextFile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowNextFileMenu(d_->widgets.nextFile->mapToGlobal(at)); });
    for (int k = 0; k < kAudioButtonCount; ++k)
        connect(w.audioButtons[static_cast<size_t>(k)], &QPushButton::clicked, this,
                [this, k] { d_->driver.ShowAudioStream(k); });
    for (int i = 0; i < kTargetButtonCount; ++i)
        connect(w.targetButtons[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] {
            // A checkable button has already changed its state when clicked is emitted. If
            // PressTargetButton turns the press down, the button is released again so that it does
            // not look chosen.
            if (!PressTargetButton(d_->driver.State().aspectJob, d_->driver.GetReport(), i))
                d_->widgets.targetButtons[static_cast<size_t>(i)]->setChecked(false);
        });
    for (int i = 0; i < kRenderButtonCount; ++i)
        connect(w.renderButtons[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] {
            if (d_->services.render) d_->services.render->OnRenderButton(i);
        });
    ReportPane* renderPane = w.panes[static_cast<size_t>(Pane::Render)];
    renderPane->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(renderPane, &QWidget::customContextMenuRequested, this, [this, renderPane](const QPoint& at) {
        if (!d_->services.render) return;
        // A click below the last line finds no item and is passed on as row -1. The position is
        // relative to the viewport, not to the pane's frame, hence the viewport's mapToGlobal.
        QListWidgetItem* item = renderPane->itemAt(at);
        d_->services.render->ShowPaneMenu(item ? renderPane->row(item) : -1, renderPane->viewport()->mapToGlobal(at));
    });
    connect(d_->monitor.get(), &TestMonitor::closeRequested, this, [this] { d_->CloseMonitor(); });
    connect(w.aspectLink, &QLabel::linkActivated, this, &CMainWindow::OpenLink);
}

// The menu is built anew each time and its actions are not entered in d_->actions. Each one
// carries its command as data, and exec returns null when the menu is dismissed without a choice.
void CMainWindow::ShowNextFileMenu(const QPoint& at) {
    UpdateCommands();
    QMenu menu(this);
    for (const MenuEntry& e : NextFileButtonMenu()) {
        if (e.command == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QtText(e.text));
        a->setData(e.command);
        a->setEnabled(CommandIsEnabled(e.command));
    }
    if (QAction* chosen = menu.exec(at)) RunCommand(chosen->data().toInt());
}

// Callers other than the menu can get here while the matching action is disabled, so the cases
// test for an open file, several files or a present service themselves. An unknown command does
// nothing but refresh the enabling.
void CMainWindow::RunCommand(int command) {
    Impl& d = *d_;
    switch (command) {
    case kCmdOpen: OpenFiles(); break;
    case kCmdClose:
        if (d.driver.State().bFileOpened) CloseReport();
        break;
    case kCmdNextFile: NextFile(); break;
    case kCmdResetToFirst:
        if (d.queue.Queue().HasSeveral()) d.queue.ResetToFirstFile();
        break;
    case kCmdBatchStopOnError: ProcessAll(kBatchStopOnProblem); break;
    case kCmdBatchNonStop: ProcessAll(kBatchNonStop); break;
    case kCmdPlay:
        // Asks the full enabling rule again, which includes whether this file's container type may
        // be played. The path is checked as well because the queue can be without a current file.
        if (CommandIsEnabled(kCmdPlay))
            if (const std::string* path = d.queue.Queue().Current()) PlayFile(*path, openUrl_, d.messages);
        break;
    case kCmdExit: close(); break;
    case kCmdListCodecs:
        if (d.services.inventory) d.services.inventory->ShowCodecList(this);
        break;
    case kCmdListMediaTypes:
        if (d.services.inventory) d.services.inventory->ShowMediaTypes(this);
        break;
    case kCmdReloadFilterData:
        if (d.services.inventory) d.services.inventory->Reload();
        break;
    case kCmdSettings:
        if (d.services.options && d.services.options->ShowSettings(this)) AfterSettingsOk();
        break;
    case kCmdExport:
        if (d.services.options) d.services.options->ShowExportSetup(this);
        break;
    case kCmdAudioCodes:
    case kCmdVideoCodes: ShowKnownCodes(command, d.codecs, this); break;
    case kCmdAbout: {
        CAboutDialog about(this);
        about.exec();
        break;
    }
    default: break;
    }
    UpdateCommands();
}

void CMainWindow::AfterSettingsOk() {
    Impl& d = *d_;
    if (d.driver.State().bFileOpened && d.services.render) d.services.render->RestartTests();
    InventoryService* inv = d.services.inventory;
    // Only an inventory that was never loaded is started; one that is loading or ready is left
    // alone, so pressing OK repeatedly does not load it again.
    if (inv && d.settings.UseCodecInfo && inv->CurrentPhase() == InventoryService::Phase::NotLoaded) inv->StartLoad();
}

bool CMainWindow::CommandIsEnabled(int command) const {
    const Impl& d = *d_;
    const AnalysisState& state = d.driver.State();
    const FileQueue& q = state.queue;
    CommandContext c;
    c.fileOpened = state.bFileOpened != 0;
    // The play test is made only for the command that needs it, since this method runs for every
    // menu action on each monitor tick.
    if (c.fileOpened && command == kCmdPlay)
        if (const std::string* path = q.Current()) c.playable = PlayAllowed(*path, state.container.nContainerType);
    // Files waiting in later loads count too. With 2,500 files in loads of 1,000, the queue itself
    // cannot advance at its 1,000th file, but 1,500 more are waiting and the command stays
    // enabled.
    c.canAdvance = q.CanAdvance() || d.loads.HasMore();
    c.hasSeveral = q.HasSeveral();
    c.inventory = d.services.inventory != nullptr;
    c.optionsDialogs = d.services.options != nullptr;
    return CommandEnabled(command, c);
}

void CMainWindow::UpdateCommands() {
    for (auto& [command, action] : d_->actions) action->setEnabled(CommandIsEnabled(command));
}

void CMainWindow::OpenFiles() {
    // Done before the dialog opens, so cancelling it leaves the queue and the report alone but
    // does not bring the tip or the monitor back.
    d_->ClosePopups();
    std::optional<OpenSelection> selection = openDialog_(*this);
    if (!selection) return;
    std::vector<std::string> files = AcceptOpenSelection(*selection, d_->settings);
    if (files.empty()) return;
    // A walk still running would later put its own files in place of these, and loads left from an
    // earlier drop would follow once these are done. Both are dropped, but only after the user has
    // really chosen files.
    d_->walker.Stop();
    d_->loads.Reset({});
    d_->queue.LoadAndStart(files);
}

// Takes the report off the window without emptying the queue or the waiting loads, so the
// next-file command can still go on from there.
void CMainWindow::CloseReport() {
    d_->ClosePopups();
    d_->driver.State().bFileOpened = 0;
    setWindowTitle(QtText(d_->driver.AppTitle()));
    d_->driver.ResetReport(true);
}

// Only swaps the queue's content and analyses nothing; the caller takes the first file. A drop of
// 2,500 files with 1,000 to a load starts with 1,000, then this method brings in 1,000 and 500,
// and after that returns false.
bool CMainWindow::TakeNextLoad() {
    FileQueue& q = d_->queue.Queue();
    if (q.CanAdvance() || !d_->loads.HasMore()) return false;
    // The queue is done: the next load takes its place, before its first file.
    (void)d_->queue.Load(d_->loads.Next(kMaxQueuedFiles));
    // Position -1 lets the following advance land on index 0. Left at another position, the new
    // load's first file would not be the next one.
    q.nCurrent = -1;
    return true;
}

void CMainWindow::NextFile() {
    // The result does not matter: in mid-queue nothing is swapped and the queue simply advances,
    // and after a swap the same call takes the new load's first file.
    TakeNextLoad();
    d_->queue.NextFile();
}

void CMainWindow::ProcessAll(int mode) {
    TakeNextLoad();
    d_->queue.ProcessAll(mode);
}

// A tick that takes a new load does only that; its first file comes with a later tick. The batch
// mode is tested first so that a late tick of a stopped batch does not replace the finished queue.
void CMainWindow::OnBatchTick() {
    // A running batch goes on with the next load; the timer keeps running.
    if (d_->queue.Queue().nBatchMode != kBatchNone && TakeNextLoad()) return;
    d_->queue.OnBatchTimer();
    UpdateCommands();
}

// The services are polled rather than sending signals: each gets its tick first, and their state
// is read afterwards, so the window shows what this tick brought about.
void CMainWindow::OnMonitorTick() {
    // The screen's fit, the position and the volume come first.
    d_->monitor->Tick();
    if (d_->services.render) d_->services.render->Tick();
    if (d_->services.inventory) d_->services.inventory->Tick();
    ShowInventoryState();
    // The render progress runs one past the bar's end: the bar stays full.
    const int progress = d_->services.render ? d_->services.render->RenderProgress() : 0;
    // QProgressBar ignores a value outside its range. With a maximum of 100, a progress of 101
    // would leave the bar at its previous value, perhaps 99, instead of full.
    d_->widgets.renderProgress->setValue(std::min(progress, d_->widgets.renderProgress->maximum()));
    UpdateCommands();
}

// Swaps between a progress bar while loading and a text otherwise, hiding one before showing the
// other. Without an inventory service the state counts as not loaded with 0 records, which gives
// the idle text.
void CMainWindow::ShowInventoryState() {
    WindowWidgets& w = d_->widgets;
    InventoryService* inv = d_->services.inventory;
    InventoryService::Phase phase = inv ? inv->CurrentPhase() : InventoryService::Phase::NotLoaded;
    const int count = inv ? inv->Count() : 0;
    // Only a change is shown: the status bar's own messages stay up between.
    if (d_->shownPhase == static_cast<int>(phase) && d_->shownCount == count) return;
    // Remembered before drawing, because the loading branch returns early. While loading, each new
    // count differs from the last and moves the bar.
    d_->shownPhase = static_cast<int>(phase);
    d_->shownCount = count;
    if (phase == InventoryService::Phase::Loading) {
        w.inventoryStatus->hide();
        w.inventoryProgress->setRange(0, kInventoryCapacity);
        w.inventoryProgress->setValue(count);
        w.inventoryProgress->show();
        return;
    }
    w.inventoryProgress->hide();
    w.inventoryStatus->setText(phase == InventoryService::Phase::Ready
                                   ? QStringLiteral("Ready (%1 codecs loaded)").arg(count)
                                   : QtText(kInventoryIdleText));
    w.inventoryStatus->show();
}

void CMainWindow::ShowInventoryProgress() {
    ShowInventoryState();
    // Painted at once: the event loop does not run while an analysis waits.
    d_->widgets.inventoryStatus->repaint();
    d_->widgets.inventoryProgress->repaint();
}

void CMainWindow::LoadFromCommandLine(const std::vector<std::string>& args) {
    d_->queue.LoadFromCommandLine(args);
    UpdateCommands();
}

void CMainWindow::LoadDropped(const std::vector<std::string>& names) {
    // Closed even when the drop turns out to hold no local file.
    d_->ClosePopups();
    if (names.empty()) return;
    if (!AnyFolder(names)) {
        // Plain files need no walk, but one from an earlier drop may still be running and would
        // replace these files when it ends.
        d_->walker.Stop();
        QueueFiles(names);
        return;
    }
    statusBar()->showMessage(QStringLiteral("Reading the dropped folders..."));
    // The walker's callback only carries this pointer along and posts to qApp, not to the window,
    // which may no longer exist. The pointer is tested inside the posted function, on the thread
    // that also destroys the window, so it cannot become null between the test and its use.
    QPointer<CMainWindow> self(this);
    d_->walker.Start(names, [self](std::vector<std::string> files) {
        // Back on the user-interface thread; the window may be gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [self, files = std::move(files)]() mutable {
                if (!self) return;
                self->statusBar()->clearMessage();
                // Counted before the list is moved away, as the signal still needs the number
                // afterwards.
                int n = static_cast<int>(files.size());
                self->QueueFiles(std::move(files));
                Q_EMIT self->droppedFilesQueued(n);
            },
            Qt::QueuedConnection);
    });
}

void CMainWindow::QueueFiles(std::vector<std::string> files) {
    // Taken before the move below, which leaves files without its content; the message needs the
    // full number, not the size of the first load.
    const size_t total = files.size();
    // Replaces whatever an earlier drop left waiting; new drops are not added to the old ones.
    d_->loads.Reset(std::move(files));
    d_->queue.LoadAndStart(d_->loads.Next(kMaxQueuedFiles));
    // The report says how many files this load holds; the rest wait.
    if (d_->loads.HasMore())
        statusBar()->showMessage(
            QStringLiteral("%1 files dropped: queued in loads of %2, each taken up when the one before is done")
                .arg(total)
                .arg(kMaxQueuedFiles));
    UpdateCommands();
}

void CMainWindow::OpenLink(const QString& address) {
    std::string a = address.toStdString();
    switch (ClassifyLink(a)) {
    case LinkKind::LocalTip: {
        TipContent content;
        // Only the aspect topic has a text of its own; a local link to another topic shows a bare
        // question mark in a tip of default width.
        if (AddressHasTopic(a, "aspect")) {
            content = {std::string(AspectHelpText()), kTipWideWidth, {std::string(AspectHelpLink())}};
        } else {
            content = {"?", kTipDefaultWidth, {}};
        }
        d_->tips.ShowTip(content, QCursor::pos());
        break;
    }
    case LinkKind::Web:
        if (!QDesktopServices::openUrl(QUrl(address))) {
            QApplication::beep();
            ShowWarning(d_->messages, d_->driver.AppTitle(), "Can't open link");
        }
        break;
    case LinkKind::Application: {
        InventoryService* inv = d_->services.inventory;
        bool ready = inv && inv->CurrentPhase() == InventoryService::Phase::Ready;
        // The service is dereferenced only when a record comes back, so ApplicationRecord must
        // return none while ready is false. That is also the case where there is no service at
        // all.
        if (std::optional<int> record = ApplicationRecord(a, inv ? inv->Count() : 0, ready))
            inv->ShowFilterDetails(this, *record);
        break;
    }
    }
}

// With nothing saved, or with keeping turned off, the window stays at the size the constructor
// gave it.
void CMainWindow::RestorePlacement() {
    if (!d_->keepPlacement) return;
    if (std::optional<CAppSettings::WindowPlacement> p = d_->settings.LoadWindowPlacement())
        ApplyWindowPlacement(*this, *p);
}

void CMainWindow::closeEvent(QCloseEvent* event) {
    // Comes before the base class handles the event, so the placement is read while the window is
    // still up.
    Shutdown();
    QMainWindow::closeEvent(event);
}

// The timers stop first so that no tick reaches a service or the monitor during the steps that
// follow. Saving comes last and its results are ignored: a failed save does not keep the window
// from closing.
void CMainWindow::Shutdown() {
    if (d_->shutDown) return;
    d_->shutDown = true;
    d_->monitorTimer.stop();
    d_->batchTimer.stop();
    // A folder walk still running is stopped before anything it reports to
    // goes away.
    d_->walker.Stop();
    d_->tips.CloseTip(true);
    // The tests stop with the window and forget it.
    if (d_->services.render) {
        // Calls the service itself rather than Impl::CloseMonitor, which would return early when
        // no monitor is shown.
        d_->services.render->CloseMonitor();
    }
    if (!saveOnClose_) return;
    if (d_->keepPlacement) (void)d_->settings.SaveWindowPlacement(CurrentWindowPlacement(*this));
    (void)d_->settings.SaveSettings(false);
}

// Qt offers a key to the focused widget as ShortcutOverride before it tries shortcuts, and a text
// box that accepts it keeps the key. Returning true hides the offer from the box.
bool CMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The comparison includes the modifiers: F5 and Ctrl+F5 are separate entries, and Ctrl+C
        // matches none, so copying from a box still works.
        QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const Accelerator& acc : Accelerators())
            // Left unaccepted, the key goes on to the window's shortcut.
            if (acc.key == key) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// One local file among the addresses is enough to accept the drag; dropEvent then leaves out the
// others. A drop of two files and a web link gives LoadDropped two names.
void CMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
}

void CMainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> names;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) names.push_back(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    LoadDropped(names);
}

// The accessors below return references into Impl, valid only as long as the window.
CAnalysisDriver& CMainWindow::Driver() { return d_->driver; }
CResultFieldTable& CMainWindow::Fields() { return d_->fields; }
CFileQueueController& CMainWindow::Queue() { return d_->queue; }
const QueueLoads& CMainWindow::Loads() const { return d_->loads; }
const WindowWidgets& CMainWindow::Widgets() const { return d_->widgets; }
TipOwner& CMainWindow::Tips() { return d_->tips; }
TestMonitor& CMainWindow::Monitor() { return *d_->monitor; }
QWidget* CMainWindow::Control(int controlId) const { return FindControl(const_cast<CMainWindow*>(this), controlId); }
// Uses find, since operator[] would add a null action for an unknown command and UpdateCommands
// would then dereference it.
QAction* CMainWindow::Action(int command) const {
    auto it = d_->actions.find(command);
    return it == d_->actions.end() ? nullptr : it->second;
}
bool CMainWindow::WalkingFolders() const { return d_->walker.Running(); }

}  // namespace zimra
