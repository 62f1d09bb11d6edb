// The test screen: paints the latest video frame that a playback handed it,
// scaled into the screen less 3 pixels on every side with the frame's own
// aspect kept. Frames may come from any thread (a streaming thread's
// callback); painting happens on the user-interface thread.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>

namespace zimra {

class VideoScreen : public QWidget {
    Q_OBJECT
public:
    explicit VideoScreen(QWidget* parent = nullptr);
    ~VideoScreen() override;

    // The way in for frames from threads that may outlive the screen: once
    // the screen is gone, frames are dropped.
    class Gate {
    public:
        explicit Gate(VideoScreen* screen) : screen_(screen) {}
        void Present(QImage frame);
        void Close();

    private:
        std::mutex mutex_;
        VideoScreen* screen_;
    };
    std::shared_ptr<Gate> FrameGate() const { return gate_; }

    // Takes a frame to show (any thread). The image must own its pixels.
    void PresentFrame(QImage frame);
    // Drops the frame shown: the screen is black again.
    void Clear();

    // Frames handed over and frames painted since the screen was made.
    int FramesPresented() const { return presented_.load(); }
    int FramesPainted() const { return painted_; }
    // The frame painted last (null before any).
    QImage LastFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<Gate> gate_;
    mutable std::mutex mutex_;
    QImage frame_;  // under mutex_
    std::atomic<bool> updatePending_{false};
    std::atomic<int> presented_{0};
    int painted_ = 0;
    QImage lastPainted_;
};

}  // namespace zimra
