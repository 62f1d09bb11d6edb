// The main window: the whole report of the current file, the menu through
// which every function is reached, the file queue's commands and timers,
// drops, help tips and the window's placement.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/open_dialog/open_dialog_model.h"
#include "app/desktop/play/play_command.h"
#include "app/desktop/services/desktop_services.h"

namespace zimra {

class CAnalysisDriver;
class CAppSettings;
class CCodecDataFile;
class CFileQueueController;
class CResultFieldTable;
class MessageSink;
class TestMonitor;
class TipOwner;
class QueueLoads;
struct WindowWidgets;

inline constexpr int kMonitorTimerId = 104;
inline constexpr int kMonitorIntervalMs = 50;
inline constexpr std::string_view kInventoryIdleText = "Codec information not loaded";

class CMainWindow : public QMainWindow {
    Q_OBJECT
public:
    CMainWindow(CAppSettings& settings, const CCodecDataFile& codecs, MessageSink& messages,
                DesktopServices services = {}, QWidget* parent = nullptr);
    ~CMainWindow() override;

    // The program's arguments after its name: files to queue and "-x".
    void LoadFromCommandLine(const std::vector<std::string>& args);
    // Dropped names, as a drop on the window gives them: folders are walked
    // on a worker thread, then the files are queued in loads of 1,000.
    void LoadDropped(const std::vector<std::string>& names);
    // A command of the menu (Command), as the menu or its shortcut runs it.
    void RunCommand(int command);
    bool CommandIsEnabled(int command) const;
    // Re-evaluates every command's enabling rule.
    void UpdateCommands();

    // Restores the saved placement (when the settings keep it).
    void RestorePlacement();
    // Whether closing saves the settings and the placement (not for a
    // screenshot run).
    void SetSaveOnClose(bool save) { saveOnClose_ = save; }
    // The Open dialog, replaceable by tests; by default the real dialog.
    using OpenDialogRunner = std::function<std::optional<OpenSelection>(CMainWindow&)>;
    void SetOpenDialogRunner(OpenDialogRunner runner) { openDialog_ = std::move(runner); }
    // The player hand-over, replaceable by tests.
    void SetUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    CAnalysisDriver& Driver();
    CResultFieldTable& Fields();
    CFileQueueController& Queue();
    const QueueLoads& Loads() const;
    const WindowWidgets& Widgets() const;
    TipOwner& Tips();
    // The test monitor, which the render tests play their graphs in.
    TestMonitor& Monitor();
    QWidget* Control(int controlId) const;
    QAction* Action(int command) const;
    // Whether a dropped folder is still being walked.
    bool WalkingFolders() const;
    // Draws the inventory's state now: the status text, or the progress bar
    // while it loads; also while an analysis holds the window waiting for it.
    void ShowInventoryProgress();

Q_SIGNALS:
    // A dropped folder's walk ended and its files were queued.
    void droppedFilesQueued(int count);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Impl;
    void BuildMenus();
    void ConnectControls();
    void OpenFiles();
    // What the window does after the settings dialog's OK: the tests of the
    // file shown begin again, and the inventory loads if it now may.
    void AfterSettingsOk();
    void CloseReport();
    // Replaces a finished queue with the next load; false when there is
    // none or the queue is not finished.
    bool TakeNextLoad();
    void NextFile();
    void ProcessAll(int mode);
    void OnBatchTick();
    void OnMonitorTick();
    void ShowInventoryState();
    void QueueFiles(std::vector<std::string> files);
    void OpenLink(const QString& address);
    void ShowNextFileMenu(const QPoint& at);
    void Shutdown();

    std::unique_ptr<Impl> d_;
    OpenDialogRunner openDialog_;
    UrlOpener openUrl_;
    bool saveOnClose_ = true;
};

}  // namespace zimra
