/*
 * Matches a video's frame period, size and pixel aspect against the PAL or NTSC format table and
 * words the resize and crop advice for a target. AspectConvert picks the table by period, needs
 * both a source row and a fitting pixel aspect to return 1, then scales by the two rows' factors.
 * The leftover difference is split between opposite sides for CropText, and ReduceFraction
 * shortens the ratios shown. Results go into the job as they are found, so an early return leaves
 * the later fields as the caller had them.
 */
#include "presentation/aspect_convert.h"

#include <cmath>
#include <cstdio>
#include <span>

namespace zimra {

namespace {

// The primes from 2 to 1009, ascending, then the end mark -1.
constexpr int kPrimeCount = 169;
constexpr int kLargestPrime = 1009;

constexpr std::array<int, kPrimeCount + 1> MakePrimeTable() {
    std::array<int, kPrimeCount + 1> t{};
    int n = 0;
    // The bound on n keeps the last slot free for the end mark.
    for (int c = 2; c <= kLargestPrime && n < kPrimeCount; ++c) {
        bool prime = true;
        for (int d = 2; d * d <= c; ++d)
            if (c % d == 0) {
                prime = false;
                break;
            }
        if (prime) t[static_cast<size_t>(n++)] = c;
    }
    t[static_cast<size_t>(n)] = -1;
    return t;
}

constexpr std::array<int, kPrimeCount + 1> kPrimes = MakePrimeTable();
static_assert(kPrimes[0] == 2 && kPrimes[kPrimeCount - 1] == kLargestPrime && kPrimes[kPrimeCount] == -1);

// Formats into a text of at most kAspectTextMax characters.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buf[kAspectTextMax + 1];
    int n = std::snprintf(buf, sizeof buf, format, args...);
    if (n < 0) return {};
    return std::string(buf);
}

// One side's phrase: "Trim"/"Pad" of the two amounts, or nothing when there is
// nothing to change. The sign of `second` decides.
std::string Phrase(int first, int second, const char* firstWord, const char* secondWord, const char* bothWord) {
    if (first == second) {
        if (second < 0) return Format("Trim %d from %s", -second, bothWord);
        if (second > 0) return Format("Pad %d to %s", second, bothWord);
        return {};
    }
    // AspectConvert gets both amounts by halving one difference, so they never have opposite signs
    // and one verb serves both.
    if (second < 0) return Format("Trim %d from %s, %d from %s", -first, firstWord, -second, secondWord);
    if (second > 0) return Format("Pad %d to %s, %d to %s", first, firstWord, second, secondWord);
    return {};
}

}  // namespace

void ReduceFraction(int& num, int& den) {
    for (int p : kPrimes) {
        if (p < 0) break;
        // No common factor can exceed the smaller number, which shrinks as factors are divided
        // out; a zero or negative number ends the loop at once. 512/468 becomes 128/117.
        if (p > (num < den ? num : den)) break;
        while (num % p == 0 && den % p == 0) {
            num /= p;
            den /= p;
        }
    }
}

std::string CropText(int top, int bottom, int left, int right, const FormatRow& dest) {
    // With one direction unchanged its phrase is empty, which leaves room for full words and needs
    // no comma.
    bool longWords = (top == 0 && bottom == 0) || (left == 0 && right == 0);
    std::string text =
        longWords ? Phrase(left, right, "left", "right", "each side") : Phrase(left, right, "l", "r", "l/r");
    if (!longWords) text += ", ";
    text += longWords ? Phrase(top, bottom, "top", "bottom", "top and bottom") : Phrase(top, bottom, "t", "b", "t/b");
    text += Format(" for %d x %d", dest.nWidth, dest.nHeight);
    // Each piece is limited by Format, but their sum is not.
    if (text.size() > kAspectTextMax) text.resize(kAspectTextMax);
    return text;
}

int AspectConvert(AspectJob& job) {
    bool pal = job.dwPeriod >= kPalPeriodMin && job.dwPeriod <= kPalPeriodMax;
    bool ntsc = job.dwPeriod >= kNtscPeriodMin && job.dwPeriod <= kNtscPeriodMax;
    if (!pal && !ntsc) {
        job.nTvSystem = kTvNeither;
        return 0;
    }
    job.nTvSystem = pal ? kTvPal : kTvNtsc;
    std::span<const FormatRow> table =
        pal ? std::span<const FormatRow>(kPalFormats) : std::span<const FormatRow>(kNtscFormats);
    const double basePixelAspect = pal ? kPalPixelAspect : kNtscPixelAspect;
    const int32_t aviDivisor = pal ? kPalAviDivisor : kNtscAviDivisor;

    int sourceRow = -1;
    for (size_t i = 0; i < table.size() && table[i].nWidth != 0; ++i) {
        const FormatRow& r = table[i];
        if (r.bAvi == 0 && r.nWidth == job.nWidth && r.nHeight == job.nHeight) {
            sourceRow = static_cast<int>(i);
            break;
        }
    }
    if (sourceRow < 0) return 0;
    const FormatRow& s = table[static_cast<size_t>(sourceRow)];

    const FormatRow* d = nullptr;
    if (job.nTarget >= 0) {
        // A target above the DVD row leaves d null, so the run ends as a check without texts.
        if (static_cast<size_t>(job.nTarget) <= static_cast<size_t>(kAspectTargetDvd))
            d = &table[static_cast<size_t>(job.nTarget)];
    } else {
        // An AVI target takes the square-pixel row with the source's line factor, so the height is
        // not rescaled: PAL 720 x 576 goes to 768 x 576.
        for (size_t i = 0; i < table.size() && table[i].nWidth != 0; ++i)
            if (table[i].bAvi != 0 && table[i].nLineFactor == s.nLineFactor) {
                d = &table[i];
                break;
            }
    }

    // PAL 352 x 288 gives 12 / (2 * 6) = 1 times the base aspect, 352 x 576 twice the base. The
    // tolerance is relative, and an unknown aspect of 0.0 is off by 100% and fails.
    double expected = 12.0 / (s.nLineFactor * s.nSampleUnits) * basePixelAspect;
    // Written so that a pixel aspect that is not a number fails too.
    if (!(std::fabs(expected - job.dPixelAspect) / expected <= kPixelAspectTolerance)) return 0;

    job.nMatchRow = sourceRow;
    if (job.nTarget == kAspectCheckOnly || d == nullptr) return 1;

    int32_t e = job.nTarget >= 0 ? 1 : aviDivisor;
    if ((ntsc && job.bPal) || (pal && !job.bPal)) return 1;

    int32_t newHeight = s.nHeight * s.nLineFactor / d->nLineFactor;
    // Multiplying before dividing keeps the precision; the result is rounded down. PAL 720 x 576
    // to VCD gives 720 * 6 / 12 = 360, so 8 columns are trimmed to reach 352.
    int32_t newWidth = s.nWidth * d->nSampleUnits / (s.nSampleUnits * e);
    int32_t dh = d->nWidth - newWidth;
    int32_t dv = d->nHeight - newHeight;
    // Division rounds toward zero, so an odd line or column goes to the right or the top: dv = -3
    // gives bottom -1 and top -2.
    int32_t left = dh / 2, right = dh - left;
    int32_t bottom = dv / 2, top = dv - bottom;

    int wNum = d->nSampleUnits, wDen = s.nSampleUnits * e;
    ReduceFraction(wNum, wDen);
    int hNum = s.nLineFactor, hDen = d->nLineFactor;
    ReduceFraction(hNum, hDen);

    if (newWidth == job.nWidth && newHeight == job.nHeight) {
        job.szResize = "No resize req'd";
    } else {
        std::string w = Format("w:[%d/%d]", wNum, wDen);
        std::string h = Format("h:[%d/%d]", hNum, hDen);
        job.szResize = Format("Resize to %d x %d  (%s %s)", newWidth, newHeight, w.c_str(), h.c_str());
    }

    if (left == 0 && right == 0 && top == 0 && bottom == 0) job.szCrop = "No cropping req'd";
    else if (job.nTarget == kAspectTargetAvi) job.szCrop = "No cropping (unless 3:2 frame req'd for AVI)";
    else job.szCrop = CropText(top, bottom, left, right, *d);
    return 1;
}

}  // namespace zimra
