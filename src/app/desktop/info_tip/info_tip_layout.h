// The layout of an information tip: its text cut into pieces of plain text
// and links, flowed into lines of a given width.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zimra {

inline constexpr int kTipDefaultWidth = 425;
inline constexpr int kTipWideWidth = 475;  // the "legal" and "aspect" tips
inline constexpr int kTipMaxPieces = 63;
inline constexpr int kTipMaxLinks = 20;
inline constexpr int kTipLeft = 12;  // where every line starts
inline constexpr int kTipTop = 8;    // where the first line starts
inline constexpr int kTipLineHeight = 16;
inline constexpr int kTipPlainPad = 8;  // a piece is its text's width plus this
inline constexpr int kTipLinkPad = 12;
inline constexpr int kTipMargin = 24;  // added to the width and to the last line's y

struct TipPiece {
    int x = 0, y = 0, width = 0;
    std::string text;
    int link = -1;  // index of the piece's link address, -1 for plain text
};

struct TipLayout {
    std::vector<TipPiece> pieces;
    int windowWidth = 0;
    int windowHeight = 0;
};

// The width of a text in pixels, as the tip's font draws it.
using TextWidth = std::function<int(std::string_view)>;

// "{" and "}" mark link segments, "~" a line break. A piece ends at the
// width, cut after the last blank that fits; a word wider than a whole line
// takes a line of its own.
TipLayout LayoutTip(std::string_view text, int width, const TextWidth& measure);

// The text for the clipboard: every "~" becomes CR LF.
std::string TipCopyText(std::string_view text);

struct TipPoint {
    int x, y;
};
struct TipRect {
    int left, top, right, bottom;
};
// Where a tip of the given size opens for a request at `at`: to the left of
// (or above) the point when it would stick out of the owner's right (or
// bottom) edge and then still lie within the owner.
TipPoint PlaceTip(TipPoint at, int width, int height, TipRect owner);

}  // namespace zimra
