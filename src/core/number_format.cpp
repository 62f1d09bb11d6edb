/*
 * Builds size texts from two helpers: one scales a count to a unit and picks its precision, the
 * other groups digits by commas. The combined description calls both, from the largest unit that
 * fits down to bytes.
 */
#include "core/number_format.h"

#include <cstdio>

namespace zimra {

namespace {

constexpr int64_t kKB = 1024;
constexpr int64_t kMB = 1024 * kKB;
constexpr int64_t kGB = 1024 * kMB;

// Gives an empty text below one unit. Integer division truncates: 1,536 bytes give 150 hundredths
// of a kilobyte, shown as "1.50 KB".
std::string UnitText(int64_t n, int64_t unit, const char* suffix) {
    if (n < unit) return {};
    char buf[64];
    int64_t whole = n / unit;
    // n * 100 stays far from overflow for any file size (below 2^56).
    if (n < 10 * unit)
        std::snprintf(buf, sizeof buf, "%lld.%02lld%s", static_cast<long long>(whole),
                      static_cast<long long>((n * 100 / unit) % 100), suffix);
    else if (n < 100 * unit)
        std::snprintf(buf, sizeof buf, "%lld.%1lld%s", static_cast<long long>(whole),
                      static_cast<long long>((n * 10 / unit) % 10), suffix);
    else return GroupedNumber(whole) + suffix;
    return buf;
}

}  // namespace

std::string GroupedNumber(int64_t n) {
    if (n == 0) return "0";
    if (n < 0) return {};
    std::string text;
    while (n > 0) {
        char group[8];
        // Groups are made from the right, each with its own comma; only the leading one goes
        // unpadded. 1234567 yields ",1,234,567", and the final substr drops the first comma.
        std::snprintf(group, sizeof group, n >= 1000 ? ",%03d" : ",%d", static_cast<int>(n % 1000));
        text.insert(0, group);
        n /= 1000;
    }
    return text.substr(1);
}

std::string KilobyteText(int64_t n) { return UnitText(n, kKB, " KB"); }
std::string MegabyteText(int64_t n) { return UnitText(n, kMB, " MB"); }
std::string GigabyteText(int64_t n) { return UnitText(n, kGB, " GB"); }

std::string SizeDescription(int64_t n) {
    std::string bytes = GroupedNumber(n);
    // Testing the largest unit first ensures no unit text used here is empty.
    if (n >= kGB)
        return GigabyteText(n) + " (or " + MegabyteText(n) + " or " + KilobyteText(n) + " or " + bytes + " bytes)";
    if (n >= kMB) return MegabyteText(n) + " (or " + KilobyteText(n) + " or " + bytes + " bytes)";
    if (n >= kKB) return KilobyteText(n) + " (or " + bytes + " bytes)";
    return bytes + " bytes";
}

}  // namespace zimra
