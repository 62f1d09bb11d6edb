/*
 * Feeds AspectConvert hand-built AspectJob values and compares what it writes back into the same
 * job: the TV system, the matched row and the resize and crop texts. SourcePixelAspect supplies
 * the pixel aspect for a table row and Job turns the row into input, so one case cannot leak text
 * into the next. A result of 1 means that the source was recognised as BT.601, not that advice was
 * written: a check-only target, a job marked for the other system and an unknown target row also
 * give 1. The last two tests call CropText and ReduceFraction directly.
 */
#include "presentation/aspect_convert.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace zimra {
namespace {

// Frame periods are in microseconds: 1000000 / 40000 is 25 and 1000000 / 33367 is about 29.97. The
// helpers below compare with these two values exactly, while AspectConvert accepts a window around
// each.
constexpr uint32_t kPal = 40000;   // 25 frames/s
constexpr uint32_t kNtsc = 33367;  // 29.97 frames/s
constexpr int kVcd = kAspectTargetVcd, kSvcd = kAspectTargetSvcd, kCvd = kAspectTargetCvd, kDvd = kAspectTargetDvd,
              kAvi = kAspectTargetAvi;

// The pixel aspect a BT.601 source of each standard size has.
double SourcePixelAspect(uint32_t period, int width, int height) {
    // Sizes that store fewer samples per line have wider pixels: 480 wide is 3/2 of the 720 value
    // (1.0940 * 3/2 = 1.6410), 352 at full height is twice it (2.1880) and 544 is 4/3 of it
    // (1.4587). The figures are rounded to four decimals, which the 5 % margin of the check
    // absorbs.
    const struct {
        uint32_t period;
        int w, h;
        double par;
    } known[] = {
        {kPal, 352, 288, 1.0940},  {kPal, 480, 576, 1.6410},  {kPal, 352, 576, 2.1880},  {kPal, 720, 576, 1.0940},
        {kPal, 176, 144, 1.0940},  {kPal, 544, 576, 1.4587},  {kPal, 702, 576, 1.0940},  {kPal, 704, 576, 1.0940},
        {kNtsc, 352, 240, 0.9116}, {kNtsc, 480, 480, 1.3674}, {kNtsc, 352, 480, 1.8232}, {kNtsc, 720, 480, 0.9116},
        {kNtsc, 704, 486, 0.9116}, {kNtsc, 704, 480, 0.9116}, {kNtsc, 711, 486, 0.9116}, {kNtsc, 720, 486, 0.9116},
    };
    // The search needs an exact match of period, width and height, so a new source size in the
    // conversion table needs a row here as well.
    for (const auto& k : known)
        if (k.period == period && k.w == width && k.h == height) return k.par;
    // ADD_FAILURE records the failure but does not return, so the caller goes on with 0.0. An
    // unknown pixel aspect is expected to fail the check, and the caller's ASSERT_EQ on the result
    // then ends the test.
    ADD_FAILURE() << "no pixel aspect for " << width << "x" << height;
    return 0.0;
}

// Builds a job with the target system equal to the source system, which a conversion needs before
// it writes any text. bPal is 1 only for exactly kPal: a period of 39960 gives 0 here although
// AspectConvert still reports PAL for it. Fields not set here keep the defaults of AspectJob.
AspectJob Job(uint32_t period, int width, int height, double par, int target) {
    AspectJob job;
    job.dPixelAspect = par;
    job.dwPeriod = period;
    job.nWidth = width;
    job.nHeight = height;
    job.bPal = period == kPal;
    job.nTarget = target;
    return job;
}

// One source size and target with the two advice texts expected for them. The pixel aspect is not
// part of the row; the loop looks it up by period and size.
struct ConversionCase {
    uint32_t period;
    int width, height, target;
    const char* resize;
    const char* crop;
};

// Every BT.601 source size of both systems to every target.
TEST(AspectConvert, ConvertsEveryStandardSizeToEveryTarget) {
    // Sixteen sizes, five targets each. Scaled sizes are cut to whole pixels, not rounded: 352 *
    // 4/3 = 469.3 gives 469, and 720 * 128/117 = 787.7 gives 787. The crop text covers what is
    // left to the target size, 480 - 469 = 11 to pad or 360 - 352 = 8 to trim. An odd remainder is
    // split unevenly: left gets the smaller half (5 and 6), but top gets the larger one (243 - 240
    // = 3 is trimmed as 2 from top, 1 from bottom).
    const ConversionCase cases[] = {
        {kPal, 352, 288, kVcd, "No resize req'd", "No cropping req'd"},
        {kPal, 352, 288, kSvcd, "Resize to 469 x 576  (w:[4/3] h:[2/1])", "Pad 5 to left, 6 to right for 480 x 576"},
        {kPal, 352, 288, kCvd, "Resize to 352 x 576  (w:[1/1] h:[2/1])", "No cropping req'd"},
        {kPal, 352, 288, kDvd, "Resize to 704 x 576  (w:[2/1] h:[2/1])", "Pad 8 to each side for 720 x 576"},
        {kPal, 352, 288, kAvi, "Resize to 385 x 288  (w:[128/117] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kPal, 480, 576, kVcd, "Resize to 360 x 288  (w:[3/4] h:[1/2])", "Trim 4 from each side for 352 x 288"},
        {kPal, 480, 576, kSvcd, "No resize req'd", "No cropping req'd"},
        {kPal, 480, 576, kCvd, "Resize to 360 x 576  (w:[3/4] h:[1/1])", "Trim 4 from each side for 352 x 576"},
        {kPal, 480, 576, kDvd, "Resize to 720 x 576  (w:[3/2] h:[1/1])", "No cropping req'd"},
        {kPal, 480, 576, kAvi, "Resize to 787 x 576  (w:[64/39] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kPal, 352, 576, kVcd, "Resize to 352 x 288  (w:[1/1] h:[1/2])", "No cropping req'd"},
        {kPal, 352, 576, kSvcd, "Resize to 469 x 576  (w:[4/3] h:[1/1])", "Pad 5 to left, 6 to right for 480 x 576"},
        {kPal, 352, 576, kCvd, "No resize req'd", "No cropping req'd"},
        {kPal, 352, 576, kDvd, "Resize to 704 x 576  (w:[2/1] h:[1/1])", "Pad 8 to each side for 720 x 576"},
        {kPal, 352, 576, kAvi, "Resize to 770 x 576  (w:[256/117] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kPal, 720, 576, kVcd, "Resize to 360 x 288  (w:[1/2] h:[1/2])", "Trim 4 from each side for 352 x 288"},
        {kPal, 720, 576, kSvcd, "Resize to 480 x 576  (w:[2/3] h:[1/1])", "No cropping req'd"},
        {kPal, 720, 576, kCvd, "Resize to 360 x 576  (w:[1/2] h:[1/1])", "Trim 4 from each side for 352 x 576"},
        {kPal, 720, 576, kDvd, "No resize req'd", "No cropping req'd"},
        {kPal, 720, 576, kAvi, "Resize to 787 x 576  (w:[128/117] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kPal, 176, 144, kVcd, "Resize to 352 x 288  (w:[2/1] h:[2/1])", "No cropping req'd"},
        {kPal, 176, 144, kSvcd, "Resize to 469 x 576  (w:[8/3] h:[4/1])", "Pad 5 to left, 6 to right for 480 x 576"},
        {kPal, 176, 144, kCvd, "Resize to 352 x 576  (w:[2/1] h:[4/1])", "No cropping req'd"},
        {kPal, 176, 144, kDvd, "Resize to 704 x 576  (w:[4/1] h:[4/1])", "Pad 8 to each side for 720 x 576"},
        {kPal, 176, 144, kAvi, "Resize to 192 x 144  (w:[128/117] h:[1/1])", "No cropping req'd"},
        {kPal, 544, 576, kVcd, "Resize to 362 x 288  (w:[2/3] h:[1/2])", "Trim 5 from each side for 352 x 288"},
        {kPal, 544, 576, kSvcd, "Resize to 483 x 576  (w:[8/9] h:[1/1])",
         "Trim 1 from left, 2 from right for 480 x 576"},
        {kPal, 544, 576, kCvd, "Resize to 362 x 576  (w:[2/3] h:[1/1])", "Trim 5 from each side for 352 x 576"},
        {kPal, 544, 576, kDvd, "Resize to 725 x 576  (w:[4/3] h:[1/1])",
         "Trim 2 from left, 3 from right for 720 x 576"},
        {kPal, 544, 576, kAvi, "Resize to 793 x 576  (w:[512/351] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kPal, 702, 576, kVcd, "Resize to 351 x 288  (w:[1/2] h:[1/2])", "Pad 0 to left, 1 to right for 352 x 288"},
        {kPal, 702, 576, kSvcd, "Resize to 468 x 576  (w:[2/3] h:[1/1])", "Pad 6 to each side for 480 x 576"},
        {kPal, 702, 576, kCvd, "Resize to 351 x 576  (w:[1/2] h:[1/1])", "Pad 0 to left, 1 to right for 352 x 576"},
        {kPal, 702, 576, kDvd, "No resize req'd", "Pad 9 to each side for 720 x 576"},
        {kPal, 702, 576, kAvi, "Resize to 768 x 576  (w:[128/117] h:[1/1])", "No cropping req'd"},
        {kPal, 704, 576, kVcd, "Resize to 352 x 288  (w:[1/2] h:[1/2])", "No cropping req'd"},
        {kPal, 704, 576, kSvcd, "Resize to 469 x 576  (w:[2/3] h:[1/1])", "Pad 5 to left, 6 to right for 480 x 576"},
        {kPal, 704, 576, kCvd, "Resize to 352 x 576  (w:[1/2] h:[1/1])", "No cropping req'd"},
        {kPal, 704, 576, kDvd, "No resize req'd", "Pad 8 to each side for 720 x 576"},
        {kPal, 704, 576, kAvi, "Resize to 770 x 576  (w:[128/117] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kNtsc, 352, 240, kVcd, "No resize req'd", "No cropping req'd"},
        {kNtsc, 352, 240, kSvcd, "Resize to 469 x 480  (w:[4/3] h:[2/1])", "Pad 5 to left, 6 to right for 480 x 480"},
        {kNtsc, 352, 240, kCvd, "Resize to 352 x 480  (w:[1/1] h:[2/1])", "No cropping req'd"},
        {kNtsc, 352, 240, kDvd, "Resize to 704 x 480  (w:[2/1] h:[2/1])", "Pad 8 to each side for 720 x 480"},
        {kNtsc, 352, 240, kAvi, "Resize to 320 x 240  (w:[4320/4739] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kNtsc, 480, 480, kVcd, "Resize to 360 x 240  (w:[3/4] h:[1/2])", "Trim 4 from each side for 352 x 240"},
        {kNtsc, 480, 480, kSvcd, "No resize req'd", "No cropping req'd"},
        {kNtsc, 480, 480, kCvd, "Resize to 360 x 480  (w:[3/4] h:[1/1])", "Trim 4 from each side for 352 x 480"},
        {kNtsc, 480, 480, kDvd, "Resize to 720 x 480  (w:[3/2] h:[1/1])", "No cropping req'd"},
        {kNtsc, 480, 480, kAvi, "Resize to 656 x 480  (w:[6480/4739] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kNtsc, 352, 480, kVcd, "Resize to 352 x 240  (w:[1/1] h:[1/2])", "No cropping req'd"},
        {kNtsc, 352, 480, kSvcd, "Resize to 469 x 480  (w:[4/3] h:[1/1])", "Pad 5 to left, 6 to right for 480 x 480"},
        {kNtsc, 352, 480, kCvd, "No resize req'd", "No cropping req'd"},
        {kNtsc, 352, 480, kDvd, "Resize to 704 x 480  (w:[2/1] h:[1/1])", "Pad 8 to each side for 720 x 480"},
        {kNtsc, 352, 480, kAvi, "Resize to 641 x 480  (w:[8640/4739] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kNtsc, 720, 480, kVcd, "Resize to 360 x 240  (w:[1/2] h:[1/2])", "Trim 4 from each side for 352 x 240"},
        {kNtsc, 720, 480, kSvcd, "Resize to 480 x 480  (w:[2/3] h:[1/1])", "No cropping req'd"},
        {kNtsc, 720, 480, kCvd, "Resize to 360 x 480  (w:[1/2] h:[1/1])", "Trim 4 from each side for 352 x 480"},
        {kNtsc, 720, 480, kDvd, "No resize req'd", "No cropping req'd"},
        {kNtsc, 720, 480, kAvi, "Resize to 656 x 480  (w:[4320/4739] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kNtsc, 704, 486, kVcd, "Resize to 352 x 243  (w:[1/2] h:[1/2])",
         "Trim 2 from top, 1 from bottom for 352 x 240"},
        {kNtsc, 704, 486, kSvcd, "Resize to 469 x 486  (w:[2/3] h:[1/1])",
         "Pad 5 to l, 6 to r, Trim 3 from t/b for 480 x 480"},
        {kNtsc, 704, 486, kCvd, "Resize to 352 x 486  (w:[1/2] h:[1/1])", "Trim 3 from top and bottom for 352 x 480"},
        {kNtsc, 704, 486, kDvd, "No resize req'd", "Pad 8 to l/r, Trim 3 from t/b for 720 x 480"},
        {kNtsc, 704, 486, kAvi, "Resize to 641 x 486  (w:[4320/4739] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kNtsc, 704, 480, kVcd, "Resize to 352 x 240  (w:[1/2] h:[1/2])", "No cropping req'd"},
        {kNtsc, 704, 480, kSvcd, "Resize to 469 x 480  (w:[2/3] h:[1/1])", "Pad 5 to left, 6 to right for 480 x 480"},
        {kNtsc, 704, 480, kCvd, "Resize to 352 x 480  (w:[1/2] h:[1/1])", "No cropping req'd"},
        {kNtsc, 704, 480, kDvd, "No resize req'd", "Pad 8 to each side for 720 x 480"},
        {kNtsc, 704, 480, kAvi, "Resize to 641 x 480  (w:[4320/4739] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
        {kNtsc, 711, 486, kVcd, "Resize to 355 x 243  (w:[1/2] h:[1/2])",
         "Trim 1 from l, 2 from r, Trim 2 from t, 1 from b for 352 x 240"},
        {kNtsc, 711, 486, kSvcd, "Resize to 474 x 486  (w:[2/3] h:[1/1])",
         "Pad 3 to l/r, Trim 3 from t/b for 480 x 480"},
        {kNtsc, 711, 486, kCvd, "Resize to 355 x 486  (w:[1/2] h:[1/1])",
         "Trim 1 from l, 2 from r, Trim 3 from t/b for 352 x 480"},
        {kNtsc, 711, 486, kDvd, "No resize req'd", "Pad 4 to l, 5 to r, Trim 3 from t/b for 720 x 480"},
        {kNtsc, 711, 486, kAvi, "Resize to 648 x 486  (w:[4320/4739] h:[1/1])", "No cropping req'd"},
        {kNtsc, 720, 486, kVcd, "Resize to 360 x 243  (w:[1/2] h:[1/2])",
         "Trim 4 from l/r, Trim 2 from t, 1 from b for 352 x 240"},
        {kNtsc, 720, 486, kSvcd, "Resize to 480 x 486  (w:[2/3] h:[1/1])", "Trim 3 from top and bottom for 480 x 480"},
        {kNtsc, 720, 486, kCvd, "Resize to 360 x 486  (w:[1/2] h:[1/1])",
         "Trim 4 from l/r, Trim 3 from t/b for 352 x 480"},
        {kNtsc, 720, 486, kDvd, "No resize req'd", "Trim 3 from top and bottom for 720 x 480"},
        {kNtsc, 720, 486, kAvi, "Resize to 656 x 486  (w:[4320/4739] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
    };
    // The fractions are the scale factors in lowest terms and take the pixel aspect into account.
    // For 544 x 576 to DVD the width factor is 4/3, from 1.4587 / 1.0940, so the result is 725
    // wide and must be trimmed by 5 to reach 720.
    for (const ConversionCase& c : cases) {
        AspectJob job = Job(c.period, c.width, c.height, SourcePixelAspect(c.period, c.width, c.height), c.target);
        // Names the case in the failure messages of the checks below. Size and target are enough,
        // since no size occurs under both frame rates in the table.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " target " + std::to_string(c.target));
        // The assertion ends the whole test at the first source that is not recognised, so later
        // rows are not tried; the expectations after it let the loop go on.
        ASSERT_EQ(AspectConvert(job), 1);
        EXPECT_EQ(job.nTvSystem, c.period == kPal ? kTvPal : kTvNtsc);
        // The texts are compared whole, including the two spaces before the bracket, so a change
        // of wording or spacing in AspectConvert affects many rows of the table.
        EXPECT_EQ(job.szResize, c.resize);
        EXPECT_EQ(job.szCrop, c.crop);
    }
}

// With kAspectCheckOnly the function stops after it has recognised the source: it reports row and
// system in the job and leaves the advice alone.
TEST(AspectConvert, CheckFindsTheSourceRowAndSystem) {
    // Row numbers count within one system, so the same number can stand for different sizes: row
    // 10 is 704 x 576 for PAL but 720 x 486 for NTSC. The pixel aspect only has to be near the
    // row's value: 1.0667 is about 2.5 % below 1.0940 and still matches row 3.
    const struct {
        uint32_t period;
        int w, h;
        double par;
        int row, system;
    } cases[] = {
        {kPal, 720, 576, 1.094, 3, kTvPal},
        {kPal, 720, 576, 1.0667, 3, kTvPal},  // derived from a 4:3 display aspect
        {kPal, 352, 288, 1.094, 0, kTvPal},
        {kPal, 704, 576, 1.094, 10, kTvPal},
        {kPal, 176, 144, 1.094, 7, kTvPal},
        {kNtsc, 720, 480, 0.9116, 3, kTvNtsc},
        {kNtsc, 720, 486, 0.9116, 10, kTvNtsc},
        {39960, 720, 576, 1.094, 3, kTvPal},  // both ends of each window count
        {40040, 720, 576, 1.094, 3, kTvPal},
        {33333, 480, 480, 1.3674, 1, kTvNtsc},
        {33399, 480, 480, 1.3674, 1, kTvNtsc},
    };
    for (const auto& c : cases) {
        // For 39960 and 40040 Job sets bPal to 0, yet kTvPal is expected. The reported system
        // therefore has to come from the period window and not from bPal.
        AspectJob job = Job(c.period, c.w, c.h, c.par, kAspectCheckOnly);
        // A marker text shows the difference between a job left alone and one whose text was
        // cleared.
        job.szResize = "untouched";
        EXPECT_EQ(AspectConvert(job), 1) << c.w << "x" << c.h;
        EXPECT_EQ(job.nMatchRow, c.row) << c.w << "x" << c.h;
        EXPECT_EQ(job.nTvSystem, c.system);
        EXPECT_EQ(job.szResize, "untouched");  // a check writes no text
    }
}

TEST(AspectConvert, SourcesThatAreNotBt601FailTheCheck) {
    // The base of the 5 % cases. The factor 12.0 / 12.0 is 1, so this is kPalPixelAspect itself,
    // the aspect expected for 720 x 576.
    const double pal = 12.0 / 12.0 * kPalPixelAspect;
    // The system column shows that the period is judged apart from size and pixel aspect: a source
    // in the PAL window still reports kTvPal when its size or aspect is refused, and only a period
    // outside both windows gives kTvNeither. The not-a-number row guards the form of the margin
    // test, because every ordered comparison with NaN is false: a test that only asks whether the
    // deviation is too large would let it pass.
    const struct {
        const char* what;
        uint32_t period;
        int w, h;
        double par;
        int system;
    } cases[] = {
        {"16:9 PAL DVD", kPal, 720, 576, 1.422, kTvPal},
        {"square pixels", kPal, 720, 576, 1.0, kTvPal},
        {"unknown pixel aspect", kPal, 720, 576, 0.0, kTvPal},
        {"not a number", kPal, 720, 576, std::numeric_limits<double>::quiet_NaN(), kTvPal},
        {"just over 5 %", kPal, 720, 576, pal * 1.0501, kTvPal},
        {"640x480 at 25 frames/s", kPal, 640, 480, 1.0, kTvPal},
        {"a destination-only size", kPal, 768, 576, 1.0, kTvPal},
        {"NTSC size at PAL rate", kPal, 720, 480, 0.9116, kTvPal},
        {"23.976 frames/s", 41708, 720, 480, 0.9116, kTvNeither},
        {"below the PAL window", 39959, 720, 576, 1.094, kTvNeither},
        {"above the PAL window", 40041, 720, 576, 1.094, kTvNeither},
        {"below the NTSC window", 33332, 720, 480, 0.9116, kTvNeither},
        {"above the NTSC window", 33400, 720, 480, 0.9116, kTvNeither},
        {"no frame period", 0, 720, 576, 1.094, kTvNeither},
    };
    for (const auto& c : cases) {
        // A real target is used instead of the check-only value, so that the missing text proves
        // that a failed check ends the call before any conversion.
        AspectJob job = Job(c.period, c.w, c.h, c.par, kAspectTargetDvd);
        EXPECT_EQ(AspectConvert(job), 0) << c.what;
        EXPECT_EQ(job.nTvSystem, c.system) << c.what;
        EXPECT_EQ(job.szResize, "") << c.what;
    }
    // Together with the 1.0501 row above, these two fix what the 5 % refers to: the table's
    // aspect, not the source's. Measured against the source, 1.0501 would be off by only 4.8 % and
    // pass, while 0.9501 would be off by 5.3 % and fail.
    AspectJob edge = Job(kPal, 720, 576, pal * 1.0499, kAspectCheckOnly);
    EXPECT_EQ(AspectConvert(edge), 1) << "just under 5 %";
    // The same job can be checked again after a change of input; no field has to be cleared in
    // between.
    edge.dPixelAspect = pal * 0.9501;
    EXPECT_EQ(AspectConvert(edge), 1) << "just under 5 % below";
}

// The source is valid in both cases, so the result is 1 even though no advice is given. A caller
// that shows the texts must not take the result as a sign that they were renewed.
TEST(AspectConvert, NeverConvertsBetweenSystems) {
    const struct {
        uint32_t period;
        int w, h;
        double par;
        int bPal;
    } cases[] = {
        {kPal, 720, 576, 1.094, 0},
        {kNtsc, 720, 480, 0.9116, 1},
    };
    for (const auto& c : cases) {
        AspectJob job = Job(c.period, c.w, c.h, c.par, kAspectTargetSvcd);
        // Overrides the matching value that Job derived from the period, so that source and target
        // system disagree.
        job.bPal = c.bPal;
        job.szResize = "kept";
        job.szCrop = "kept too";
        EXPECT_EQ(AspectConvert(job), 1);
        EXPECT_EQ(job.szResize, "kept");
        EXPECT_EQ(job.szCrop, "kept too");
    }
}

// Row 7 is a valid source match, 176 x 144 in the check above, but not a target. Source rows and
// targets therefore cannot be used interchangeably, and the result is still 1 because the source
// itself passed.
TEST(AspectConvert, UnknownTargetRowWritesNoText) {
    AspectJob job = Job(kPal, 720, 576, 1.094, 7);
    EXPECT_EQ(AspectConvert(job), 1);
    EXPECT_EQ(job.szResize, "");
}

// A positive amount pads and a negative one trims. The arguments run top, bottom, left, right, but
// the text puts the horizontal part first. A direction with two zeros is left out; when both
// directions are present, the short forms such as l/r and t/b replace the long words.
TEST(CropText, WordsAndPhrases) {
    // The row supplies only the closing size here, 720 x 576; the amounts are given directly and
    // need not fit any real source.
    const FormatRow dvd = kPalFormats[3];
    const struct {
        int top, bottom, left, right;
        const char* text;
    } cases[] = {
        {0, 0, 8, 8, "Pad 8 to each side for 720 x 576"},
        {0, 0, -2, -3, "Trim 2 from left, 3 from right for 720 x 576"},
        {0, 0, 2, 3, "Pad 2 to left, 3 to right for 720 x 576"},
        {-3, -3, 0, 0, "Trim 3 from top and bottom for 720 x 576"},
        {4, 4, 0, 0, "Pad 4 to top and bottom for 720 x 576"},
        {-2, -1, 0, 0, "Trim 2 from top, 1 from bottom for 720 x 576"},
        {3, 2, 0, 0, "Pad 3 to top, 2 to bottom for 720 x 576"},
        {-2, -1, -1, -2, "Trim 1 from l, 2 from r, Trim 2 from t, 1 from b for 720 x 576"},
        {-3, -3, 8, 8, "Pad 8 to l/r, Trim 3 from t/b for 720 x 576"},
        {2, 2, -4, -4, "Trim 4 from l/r, Pad 2 to t/b for 720 x 576"},
    };
    for (const auto& c : cases) EXPECT_EQ(CropText(c.top, c.bottom, c.left, c.right, dvd), c.text);
}

// Both numbers are reduced in place by the primes of a table. For example 512 / 468 loses the
// factor 4 and becomes 128 / 117, the PAL width factor for AVI. The result is not lowest terms in
// every case: 2026 / 4052 loses its 2 but keeps the common 1013, and 0 / 5 stays as it is, where a
// greatest common divisor would give 0 / 1.
TEST(ReduceFraction, DividesOutCommonPrimes) {
    const struct {
        int num, den, rNum, rDen;
    } cases[] = {
        {12, 9, 4, 3},
        {512, 12 * 39, 128, 117},
        {51840, 12 * 4739, 4320, 4739},
        {2, 1, 2, 1},
        {6, 6, 1, 1},
        {64, 1024, 1, 16},
        {1009 * 3, 1009 * 5, 3, 5},        // the largest prime in the table
        {1013 * 2, 1013 * 4, 1013, 2026},  // factors above it stay
        {0, 5, 0, 5},
    };
    for (const auto& c : cases) {
        // Works on copies because the function writes through its arguments, while the table is
        // const and its original numbers are needed for the messages.
        int n = c.num, d = c.den;
        ReduceFraction(n, d);
        EXPECT_EQ(n, c.rNum) << c.num << "/" << c.den;
        EXPECT_EQ(d, c.rDen) << c.num << "/" << c.den;
    }
}

}  // namespace
}  // namespace zimra
