// Texts for a frame's shape: the nearest small fraction of its sides, and the
// pixel and display aspect ratios with their common names.
#pragma once

#include <cstdint>
#include <string>

namespace zimra {

// The nearest fraction of two small numbers to width:height, preceded by "="
// when it is exact and "~" otherwise, such as "=4:3" or "~41:23". Both sides
// must be non-zero.
std::string AspectFractionText(uint32_t width, uint32_t height);

// "10:11", "59:54" or the ratio with three decimals; at most 15 characters.
std::string PixelAspectText(double ratio);
// "4:3", "16:9" or the ratio with three decimals; at most 15 characters.
std::string DisplayAspectText(double ratio);

inline constexpr size_t kAspectRatioTextMax = 15;

}  // namespace zimra
