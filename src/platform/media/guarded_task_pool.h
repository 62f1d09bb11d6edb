// Streaming threads under the crash guard: a GstTaskPool whose threads run
// each task under Intercept, given to every task of a pipeline as it is
// created. A fault in codec code on such a thread ends that thread, calls the
// pool's crash handler there, and leaves the process running; the pipeline
// whose thread crashed is abandoned.
#pragma once

#include <functional>

#include "platform/crash/intercept.h"

typedef struct _GstTaskPool GstTaskPool;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace zimra::media {

using StreamingCrashHandler = std::function<void(const CrashInfo&)>;

// A new pool (a reference the caller owns); `onCrash` runs on the thread
// that crashed, outside the guard.
GstTaskPool* NewGuardedTaskPool(StreamingCrashHandler onCrash);
// Faults the pool's threads caught so far.
int GuardedTaskPoolCrashes(GstTaskPool* pool);

// Gives `pool` to every streaming task the pipeline creates from now on
// (through a synchronous handler of the pipeline's bus).
void UseGuardedTaskPool(GstElement* pipeline, GstTaskPool* pool);
// The same for a bus handler of the caller's own: true when `message` was a
// task's creation, which now has the pool.
bool GiveTaskThePool(GstMessage* message, GstTaskPool* pool);

// Decoders that start threads of their own (libav's) are told to use none,
// so that every thread of theirs is one of the pool's. True when it applied.
bool LimitCodecThreads(GstElement* element);

}  // namespace zimra::media
