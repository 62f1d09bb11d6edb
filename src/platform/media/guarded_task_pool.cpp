/*
 * Each task pushed to the pool runs on a new pthread, its function called under Intercept. Push
 * gives GStreamer a Handle as the thread's id and enters it in a process-wide set; Join and
 * DisposeHandle first take it out again, so whichever comes first settles the thread and frees the
 * handle. A job holds a reference to its pool until its function has ended, by a fault or not.
 * Tasks get the pool through stream-status messages seen in a bus sync handler.
 */
#include "platform/media/guarded_task_pool.h"

#include <atomic>
#include <gst/gst.h>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string_view>

namespace zimra::media {

namespace {

struct Handle {
    pthread_t thread{};
};

// The handles given out and not yet disposed of. GStreamer joins a task's
// thread and may or may not dispose of its handle afterwards; a handle
// joined is freed at once, one disposed of unjoined is detached.
//
// Never destroyed: a graph left to wind down on its own threads (an
// abandoned render job, a stop that outlived its wait) may still join its
// tasks while the process runs its exit handlers.
struct Handles {
    std::mutex mutex;
    std::set<Handle*> given;
};
Handles& TheHandles() {
    static Handles* handles = new Handles;
    return *handles;
}

// Erasing under the mutex lets one caller claim a handle: it gets true and must free it, while a
// second call for the same handle gets false. The pointer is compared, never followed.
bool TakeHandle(Handle* handle) {
    Handles& h = TheHandles();
    std::lock_guard lock(h.mutex);
    return h.given.erase(handle) != 0;
}

struct Job {
    GstTaskPoolFunction function;
    void* data;
    GstTaskPool* pool;
};

}  // namespace

}  // namespace zimra::media

// The GObject type, in C style as GObject wants it.
struct ZimraGuardedTaskPool {
    GstTaskPool parent;
    // GObject allocates the instance as raw memory and runs no C++ constructors, so both C++
    // objects are held by pointer, made in the init function and deleted in Finalize.
    zimra::media::StreamingCrashHandler* onCrash;
    std::atomic<int>* crashes;
};
struct ZimraGuardedTaskPoolClass {
    GstTaskPoolClass parent;
};

G_DEFINE_TYPE(ZimraGuardedTaskPool, zimra_guarded_task_pool, GST_TYPE_TASK_POOL)

namespace zimra::media {

namespace {

ZimraGuardedTaskPool* Cast(GstTaskPool* pool) { return reinterpret_cast<ZimraGuardedTaskPool*>(pool); }

void* RunJob(void* arg) {
    Job* job = static_cast<Job*>(arg);
    ZimraGuardedTaskPool* pool = Cast(job->pool);
    Intercept([&] { job->function(job->data); },
              [&](const CrashInfo& crash) {
                  // Counted before the handler runs, so a handler that reads
                  // GuardedTaskPoolCrashes on the first fault sees 1. An empty std::function would
                  // throw when called, hence the test.
                  pool->crashes->fetch_add(1);
                  if (*pool->onCrash) (*pool->onCrash)(crash);
              });
    gst_object_unref(job->pool);
    delete job;
    return nullptr;
}

gpointer Push(GstTaskPool* pool, GstTaskPoolFunction function, gpointer data, GError** error) {
    auto* handle = new Handle;
    auto* job = new Job{function, data, GST_TASK_POOL(gst_object_ref(pool))};
    if (int e = pthread_create(&handle->thread, nullptr, RunJob, job); e != 0) {
        // No thread took the job, so it is undone here; after a successful start it belongs to
        // RunJob.
        gst_object_unref(job->pool);
        delete job;
        delete handle;
        g_set_error(error, G_THREAD_ERROR, G_THREAD_ERROR_AGAIN, "no streaming thread: %s", g_strerror(e));
        return nullptr;
    }
    Handles& h = TheHandles();
    std::lock_guard lock(h.mutex);
    h.given.insert(handle);
    return handle;
}

void Join(GstTaskPool*, gpointer id) {
    auto* handle = static_cast<Handle*>(id);
    if (!handle || !TakeHandle(handle)) return;
    // The set's lock is already released, so waiting for a long task does not hold up other pushes
    // and joins.
    pthread_join(handle->thread, nullptr);
    delete handle;
}

void DisposeHandle(GstTaskPool*, gpointer id) {
    auto* handle = static_cast<Handle*>(id);
    if (!handle || !TakeHandle(handle)) return;
    pthread_detach(handle->thread);
    delete handle;
}

// The pool keeps no threads of its own waiting.
void Prepare(GstTaskPool*, GError**) {}
void Cleanup(GstTaskPool*) {}

void Finalize(GObject* object) {
    auto* pool = reinterpret_cast<ZimraGuardedTaskPool*>(object);
    delete pool->onCrash;
    delete pool->crashes;
    G_OBJECT_CLASS(zimra_guarded_task_pool_parent_class)->finalize(object);
}

GstBusSyncReply OnSyncMessage(GstBus*, GstMessage* message, gpointer pool) {
    GiveTaskThePool(message, static_cast<GstTaskPool*>(pool));
    return GST_BUS_PASS;
}

}  // namespace

GstTaskPool* NewGuardedTaskPool(StreamingCrashHandler onCrash) {
    auto* pool = static_cast<ZimraGuardedTaskPool*>(g_object_new(zimra_guarded_task_pool_get_type(), nullptr));
    *pool->onCrash = std::move(onCrash);
    // A floating reference becomes the caller's.
    gst_object_ref_sink(pool);
    return GST_TASK_POOL(pool);
}

int GuardedTaskPoolCrashes(GstTaskPool* pool) { return Cast(pool)->crashes->load(); }

bool GiveTaskThePool(GstMessage* message, GstTaskPool* pool) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STREAM_STATUS) return false;
    GstStreamStatusType type;
    GstElement* owner = nullptr;
    gst_message_parse_stream_status(message, &type, &owner);
    // Creation is announced on the posting thread before the task first starts, so the pool is in
    // place when the task asks for a thread.
    if (type != GST_STREAM_STATUS_TYPE_CREATE) return false;
    const GValue* value = gst_message_get_stream_status_object(message);
    if (!value || !G_VALUE_HOLDS(value, GST_TYPE_TASK)) return false;
    gst_task_set_pool(GST_TASK(g_value_get_object(value)), pool);
    return true;
}

void UseGuardedTaskPool(GstElement* pipeline, GstTaskPool* pool) {
    GstBus* bus = gst_element_get_bus(pipeline);
    // The handler holds its own reference to the pool, dropped with the handler. A bus has one
    // sync handler, so code with its own calls GiveTaskThePool there instead.
    gst_bus_set_sync_handler(bus, OnSyncMessage, gst_object_ref(pool), gst_object_unref);
    gst_object_unref(bus);
}

bool LimitCodecThreads(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : nullptr;
    if (!name || !std::string_view(name).starts_with("avdec_")) return false;
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
    // g_object_set reads its variadic value by the property's type, so the int passed below needs
    // an int property.
    if (!spec || spec->value_type != G_TYPE_INT) return false;
    g_object_set(element, "max-threads", 1, nullptr);
    return true;
}

}  // namespace zimra::media

static void zimra_guarded_task_pool_class_init(ZimraGuardedTaskPoolClass* klass) {
    GstTaskPoolClass* pool = GST_TASK_POOL_CLASS(klass);
    pool->prepare = zimra::media::Prepare;
    pool->cleanup = zimra::media::Cleanup;
    // Push, join and dispose_handle go together: the ids are Handles, which the base class's
    // versions would misread.
    pool->push = zimra::media::Push;
    pool->join = zimra::media::Join;
    pool->dispose_handle = zimra::media::DisposeHandle;
    G_OBJECT_CLASS(klass)->finalize = zimra::media::Finalize;
}

static void zimra_guarded_task_pool_init(ZimraGuardedTaskPool* pool) {
    pool->onCrash = new zimra::media::StreamingCrashHandler;
    pool->crashes = new std::atomic<int>(0);
}
