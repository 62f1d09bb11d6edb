#include "session/app_title.h"

#include <cstdio>

namespace zimra {

namespace {
// Major, minor, revision, then the two digits of the beta number.
constexpr int kVersionDigits[5] = {2, 5, 1, 0, 1};
// Year, month and day of the build, each shown as two hexadecimal digits.
constexpr int kBuildDate[3] = {4, 8, 25};
}  // namespace

std::string ApplicationTitle() {
    char version[32];
    // The beta sign is the ANSI byte 0xDF, written here in UTF-8.
    std::snprintf(version, sizeof version, "%1x.%1x%1x \xC3\x9F%1x%1x", kVersionDigits[0], kVersionDigits[1],
                  kVersionDigits[2], kVersionDigits[3], kVersionDigits[4]);
    return std::string("Zimra v") + version;
}

std::string BuildText() {
    char text[32];
    std::snprintf(text, sizeof text, "Build %02x%02x%02x", kBuildDate[0], kBuildDate[1], kBuildDate[2]);
    return text;
}

}  // namespace zimra
