// What the window asks of the parts that other layers bring: the codec
// inventory (its loading state, lists and reload), the render tests, and the
// settings and export dialogs. A part that is absent leaves its commands
// disabled and its controls in their idle state.
#pragma once

#include <functional>

class QPoint;
class QWidget;

namespace zimra {

class CodecChainSearch;
class RenderTests;
class ReportSink;

class InventoryService {
public:
    enum class Phase { NotLoaded, Loading, Ready };
    virtual ~InventoryService() = default;
    virtual Phase CurrentPhase() const = 0;
    // Records collected so far (the progress bar while loading, the count of
    // the ready text).
    virtual int Count() const = 0;
    // The 50 ms tick: the preload countdown and the end of a load.
    virtual void Tick() = 0;
    virtual void Reload() = 0;
    // Starts a load when none exists yet (the settings switched codec
    // interaction on).
    virtual void StartLoad() = 0;
    virtual void ShowCodecList(QWidget* owner) = 0;
    virtual void ShowMediaTypes(QWidget* owner) = 0;
    // The chain search that answers the codec status; none until loaded.
    virtual CodecChainSearch* Chains() = 0;
    // The filter details of inventory record `record` (from a help link).
    virtual void ShowFilterDetails(QWidget* owner, int record) = 0;
};

// The render progress grows by one a tick up to this (the bar shows 0 to 100).
inline constexpr int kRenderProgressEnd = 101;

class RenderTestService {
public:
    virtual ~RenderTestService() = default;
    // The driver's hooks: prepare the tests of each new file.
    virtual RenderTests& Tests() = 0;
    // Render test button `index` (the report sink's index) was pressed.
    virtual void OnRenderButton(int index) = 0;
    // The 50 ms tick: the render monitor.
    virtual void Tick() = 0;
    // Ticks the framework's render test has been running, 0 to
    // kRenderProgressEnd (the render progress bar; 0 when none runs).
    virtual int RenderProgress() const { return 0; }
    // The settings changed while a file is shown: its tests begin again, so
    // that a change of codec interaction shows at once.
    virtual void RestartTests() = 0;
    // The window's report sink (the render pane and the buttons), what runs
    // the current file's export that waited for a render test, and the
    // owner of the service's dialogs.
    virtual void Attach(ReportSink&, std::function<void()>, QWidget*) {}
    // The render pane's context menu for its line `line` (-1: none), at
    // `globalPos`.
    virtual void ShowPaneMenu(int /*line*/, const QPoint& /*globalPos*/) {}
    // The test monitor's close button (and the Open command or a drop while
    // the monitor is shown): the tests stop and their graphs go.
    virtual void CloseMonitor() {}
};

class OptionsDialogs {
public:
    virtual ~OptionsDialogs() = default;
    // True when the dialog was closed with OK.
    virtual bool ShowSettings(QWidget* owner) = 0;
    virtual void ShowExportSetup(QWidget* owner) = 0;
};

struct DesktopServices {
    InventoryService* inventory = nullptr;
    RenderTestService* render = nullptr;
    OptionsDialogs* options = nullptr;
};

}  // namespace zimra
