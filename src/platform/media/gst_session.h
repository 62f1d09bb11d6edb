// GStreamer in this process: initialised once, on demand, under the crash
// guard. A fault while GStreamer starts (a plugin that crashes while it is
// loaded) is recorded, and GStreamer is not used again in this process: the
// faulting code may have left its locks held.
#pragma once

#include <string>

namespace zimra::media {

struct [[nodiscard]] FrameworkStart {
    bool ok = false;
    std::string error;  // why not: the framework's own text, or the crash
};

// Initialises GStreamer (and its RIFF helper library) the first time; later
// calls give the first call's outcome. Safe from any thread.
FrameworkStart StartMediaFramework();
// True once StartMediaFramework succeeded.
bool MediaFrameworkStarted();

}  // namespace zimra::media
