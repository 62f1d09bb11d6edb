/*
 * Causes real processor faults and checks that Intercept stops the step, hands a CrashInfo to the
 * handler and returns false, while the thread carries on. The fault functions feed a table that
 * pairs each with the signal it must raise; further tests cover a loaded module, nested guards and
 * several threads. Faults outside every guard end the process, so those tests run in a forked
 * child and read the result from the record file. The last test looks up modules by address.
 */
#include "platform/crash/intercept.h"

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/crash/crash_record.h"
#include "platform/crash/module_lookup.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

// The faults, built without the sanitizers' checks so that each one reaches
// the processor as it would in a codec.
#define ZIMRA_UNCHECKED __attribute__((noinline, no_sanitize("address", "undefined")))

// The volatile pointee makes the read count as a side effect, so it is not dropped although its
// value is unused.
ZIMRA_UNCHECKED void ReadNull() {
    volatile int* p = nullptr;
    (void)*p;
}

ZIMRA_UNCHECKED void WriteReadOnlyPage() {
    void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

// Nothing here may own memory: a fault abandons it.
ZIMRA_UNCHECKED void ReadPastTheEndOfAMappedFile() {
    // The file has no bytes, yet mapping a page of it succeeds. Only the access fails, and because
    // no file content backs the page the signal is SIGBUS, not SIGSEGV. The mapping stays valid
    // after its descriptor is closed.
    int fd = ::memfd_create("empty", MFD_CLOEXEC);
    void* mapped = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    (void)*static_cast<volatile char*>(mapped);
}

ZIMRA_UNCHECKED void IllegalInstruction() { __builtin_trap(); }

ZIMRA_UNCHECKED void DivideByZero() {
#if defined(__x86_64__)
    // Divides 1 by 0 in the processor itself: ecx is the zero divisor, eax holds 1 and cltd
    // extends its sign into edx. In C++ this division is undefined, so the compiler need not emit
    // it. Other processors may not trap on it at all, hence the raised signal in the other branch.
    asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" ::: "eax", "ecx", "edx");
#else
    ::raise(SIGFPE);
#endif
}

// Deeper than any stack: the limit only keeps the compiler from calling it endless.
ZIMRA_UNCHECKED int Recurse(long depth) {
    // Gives every frame at least 512 bytes, so a stack of 8 MiB is used up within 16384 calls.
    // Using the buffer again after the recursive call keeps that call from becoming a jump that
    // reuses the frame.
    volatile char buffer[512];
    buffer[0] = static_cast<char>(depth);
    if (depth > (1L << 40)) return buffer[0];
    return Recurse(depth + 1) + buffer[0];
}

ZIMRA_UNCHECKED void OverflowTheStack() { (void)Recurse(0); }

struct FaultCase {
    const char* what;
    void (*fault)();
    int signal;
};

const FaultCase kFaults[] = {
    {"read through a null pointer", ReadNull, SIGSEGV},
    {"write to a read-only page", WriteReadOnlyPage, SIGSEGV},
    {"read past the end of a mapped file", ReadPastTheEndOfAMappedFile, SIGBUS},
    {"illegal instruction", IllegalInstruction, SIGILL},
    {"integer division by zero", DivideByZero, SIGFPE},
    {"stack overflow", OverflowTheStack, SIGSEGV},
};

TEST(Intercept, EachKindOfFaultEndsTheStepAndTheThreadGoesOn) {
    const std::string self = OwnProgramFile();
    ASSERT_FALSE(self.empty());
    for (const FaultCase& c : kFaults) {
        int crashes = 0;
        CrashInfo seen;
        bool completed = Intercept([&] { c.fault(); },
                                   [&](const CrashInfo& info) {
                                       ++crashes;
                                       seen = info;
                                   });
        EXPECT_FALSE(completed) << c.what;
        EXPECT_EQ(crashes, 1) << c.what;
        EXPECT_EQ(seen.signal, c.signal) << c.what;
        // This is the address of the faulting code, not of the data it touched, so it is set even
        // for a read through a null pointer. The data address is in dataAddress.
        EXPECT_NE(seen.address, 0u) << c.what;
        EXPECT_EQ(seen.module, self) << c.what;
        EXPECT_EQ(GuardDepth(), 0) << c.what;
        // The same thread runs guarded and unguarded code as before.
        int ran = 0;
        // Shows that the fault before it left no guard state behind: a clean step must complete
        // without its handler being called.
        EXPECT_TRUE(Intercept([&] { ++ran; }, [](const CrashInfo&) { FAIL(); }));
        EXPECT_EQ(ran, 1);
    }
}

TEST(Intercept, AStepThatReturnsIsNotACrash) {
    int value = 0;
    bool crashed = false;
    EXPECT_TRUE(Intercept([&] { value = 42; }, [&](const CrashInfo&) { crashed = true; }));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(crashed);
}

TEST(Intercept, NamesTheLoadedModuleThatFaulted) {
    void* module = ::dlopen(ZIMRA_CRASHING_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto readNull = reinterpret_cast<int (*)()>(::dlsym(module, "zimra_test_read_null"));
    auto callNull = reinterpret_cast<void (*)()>(::dlsym(module, "zimra_test_call_null"));
    ASSERT_NE(readNull, nullptr);
    ASSERT_NE(callNull, nullptr);
    // The loader may report the module by another spelling of its path, so both sides are made
    // canonical before they are compared.
    const std::string expected = std::filesystem::canonical(ZIMRA_CRASHING_MODULE).string();

    CrashInfo seen;
    EXPECT_FALSE(Intercept([&] { (void)readNull(); }, [&](const CrashInfo& info) { seen = info; }));
    EXPECT_EQ(seen.signal, SIGSEGV);
    EXPECT_EQ(std::filesystem::canonical(seen.module).string(), expected);
    EXPECT_EQ(seen.dataAddress, 0u);

    // A call through a null pointer faults outside every module; the caller is named.
    seen = {};
    // The result of the first fault was reset above; otherwise its module, which is the same one,
    // would satisfy the checks below.
    EXPECT_FALSE(Intercept([&] { callNull(); }, [&](const CrashInfo& info) { seen = info; }));
    EXPECT_EQ(seen.signal, SIGSEGV);
    EXPECT_EQ(seen.address, 0u);
    ASSERT_FALSE(seen.module.empty());
    EXPECT_EQ(std::filesystem::canonical(seen.module).string(), expected);
    ::dlclose(module);
}

TEST(Intercept, GuardsNestAndTheInnermostCatches) {
    int inner = 0, outer = 0;
    bool afterInner = false;
    bool completed = Intercept(
        [&] {
            EXPECT_EQ(GuardDepth(), 1);
            EXPECT_FALSE(Intercept(
                [&] {
                    EXPECT_EQ(GuardDepth(), 2);
                    // Faults at depth 2. Only the inner handler may run, and the outer step
                    // continues after the inner Intercept returns, back at depth 1.
                    ReadNull();
                },
                [&](const CrashInfo&) { ++inner; }));
            EXPECT_EQ(GuardDepth(), 1);
            afterInner = true;
        },
        [&](const CrashInfo&) { ++outer; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(afterInner);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 0);
    // A fault after the inner guard ended belongs to the outer one.
    completed = Intercept(
        [&] {
            // An inner guard that ends without a fault has to make the outer one current again, or
            // the next line would find no guard to catch it.
            EXPECT_TRUE(Intercept([] {}, [](const CrashInfo&) {}));
            ReadNull();
        },
        [&](const CrashInfo&) { ++outer; });
    EXPECT_FALSE(completed);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(GuardDepth(), 0);
}

TEST(Intercept, GuardsAreHeldPerThread) {
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    // Each thread changes only the element at its own index, so the counts need no lock. They are
    // read after the join.
    std::vector<int> crashes(kThreads, 0);
    std::vector<int> completed(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Odd threads fault, even ones do not: no thread lands in another's guard.
                bool ok = Intercept(
                    [&] {
                        if (t % 2) ReadNull();
                    },
                    [&](const CrashInfo&) { ++crashes[t]; });
                if (ok) ++completed[t];
            }
            // A stack overflow on a thread of its own is caught on its alternate stack.
            if (t == 0) {
                EXPECT_FALSE(Intercept(OverflowTheStack, [&](const CrashInfo&) { ++crashes[t]; }));
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        // Threads 1 and 3 crash 50 times and complete nothing. Threads 0 and 2 complete 50 steps,
        // and thread 0 adds one crash for its stack overflow, which is not counted as completed.
        EXPECT_EQ(crashes[t], t % 2 ? 50 : (t == 0 ? 1 : 0)) << t;
        EXPECT_EQ(completed[t], t % 2 ? 0 : 50) << t;
    }
}

// Runs `body` in a child process; gives how the child ended.
template <typename Body>
int InChild(Body body) {
    // The child gets a copy of this process's memory, so what the body installs or records does
    // not reach the parent; only files and the wait status do. A body that returns ends in _exit,
    // which skips exit handlers and buffered output inherited from the parent, and gives a status
    // that fails the WIFSIGNALED checks.
    pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(LastResort, AFaultOutsideEveryGuardLeavesTheRecordInItsFile) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "crash-record";
    int status = InChild([&] {
        InstallCrashHandlers();
        SetCrashRecordFile(file);
        // The saved file must repeat this record, not details of the fault itself: the module
        // expected below is the one named here, although ReadNull lives in the test program.
        RecordCrash(kCrashRendering, "libav MPEG-4 decoder", "/usr/lib/libgstlibav.so");
        ReadNull();
    });
    // The process still dies of its fault (or of the sanitizer's report of it).
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    std::optional<CrashRecord> saved = ReadCrashRecordFile(file);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->nCrashState, kCrashRendering);
    EXPECT_EQ(saved->szCrashCodec, "libav MPEG-4 decoder");
    EXPECT_EQ(saved->szCrashModule, "/usr/lib/libgstlibav.so");
}

TEST(LastResort, AnUnrecordedFaultCountsAsAnInterceptedCrash) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "crash-record";
    int status = InChild([&] {
        InstallCrashHandlers();
        // A forked child inherits the parent's record, so it is emptied to make sure that the
        // fault finds nothing recorded.
        ClearCrashRecord();
        SetCrashRecordFile(file);
        IllegalInstruction();
    });
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    std::optional<CrashRecord> saved = ReadCrashRecordFile(file);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->nCrashState, kCrashCollecting);
    EXPECT_TRUE(saved->szCrashModule.empty());
    EXPECT_TRUE(saved->szCrashCodec.empty());
}

TEST(LastResort, WithoutARecordFileNothingIsWritten) {
    test::TempDir dir;
    int status = InChild([&] {
        InstallCrashHandlers();
        SetCrashRecordFile("");
        ReadNull();
    });
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ModuleLookup, NamesTheProgramAndFindsNothingOutsideEveryModule) {
    std::string path = "untouched";
    ASSERT_TRUE(ModuleOfAddress(reinterpret_cast<uintptr_t>(&ReadNull), path));
    EXPECT_EQ(path, OwnProgramFile());
    int onTheHeap = 0;
    auto* heap = new int(1);
    // Set again because the successful lookup replaced it. The three lookups below, of a heap
    // address, of a local variable on the stack and of zero, must fail and leave the text alone.
    path = "untouched";
    EXPECT_FALSE(ModuleOfAddress(reinterpret_cast<uintptr_t>(heap), path));
    EXPECT_FALSE(ModuleOfAddress(reinterpret_cast<uintptr_t>(&onTheHeap), path));
    EXPECT_FALSE(ModuleOfAddress(0, path));
    EXPECT_EQ(path, "untouched");
    delete heap;
}

}  // namespace
}  // namespace zimra
