// Survival of faults in codec code: a step runs under a guard, and a fault
// inside it (SIGSEGV, SIGBUS, SIGILL, SIGFPE) ends the step instead of the
// process. The guard jumps back out of the signal handler: whatever the step
// held (locks, memory, objects half built) is abandoned, so after a crash the
// program reports it and starts itself anew rather than calling the same code
// again.
//
// Guards nest and are per thread; each guarded thread gets an alternate
// signal stack, so that a stack overflow is caught too. A fault outside every
// guard goes to the last-resort handler: it writes the crash record to the
// record file (SetCrashRecordFile) and lets the fault take its course (the
// handler that was installed before, or the default action).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace zimra {

struct CrashInfo {
    int signal = 0;
    uintptr_t address = 0;      // the faulting instruction
    uintptr_t dataAddress = 0;  // the address the instruction touched (SIGSEGV, SIGBUS)
    std::string module;         // the module holding the faulting instruction, or its caller's; may be empty
};

namespace crash_detail {
// Runs step(arg) under a guard; false when a fault ended it, `info` then filled.
bool GuardedCall(void (*step)(void*), void* arg, CrashInfo& info);
}  // namespace crash_detail

// Installs the process-wide handlers (done by the first guard anyway; a
// program calls it early so that its last-resort handler is in place).
void InstallCrashHandlers();

// Runs `step()` under the guard. When a fault ends it, `onCrash(info)` runs
// (outside the guard, on this thread) and the result is false; otherwise true.
template <typename Step, typename OnCrash>
bool Intercept(Step&& step, OnCrash&& onCrash) {
    auto call = [&step] { step(); };
    using Call = decltype(call);
    CrashInfo info;
    bool completed = crash_detail::GuardedCall([](void* p) { (*static_cast<Call*>(p))(); }, &call, info);
    if (!completed) std::forward<OnCrash>(onCrash)(info);
    return completed;
}

// How deep the calling thread's guards are nested now (0 outside every guard).
int GuardDepth();

}  // namespace zimra
