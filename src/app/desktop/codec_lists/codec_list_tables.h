// The contents of the codec and filter lists, for the table dialog: the list
// of every codec and filter, the details of one, the media types of one
// filter or of the whole machine, and the filters that accept or produce a
// type. Plain data built from the inventory's records; no widgets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/desktop/table_dialog/table_model.h"
#include "inventory/codec_record.h"

namespace zimra {

class CCodecDataFile;

// A table with the texts it shows: Spec() gives the table dialog's contents
// with rows pointing into `cells`, which must outlive the dialog.
struct OwnedTable {
    TableSpec spec;  // everything but the rows
    std::vector<std::string> cells;
    // The table record or entry of each row (the filter list: an inventory
    // record index; the filters of a type: the record of the row).
    std::vector<int> rowRecord;
    TableSpec Spec() const;
};

inline constexpr int kMaxMediaTypeEntries = 1000;
inline constexpr int kMaxFiltersForType = 50;

// Colours of the lists, as 0x00BBGGRR.
inline constexpr uint32_t kColourInput = 0xE0FFE0;        // (224, 255, 224)
inline constexpr uint32_t kColourOutput = 0xE7F8F9;       // (249, 248, 231)
inline constexpr uint32_t kColourActualMatch = 0xFFFFC0;  // (192, 255, 255)
inline constexpr uint32_t kColourProblem = 0x8080FF;      // (255, 128, 128)

// "All Codecs and Filters": one row per record 1 to count - 1, row r for
// record r + 1, coloured by its list class, with the class legend;
// `highlightRecord` (0 for none) is the highlighted row's record.
OwnedTable FilterListTable(std::span<const CodecRecord> records, int count, int highlightRecord);

// "Filter Details for " and the record's name: what the registry, the file's
// version texts and the filter's registration say, row by row, leaving out
// values that are empty or begin with a blank.
OwnedTable FilterDetailsTable(const CodecRecord& record, const CCodecDataFile& codecs);

// One row of a media-type list.
struct MediaTypeEntry {
    std::string designation;
    std::string usedAs;  // "Input", "Output" or empty
    std::string majorText, minorText;
    Guid major, minor;
    int direction = 0;  // 0 machine-wide, 1 input pin, 2 output pin
    // Where a filter's list took the type from: the record's pin and the
    // type's place on it (-1 in the machine-wide list).
    int pin = -1;
    int type = -1;
};

struct MediaTypeList {
    std::vector<MediaTypeEntry> entries;
    // The filter's pins list types, but none of them names a major type or
    // a subtype.
    bool onlyAmbiguous = false;
};

// The types of one filter's pins, in pin order, each with its direction.
MediaTypeList FilterMediaTypes(const CodecRecord& record);
// Every type of every record, once each (by major type and subtype).
MediaTypeList AllMediaTypes(std::span<const CodecRecord> records, int count);
// Names the entries for their rows: the designation, "Used As" and the
// types' names with their GUIDs.
void PrepareMediaTypeRows(std::vector<MediaTypeEntry>& entries, const CCodecDataFile& codecs);

// The table of prepared entries: a filter's ("Media Types Found for " and
// its name, with the input and output legend) or the machine's ("Media Types
// Found in Registry", the "Used As" column hidden). The highlighted row is
// the last entry of `highlight`'s type, when one is given.
OwnedTable MediaTypeTable(const std::vector<MediaTypeEntry>& entries, const CodecRecord* filter,
                          const MediaTypePair& highlight);

// "Filters Accepting %s as Input" (producing false) or "Filters Generating %s
// as Output": a row per registered type on a pin of that direction that
// matches the entry's type, exactly or by a null (wildcard) major type or
// subtype; at most 50 rows.
OwnedTable FiltersForTypeTable(std::span<const CodecRecord> records, int count, const MediaTypeEntry& entry,
                               bool producing);

}  // namespace zimra
