/*
 * Keeps one crash record for the whole process and hands it to a later start through a small text
 * file. Ordinary threads change the shared record under its mutex, while the signal path reads the
 * same fixed arrays without the lock and prints them with plain write calls. The file is a header
 * line followed by one "name value" line per field; the reader insists on the header and a valid
 * state. A path must have been set beforehand, or the signal path writes nothing.
 */
#include "platform/crash/crash_record.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace zimra {

namespace {

// Fixed arrays, so that the last-resort handler can read them without
// allocating. Writers take the mutex; the state is stored last, with release.
struct SharedRecord {
    std::mutex mutex;
    std::atomic<int> state{kCrashNone};
    char module[kCrashModuleSize] = {};
    char codec[kCrashCodecSize] = {};
};

SharedRecord& Shared() {
    // Never destroyed: a thread may record a crash while the process ends.
    static SharedRecord* record = new SharedRecord;
    return *record;
}

char g_recordFile[kCrashRecordPathMax + 1] = {};
std::atomic<bool> g_recordFileSet{false};

constexpr std::string_view kFileHeader = "zimra crash record";

// `size` must be at least 1, as one byte goes to the terminator: a 300-byte path keeps 259 bytes
// in the 260-byte module array.
void CopyCut(char* out, size_t size, std::string_view text) {
    size_t n = std::min(text.size(), size - 1);
    // An empty view may hold a null pointer, as those from ClearCrashRecord do, and memcpy must
    // not be given one.
    if (n > 0) std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void WriteLocked(SharedRecord& r, int state, std::string_view codec, std::string_view module) {
    CopyCut(r.codec, sizeof r.codec, codec);
    CopyCut(r.module, sizeof r.module, module);
    r.state.store(state, std::memory_order_release);
}

// Async-signal-safe text output.
void Put(int fd, const char* text, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        if (w < 0 && errno == EINTR) continue;
        // Gives up silently, since a signal handler has nobody to tell; a short write instead goes
        // round again with the rest.
        if (w <= 0) return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}
void Put(int fd, const char* text) { Put(fd, text, std::strlen(text)); }
// A text up to its first line break, so that the record stays one line per field.
void PutLine(int fd, const char* name, const char* text, size_t size) {
    Put(fd, name);
    Put(fd, " ");
    size_t n = 0;
    while (n < size && text[n] != '\0' && text[n] != '\n' && text[n] != '\r') ++n;
    Put(fd, text, n);
    Put(fd, "\n");
}
void PutNumber(int fd, const char* name, unsigned long value, int base) {
    char digits[32];
    size_t n = 0;
    do {
        // Digits come out lowest first and are turned round below: 26 in base 16 gives "a", "1",
        // then "0x1a". The loop runs once even for 0, which prints as "0".
        digits[n++] = "0123456789abcdef"[value % static_cast<unsigned>(base)];
        value /= static_cast<unsigned>(base);
    } while (value != 0 && n < sizeof digits);
    char text[40];
    size_t at = 0;
    if (base == 16) {
        text[at++] = '0';
        text[at++] = 'x';
    }
    while (n > 0) text[at++] = digits[--n];
    Put(fd, name);
    Put(fd, " ");
    Put(fd, text, at);
    Put(fd, "\n");
}

}  // namespace

CrashRecord ReadCrashRecord() {
    SharedRecord& r = Shared();
    std::lock_guard lock(r.mutex);
    CrashRecord out;
    out.nCrashState = r.state.load(std::memory_order_acquire);
    out.szCrashModule = r.module;
    out.szCrashCodec = r.codec;
    return out;
}

// Takes no lock, so it suits frequent polling; texts that belong to the state need
// ReadCrashRecord.
int CrashState() { return Shared().state.load(std::memory_order_acquire); }

void RecordCrash(int state, std::string_view codec, std::string_view module) {
    SharedRecord& r = Shared();
    std::lock_guard lock(r.mutex);
    WriteLocked(r, state, codec, module);
}

bool RecordCrashIfNone(int state, std::string_view codec, std::string_view module) {
    SharedRecord& r = Shared();
    std::lock_guard lock(r.mutex);
    // Relaxed is enough because the mutex already orders this against the other writers. Holding
    // it over check and write lets the first crash win.
    if (r.state.load(std::memory_order_relaxed) != kCrashNone) return false;
    WriteLocked(r, state, codec, module);
    return true;
}

bool ExchangeCrashState(int expected, int desired) {
    SharedRecord& r = Shared();
    std::lock_guard lock(r.mutex);
    // Of several callers trying 2 -> 3, one gets true, so a crash is taken up for reporting once.
    return r.state.compare_exchange_strong(expected, desired, std::memory_order_acq_rel);
}

void ClearCrashRecord() {
    SharedRecord& r = Shared();
    std::lock_guard lock(r.mutex);
    WriteLocked(r, kCrashNone, {}, {});
}

bool SetCrashRecordFile(const std::filesystem::path& path) {
    const std::string& text = path.native();
    // A path that is too long leaves the earlier setting in force.
    if (text.size() > kCrashRecordPathMax) return false;
    // Lowered before the copy, so that a handler checking it meanwhile writes nothing instead of
    // opening a half-copied path.
    g_recordFileSet.store(false, std::memory_order_release);
    std::memcpy(g_recordFile, text.c_str(), text.size() + 1);
    g_recordFileSet.store(!text.empty(), std::memory_order_release);
    return true;
}

void crash_detail::WriteRecordFileFromSignal(int signal, unsigned long address) {
    if (!g_recordFileSet.load(std::memory_order_acquire)) return;
    // Truncating keeps the tail of a longer, older record from surviving behind the new one.
    int fd = ::open(g_recordFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // No lock here: the process is dying, and a torn text is better than none.
    SharedRecord& r = Shared();
    int state = r.state.load(std::memory_order_acquire);
    Put(fd, kFileHeader.data(), kFileHeader.size());
    Put(fd, "\n");
    // A fault outside every guard still counts as an intercepted crash.
    PutNumber(fd, "state", static_cast<unsigned long>(state == kCrashNone ? kCrashCollecting : state), 10);
    PutLine(fd, "module", r.module, sizeof r.module);
    PutLine(fd, "codec", r.codec, sizeof r.codec);
    PutNumber(fd, "signal", static_cast<unsigned long>(signal), 10);
    PutNumber(fd, "address", address, 16);
    ::fsync(fd);
    ::close(fd);
}

std::optional<CrashRecord> ReadCrashRecordFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != kFileHeader) return std::nullopt;
    CrashRecord record;
    bool haveState = false;
    while (std::getline(in, line)) {
        size_t space = line.find(' ');
        std::string_view name = std::string_view(line).substr(0, space);
        // Cut at the first blank only, so module paths and codec names containing blanks stay
        // whole.
        std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (name == "state") {
            char* end = nullptr;
            long v = std::strtol(value.c_str(), &end, 10);
            // Refuses an empty value, trailing characters and numbers outside 1 to 4; state 0
            // would mean no crash.
            if (end == value.c_str() || *end != '\0' || v < kCrashFailure || v > kCrashRendering) return std::nullopt;
            record.nCrashState = static_cast<int>(v);
            haveState = true;
        } else if (name == "module") {
            record.szCrashModule = value.substr(0, kCrashModuleSize - 1);
        } else if (name == "codec") {
            record.szCrashCodec = value.substr(0, kCrashCodecSize - 1);
        }
    }
    // Signal and address lines are passed over, but a record without a state is worthless.
    if (!haveState) return std::nullopt;
    return record;
}

}  // namespace zimra
