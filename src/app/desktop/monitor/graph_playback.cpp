/*
 * Forwards the monitor's commands to the current test playback and, separately, turns the
 * renderer's frames into images for the test screen. Each command fetches the playback anew and
 * keeps no pointer afterwards; without one, the state is stopped, numbers are 0 and commands
 * return false or do nothing.
 */
#include "app/desktop/monitor/graph_playback.h"

#include "app/desktop/main_window/control_ids.h"
#include "app/desktop/monitor/video_screen.h"
#include "platform/media/playback.h"

namespace zimra {

// The seek slider counts in the playback's position units.
static_assert(media::kPositionScale == kSeekRange);

PlayState GraphMonitorPlayback::State() const {
    media::TestPlayback* p = current_();
    switch (p ? p->PlayState() : media::kPlayStopped) {
    case media::kPlayRunning: return PlayState::Running;
    case media::kPlayPaused: return PlayState::Paused;
    default: return PlayState::Stopped;
    }
}

bool GraphMonitorPlayback::Play() {
    media::TestPlayback* p = current_();
    return p && p->Play();
}

bool GraphMonitorPlayback::Pause() {
    media::TestPlayback* p = current_();
    return p && p->Pause();
}

// True tells that there was a playback to stop, not how the stop went.
bool GraphMonitorPlayback::StopAndRewind() {
    media::TestPlayback* p = current_();
    if (p) p->StopAndRewind();
    return p != nullptr;
}

int GraphMonitorPlayback::Position() {
    media::TestPlayback* p = current_();
    return p ? p->Position() : 0;
}

void GraphMonitorPlayback::SeekTo(int position) {
    if (media::TestPlayback* p = current_()) p->SeekTo(position);
}

int64_t GraphMonitorPlayback::Duration() {
    media::TestPlayback* p = current_();
    return p ? p->Duration() : 0;
}

void GraphMonitorPlayback::SetVolume(int level) {
    if (media::TestPlayback* p = current_()) p->SetVolume(level);
}

// A pixel takes 4 bytes: a 640 by 480 frame needs a stride of at least 2560 and, at that stride,
// 1228800 bytes.
QImage ImageOfFrame(const std::shared_ptr<const media::VideoFrame>& frame) {
    if (!frame || frame->width < 1 || frame->height < 1 || frame->stride < frame->width * 4 ||
        frame->pixels.size() < static_cast<size_t>(frame->stride) * static_cast<size_t>(frame->height))
        return {};
    // B, G, R, unused is Format_RGB32 on this little-endian machine. The
    // image keeps the frame alive until its last copy goes.
    auto* keep = new std::shared_ptr<const media::VideoFrame>(frame);
    // The pixels are passed as const data, so writing to the image makes a copy first and leaves
    // the shared frame unchanged.
    return QImage(
        frame->pixels.data(), frame->width, frame->height, frame->stride, QImage::Format_RGB32,
        [](void* p) { delete static_cast<std::shared_ptr<const media::VideoFrame>*>(p); }, keep);
}

// The callback holds the gate and not the screen, so it never touches a screen that may already be
// destroyed.
media::VideoFrameCallback PaintOnScreen(VideoScreen& screen) {
    std::shared_ptr<VideoScreen::Gate> gate = screen.FrameGate();
    return [gate](const std::shared_ptr<const media::VideoFrame>& frame) {
        QImage image = ImageOfFrame(frame);
        if (!image.isNull()) gate->Present(std::move(image));
    };
}

}  // namespace zimra
