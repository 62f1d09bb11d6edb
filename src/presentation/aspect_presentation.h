// The conversion section of the report: the PAL and NTSC lamps, the five
// target buttons, the resize and crop boxes and the VIDEO_ASPECT_* fields.
#pragma once

#include <array>
#include <string_view>

#include "core/report.h"
#include "presentation/aspect_convert.h"

namespace zimra {

// Target buttons in button order, with their targets and field names.
struct ConversionTarget {
    std::string_view name;         // "VCD" ...
    int nTarget;                   // the AspectJob target
    std::string_view resizeField;  // the resize text's field
    std::string_view cropField;    // the pad/trim text's field
};
inline constexpr std::array<ConversionTarget, kTargetButtonCount> kConversionTargets = {{
    {"VCD", kAspectTargetVcd, "VIDEO_ASPECT_CONVERT_VCD_1", "VIDEO_ASPECT_CONVERT_VCD_2"},
    {"SVCD", kAspectTargetSvcd, "VIDEO_ASPECT_CONVERT_SVCD_1", "VIDEO_ASPECT_CONVERT_SVCD_2"},
    {"CVD", kAspectTargetCvd, "VIDEO_ASPECT_CONVERT_CVD_1", "VIDEO_ASPECT_CONVERT_CVD_2"},
    {"DVD", kAspectTargetDvd, "VIDEO_ASPECT_CONVERT_DVD_1", "VIDEO_ASPECT_CONVERT_DVD_2"},
    {"AVI", kAspectTargetAvi, "VIDEO_ASPECT_CONVERT_AVI_1", "VIDEO_ASPECT_CONVERT_AVI_2"},
}};
inline constexpr int kAviTargetButton = 4;

// The run at the end of the video presentation. `job` holds the source's pixel
// aspect, period, width and height; everything else is set here. A source that
// fails the check leaves the section as the reset left it.
void RunAspectCalculator(AspectJob& job, Report& report);

// The target button `button` (0 VCD ... 4 AVI) pressed: highlights it and shows
// that target's texts. Does nothing and returns false when the kept job does
// not qualify (the buttons are then disabled) or the button does not exist.
bool PressTargetButton(AspectJob& job, Report& report, int button);

}  // namespace zimra
