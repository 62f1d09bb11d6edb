/*
 * Drives one shared graph while keeping a play state and duration of its own. StartPlayback reads
 * the duration once, and Position and SeekTo scale by that stored value, so until then they give 0
 * and do nothing.
 */
#include "platform/media/playback.h"

#include <utility>

namespace zimra::media {

TestPlayback::TestPlayback(std::shared_ptr<MediaGraph> graph) : graph_(std::move(graph)) {}

TestPlayback::~TestPlayback() = default;

bool TestPlayback::StartPlayback() {
    if (!graph_) return false;
    duration_ = graph_->Duration();
    if (Failed(graph_->Run())) return false;
    playState_ = kPlayRunning;
    return true;
}

bool TestPlayback::StopPlayback() {
    playState_ = kPlayStopped;
    if (!graph_) return true;
    if (Failed(graph_->Stop()) || Failed(graph_->GetState(kStateWait))) return false;
    graph_.reset();
    return true;
}

bool TestPlayback::Pause() {
    if (!graph_ || Failed(graph_->Pause())) return false;
    playState_ = kPlayPaused;
    return true;
}

bool TestPlayback::Play() {
    if (!graph_ || Failed(graph_->Run())) return false;
    playState_ = kPlayRunning;
    return true;
}

void TestPlayback::TogglePause() {
    if (playState_ == kPlayRunning) (void)Pause();
    else (void)Play();
}

void TestPlayback::StopAndRewind() {
    if (!graph_) return;
    (void)graph_->Stop();
    if (playState_ == kPlayPaused || playState_ == kPlayRunning) {
        (void)graph_->SetPosition(0, false);
        // Set before the pause, so that a pause that fails leaves the state at stopped; one that
        // succeeds makes it paused.
        playState_ = kPlayStopped;
        (void)Pause();
    }
}

int TestPlayback::Position() {
    if (!graph_ || duration_ <= 0) return 0;
    const int64_t now = graph_->Position();
    if (now <= 0) return 0;
    // Multiplying first keeps the fraction: 25,000,000 of 100,000,000 units gives 256, whereas
    // dividing first would give 0 until the end is reached. The limit covers a graph that runs
    // past its duration.
    const int64_t p = now * kPositionScale / duration_;
    return static_cast<int>(p > kPositionScale ? kPositionScale : p);
}

void TestPlayback::SeekTo(int position) {
    if (!graph_ || duration_ <= 0) return;
    if (position < 0) position = 0;
    if (position > kPositionScale) position = kPositionScale;
    (void)graph_->SetPosition(duration_ * position / kPositionScale, true);
}

void TestPlayback::SetVolume(long volume) {
    if (graph_) graph_->SetVolume(volume);
}

}  // namespace zimra::media
