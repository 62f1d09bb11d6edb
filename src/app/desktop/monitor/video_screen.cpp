#include "app/desktop/monitor/video_screen.h"

#include <QPainter>

#include "app/desktop/monitor/monitor_geometry.h"

namespace zimra {

VideoScreen::VideoScreen(QWidget* parent) : QWidget(parent), gate_(std::make_shared<Gate>(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

VideoScreen::~VideoScreen() { gate_->Close(); }

void VideoScreen::Gate::Present(QImage frame) {
    std::lock_guard lock(mutex_);
    if (screen_) screen_->PresentFrame(std::move(frame));
}

void VideoScreen::Gate::Close() {
    std::lock_guard lock(mutex_);
    screen_ = nullptr;
}

void VideoScreen::PresentFrame(QImage frame) {
    if (frame.isNull()) return;
    {
        std::lock_guard lock(mutex_);
        frame_ = std::move(frame);
    }
    ++presented_;
    // One repaint asked at a time: a fast stream does not flood the event
    // queue, and the repaint shows the newest frame.
    if (!updatePending_.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
}

void VideoScreen::Clear() {
    {
        std::lock_guard lock(mutex_);
        frame_ = QImage();
    }
    update();
}

QImage VideoScreen::LastFrame() const { return lastPainted_; }

void VideoScreen::paintEvent(QPaintEvent*) {
    updatePending_ = false;
    QImage frame;
    {
        std::lock_guard lock(mutex_);
        frame = frame_;  // shared, not copied
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (frame.isNull() || frame.width() < 1 || frame.height() < 1) return;
    const ScreenRect inside = VideoInside({0, 0, width(), height()});
    // The screen is fitted to the file's aspect; the frame keeps its own
    // within it when the two differ (an unknown or wrong stated size).
    const int64_t aspect = int64_t{frame.width()} * 1000 / frame.height();
    std::optional<ScreenRect> target = FitScreen(inside, aspect);
    if (!target) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(static_cast<int>(target->x), static_cast<int>(target->y), static_cast<int>(target->width),
                      static_cast<int>(target->height)),
                frame);
    ++painted_;
    lastPainted_ = frame;
}

}  // namespace zimra
