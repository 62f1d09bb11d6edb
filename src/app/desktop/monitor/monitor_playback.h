// What the test monitor asks of a test graph that plays in it. The render
// tests' playback implements it; the monitor never owns it.
#pragma once

#include <cstdint>

namespace zimra {

enum class PlayState { Stopped, Paused, Running };

class MonitorPlayback {
public:
    virtual ~MonitorPlayback() = default;
    virtual PlayState State() const = 0;
    // Each true when the graph took the command.
    virtual bool Play() = 0;
    virtual bool Pause() = 0;
    // Stops, goes back to the start and pauses there, so that the first frame
    // shows.
    virtual bool StopAndRewind() = 0;
    // Position and seeking in 1/1024 of the duration (0 when it is unknown).
    virtual int Position() = 0;
    virtual void SeekTo(int position) = 0;
    // The duration in 100 ns units; 0 when unknown.
    virtual int64_t Duration() = 0;
    // -10,000 (silent) to 0 (full).
    virtual void SetVolume(int level) = 0;
};

}  // namespace zimra
