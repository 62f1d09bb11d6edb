/*
 * Adapts colours to the palette: callers theme a background first and then derive the text colour
 * from the result, since darkening can turn black text into white.
 */
#include "app/desktop/common/theme_color.h"

#include <QApplication>

namespace zimra {

namespace {
int Darken(int x) {
    // Inverts and doubles, so pale channels end dark: 255 gives 0 and 200 gives 110, while 127
    // gives 256 and is capped at 255.
    int v = 2 * (255 - x);
    return v < 255 ? v : 255;
}
constexpr int kContrastLimit = 128;
}  // namespace

Rgb ThemeColor(Rgb c, bool buttonFaceBlack) {
    if (!buttonFaceBlack) return c;
    return {Darken(c.r), Darken(c.g), Darken(c.b)};
}

Rgb ContrastTextColor(Rgb c) {
    if (c.r <= kContrastLimit && c.g <= kContrastLimit && c.b <= kContrastLimit) return {255, 255, 255};
    return {0, 0, 0};
}

bool ButtonFaceBlack(const QPalette& palette) {
    QColor face = palette.color(QPalette::Active, QPalette::Button);
    return face.red() == 0 && face.green() == 0 && face.blue() == 0;
}

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

QColor ThemedColor(Rgb c) { return ToQColor(ThemeColor(c, ButtonFaceBlack(QApplication::palette()))); }

Rgb RgbFromColorRef(unsigned colorRef) {
    return {static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
            static_cast<int>((colorRef >> 16) & 0xFF)};
}

}  // namespace zimra
