// The screenshot run's monitor: the file shown gets its system render test,
// [1] then [2], as a user would press them, and plays in the test monitor
// for a number of seconds of playback.
#pragma once

#include <string>

namespace zimra {

class CMainWindow;

struct MonitorRunResult {
    bool played = false;
    // Why it did not play (for standard error).
    std::string problem;
};

// Every wait is bounded: the render test by its own bound and a margin, the
// playback by the seconds asked for and a margin; a stream that ends or
// stalls earlier ends the run there.
MonitorRunResult PlaySystemTestInMonitor(CMainWindow& window, double seconds);

}  // namespace zimra
