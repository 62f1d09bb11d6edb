#include "platform/crash/intercept.h"

#include <csetjmp>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/crash/crash_record.h"
#include "platform/crash/module_lookup.h"

namespace zimra {

namespace {

constexpr size_t kAltStackBytes = 64 * 1024;
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// One guard on a thread's stack. The handler fills the volatile fields and
// jumps back to the guard's sigsetjmp point.
struct GuardFrame {
    sigjmp_buf env;
    GuardFrame* prev = nullptr;
    volatile int signal = 0;
    volatile uintptr_t pc = 0;
    volatile uintptr_t dataAddress = 0;
    volatile uintptr_t topOfStack = 0;  // the word at the stack pointer, when it could be read
};

// Initial-exec thread locals (the library is linked into programs, never
// loaded later), so the handler reads them without allocating.
thread_local GuardFrame* t_top = nullptr;
thread_local int t_depth = 0;

// The thread's alternate signal stack, when this code installed it.
struct AltStack {
    void* memory = nullptr;
    ~AltStack() {
        if (!memory) return;
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            (void)::sigaltstack(&off, nullptr);
        }
        ::munmap(memory, kAltStackBytes);
    }
};
thread_local AltStack t_altStack;

void EnsureAltStack() {
    if (t_altStack.memory) return;
    stack_t current{};
    // A stack large enough that someone else set up (a sanitizer) serves as well.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= kAltStackBytes)
        return;
    void* memory = ::mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackBytes;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, kAltStackBytes);
        return;
    }
    t_altStack.memory = memory;
}

struct sigaction g_previous[NSIG];

uintptr_t ProgramCounter(const void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

uintptr_t StackPointer(const void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
    (void)uc;
    return 0;
#endif
}

// A fault outside every guard: leave the record for the next start, then let
// the fault do what it would have done without this handler.
void LastResort(int signal, siginfo_t* info, void* context) {
    crash_detail::WriteRecordFileFromSignal(signal, ProgramCounter(context));
    const struct sigaction& previous = g_previous[signal];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    // A fault comes again when the instruction runs again; a sent signal is sent again.
    if (info->si_code <= 0) ::raise(signal);
}

// The word at `address`, read without faulting when it is not mapped (the
// stack pointer of a stack overflow): the kernel copies it or refuses.
// Async-signal-safe: a plain system call.
uintptr_t ReadWordSafely(uintptr_t address) {
    uintptr_t word = 0;
    struct iovec local {
        &word, sizeof word
    };
    struct iovec remote {
        reinterpret_cast<void*>(address), sizeof word
    };
    long n = ::syscall(SYS_process_vm_readv, ::getpid(), &local, 1UL, &remote, 1UL, 0UL);
    return n == static_cast<long>(sizeof word) ? word : 0;
}

void OnFault(int signal, siginfo_t* info, void* context) {
    GuardFrame* frame = t_top;
    if (!frame) {
        LastResort(signal, info, context);
        return;
    }
    frame->signal = signal;
    frame->pc = ProgramCounter(context);
    frame->dataAddress = reinterpret_cast<uintptr_t>(info->si_addr);
    // Read now: after the jump, the calls that name the module reuse that stack.
    const uintptr_t sp = StackPointer(context);
    frame->topOfStack = sp ? ReadWordSafely(sp) : 0;
    ::siglongjmp(frame->env, 1);
}

// The module of the faulting instruction; for a jump to an address outside
// every module (a call through a bad pointer), the module that made the call,
// whose return address was on top of the stack.
std::string FaultingModule(uintptr_t pc, uintptr_t topOfStack) {
    std::string path;
    if (!ModuleOfAddress(pc, path)) (void)ModuleOfAddress(topOfStack, path);
    return path;
}

}  // namespace

void InstallCrashHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int s : kFaultSignals) sigaddset(&action.sa_mask, s);
        for (int s : kFaultSignals) ::sigaction(s, &action, &g_previous[s]);
    });
}

int GuardDepth() { return t_depth; }

bool crash_detail::GuardedCall(void (*step)(void*), void* arg, CrashInfo& info) {
    InstallCrashHandlers();
    EnsureAltStack();
    GuardFrame frame;
    frame.prev = t_top;
    // Pops this guard however the call ends: returning, jumping back, or an exception.
    struct Pop {
        GuardFrame* prev;
        ~Pop() {
            t_top = prev;
            --t_depth;
        }
    } pop{frame.prev};
    ++t_depth;
    if (sigsetjmp(frame.env, 1) == 0) {
        t_top = &frame;
        step(arg);
        return true;
    }
    t_top = frame.prev;
    info.signal = frame.signal;
    info.address = frame.pc;
    info.dataAddress = frame.dataAddress;
    info.module = FaultingModule(frame.pc, frame.topOfStack);
    return false;
}

}  // namespace zimra
