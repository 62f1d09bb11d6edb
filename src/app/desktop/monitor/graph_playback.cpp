#include "app/desktop/monitor/graph_playback.h"

#include "app/desktop/main_window/control_ids.h"
#include "app/desktop/monitor/video_screen.h"
#include "platform/media/playback.h"

namespace zimra {

// The seek slider counts in the playback's position units.
static_assert(media::kPositionScale == kSeekRange);

PlayState GraphMonitorPlayback::State() const {
    switch (playback_.PlayState()) {
    case media::kPlayRunning: return PlayState::Running;
    case media::kPlayPaused: return PlayState::Paused;
    default: return PlayState::Stopped;
    }
}

bool GraphMonitorPlayback::Play() { return playback_.Play(); }
bool GraphMonitorPlayback::Pause() { return playback_.Pause(); }

bool GraphMonitorPlayback::StopAndRewind() {
    playback_.StopAndRewind();
    return true;
}

int GraphMonitorPlayback::Position() { return playback_.Position(); }
void GraphMonitorPlayback::SeekTo(int position) { playback_.SeekTo(position); }
int64_t GraphMonitorPlayback::Duration() { return playback_.Duration(); }
void GraphMonitorPlayback::SetVolume(int level) { playback_.SetVolume(level); }

QImage ImageOfFrame(std::shared_ptr<const media::VideoFrame> frame) {
    if (!frame || frame->width < 1 || frame->height < 1 || frame->stride < frame->width * 4 ||
        frame->pixels.size() < static_cast<size_t>(frame->stride) * static_cast<size_t>(frame->height))
        return {};
    // B, G, R, unused is Format_RGB32 on this little-endian machine. The
    // image keeps the frame alive until its last copy goes.
    auto* keep = new std::shared_ptr<const media::VideoFrame>(frame);
    return QImage(
        frame->pixels.data(), frame->width, frame->height, frame->stride, QImage::Format_RGB32,
        [](void* p) { delete static_cast<std::shared_ptr<const media::VideoFrame>*>(p); }, keep);
}

media::VideoFrameCallback PaintOnScreen(VideoScreen& screen) {
    std::shared_ptr<VideoScreen::Gate> gate = screen.FrameGate();
    return [gate](std::shared_ptr<const media::VideoFrame> frame) {
        QImage image = ImageOfFrame(std::move(frame));
        if (!image.isNull()) gate->Present(std::move(image));
    };
}

}  // namespace zimra
