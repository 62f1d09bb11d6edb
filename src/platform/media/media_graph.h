// A filter graph as a GStreamer pipeline: its name ("FilterGraph %08x pid
// %08x"), the bus, the guarded streaming threads, and the graph-wide calls
// that playback makes (run, pause, stop, state, duration, position, seeking,
// volume). Every call that waits for GStreamer has a bound.
//
// The bus is read by a synchronous handler: the graph records the end of
// the stream, the first error, missing plugins and the end of each state
// change, and nobody needs a main loop. A fault in codec code on one of the
// graph's streaming threads ends that thread only; the graph then counts as
// crashed, calls no more of GStreamer and is never shut down (the thread
// that crashed may have held its locks): its pipeline is left allocated.
//
// Times are in 100 ns units, as the system's callers count them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/crash/intercept.h"
#include "platform/media/media_result.h"

typedef struct _GstElement GstElement;
typedef struct _GstTaskPool GstTaskPool;
typedef struct _GstMessage GstMessage;

namespace zimra::media {

// Bounds of the waits.
inline constexpr std::chrono::milliseconds kStateWait{2000};    // GetState of a stop
inline constexpr std::chrono::milliseconds kPrerollWait{3000};  // a duration or seek below PAUSED
inline constexpr std::chrono::milliseconds kSeekWait{2000};     // a flushing seek's preroll

// What ended a wait for the graph.
enum class GraphEnd { None, EndOfStream, Error, Crashed, TimedOut };

// The framework's states (GstState values).
enum class GraphState { VoidPending = 0, Null = 1, Ready = 2, Paused = 3, Playing = 4 };

class MediaGraph {
public:
    // A new empty graph; null when the media framework cannot start. The
    // crash handler (optional) runs on the crashed thread, outside the guard,
    // and has returned before the graph counts as crashed: whoever WaitForEnd
    // or Crashed() tells of the crash finds the handler's work done.
    static std::shared_ptr<MediaGraph> Create(std::function<void(const CrashInfo&)> onCrash = {});
    ~MediaGraph();
    MediaGraph(const MediaGraph&) = delete;
    MediaGraph& operator=(const MediaGraph&) = delete;

    GstElement* Pipeline() const { return pipeline_; }
    const std::string& Name() const { return name_; }

    // The state changes; asynchronous changes count as success. E_FAIL when
    // the change failed or the graph crashed.
    HResult Run();
    HResult Pause();
    HResult Stop();  // to READY
    // The state once pending changes ended, waiting at most `timeout`:
    // S_OK, or E_FAIL when a change failed or is still under way.
    HResult GetState(std::chrono::milliseconds timeout, GraphState* state = nullptr);

    // 0 when unknown. Below PAUSED the graph first prerolls (kPrerollWait)
    // and then goes back to the state it was in.
    int64_t Duration();
    // -1 when unknown.
    int64_t Position();
    // A flushing seek (to the key frame before it when asked). Below PAUSED
    // the position is kept and applied when the graph reaches PAUSED.
    HResult SetPosition(int64_t position, bool keyFrame);

    // Every audio renderer's volume, in hundredths of a decibel (-10000 to 0).
    void SetVolume(long volume);

    // Buffers that reached the graph's video renderers (frames), or its
    // audio renderers, so far.
    int64_t RenderedBuffers(bool video) const;

    // Waits at most `bound` for the end of the stream, an error or a crash.
    GraphEnd WaitForEnd(std::chrono::milliseconds bound);
    // Waits at most `bound` for the graph to reach PAUSED or PLAYING with
    // every sink prerolled (ASYNC_DONE), or for an error or crash before.
    GraphEnd WaitForPreroll(std::chrono::milliseconds bound);
    // What happened so far, without waiting.
    bool EndOfStream() const;
    bool Crashed() const;
    CrashInfo CrashDetails() const;
    // The first error's message and the element that posted it; empty when none.
    std::string ErrorText() const;
    std::string ErrorSource() const;
    // What the first error was about: the type of the data not found, no
    // decoder for it, or anything else (None when there was no error).
    enum class ErrorKind { None, TypeNotFound, CodecNotFound, Other };
    ErrorKind FirstErrorKind() const;
    // The descriptions of the missing plugins GStreamer asked for.
    std::vector<std::string> MissingPlugins() const;
    // Calls from the streaming threads that the bus handler gives the pool.
    GstTaskPool* TaskPool() const { return pool_; }

    // What the bus handler and the streaming threads' crash handler record;
    // shared with them, since a crashed pipeline outlives its graph object.
    struct Events;

private:
    MediaGraph() = default;
    bool Alive() const;
    void ApplyPendingSeek();

    GstElement* pipeline_ = nullptr;
    GstTaskPool* pool_ = nullptr;
    std::string name_;
    std::shared_ptr<Events> events_;
    int64_t pendingSeek_ = -1;
    bool pendingKeyFrame_ = false;
};

}  // namespace zimra::media
