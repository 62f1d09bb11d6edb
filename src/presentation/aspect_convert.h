// Conversion advice for BT.601 material: decides whether a video is PAL or
// NTSC sampled to one of the standard frame sizes, and gives the resize and
// pad/trim instructions that take it to a VCD, SVCD, CVD, DVD or square-pixel
// AVI frame without distorting the picture. The target is taken to be 4:3.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zimra {

// Targets of a conversion run.
inline constexpr int kAspectCheckOnly = -1;
inline constexpr int kAspectTargetVcd = 0;
inline constexpr int kAspectTargetSvcd = 1;
inline constexpr int kAspectTargetCvd = 2;
inline constexpr int kAspectTargetDvd = 3;
inline constexpr int kAspectTargetAvi = -2;

// TV systems found by the check.
inline constexpr int kTvNeither = 0, kTvPal = 1, kTvNtsc = 2;

inline constexpr size_t kAspectTextMax = 127;

struct AspectJob {
    double dPixelAspect = 0.0;  // pixel width over height; 0.0 unknown
    uint32_t dwPeriod = 0;      // frame period in microseconds
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    bool bPal = false;  // the caller expects a PAL source
    int nTarget = kAspectCheckOnly;
    int nMatchRow = 0;           // out: the source's row
    int nTvSystem = kTvNeither;  // out
    std::string szResize;        // out, at most kAspectTextMax characters
    std::string szCrop;          // out, at most kAspectTextMax characters
};

// One frame size of a TV system.
struct FormatRow {
    int32_t nWidth;
    int32_t nHeight;
    int32_t nLineFactor;   // full-height lines one line stands for: 1, 2 or 4
    int32_t nSampleUnits;  // horizontal density in twelfths of a 720-sample line
                           // (AVI rows: square-pixel density times the AVI divisor)
    int32_t bAvi;          // square-pixel rows are destinations only
};

// Rows 0 to 3 are the VCD, SVCD, CVD and DVD targets; each table ends with a
// row of zeros.
inline constexpr std::array<FormatRow, 12> kPalFormats = {{
    {352, 288, 2, 6, 0},   // VCD
    {480, 576, 1, 8, 0},   // SVCD
    {352, 576, 1, 6, 0},   // CVD
    {720, 576, 1, 12, 0},  // DVD
    {768, 576, 1, 512, 1},
    {384, 288, 2, 256, 1},
    {192, 144, 4, 128, 1},
    {176, 144, 4, 3, 0},
    {544, 576, 1, 9, 0},
    {702, 576, 1, 12, 0},
    {704, 576, 1, 12, 0},
    {0, 0, 0, 0, 0},
}};

inline constexpr std::array<FormatRow, 12> kNtscFormats = {{
    {352, 240, 2, 6, 0},   // VCD
    {480, 480, 1, 8, 0},   // SVCD
    {352, 480, 1, 6, 0},   // CVD
    {720, 480, 1, 12, 0},  // DVD
    {648, 486, 1, 51840, 1},
    {324, 243, 2, 25920, 1},
    {162, 122, 4, 12960, 1},
    {704, 486, 1, 12, 0},
    {704, 480, 1, 12, 0},
    {711, 486, 1, 12, 0},
    {720, 486, 1, 12, 0},
    {0, 0, 0, 0, 0},
}};

// Frame period windows in microseconds, both ends included.
inline constexpr uint32_t kPalPeriodMin = 39960, kPalPeriodMax = 40040;
inline constexpr uint32_t kNtscPeriodMin = 33333, kNtscPeriodMax = 33399;
// Pixel aspect of a full 720-sample line in each system.
inline constexpr double kPalPixelAspect = 128.0 / 117.0;
inline constexpr double kNtscPixelAspect = 4320.0 / 4739.0;
// The AVI rows' sample units are scaled by these.
inline constexpr int32_t kPalAviDivisor = 39, kNtscAviDivisor = 4739;
// How far the source's pixel aspect may be from the expected one.
inline constexpr double kPixelAspectTolerance = 0.05;

// 1 when the source qualifies as BT.601 material, else 0. A target run that
// reaches its end also fills szResize and szCrop.
int AspectConvert(AspectJob& job);

// The pad/trim instruction: positive counts pad, negative ones trim.
std::string CropText(int top, int bottom, int left, int right, const FormatRow& dest);

// Divides out common prime factors up to 1009.
void ReduceFraction(int& num, int& den);

}  // namespace zimra
