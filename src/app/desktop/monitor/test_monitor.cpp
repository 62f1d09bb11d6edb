/*
 * Connects the buttons and sliders to the attached MonitorPlayback and copies the graph's state
 * back into them. A press sends a command to playback_, then ShowTransportState reads the state
 * back, so the lit button shows what the graph did, not what was asked. SetMonitorMode picks the
 * visible widgets and leaves the fitting to the next Tick. playback_ is borrowed, so its owner
 * must call SetPlayback(nullptr) before destroying it.
 */
#include "app/desktop/monitor/test_monitor.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

#include "app/desktop/main_window/window_widgets.h"
#include "app/desktop/monitor/audio_picture.h"
#include "app/desktop/monitor/monitor_geometry.h"
#include "app/desktop/monitor/video_screen.h"
#include "platform/media/playback.h"

namespace zimra {

namespace {
constexpr int kVolumeMiddle = 5000;
}  // namespace

TestMonitor::TestMonitor(MonitorWidgets& widgets, QStackedWidget* place, QLabel* title, QObject* parent)
    : QObject(parent), w_(widgets), place_(place), title_(title) {
    connect(w_.play, &QPushButton::clicked, this, &TestMonitor::PlayPressed);
    connect(w_.stop, &QPushButton::clicked, this, &TestMonitor::StopPressed);
    connect(w_.pause, &QPushButton::clicked, this, &TestMonitor::PausePressed);
    connect(w_.close, &QPushButton::clicked, this, &TestMonitor::closeRequested);
    // While this is set, Tick leaves the slider alone, or the handle would jump back under the
    // user's hand. The release seeks once.
    connect(w_.seek, &QSlider::sliderPressed, this, [this] { cueDragging_ = true; });
    connect(w_.seek, &QSlider::sliderReleased, this, [this] {
        cueDragging_ = false;
        if (playback_) playback_->SeekTo(w_.seek->value());
    });
    // A click on the groove or a key moves the slider by a step: that seeks
    // too, or the next tick would put the slider back.
    connect(w_.seek, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove || cueDragging_ || !playback_) return;
        // Qt emits actionTriggered after the slider's position has moved but before its value
        // follows, so value() would still give the old place here.
        playback_->SeekTo(w_.seek->sliderPosition());
    });
    w_.frameArea->installEventFilter(this);
    SetMonitorMode(false, false, false);
    ShowTransportState();
}

VideoScreen& TestMonitor::Screen() const { return *w_.screen; }

void TestMonitor::SetMonitorMode(bool monitor, bool video, bool audio, uint32_t videoWidth, uint32_t videoHeight) {
    monitor_ = monitor;
    video_ = monitor && video;
    audio_ = monitor && audio;
    aspect_ = MonitorAspect(monitor, video, videoWidth, videoHeight, w_.frameArea->width(), w_.frameArea->height());
    // The next Tick takes this from 1 to 0 and fits once. Several mode changes before that tick
    // cost a single fit.
    fitCountdown_ = 1;
    for (QWidget* c :
         {static_cast<QWidget*>(w_.play), static_cast<QWidget*>(w_.stop), static_cast<QWidget*>(w_.pause),
          static_cast<QWidget*>(w_.close), static_cast<QWidget*>(w_.seek), static_cast<QWidget*>(w_.seekLabel)})
        c->setVisible(monitor);
    w_.volume->setVisible(audio_);
    w_.volumeLabel->setVisible(audio_);
    w_.screen->setVisible(video_);
    // The audio picture stands in for the screen, so it shows for sound alone and gives way as
    // soon as there is video.
    w_.audioPicture->setVisible(audio_ && !video_);
    if (!video_) w_.screen->Clear();
    if (place_) place_->setCurrentIndex(monitor ? 1 : 0);
    if (title_) title_->setText(monitor ? QStringLiteral("Test Monitor") : QStringLiteral("Container"));
    w_.volume->setValue(kVolumeMiddle);
}

void TestMonitor::SetPlayback(MonitorPlayback* playback) {
    playback_ = playback;
    cueDragging_ = false;
    // Moving the slider from code does not seek: only a release or a user action is connected to
    // SeekTo.
    w_.seek->setValue(0);
    w_.seek->setEnabled(playback && playback->Duration() > 0);
    ShowTransportState();
}

void TestMonitor::Tick() {
    if (fitCountdown_ > 0 && --fitCountdown_ == 0) Fit();
    if (playback_) {
        if (!cueDragging_) w_.seek->setValue(playback_->Position());
        // The slider has no signal connected for volume. Its value is sent at each tick, which
        // also brings a newly attached graph to the slider's level.
        playback_->SetVolume(static_cast<int>(media::VolumeOfTrackbar(w_.volume->value())));
    }
    ShowTransportState();
}

void TestMonitor::Fit() {
    const QWidget* area = w_.frameArea;
    std::optional<ScreenRect> r = FitScreen({0, 0, area->width(), area->height()}, aspect_);
    w_.audioPicture->setGeometry(area->rect());
    // With no rectangle to fit, the screen keeps its last geometry. The audio picture needs no
    // aspect and has already been given the whole area.
    if (!r) return;
    w_.screen->setGeometry(static_cast<int>(r->x), static_cast<int>(r->y), static_cast<int>(r->width),
                           static_cast<int>(r->height));
}

bool TestMonitor::eventFilter(QObject* watched, QEvent* event) {
    // A resized monitor moves the video at once.
    if (watched == w_.frameArea && event->type() == QEvent::Resize) Fit();
    return QObject::eventFilter(watched, event);
}

void TestMonitor::PlayPressed() {
    if (playback_) (void)playback_->Play();
    ShowTransportState();
}

void TestMonitor::StopPressed() {
    if (playback_) (void)playback_->StopAndRewind();
    if (playback_ && !cueDragging_) w_.seek->setValue(playback_->Position());
    ShowTransportState();
}

void TestMonitor::PausePressed() {
    if (playback_) {
        // Pause works as a toggle: a running graph pauses, a paused or stopped one plays.
        if (playback_->State() == PlayState::Running) (void)playback_->Pause();
        else (void)playback_->Play();
    }
    ShowTransportState();
}

// Called after each command as well as each tick, because a checkable button flips itself when
// clicked and must be set back to the graph's real state.
void TestMonitor::ShowTransportState() {
    const bool has = playback_ != nullptr;
    const PlayState state = has ? playback_->State() : PlayState::Stopped;
    // The buttons show which state the graph is in: play lit while it runs,
    // pause lit while it is paused.
    w_.play->setEnabled(has);
    w_.stop->setEnabled(has);
    w_.pause->setEnabled(has);
    w_.play->setChecked(has && state == PlayState::Running);
    w_.pause->setChecked(has && state == PlayState::Paused);
}

}  // namespace zimra
