// The colours of coloured rows, lamps and panes: pale backgrounds turn dark
// under a dark theme, and the text is black or white for contrast.
#pragma once

#include <QColor>
#include <QPalette>

#include "core/report_sink.h"

namespace zimra {

// `c` unchanged when the theme's button face is not black; otherwise each
// channel x becomes min(255, 2 * (255 - x)).
Rgb ThemeColor(Rgb c, bool buttonFaceBlack);
// White when every channel is at most 128, otherwise black.
Rgb ContrastTextColor(Rgb c);

// Whether a palette's button face is black.
bool ButtonFaceBlack(const QPalette& palette);
// ThemeColor under the application's palette, as a QColor.
QColor ThemedColor(Rgb c);
QColor ToQColor(Rgb c);
// A colour given as 0x00BBGGRR.
Rgb RgbFromColorRef(unsigned colorRef);

}  // namespace zimra
