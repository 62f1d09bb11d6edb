// Several processes sharing one registry file.
#include <atomic>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/registry_test_util.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::RecordingMessages;
using test::TempDir;

// Also bounds the number in each value's name, so prefix "a" gives a0 to a39.
constexpr int kWritesPerProcess = 40;

// Starts a child that waits for the go signal on `gate`, runs `work` and
// exits with its result (0 for success). Gives the child's pid.
template <typename Work>
pid_t StartChild(int gate, Work work) {
    // The child leaves through _exit, which runs no destructors or exit handlers. Otherwise its
    // copies of the parent's objects, such as the temporary folder, would be cleaned up while the
    // parent still uses them. Status 3 means that no go byte arrived.
    pid_t pid = ::fork();
    if (pid == 0) {
        char go = 0;
        int status = ::read(gate, &go, 1) == 1 ? work() : 3;
        ::_exit(status);
    }
    return pid;
}

// Gives -1 for a failed wait and for a child ended by a signal, so neither can be taken for
// success.
int ExitStatus(pid_t pid) {
    int raw = 0;
    if (::waitpid(pid, &raw, 0) != pid) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(RegistryProcesses, TwoWritersOfDifferentValuesBothKeepTheirChanges) {
    TempDir dir;
    const std::filesystem::path folder = dir.path() / "zimra";
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (const char* prefix : {"a", "b"}) {
        // The Registry is built inside the child after the go signal, so no registry object is
        // carried across the fork. Failures travel as exit codes, 1 for a failed write and 2 for a
        // shown message, because a test assertion in the child would not reach the parent's
        // results.
        children.push_back(StartChild(gate[0], [&folder, prefix] {
            RecordingMessages messages;
            Registry reg(folder, messages);
            for (int i = 0; i < kWritesPerProcess; ++i) {
                if (!reg.SetValue(RegRoot::CurrentUser, "Shared", prefix + std::to_string(i),
                                  RegValue::Dword(static_cast<uint32_t>(i)))
                         .ok())
                    return 1;
            }
            return messages.shown.empty() ? 0 : 2;
        }));
        ASSERT_GT(children.back(), 0);
    }
    // Both start together.
    ASSERT_EQ(::write(gate[1], "gg", 2), 2);
    ::close(gate[0]);
    ::close(gate[1]);
    // Both children must have ended before the check below, or it could miss their last writes.
    for (pid_t pid : children) EXPECT_EQ(ExitStatus(pid), 0);

    RecordingMessages messages;
    Registry reg(folder, messages);
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < kWritesPerProcess; ++i) {
            // A writer that saved from an outdated copy would drop the other's values, and one of
            // these 80 lookups would then fail.
            RegQueryResult q = reg.QueryValue(RegRoot::CurrentUser, "Shared", prefix + std::to_string(i));
            ASSERT_TRUE(q.ok()) << prefix << i;
            EXPECT_EQ(q.value, RegValue::Dword(static_cast<uint32_t>(i)));
        }
    }
    EXPECT_TRUE(messages.shown.empty());
    // No temporary file and no file moved aside may remain; the lock file stays.
    EXPECT_EQ(test::FolderEntries(folder), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST(RegistryProcesses, AReaderNeverSeesAHalfWrittenFile) {
    TempDir dir;
    const std::filesystem::path folder = dir.path() / "zimra";
    {
        // Seeds an empty value so that the reader's first query succeeds even if the writer has
        // not written yet.
        RecordingMessages messages;
        Registry seed(folder, messages);
        ASSERT_TRUE(seed.SetValue(RegRoot::CurrentUser, "k", "big", RegValue::Binary({})).ok());
    }
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    // The writer rewrites a file of some hundred kilobytes again and again.
    pid_t writer = StartChild(gate[0], [&folder] {
        RecordingMessages messages;
        Registry reg(folder, messages);
        for (int i = 1; i <= 60; ++i) {
            // Length and content vouch for each other: write i stores i * 1500 bytes, all equal to
            // i. The last is 90000 bytes of 60.
            std::vector<uint8_t> data(static_cast<size_t>(i) * 1500, static_cast<uint8_t>(i));
            if (!reg.SetValue(RegRoot::CurrentUser, "k", "big", RegValue::Binary(data)).ok()) return 1;
        }
        return 0;
    });
    ASSERT_GT(writer, 0);
    ASSERT_EQ(::write(gate[1], "g", 1), 1);
    ::close(gate[0]);
    ::close(gate[1]);

    // Read the file afresh until the writer is done: every read must parse
    // (a half-written file would be moved aside with a warning) and show one
    // of the values written whole.
    RecordingMessages messages;
    int reads = 0;
    int raw = 0;
    pid_t done = 0;
    // With WNOHANG the call gives 0 while the writer runs. The call that ends the loop also
    // collects the child and its status, so no further wait follows.
    while ((done = ::waitpid(writer, &raw, WNOHANG)) == 0) {
        // A new object for each pass has to load the file instead of answering from memory. They
        // share `messages`, so a warning from any pass is still there at the end.
        Registry reader(folder, messages);
        RegQueryResult q = reader.QueryValue(RegRoot::CurrentUser, "k", "big");
        ASSERT_TRUE(q.ok());
        const std::vector<uint8_t>& d = q.value.data;
        ASSERT_EQ(d.size() % 1500, 0u);
        if (!d.empty()) {
            // 4500 bytes, for instance, must all be 3; a mixture of two writes would fail here or
            // in the size check.
            EXPECT_EQ(d, std::vector<uint8_t>(d.size(), static_cast<uint8_t>(d.size() / 1500)));
        }
        ++reads;
    }
    ASSERT_EQ(done, writer);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    // Without a single read during the writer's life the test would have shown nothing.
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(test::EntriesStartingWith(folder, "registry.reg.corrupt-").empty());
}

TEST(RegistryThreads, OneObjectServesSeveralThreads) {
    TempDir dir;
    RecordingMessages messages;
    Registry reg(dir.path(), messages);
    std::atomic<int> failures = 0;
    // Each thread reads back only names with its own prefix, so the expected number does not
    // depend on what the other thread is doing.
    auto work = [&](const std::string& prefix) {
        for (int i = 0; i < kWritesPerProcess; ++i) {
            std::string name = prefix + std::to_string(i);
            if (!reg.SetValue(RegRoot::CurrentUser, "Shared", name, RegValue::Dword(static_cast<uint32_t>(i))).ok())
                ++failures;
            if (reg.QueryValue(RegRoot::CurrentUser, "Shared", name).value != RegValue::Dword(static_cast<uint32_t>(i)))
                ++failures;
            if (!reg.EnumValues(RegRoot::CurrentUser, "Shared").ok()) ++failures;
        }
    };
    // The threads copy the lambda, but its captures are references to locals here, so both joins
    // must come before those go out of scope.
    std::thread a(work, "a"), b(work, "b");
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    Registry back(dir.path(), messages);
    // A new object counts what reached the file: 2 * 40 = 80 values.
    EXPECT_EQ(back.EnumValues(RegRoot::CurrentUser, "Shared").values.size(), 2u * kWritesPerProcess);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace zimra
