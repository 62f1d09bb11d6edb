// The test monitor: the video screen fitted to the picture's aspect, the
// transport buttons, the seek and volume sliders, and the 50 ms tick that
// keeps them up to date with the test graph that plays. It takes the
// container pane's place while a test plays.
#pragma once

#include <QObject>
#include <cstdint>

#include "app/desktop/monitor/monitor_playback.h"

class QLabel;
class QStackedWidget;

namespace zimra {

struct MonitorWidgets;
class VideoScreen;

class TestMonitor : public QObject {
    Q_OBJECT
public:
    // `place` holds the container pane (page 0) and the monitor (page 1);
    // `title` is the pane title above it.
    TestMonitor(MonitorWidgets& widgets, QStackedWidget* place, QLabel* title, QObject* parent = nullptr);

    // Shows the monitor (with the screen for video, the volume for audio) or
    // the container pane. The video's stated size gives the screen's aspect;
    // 0 for unknown. The volume slider goes back to its middle.
    void SetMonitorMode(bool monitor, bool video, bool audio, uint32_t videoWidth = 0, uint32_t videoHeight = 0);
    bool InMonitorMode() const { return monitor_; }

    // The test graph the controls drive, or none; not owned. The seek slider
    // is enabled only when the graph knows its duration.
    void SetPlayback(MonitorPlayback* playback);
    MonitorPlayback* Playback() const { return playback_; }
    VideoScreen& Screen() const;

    // The 50 ms tick: the screen's fit when asked, the seek slider from the
    // graph's position (unless the user drags it), the volume from the
    // volume slider, the transport buttons' looks.
    void Tick();

    // The aspect the screen is fitted to (width × 1000 / height).
    int64_t Aspect() const { return aspect_; }
    bool CueDragging() const { return cueDragging_; }

Q_SIGNALS:
    // The close button: the owner stops the tests and restores the pane.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fit();
    void PlayPressed();
    void StopPressed();
    void PausePressed();
    void ShowTransportState();

    MonitorWidgets& w_;
    QStackedWidget* place_;
    QLabel* title_;
    MonitorPlayback* playback_ = nullptr;
    bool monitor_ = false;
    bool video_ = false;
    bool audio_ = false;
    bool cueDragging_ = false;
    int fitCountdown_ = 0;
    int64_t aspect_ = 1000;
};

}  // namespace zimra
