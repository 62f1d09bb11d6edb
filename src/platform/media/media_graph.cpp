/*
 * Builds a pipeline whose bus handler and crash handler record what happens in a shared Events
 * block, which the waits and getters read under its mutex. Calls that drive the pipeline, such as
 * Run, Duration and SetPosition, first check Alive and give up on a crashed graph. A seek asked
 * for below PAUSED is kept and carried out by a later Run or Pause. The destructor stops the
 * pipeline on a separate thread and waits for it no longer than kStateWait.
 */
#include "platform/media/media_graph.h"

#include <condition_variable>
#include <cstdio>
#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "platform/media/gst_session.h"
#include "platform/media/guarded_task_pool.h"
#include "platform/media/renderers.h"

namespace zimra::media {

struct MediaGraph::Events {
    std::mutex mutex;
    std::condition_variable changed;
    // Borrowed: the graph holds the reference. The pool's crash handler holds these Events, so
    // owning the pool here would make a cycle.
    GstTaskPool* pool = nullptr;
    std::function<void(const CrashInfo&)> onCrash;
    bool eos = false;
    bool crashed = false;
    bool asyncDone = false;
    CrashInfo crash;
    std::string error, errorSource;
    ErrorKind errorKind = ErrorKind::None;
    std::vector<std::string> missing;
};

namespace {

constexpr GstClockTime ToClock(std::chrono::milliseconds ms) {
    return static_cast<GstClockTime>(ms.count()) * GST_MSECOND;
}

GstBusSyncReply OnBus(GstBus*, GstMessage* message, gpointer data) {
    auto& events = **static_cast<std::shared_ptr<MediaGraph::Events>*>(data);
    if (GiveTaskThePool(message, events.pool)) return GST_BUS_DROP;
    std::lock_guard lock(events.mutex);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: events.eos = true; break;
    case GST_MESSAGE_ERROR:
        // Later errors do not replace the first. Empty text stands for no error, here and in the
        // waits, hence the placeholder when GStreamer gives no message.
        if (events.error.empty()) {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            events.error = error && error->message ? error->message : "error";
            events.errorSource = GST_MESSAGE_SRC_NAME(message) ? GST_MESSAGE_SRC_NAME(message) : "";
            using Kind = MediaGraph::ErrorKind;
            // Error codes are numbers within a domain, so each test below checks the domain too. A
            // missing decoder can come as a stream error or as a core one.
            events.errorKind = Kind::Other;
            if (error && error->domain == GST_STREAM_ERROR &&
                (error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND || error->code == GST_STREAM_ERROR_WRONG_TYPE))
                events.errorKind = Kind::TypeNotFound;
            if (error && ((error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND) ||
                          (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)))
                events.errorKind = Kind::CodecNotFound;
            if (error) g_error_free(error);
            g_free(debug);
        }
        break;
    case GST_MESSAGE_ASYNC_DONE: events.asyncDone = true; break;
    case GST_MESSAGE_ELEMENT:
        if (gst_is_missing_plugin_message(message)) {
            gchar* text = gst_missing_plugin_message_get_description(message);
            events.missing.emplace_back(text ? text : "");
            g_free(text);
        }
        break;
    default: return GST_BUS_DROP;
    }
    events.changed.notify_all();
    return GST_BUS_DROP;
}

}  // namespace

std::shared_ptr<MediaGraph> MediaGraph::Create(std::function<void(const CrashInfo&)> onCrash) {
    if (!StartMediaFramework().ok) return nullptr;
    std::shared_ptr<MediaGraph> graph(new MediaGraph);
    graph->events_ = std::make_shared<Events>();
    graph->events_->onCrash = std::move(onCrash);
    // Holds the low 32 bits of the object's address and the process id, both in hex: process 4660
    // gives "pid 00001234" at the end.
    char name[64];
    std::snprintf(name, sizeof name, "FilterGraph %08x pid %08x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(graph.get())), static_cast<unsigned>(::getpid()));
    graph->name_ = name;
    graph->pipeline_ = gst_pipeline_new(name);
    gst_object_ref_sink(graph->pipeline_);
    std::shared_ptr<Events> events = graph->events_;
    graph->pool_ = NewGuardedTaskPool([events](const CrashInfo& crash) {
        // The caller's handler first, so that a waiter woken by the crash
        // finds it done.
        if (events->onCrash) events->onCrash(crash);
        {
            // Locked only once the handler has returned, so the handler may call the graph's
            // getters. A later crash does not replace the first one's details.
            std::lock_guard lock(events->mutex);
            if (!events->crashed) events->crash = crash;
            events->crashed = true;
        }
        events->changed.notify_all();
    });
    // Set before the bus handler is installed, since OnBus reads this pointer without the lock.
    events->pool = graph->pool_;
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(graph->pipeline_));
    // The bus gets a heap copy of the shared_ptr, deleted with the handler, so the Events last as
    // long as the bus can call OnBus.
    gst_bus_set_sync_handler(bus, OnBus, new std::shared_ptr<Events>(events),
                             [](gpointer p) { delete static_cast<std::shared_ptr<Events>*>(p); });
    gst_object_unref(bus);
    return graph;
}

MediaGraph::~MediaGraph() {
    if (!pipeline_) return;
    if (Crashed()) return;  // its streaming threads may hold its locks: left as it is
    // The stop joins the streaming threads; a thread stuck in codec code
    // must not hold the caller, so the stop runs on a thread of its own and
    // is waited for a bounded time.
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    // Everything is captured by value: if the wait runs out, the graph object is gone while this
    // thread still stops the pipeline, drops both references and writes to Done.
    std::thread([pipeline = pipeline_, pool = pool_, done] {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        gst_object_unref(pool);
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->cv.notify_all();
    }).detach();
    std::unique_lock lock(done->mutex);
    done->cv.wait_for(lock, kStateWait, [&] { return done->done; });
}

// Crashed locks the Events mutex, which is not recursive, so call this before taking that lock, as
// Run and Pause do.
bool MediaGraph::Alive() const { return pipeline_ && !Crashed(); }

HResult MediaGraph::Run() {
    if (!Alive()) return kEFail;
    {
        std::lock_guard lock(events_->mutex);
        // Cleared before the state change: ASYNC_DONE may arrive from another thread before the
        // call returns, and clearing afterwards would lose it.
        events_->asyncDone = false;
    }
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return kEFail;
    ApplyPendingSeek();
    return kSOk;
}

HResult MediaGraph::Pause() {
    if (!Alive()) return kEFail;
    {
        std::lock_guard lock(events_->mutex);
        events_->asyncDone = false;
    }
    if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return kEFail;
    ApplyPendingSeek();
    return kSOk;
}

HResult MediaGraph::Stop() {
    if (!Alive()) return kEFail;
    if (gst_element_set_state(pipeline_, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) return kEFail;
    std::lock_guard lock(events_->mutex);
    // Cleared after the change: at READY the streaming threads have stopped, so an end of stream
    // from the old run cannot set it again. A recorded error stays.
    events_->eos = false;
    events_->asyncDone = false;
    return kSOk;
}

HResult MediaGraph::GetState(std::chrono::milliseconds timeout, GraphState* state) {
    if (!Alive()) return kEFail;
    GstState current = GST_STATE_VOID_PENDING;
    GstStateChangeReturn r = gst_element_get_state(pipeline_, &current, nullptr, ToClock(timeout));
    // Filled in on failure too, with the state reached so far. NO_PREROLL counts as success below,
    // because live sources produce no data in PAUSED.
    if (state) *state = static_cast<GraphState>(current);
    return r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL ? kSOk : kEFail;
}

int64_t MediaGraph::Duration() {
    if (!Alive()) return 0;
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline_, &current, &pending, 0);
    // A change under way counts by its target: READY on its way to PLAYING gives PLAYING, so the
    // state is left alone and the query is made at once. READY with nothing pending is prerolled
    // and put back afterwards.
    const GstState before = pending != GST_STATE_VOID_PENDING ? pending : current;
    if (before < GST_STATE_PAUSED) {
        if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
            gst_element_set_state(pipeline_, before);
            return 0;
        }
        gst_element_get_state(pipeline_, nullptr, nullptr, ToClock(kPrerollWait));
    }
    gint64 duration = -1;
    // Checked again because a streaming thread can crash during the preroll. The result is in
    // nanoseconds: 10 s is 10,000,000,000 here and is returned as 100,000,000.
    const bool known = !Crashed() && gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0;
    if (before < GST_STATE_PAUSED && !Crashed()) gst_element_set_state(pipeline_, before);
    return known ? duration / 100 : 0;
}

int64_t MediaGraph::Position() {
    if (!Alive()) return -1;
    gint64 position = -1;
    if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) || position < 0) return -1;
    return position / 100;
}

HResult MediaGraph::SetPosition(int64_t position, bool keyFrame) {
    if (!Alive() || position < 0) return kEFail;
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline_, &current, &pending, 0);
    if (current < GST_STATE_PAUSED) {
        pendingSeek_ = position;
        pendingKeyFrame_ = keyFrame;
        return kSOk;
    }
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH |
                                                 (keyFrame ? GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE : 0));
    {
        std::lock_guard lock(events_->mutex);
        // Without this, WaitForEnd would return at once on the end reached before the seek. It
        // comes before the seek, which may itself soon lead to a new end.
        events_->eos = false;
    }
    return gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, flags, position * 100) ? kSOk : kEFail;
}

void MediaGraph::ApplyPendingSeek() {
    if (pendingSeek_ < 0) return;
    const int64_t position = pendingSeek_;
    // Cleared before SetPosition, which stores the position again if the graph is still below
    // PAUSED after the wait; clearing later would lose it. A failed state change drops the seek.
    pendingSeek_ = -1;
    if (gst_element_get_state(pipeline_, nullptr, nullptr, ToClock(kPrerollWait)) == GST_STATE_CHANGE_FAILURE) return;
    (void)SetPosition(position, pendingKeyFrame_);
}

namespace {
// Calls `visit` for every element inside `bin`, at any depth.
template <typename Visit>
void ForEachElement(GstElement* bin, Visit&& visit) {
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    for (bool more = true; more;) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK:
            visit(GST_ELEMENT(g_value_get_object(&item)));
            g_value_reset(&item);
            break;
        // The bin's contents changed during the walk; the iterator gives no more elements until it
        // is resynced.
        case GST_ITERATOR_RESYNC: gst_iterator_resync(it); break;
        default: more = false;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}
}  // namespace

void MediaGraph::SetVolume(long volume) {
    if (!Alive()) return;
    ForEachElement(pipeline_, [&](GstElement* e) {
        if (IsAudioRenderer(e)) SetRendererVolume(e, volume);
    });
}

int64_t MediaGraph::RenderedBuffers(bool video) const {
    if (!Alive()) return 0;
    int64_t n = 0;
    ForEachElement(pipeline_, [&](GstElement* e) {
        // The qualifier is needed: inside the class the plain name finds this member, which hides
        // the free function.
        if (video ? IsVideoRenderer(e) : IsAudioRenderer(e)) n += media::RenderedBuffers(e);
    });
    return n;
}

GraphEnd MediaGraph::WaitForEnd(std::chrono::milliseconds bound) {
    std::unique_lock lock(events_->mutex);
    Events& e = *events_;
    // The predicate is tested before sleeping, so an event recorded earlier ends the wait at once.
    // When several are set, a crash outranks an error and an error outranks the end of the stream.
    if (!e.changed.wait_for(lock, bound, [&] { return e.eos || e.crashed || !e.error.empty(); }))
        return GraphEnd::TimedOut;
    if (e.crashed) return GraphEnd::Crashed;
    if (!e.error.empty()) return GraphEnd::Error;
    return GraphEnd::EndOfStream;
}

GraphEnd MediaGraph::WaitForPreroll(std::chrono::milliseconds bound) {
    std::unique_lock lock(events_->mutex);
    Events& e = *events_;
    if (!e.changed.wait_for(lock, bound, [&] { return e.asyncDone || e.eos || e.crashed || !e.error.empty(); }))
        return GraphEnd::TimedOut;
    if (e.crashed) return GraphEnd::Crashed;
    if (!e.error.empty()) return GraphEnd::Error;
    // Reached on ASYNC_DONE and also on an end of stream, which EndOfStream reports.
    return GraphEnd::None;
}

bool MediaGraph::EndOfStream() const {
    std::lock_guard lock(events_->mutex);
    return events_->eos;
}

bool MediaGraph::Crashed() const {
    if (!events_) return false;
    std::lock_guard lock(events_->mutex);
    return events_->crashed;
}

CrashInfo MediaGraph::CrashDetails() const {
    std::lock_guard lock(events_->mutex);
    return events_->crash;
}

std::string MediaGraph::ErrorText() const {
    std::lock_guard lock(events_->mutex);
    return events_->error;
}

std::string MediaGraph::ErrorSource() const {
    std::lock_guard lock(events_->mutex);
    return events_->errorSource;
}

MediaGraph::ErrorKind MediaGraph::FirstErrorKind() const {
    std::lock_guard lock(events_->mutex);
    return events_->errorKind;
}

std::vector<std::string> MediaGraph::MissingPlugins() const {
    std::lock_guard lock(events_->mutex);
    // Copied under the lock, since the bus handler may add to the list from another thread.
    return events_->missing;
}

}  // namespace zimra::media
