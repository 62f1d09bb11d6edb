// The test monitor's arithmetic: the aspect the video screen is fitted to
// and the fit itself.
#pragma once

#include <cstdint>
#include <optional>

namespace zimra {

// A rectangle in pixels: left, top, width, height.
struct ScreenRect {
    int64_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The aspect (width × 1000 / height) the screen is fitted to: the video's own
// when the monitor shows video of a known size, otherwise the frame area's
// (1000 when the area has no height). Computed in 64 bits: a header may give
// a width that overflows 32-bit arithmetic. Never below 1.
int64_t MonitorAspect(bool monitor, bool video, uint32_t videoWidth, uint32_t videoHeight, int64_t areaWidth,
                      int64_t areaHeight);

// The screen's place in a frame area: the area itself when it is at most 10
// pixels wide, otherwise the largest rectangle of the aspect centred in it.
// None while the area measures less than one pixel either way (a collapsed
// pane, a window not yet laid out): the screen then stays where it was.
std::optional<ScreenRect> FitScreen(const ScreenRect& area, int64_t aspect);

// The video's rectangle inside the screen: 3 pixels in on every side.
ScreenRect VideoInside(const ScreenRect& screen);

}  // namespace zimra
