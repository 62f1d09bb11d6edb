// The process-wide crash record: which codec crashed and in which module. A
// thread that intercepted a fault in codec code writes it; the user-interface
// thread reads it on its next tick and reports it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zimra {

// nCrashState values.
inline constexpr int kCrashNone = 0;
inline constexpr int kCrashFailure = 1;     // a failure with a technical description only, never reported
inline constexpr int kCrashCollecting = 2;  // a crash while collecting codec information
inline constexpr int kCrashReporting = 3;   // that crash is being reported
inline constexpr int kCrashRendering = 4;   // a crash in the framework's own render test

// The sizes of the record's texts; a text is cut to its size less one.
inline constexpr size_t kCrashModuleSize = 260;
inline constexpr size_t kCrashCodecSize = 128;

struct CrashRecord {
    int nCrashState = kCrashNone;
    std::string szCrashModule;  // the module in which the crash happened, or the codec's driver file
    std::string szCrashCodec;   // the codec's name, or another description
};

// A consistent copy of the record: state, module and codec of one writer.
CrashRecord ReadCrashRecord();
int CrashState();

// Writes the record: the texts, then the state, as one change.
void RecordCrash(int state, std::string_view codec, std::string_view module);
// The same, only while no crash is recorded (state 0); true when written.
bool RecordCrashIfNone(int state, std::string_view codec, std::string_view module);
// Moves the state from `expected` to `desired` (the tick's 2 -> 3); true when it did.
bool ExchangeCrashState(int expected, int desired);
// Empties the record (a new start in the same process: tests).
void ClearCrashRecord();

// Where the last-resort handler writes the record when a fault outside every
// guard ends the process; empty (the default) writes nothing. The path is
// copied; at most kCrashRecordPathMax bytes.
inline constexpr size_t kCrashRecordPathMax = 4095;
bool SetCrashRecordFile(const std::filesystem::path& path);
// What a process that died left in that file, when it holds a record.
std::optional<CrashRecord> ReadCrashRecordFile(const std::filesystem::path& path);

namespace crash_detail {
// Called by the last-resort handler (async-signal-safe): writes the record
// with the signal and the faulting address to the record file, if one is set.
void WriteRecordFileFromSignal(int signal, unsigned long address);
}  // namespace crash_detail

}  // namespace zimra
