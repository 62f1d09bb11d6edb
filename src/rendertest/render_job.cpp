/*
 * Runs a render test on a detached thread and hands its outcome to the polling side through a
 * block that both hold. Start sets the deadline, spawns the thread and returns the handle; the
 * thread renders under crash interception, turns the result into a state and chain texts, and
 * publishes them with the graph under the mutex. Poll and Wait read that block or, once the
 * deadline has passed without a report, return a timed-out failure and abandon the job. Graph and
 * the two counters serve playback afterwards and yield nothing for an abandoned job.
 */
#include "rendertest/render_job.h"

#include <condition_variable>
#include <thread>

#include "inventory/codec_inventory.h"
#include "inventory/inventory_lookups.h"
#include "platform/crash/crash_record.h"
#include "platform/crash/intercept.h"
#include "rendertest/render_texts.h"

namespace zimra {

// Owned jointly by the handle and the thread, so the last to let go frees it. The mutex guards
// done, report and graph; deadline is set before the thread starts and does not change after.
struct RenderJob::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    RenderJobReport report;
    std::shared_ptr<media::MediaGraph> graph;
    std::chrono::steady_clock::time_point deadline;
};

namespace {

// Bounds the walk: upstream indices that form a loop would never reach a source.
constexpr int kMaxWalk = 20;

// The lookup works on a local entry and its other results are dropped; only the name the entry
// holds afterwards counts. Without an inventory or a factory the filter's own name stands.
std::string NameOf(const media::RenderedFilter& f, const CCodecInventory* inventory) {
    if (!inventory || f.factory.empty()) return f.name;
    ChainFilterEntry entry{f.name, f.clsid, Guid{}};
    int record = -1;
    (void)ResolveChainFilter(
        std::span<const CodecRecord>(inventory->records.data(), static_cast<size_t>(inventory->Count())),
        inventory->Count(), entry, record);
    return entry.name;
}

void RecordRenderCrash(const CrashInfo& crash) { (void)RecordCrashIfNone(kCrashRendering, "", crash.module); }

}  // namespace

std::string RenderedChainText(const media::RenderFileResult& result, bool video, const CCodecInventory* inventory) {
    const media::RenderedRole wanted = video ? media::RenderedRole::VideoRenderer : media::RenderedRole::AudioRenderer;
    for (const media::RenderedFilter& end : result.filters) {
        if (end.role != wanted) continue;
        // The text grows from its right end, each step putting its part in front: a decoder D fed
        // by the source gives "(R)", then "D --> (R)", then "(S) --> D --> (R)".
        std::string text = "(R)";
        int at = end.upstream;
        for (int step = 0; step < kMaxWalk; ++step) {
            // A filter with no input ends the walk without a mark; any other index outside the
            // list gives "(?)".
            if (at == media::kUpstreamNone) break;
            if (at < 0 || static_cast<size_t>(at) >= result.filters.size()) {
                text = "(?) --> " + text;
                break;
            }
            const media::RenderedFilter& f = result.filters[static_cast<size_t>(at)];
            if (f.role == media::RenderedRole::Source) {
                text = "(S) --> " + text;
                break;
            }
            text = NameOf(f, inventory) + " --> " + text;
            at = f.upstream;
        }
        // With room for 256 including the terminator, a longer text is cut to 255 characters. The
        // cut falls at the renderer's end, so the source side survives.
        if (text.size() >= kChainTextSize) text.resize(kChainTextSize - 1);
        return text;
    }
    return {};
}

namespace {

// The input types of the inventory's records of a class (every record under
// it), as the chain search reads them; nothing without an inventory.
media::RegisteredInputs RegisteredInputsOf(const std::shared_ptr<const CCodecInventory>& inventory) {
    if (!inventory || !inventory->chains) return {};
    // A class without records gives nullopt, while one whose records list no inputs gives an empty
    // list. Record 0 is not looked at.
    return [chains = inventory->chains](const Guid& clsid) -> std::optional<std::vector<MediaTypePair>> {
        std::optional<std::vector<MediaTypePair>> inputs;
        for (size_t i = 1; i < chains->records.size(); ++i) {
            const ChainRecord& r = chains->records[i];
            if (r.clsid != clsid) continue;
            if (!inputs) inputs.emplace();
            inputs->insert(inputs->end(), r.inputs.begin(), r.inputs.end());
        }
        return inputs;
    };
}

}  // namespace

RenderJob::RenderJob(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

RenderJob::~RenderJob() { Abandon(); }

std::shared_ptr<RenderJob> RenderJob::Start(std::string path, ChainRendering rendering,
                                            std::shared_ptr<const CCodecInventory> inventory,
                                            std::chrono::milliseconds deadline) {
    auto shared = std::make_shared<Shared>();
    // Counted from before the thread exists, so its start-up time uses up part of the deadline
    // too.
    shared->deadline = std::chrono::steady_clock::now() + deadline;
    // The thread captures the shared block and its own inputs but not the RenderJob, so the handle
    // can go while the test still runs.
    std::thread([shared, path = std::move(path), rendering = std::move(rendering), inventory = std::move(inventory)] {
        RenderJobReport report;
        std::shared_ptr<media::MediaGraph> graph;
        media::RenderFileResult result;
        const bool completed = Intercept(
            [&] {
                // The graph lives outside the intercepted call so that it can still be examined
                // after a crash. If none is created, the early return leads to the failed state
                // below.
                graph = media::MediaGraph::Create(RecordRenderCrash);
                if (!graph) return;
                result = media::RenderFile(*graph, path, rendering.video, rendering.audio, media::kRenderFileWait,
                                           RegisteredInputsOf(inventory));
            },
            RecordRenderCrash);
        // A crash can show in three places: the intercepted call, the render result, or the
        // graph's own flag. They are tested first so that a crash is not reported as an ordinary
        // failure.
        if (!completed || result.crashed || (graph && graph->Crashed())) {
            report.state = kRenderCrashedSeen;
            report.hr = media::kEFail;
        } else if (!graph || media::Failed(result.hr)) {
            report.state = kRenderFailedSeen;
            report.hr = graph ? result.hr : media::kEFail;
        } else {
            report.state = kRenderSucceededSeen;
            report.hr = result.hr;
            report.audioFilters = RenderedChainText(result, false, inventory.get());
            report.videoFilters = RenderedChainText(result, true, inventory.get());
        }
        // A failed graph goes before the report is given, so that whoever
        // waited for the report never outlives its teardown.
        if (report.state == kRenderFailedSeen) graph.reset();
        // Report and graph are stored under the same lock as done, so a waiter that sees done sees
        // both complete.
        std::lock_guard lock(shared->mutex);
        shared->report = report;
        shared->graph = report.state == kRenderSucceededSeen ? graph : nullptr;
        shared->done = true;
        shared->changed.notify_all();
        // A crashed graph is left as it is (its destructor does not stop it).
    }).detach();
    // The constructor is private, which rules out make_shared here.
    return std::shared_ptr<RenderJob>(new RenderJob(shared));
}

// With a zero bound the wait still tests done, so a finished report is returned at once.
RenderJobReport RenderJob::Poll() { return Wait(std::chrono::milliseconds(0)); }

RenderJobReport RenderJob::Wait(std::chrono::milliseconds bound) {
    std::unique_lock lock(shared_->mutex);
    // The wait ends at the nearer of the two times: a bound of 60 s with 5 s left before the
    // deadline waits 5 s.
    const auto until = std::min(std::chrono::steady_clock::now() + bound, shared_->deadline);
    shared_->changed.wait_until(lock, until, [&] { return shared_->done; });
    // Tested before the deadline, so a report that is already there wins even when time has run
    // out.
    if (shared_->done) return shared_->report;
    if (std::chrono::steady_clock::now() >= shared_->deadline) {
        RenderJobReport late;
        late.state = kRenderFailedSeen;
        late.hr = media::kEFail;
        late.timedOut = true;
        lock.unlock();
        Abandon();
        return late;
    }
    return RenderJobReport{};
}

std::shared_ptr<media::MediaGraph> RenderJob::Graph() {
    // The returned pointer shares ownership, so a caller that took the graph keeps it even if the
    // job is then abandoned or destroyed.
    if (abandoned_) return nullptr;
    std::lock_guard lock(shared_->mutex);
    return shared_->graph;
}

namespace {
int64_t CountOf(media::MediaGraph* graph, bool video) {
    // Tested before the counter is read, because a crashed graph must not be called for its
    // buffers.
    if (!graph || graph->Crashed()) return 0;
    return graph->RenderedBuffers(video);
}
}  // namespace

// The temporary shared pointer lasts until the call ends, which keeps the raw pointer valid inside
// CountOf.
int64_t RenderJob::VideoFrames() { return CountOf(Graph().get(), true); }
int64_t RenderJob::AudioBuffers() { return CountOf(Graph().get(), false); }

void RenderJob::Abandon() { abandoned_ = true; }

}  // namespace zimra
