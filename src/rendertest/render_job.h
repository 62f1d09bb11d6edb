// The framework's own render test on a thread of its own, and its hand-over
// to the window's tick.
//
// A job owns everything it works on (its graph, its path, its results),
// shared with its thread, which ends on its own and frees them; nobody joins
// it. The tick polls the job; a job that a new test or a new file replaced
// is abandoned: what it reports later is never read. A job that has not
// ended by its deadline reports failure ("timed out") and is abandoned, so
// no test can hold a batch or an export.
//
// A crash inside the test (on the job's thread or a streaming thread of its
// graph) is caught, recorded in the crash record (the first crash wins) and
// reported as the crashed state; the graph is then never touched again.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "platform/media/media_graph.h"
#include "platform/media/render_file.h"
#include "rendertest/chain_graph.h"
#include "rendertest/render_texts.h"

namespace zimra {

class CCodecInventory;

inline constexpr std::chrono::seconds kRenderTestDeadline{30};
// The chain texts' room, terminator included.
inline constexpr size_t kChainTextSize = 256;

// A job's state while it runs (nRenderState 2).
inline constexpr int kJobRunning = 2;

struct RenderJobReport {
    int state = kJobRunning;  // kRenderCrashedSeen, kRenderFailedSeen or kRenderSucceededSeen once ended
    media::HResult hr = media::kSOk;
    std::string videoFilters;
    std::string audioFilters;
    bool timedOut = false;
};

class RenderJob {
public:
    // Starts the test of `path`; `inventory` names the filters (may be null).
    static std::shared_ptr<RenderJob> Start(std::string path, ChainRendering rendering,
                                            std::shared_ptr<const CCodecInventory> inventory,
                                            std::chrono::milliseconds deadline = kRenderTestDeadline);
    ~RenderJob();

    // Without waiting: running (state 2) until the thread reports, or the
    // deadline passes (then failed, timed out, and the job is abandoned).
    RenderJobReport Poll();
    // Waits at most `bound` for the report.
    RenderJobReport Wait(std::chrono::milliseconds bound);
    // The rendered graph, prerolled, for playback; null unless the test
    // succeeded.
    std::shared_ptr<media::MediaGraph> Graph();
    // What reached the renderers so far: video frames, audio buffers.
    int64_t VideoFrames();
    int64_t AudioBuffers();

    // From now on nothing of this job is read; its thread ends on its own.
    void Abandon();
    bool Abandoned() const { return abandoned_.load(); }

    struct Shared;

private:
    explicit RenderJob(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> shared_;
    std::atomic<bool> abandoned_{false};
};

// Part of the framework's read-back as chain text: from the first renderer
// of the kind up its inputs, "(S)" for the source, "(R)" for the renderer,
// "(?)" where the feeding filter is not known, joined right to left with
// " --> "; at most 20 steps and kChainTextSize - 1 characters. Empty when
// there is no such renderer. Names are resolved against the inventory.
std::string RenderedChainText(const media::RenderFileResult& result, bool video, const CCodecInventory* inventory);

}  // namespace zimra
