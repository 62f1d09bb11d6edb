// Playback of a test graph, as the test monitor drives it: start and stop,
// pause and play, stop and rewind (which shows the first frame), the
// position in 1/1024 of the duration, seeking there, the volume.
//
// The graph's renderers are the layer's own (renderers.h): the monitor gets
// the video through the video renderer's frame callback, given when the
// graph was built. All calls are made from one thread (the window's); each
// waits at most the bounds of media_graph.h.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/media_graph.h"

namespace zimra::media {

// nPlayState.
inline constexpr int kPlayStopped = 0;
inline constexpr int kPlayPaused = 1;
inline constexpr int kPlayRunning = 2;

// The position scale: positions run from 0 to kPositionScale over the duration.
inline constexpr int kPositionScale = 1024;

class TestPlayback {
public:
    // Plays `graph` (shared: DirectShow's own test lends its graph).
    explicit TestPlayback(std::shared_ptr<MediaGraph> graph);
    ~TestPlayback();
    TestPlayback(const TestPlayback&) = delete;
    TestPlayback& operator=(const TestPlayback&) = delete;

    // Takes the duration (0 when unknown) and runs the graph; true when the
    // run succeeded (the state is then running).
    bool StartPlayback();
    // Stops the graph and lets it go: false when it would not stop within
    // kStateWait ("Unable to properly shutdown the movie"); the graph is
    // then kept. Without a graph it succeeds at once.
    bool StopPlayback();

    bool Pause();
    bool Play();
    // Running -> pause, otherwise run.
    void TogglePause();
    // Stop; when it was paused or running, back to the start and paused, so
    // that the first frame shows.
    void StopAndRewind();

    // 0 .. kPositionScale; 0 when the duration is unknown.
    int Position();
    void SeekTo(int position);
    // -10000 (silence) to 0 (full).
    void SetVolume(long volume);

    int PlayState() const { return playState_; }
    // In 100 ns units, 0 when unknown.
    int64_t Duration() const { return duration_; }
    MediaGraph* Graph() const { return graph_.get(); }

private:
    std::shared_ptr<MediaGraph> graph_;
    int playState_ = kPlayStopped;
    int64_t duration_ = 0;
};

// The volume trackbar (0 to 10000) to a level L (0 to 10000) on the curve
// that gives the lower half of the bar finer steps; the volume is L - 10000.
constexpr int VolumeLevelOfTrackbar(int p) {
    if (p < 0) p = 0;
    if (p > 10000) p = 10000;
    if (p < 2500) return 2 * p;
    if (p < 5000) return p + 2500;
    if (p < 7500) return (1500 * p - 7500000) / 2500 + 7500;
    return (1000 * p - 7500000) / 2500 + 9000;
}
constexpr long VolumeOfTrackbar(int p) { return VolumeLevelOfTrackbar(p) - 10000L; }

}  // namespace zimra::media
