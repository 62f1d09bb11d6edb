// The console's codec commands (--codecs and the management commands) run in a program of their own,
// zimra-cli-codecs beside zimra-cli: only it links the media framework, so
// that an analysis of files starts without loading GStreamer.
#pragma once

#include <string>
#include <vector>

namespace zimra {

inline constexpr const char* kCodecProgramName = "zimra-cli-codecs";

// True when the command line asks for a codec command: --codecs,
// --set-merit, --unregister or --reregister before any "--".
bool IsCodecCommand(const std::vector<std::string>& args);
// Runs the codec program in place of this one with the same arguments;
// returns (with the exit status to use) only when it cannot be started.
int RunCodecProgram(const std::string& programDir, char** argv);

}  // namespace zimra
