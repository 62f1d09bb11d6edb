/*
 * Computes where a tip's text pieces and its window go, and prepares the text for the clipboard.
 * LayoutTip cuts the text at the braces and feeds the segments in order to one Flow, whose
 * position carries over, so a link continues the line of the text before it.
 */
#include "app/desktop/info_tip/info_tip_layout.h"

namespace zimra {

namespace {

class Flow {
public:
    Flow(int width, const TextWidth& measure, TipLayout& out) : width_(width), measure_(measure), out_(out) {}

    // Once the limit is reached, the rest of the text is dropped.
    bool Full() const { return static_cast<int>(out_.pieces.size()) >= kTipMaxPieces; }
    void NewLine() {
        x_ = kTipLeft;
        y_ += kTipLineHeight;
    }
    int Y() const { return y_; }

    // Lays out one segment; `link` is its address index or -1.
    void Segment(std::string_view s, int link) {
        const int pad = link >= 0 ? kTipLinkPad : kTipPlainPad;
        while (!s.empty() && !Full()) {
            if (s.front() == '~') {
                NewLine();
                s.remove_prefix(1);
                continue;
            }
            std::string_view chunk = s.substr(0, s.find('~'));
            // The padding counts against the room: on a fresh line of width 425, plain text fits
            // up to 417 pixels.
            const int room = kTipLeft + width_ - x_;
            if (measure_(chunk) + pad <= room) {
                Place(chunk, link, pad);
                s.remove_prefix(chunk.size());
                continue;
            }
            // The longest run of whole words (ending in a blank) that fits.
            size_t cut = 0;
            for (size_t b = chunk.find(' '); b != std::string_view::npos; b = chunk.find(' ', b + 1)) {
                if (measure_(chunk.substr(0, b + 1)) + pad > room) break;
                cut = b + 1;
            }
            // Tries the same text again on a fresh line. There x_ equals kTipLeft, so this cannot
            // repeat without end.
            if (cut == 0 && x_ > kTipLeft) {
                NewLine();
                continue;
            }
            if (cut == 0) {
                // A word wider than a whole line: it takes the line alone.
                size_t blank = chunk.find(' ');
                cut = blank == std::string_view::npos ? chunk.size() : blank + 1;
            }
            Place(chunk.substr(0, cut), link, pad);
            s.remove_prefix(cut);
            // A following "~" starts the new line itself; doing it here too would leave a blank
            // line.
            if (!s.empty() && s.front() != '~') NewLine();
        }
    }

private:
    void Place(std::string_view text, int link, int pad) {
        if (text.empty()) return;
        int w = measure_(text) + pad;
        out_.pieces.push_back({x_, y_, w, std::string(text), link});
        x_ += w;
    }

    int width_;
    const TextWidth& measure_;
    TipLayout& out_;
    int x_ = kTipLeft;
    int y_ = kTipTop;
};

}  // namespace

// Segments alternate between plain and link: "See {a}." gives "See ", link 0 "a" and ".". A brace
// that is never closed makes the rest a link.
TipLayout LayoutTip(std::string_view text, int width, const TextWidth& measure) {
    TipLayout layout;
    Flow flow(width, measure, layout);
    int links = 0;
    bool inLink = false;
    while (!text.empty() && !flow.Full()) {
        size_t end = text.find(inLink ? '}' : '{');
        std::string_view segment = text.substr(0, end);
        int link = -1;
        if (inLink) {
            if (links >= kTipMaxLinks) break;
            link = links++;
        }
        flow.Segment(segment, link);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        inLink = !inLink;
    }
    layout.windowWidth = width + kTipMargin;
    // Y() is the top of the last line, so a single line gives 8 + 24 = 32.
    layout.windowHeight = flow.Y() + kTipMargin;
    return layout;
}

std::string TipCopyText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '~') out += "\r\n";
        else out += c;
    }
    return out;
}

TipPoint PlaceTip(TipPoint at, int width, int height, TipRect owner) {
    TipPoint p = at;
    // With the owner from 0 to 799, a tip 449 wide asked for at 700 moves to 251. If neither side
    // has room it stays at the point. Both axes are decided separately.
    if (at.x + width > owner.right && at.x - width >= owner.left) p.x = at.x - width;
    if (at.y + height > owner.bottom && at.y - height >= owner.top) p.y = at.y - height;
    return p;
}

}  // namespace zimra
