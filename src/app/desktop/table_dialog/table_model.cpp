/*
 * Turns the owner's texts and colours into what the dialog shows and copies. SortedRows yields row
 * indexes instead of moving texts, so colours, highlight and copied lines go on using the owner's
 * row numbers. The functions keep no state and leave the spec untouched.
 */
#include "app/desktop/table_dialog/table_model.h"

#include <algorithm>

#include "parsers/codecdb/known_codes.h"

namespace zimra {

namespace {
int CompareIgnoringCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text begins the other, the shorter sorts first: "ab" before "ABC".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
}  // namespace

std::vector<int> SortedRows(const TableSpec& spec, int column, bool descending) {
    std::vector<int> order(static_cast<size_t>(spec.RowCount()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    if (column < 0 || column >= spec.columns) return order;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int c = CompareIgnoringCase(spec.Cell(a, column), spec.Cell(b, column));
        // Descending turns the test round instead of reversing the result, so equal rows keep the
        // owner's order both ways.
        return descending ? c > 0 : c < 0;
    });
    return order;
}

uint32_t RowColour(const TableSpec& spec, int row, int displayPosition) {
    // The highlight wins over the row's own colour. Bands go by display position, so they stay
    // regular after a sort.
    if (row == spec.highlightedRow) return kTableHighlight;
    if (spec.rowColours && row >= 0 && static_cast<size_t>(row) < spec.rowColours->size()) {
        int c = (*spec.rowColours)[static_cast<size_t>(row)];
        if (c != kTableNoColour) return static_cast<uint32_t>(c);
    }
    return BandedRowColour(displayPosition);
}

std::vector<int> ColumnPixels(const std::vector<int>& thousandths, int clientWidth) {
    int usable = std::max(0, clientWidth - kTableWidthReserve);
    std::vector<int> px;
    px.reserve(thousandths.size());
    // Widths round down: a client width of 520 leaves 500 usable, and 250 thousandths of that give
    // 125.
    for (int t : thousandths) px.push_back(usable * t / 1000);
    return px;
}

std::vector<int> RefitColumns(const std::vector<int>& current, int clientWidth) {
    long long sum = 0;
    for (int w : current) sum += w;
    if (sum <= 0) return current;
    std::vector<int> out;
    out.reserve(current.size());
    // Multiplies in 64 bits before dividing: widths 100 and 300 in 200 pixels become 50 and 150.
    for (int w : current) out.push_back(static_cast<int>(static_cast<long long>(w) * clientWidth / sum));
    return out;
}

std::string CopyRowsText(const TableSpec& spec, const std::vector<int>& rowsInDisplayOrder) {
    std::string text;
    for (int r : rowsInDisplayOrder) {
        for (int c = 0; c < spec.columns; ++c) {
            if (c) text += '\t';
            text += spec.Cell(r, c);
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace zimra
