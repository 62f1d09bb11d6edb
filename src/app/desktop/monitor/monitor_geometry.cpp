/*
 * Works out the screen's rectangle in integers, with aspects in thousandths: MonitorAspect gives
 * the ratio, FitScreen applies it to the area, and VideoInside takes off the border.
 */
#include "app/desktop/monitor/monitor_geometry.h"

#include <algorithm>

namespace zimra {

namespace {
// Areas this narrow are used as they are.
constexpr int64_t kFitMinWidth = 10;
}  // namespace

int64_t MonitorAspect(bool monitor, bool video, uint32_t videoWidth, uint32_t videoHeight, int64_t areaWidth,
                      int64_t areaHeight) {
    int64_t aspect = 1000;
    if (monitor && video && videoWidth > 0 && videoHeight > 0)
        aspect = int64_t{videoWidth} * 1000 / int64_t{videoHeight};
    else if (areaHeight >= 1) aspect = std::max<int64_t>(areaWidth, 0) * 1000 / areaHeight;
    // A 1 by 2000 video would truncate to 0, by which FitScreen could not divide.
    return std::max<int64_t>(aspect, 1);
}

std::optional<ScreenRect> FitScreen(const ScreenRect& area, int64_t aspect) {
    if (area.width < 1 || area.height < 1) return std::nullopt;
    if (area.width <= kFitMinWidth) return area;
    aspect = std::max<int64_t>(aspect, 1);
    ScreenRect r = area;
    // With aspect 1250, a 400 by 400 area is too narrow and gives height 320, 40 down; an 800 by
    // 400 area gives width 500, 150 in.
    if (area.width * 1000 / area.height < aspect) {
        r.height = std::max<int64_t>(area.width * 1000 / aspect, 1);
        r.y = area.y + (area.height - r.height) / 2;
    } else {
        r.width = std::max<int64_t>(std::min(area.height * aspect / 1000, area.width), 1);
        r.x = area.x + (area.width - r.width) / 2;
    }
    return r;
}

ScreenRect VideoInside(const ScreenRect& screen) {
    constexpr int64_t kInset = 3;
    // A screen under 6 pixels gives size 0, not a negative one.
    return {screen.x + kInset, screen.y + kInset, std::max<int64_t>(screen.width - 2 * kInset, 0),
            std::max<int64_t>(screen.height - 2 * kInset, 0)};
}

}  // namespace zimra
