// The render tests' playback as the test monitor drives it, and the video
// renderer's frames painted on the test screen.
#pragma once

#include <QImage>
#include <functional>
#include <memory>

#include "app/desktop/monitor/monitor_playback.h"
#include "platform/media/renderers.h"

namespace zimra {

namespace media {
class TestPlayback;
}

class VideoScreen;

class GraphMonitorPlayback : public MonitorPlayback {
public:
    // The playback is looked up at each call: the render tests may replace
    // or drop it at any time (none: the calls do nothing).
    using Current = std::function<media::TestPlayback*()>;
    explicit GraphMonitorPlayback(Current current) : current_(std::move(current)) {}
    // A playback that stays for as long as the monitor shows it.
    explicit GraphMonitorPlayback(media::TestPlayback& playback) : current_([p = &playback] { return p; }) {}
    PlayState State() const override;
    bool Play() override;
    bool Pause() override;
    bool StopAndRewind() override;
    int Position() override;
    void SeekTo(int position) override;
    int64_t Duration() override;
    void SetVolume(int level) override;

private:
    Current current_;
};

// The frame as an image over its own pixels (kept alive by the image); null
// when the frame's size and stride do not describe its pixels.
QImage ImageOfFrame(const std::shared_ptr<const media::VideoFrame>& frame);

// The video renderer's callback that shows every frame on `screen`. Safe on
// any streaming thread, also after the screen is gone (frames are then
// dropped).
media::VideoFrameCallback PaintOnScreen(VideoScreen& screen);

}  // namespace zimra
