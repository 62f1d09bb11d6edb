/*
 * Keeps the tip texts as compile-time constants and hands out views of them. The texts use the tip
 * markup: "~" breaks a line and braces enclose a link.
 */
#include "app/desktop/info_tip/help_texts.h"

#include <array>

namespace zimra {

namespace {

// The two halves of the aspect help, shown joined.
constexpr std::string_view kAspectHelpFirst =
    "Conversion advice is given only for video that was very likely sampled to the ITU-R BT.601 "
    "standard: the frame rate must be PAL (25 frames/s) or NTSC (29.97 frames/s), the frame size one of "
    "that system's standard sizes, and the pixel aspect ratio (SAR) within 5% of the one the system and "
    "size imply.~~";
// The braces here form the help's only link, so it has index 0 and AspectHelpLink gives its
// address. The first half ends in "~~", which puts a blank line before this one.
constexpr std::string_view kAspectHelpSecond =
    "The VCD, SVCD, CVD and DVD buttons give the resize and the crop or pad steps for those disc "
    "formats; AVI gives a square-pixel picture of the same height. The target screen is taken to be "
    "4:3. The PAL and NTSC lamps show which system was detected, and the target uses the same one: "
    "conversions between PAL and NTSC are not offered.~~The method is explained in "
    "{a guide to digital video resolutions and aspect ratios}.";

constexpr std::string_view kAspectLink = "http://www.iki.fi/znark/video/conversion/";

constexpr std::string_view kLegalNotice =
    "Zimra is a media file inspector. It reads the headers of media files and reports what they say; "
    "it decodes nothing and changes no file.~~It is provided as is, without any warranty: the findings "
    "are advice, and the user decides what to do with a file.~~Names of formats, codecs and products "
    "belong to their owners and are used here only to describe files.";

// Runs at compile time. The array is exactly as long as both halves together, with no terminating
// zero.
constexpr auto Joined() {
    std::array<char, kAspectHelpFirst.size() + kAspectHelpSecond.size()> a{};
    size_t i = 0;
    for (char c : kAspectHelpFirst) a[i++] = c;
    for (char c : kAspectHelpSecond) a[i++] = c;
    return a;
}
constexpr auto kAspectHelp = Joined();

}  // namespace

// The length must go with the pointer, since the characters have no terminating zero.
std::string_view AspectHelpText() { return {kAspectHelp.data(), kAspectHelp.size()}; }
std::string_view AspectHelpLink() { return kAspectLink; }
std::string_view LegalNoticeText() { return kLegalNotice; }

}  // namespace zimra
