/*
 * Lays a known-codes table out as the table dialog's specification and runs that dialog modally.
 * The cells go into one flat list, row after row, and the column count tells the dialog where a
 * row ends.
 */
#include "app/desktop/known_codes/known_codes_dialog.h"

#include "app/desktop/table_dialog/table_dialog.h"
#include "parsers/codecdb/known_codes.h"

namespace zimra {

TableSpec KnownCodesSpec(const KnownCodesTable& table) {
    TableSpec spec;
    spec.title = std::string(table.title);
    spec.columns = static_cast<int>(kKnownCodesColumns);
    spec.widths.assign(table.widths.begin(), table.widths.end());
    for (std::string_view h : table.headers) spec.headers.emplace_back(h);
    spec.rows.reserve(table.rows.size() * kKnownCodesColumns);
    for (const auto& row : table.rows)
        for (std::string_view cell : row) spec.rows.push_back(cell);
    spec.highlightedRow = table.highlightedRow;
    return spec;
}

void ShowKnownCodes(int command, const CCodecDataFile& codecs, QWidget* owner) {
    KnownCodesTable table = command == kVideoCodesCommand ? KnownVideoCodes(codecs) : KnownAudioCodes(codecs);
    CTableDialog dialog(KnownCodesSpec(table), owner);
    // Blocks until the dialog is closed, so the codec data behind the rows outlives their use.
    dialog.exec();
}

}  // namespace zimra
