#include "parsers/codecdb/known_codes.h"

#include <algorithm>
#include <numeric>

#include "core/ascii_text.h"
#include "parsers/codecdb/codec_data_file.h"

namespace zimra {

namespace {

// Data rows of a table up to the first one without a column 2.
void TakeRows(const CCodecDataFile& codecs, CodecTable which, int capacity, KnownCodesTable& table) {
    // Row 0 holds the "<unknown>" text and is left out; the capacity counts it, so 400 allows rows
    // 1 to 399.
    for (int i = 1; i < capacity; ++i) {
        if (!codecs.HasRow(which, i)) break;
        const CodecRow& row = codecs.Row(which, i);
        if (row.col[1].empty()) break;
        table.rows.push_back({row.col[0], row.col[1], row.col[2]});
    }
}

bool LessIgnoreCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned, bytes from 0x80 up sort after ASCII even where char is signed.
        return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
    });
}

}  // namespace

KnownCodesTable KnownVideoCodes(const CCodecDataFile& codecs) {
    KnownCodesTable t;
    t.command = kVideoCodesCommand;
    t.title = "VIDEO: Known Compression Formats";
    t.headers = {"FourCC", "Codec", "Vendor"};
    t.widths = {120, 440, 440};
    TakeRows(codecs, CodecTable::VideoCodecs, kCodecSections[0].rows, t);
    return t;
}

KnownCodesTable KnownAudioCodes(const CCodecDataFile& codecs) {
    KnownCodesTable t;
    t.command = kAudioCodesCommand;
    t.title = "AUDIO: Known Compression Formats";
    t.headers = {"Value", "wFormatTag", "Description"};
    t.widths = {120, 440, 440};
    TakeRows(codecs, CodecTable::AudioCodecs, kCodecSections[1].rows, t);
    return t;
}

std::vector<int> InitialDisplayOrder(const KnownCodesTable& table) {
    std::vector<int> order(table.rows.size());
    std::iota(order.begin(), order.end(), 0);
    const size_t column =
        static_cast<size_t>(std::clamp(table.sortColumn, 0, static_cast<int>(kKnownCodesColumns) - 1));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return LessIgnoreCase(table.rows[static_cast<size_t>(a)][column], table.rows[static_cast<size_t>(b)][column]);
    });
    return order;
}

}  // namespace zimra
