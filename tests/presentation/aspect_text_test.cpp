/*
 * Runs the aspect text functions over tables of frame sizes and ratios and compares the exact
 * strings. The fraction text starts with = when the fraction equals the frame's ratio and with ~
 * when it is only the nearest one found; the ratio texts give a known name or a plain number.
 */
#include "presentation/aspect_text.h"

#include <gtest/gtest.h>

namespace zimra {
namespace {

TEST(AspectFractionText, NearestSmallFraction) {
    const struct {
        uint32_t w, h;
        const char* text;
    } cases[] = {
        {720, 576, "=5:4"},   {640, 480, "=4:3"},    {352, 240, "=22:15"}, {720, 404, "~41:23"},
        {1000, 999, "~1:1"},  {480, 640, "=3:4"},  // portrait frames put the smaller number first
        {576, 720, "=4:5"},   {1920, 1080, "=16:9"}, {1920, 800, "=12:5"}, {720, 720, "=1:1"},
        {60, 1, "=60:1"},     {100000, 1, "~60:1"},  // wider than any fraction the search tries
        {1, 100000, "~1:60"},
    };
    for (const auto& c : cases) EXPECT_EQ(AspectFractionText(c.w, c.h), c.text) << c.w << "x" << c.h;
}

TEST(AspectRatioTexts, KnownRatiosAreNamed) {
    const struct {
        // The function pointer lets one table serve both ratio functions. 0.85 is 0.059 from
        // 10/11, outside the 0.05 tolerance, so it stays a number, while DisplayAspectText still
        // names 1.30, which is 0.033 from 4/3.
        std::string (*fn)(double);
        double ratio;
        const char* text;
    } cases[] = {
        {PixelAspectText, 480.0 * 4 / (720.0 * 3), "10:11"},  // 0.889 is within 0.05 of 10/11
        {PixelAspectText, 10000.0 / 9157, "59:54"},
        {PixelAspectText, 10000.0 / 7031, "1.422"},
        {PixelAspectText, 1.0, "1.000"},
        {PixelAspectText, 0.85, "0.850"},
        {PixelAspectText, 1e30, "100000000000000"},  // cut to 15 characters
        {DisplayAspectText, 4.0 / 3, "4:3"},
        {DisplayAspectText, 1.30, "4:3"},
        {DisplayAspectText, 1.76, "16:9"},
        {DisplayAspectText, 1.70, "1.700"},
        {DisplayAspectText, 2.35, "2.350"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.ratio), c.text) << c.ratio;
}

}  // namespace
}  // namespace zimra
