// The two tables of the Tables menu: every video FourCC and every audio
// format tag the codec data file knows, as the table dialog shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zimra {

class CCodecDataFile;

inline constexpr size_t kKnownCodesColumns = 3;

struct KnownCodesTable {
    int command = 0;  // the main window's menu command
    std::string_view title;
    std::array<std::string_view, kKnownCodesColumns> headers{};
    // Column widths in thousandths of the list's usable width.
    std::array<int, kKnownCodesColumns> widths{};
    // Columns 1 to 3 of the data rows, in file order; the views point into
    // the loaded data file.
    std::vector<std::array<std::string_view, kKnownCodesColumns>> rows;
    // The column the table opens sorted by (ascending, ignoring letter case).
    int sortColumn = 1;
    // No row has a colour of its own and none is highlighted: the dialog
    // bands the rows by display position (BandedRowColour). No legend.
    int highlightedRow = -1;
};

inline constexpr int kVideoCodesCommand = 32774;
inline constexpr int kAudioCodesCommand = 32790;

KnownCodesTable KnownVideoCodes(const CCodecDataFile& codecs);
KnownCodesTable KnownAudioCodes(const CCodecDataFile& codecs);

// Row indexes in the order the table opens: ascending by the sort column,
// ignoring letter case; rows that compare equal keep their file order.
std::vector<int> InitialDisplayOrder(const KnownCodesTable& table);

// Colours as 0x00BBGGRR.
inline constexpr uint32_t kBandGreen = 0xE0FFE0;  // red 224, green 255, blue 224
inline constexpr uint32_t kBandWhite = 0xFFFFFF;
inline constexpr int kBandRows = 3;
// The background of the row at a display position: bands of three rows,
// light green first, then white.
constexpr uint32_t BandedRowColour(int displayPosition) {
    return (displayPosition / kBandRows) % 2 == 0 ? kBandGreen : kBandWhite;
}

}  // namespace zimra
