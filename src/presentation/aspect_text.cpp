#include "presentation/aspect_text.h"

#include <cmath>
#include <cstdio>

namespace zimra {

namespace {

// The fraction search: numerators up to 60, denominators up to 29, and a new
// best must beat the old one by a tenth.
constexpr int kMaxNumerator = 60;
constexpr int kMaxDenominator = 29;
constexpr float kExact = 1e-6f;
constexpr float kNoMatch = 9999.0f;

// Names given to ratios within this distance of a known one.
constexpr double kNamedRatioTolerance = 0.05;

std::string RatioText(double ratio, const char* name1, double value1, const char* name2, double value2) {
    if (std::fabs(ratio - value1) < kNamedRatioTolerance) return name1;
    if (std::fabs(ratio - value2) < kNamedRatioTolerance) return name2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%1.3f", ratio);
    std::string text(buf);
    if (text.size() > kAspectRatioTextMax) text.resize(kAspectRatioTextMax);
    return text;
}

}  // namespace

std::string AspectFractionText(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return {};
    float r = width > height ? static_cast<float>(width) / static_cast<float>(height)
                             : static_cast<float>(height) / static_cast<float>(width);
    float best = kNoMatch;
    float last = kNoMatch;
    // A ratio beyond the search's reach keeps the widest fraction it offers.
    int bestI = kMaxNumerator, bestJ = 1;
    for (int i = 1; i <= kMaxNumerator && last > kExact; ++i) {
        int jMax = i < kMaxDenominator ? i : kMaxDenominator;
        for (int j = 1; j <= jMax && last > kExact; ++j) {
            last = std::fabs(static_cast<float>(i) / static_cast<float>(j) - r);
            if (last < best - best * 0.1f) {
                best = last;
                bestI = i;
                bestJ = j;
            }
        }
    }
    char buf[32];
    char sign = best < kExact ? '=' : '~';
    if (width > height) std::snprintf(buf, sizeof buf, "%c%d:%d", sign, bestI, bestJ);
    else std::snprintf(buf, sizeof buf, "%c%d:%d", sign, bestJ, bestI);
    return buf;
}

std::string PixelAspectText(double ratio) { return RatioText(ratio, "10:11", 10.0 / 11.0, "59:54", 59.0 / 54.0); }

std::string DisplayAspectText(double ratio) { return RatioText(ratio, "4:3", 4.0 / 3.0, "16:9", 16.0 / 9.0); }

}  // namespace zimra
