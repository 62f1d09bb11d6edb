// The table dialog's model: the owner's texts and colours, the sort, the row
// colours by display position, the column widths and the copied text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMenu;

namespace zimra {

inline constexpr int kTableLegendPlaces = 6;
inline constexpr size_t kTableKeyLabelMax = 63;
inline constexpr uint32_t kTableHighlight = 0x00FFFF;  // yellow, as 0x00BBGGRR
inline constexpr int kTableNoColour = -1;
// The list's usable width is its client width less this many pixels.
inline constexpr int kTableWidthReserve = 20;

// Commands of the dialog and of its owners.
inline constexpr int kTableCopyLine = 57634;
inline constexpr int kTableCopyAll = 32796;
inline constexpr int kTableOwnerFirst = 35000;
inline constexpr int kTableOwnerLast = 35999;
inline constexpr int kTableOpenRow = 35100;  // double click, Enter

struct TableKey {
    uint32_t colour = 0;  // 0x00BBGGRR
    std::string label;
};

struct TableSpec {
    std::string title;
    int columns = 0;
    std::vector<int> widths;  // thousandths of the usable width
    std::vector<std::string> headers;
    std::vector<std::string_view> rows;          // row-major: row r, column c at r * columns + c
    std::optional<std::vector<int>> rowColours;  // 0x00BBGGRR or -1 per row; none: banded
    std::vector<TableKey> legend;                // at most six keys
    int highlightedRow = -1;
    // Fills the context menu for the selected row; gives whether to show it.
    std::function<bool(int row, QMenu& menu)> menuBuilder;
    // An owner command (35000 to 35999) for the selected row.
    std::function<void(int command, int row)> commandHandler;

    int RowCount() const { return columns > 0 ? static_cast<int>(rows.size()) / columns : 0; }
    std::string_view Cell(int row, int column) const { return rows[static_cast<size_t>(row * columns + column)]; }
};

// Row indexes in display order, sorted by `column` ignoring letter case;
// rows that compare equal keep their order.
std::vector<int> SortedRows(const TableSpec& spec, int column, bool descending);

// The background (0x00BBGGRR, before the theme) of the row shown at
// `displayPosition`: the highlight, the row's own colour, or bands of three
// rows, light green then white.
uint32_t RowColour(const TableSpec& spec, int row, int displayPosition);

// Column widths in pixels for a list whose client width is `clientWidth`.
std::vector<int> ColumnPixels(const std::vector<int>& thousandths, int clientWidth);
// Widths scaled so that they fill `clientWidth`, keeping their proportions;
// unchanged when they add up to 0.
std::vector<int> RefitColumns(const std::vector<int>& current, int clientWidth);

// The rows as tab-separated lines, each ending in CR LF.
std::string CopyRowsText(const TableSpec& spec, const std::vector<int>& rowsInDisplayOrder);

}  // namespace zimra
