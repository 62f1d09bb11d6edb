// The crash report: what the user is told when a codec crashed inside the
// program, and the restart after it.
#pragma once

#include <string>
#include <string_view>

#include "platform/crash/crash_record.h"

namespace zimra {

// The crash recorder's title and the most of the message it shows.
inline constexpr std::string_view kCrashRecorderTitle = "Tallybox\xC2\xAE Crash Recorder by Zimra";
inline constexpr size_t kCrashMessageShown = 1283;

// The message of the report for `record` (lines end in CR LF). A module that
// is the program's own file (`ownProgram`, letter case ignored) is left out.
std::string ComposeCrashReport(const CrashRecord& record, std::string_view ownProgram);

// The text after the report: that codec interaction is now off, when the
// setting was stored (`saved`); else that it is off for the next start only.
std::string PostCrashText(bool saved);

// Starts the program anew on `file` (empty: none), with codec interaction
// off for that start; returns only when it could not.
void RestartProgram(const std::string& file);

// The option a restarted program is given.
inline constexpr std::string_view kSafeModeOption = "--no-codecs";

}  // namespace zimra
