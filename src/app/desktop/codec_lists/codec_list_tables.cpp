/*
 * Turns inventory records into finished tables of text, row colours and legends. Each table
 * function fills a TableBuilder row by row and takes the result out with Done. Media types pass
 * three steps in order: FilterMediaTypes or AllMediaTypes collects raw entries,
 * PrepareMediaTypeRows replaces their GUID texts by names, and MediaTypeTable lays them out. In
 * the lists, the index kept for each row leads a caller from a clicked row back to its record or
 * entry.
 */
#include "app/desktop/codec_lists/codec_list_tables.h"

#include <algorithm>

#include "inventory/codec_predicates.h"
#include "parsers/codecdb/guid_naming.h"

namespace zimra {

namespace {

constexpr size_t kEntryTextSize = 128;

// Red goes in the lowest byte: (255, 128, 128) gives 0x8080FF.
uint32_t ColourRef(Rgb c) {
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16;
}

// The records a walk takes: those in use, never past the array.
int InUse(std::span<const CodecRecord> records, int count) {
    return std::clamp(count, 0, static_cast<int>(records.size()));
}

// A count stored in a record may not fit its array: one above the limit would index past pins or
// types, and a negative one becomes 0.
int Pins(const CodecRecord& r) { return std::clamp(r.nPins, 0, static_cast<int>(kMaxRecordPins)); }
int Types(const PinTypes& p) { return std::clamp(p.nTypes, 0, static_cast<int>(kMaxPinTypes)); }

// Collects a table row by row. Cells lie in one flat vector, so a row must bring as many cells as
// there are headers, or the rows after it are shifted.
class TableBuilder {
public:
    TableBuilder(std::string title, std::vector<int> widths, std::vector<std::string> headers) {
        t_.spec.title = std::move(title);
        t_.spec.columns = static_cast<int>(headers.size());
        t_.spec.widths = std::move(widths);
        t_.spec.headers = std::move(headers);
    }
    // A row; `colour` -1 for none.
    void Row(std::vector<std::string> cells, int colour, int record = 0) {
        for (std::string& c : cells) t_.cells.push_back(std::move(c));
        colours_.push_back(colour);
        t_.rowRecord.push_back(record);
    }
    void Legend(std::vector<TableKey> keys) { t_.spec.legend = std::move(keys); }
    // Moves the contents out, so the builder is spent afterwards; Rows() counts the colours and
    // must be read before this.
    OwnedTable Done(bool coloured) {
        if (coloured) t_.spec.rowColours = std::move(colours_);
        return std::move(t_);
    }
    int Rows() const { return static_cast<int>(colours_.size()); }

private:
    OwnedTable t_;
    std::vector<int> colours_;
};

std::string GuidNameText(const CCodecDataFile& codecs, const std::string& text, bool append) {
    GuidNameOptions options;
    options.outputSize = kEntryTextSize;
    options.append = append;
    options.codeForms = true;
    return NameGuidText(codecs, text, options).name;
}

std::string_view FunctionText(const CodecRecord& r) {
    // The first match wins, so the renderer kind settles the text before the splitter and decoder
    // tests are asked.
    if (r.nKind == kKindRenderer) return "Renderer";
    if (IsSplitter(r)) return "Splitter";
    if (IsDecoder(r)) return "Decoder";
    if (r.nKind == kKindVfwWrapper) return "Special";
    return "Other";
}

// Drops a type silently when the list is full or both GUIDs are null; a pair with one null GUID is
// kept. `pin` and `index` are stored as given, so they still point at the record's own slot after
// a skip: with a null pair in slot 0, the type from slot 1 becomes entry 0 with type 1.
void AddEntry(MediaTypeList& list, const MediaTypePair& type, int direction, int pin, int index) {
    if (static_cast<int>(list.entries.size()) >= kMaxMediaTypeEntries) return;
    if (type.major.IsNull() && type.minor.IsNull()) return;
    MediaTypeEntry e;
    e.major = type.major;
    e.minor = type.minor;
    e.majorText = FormatGuidLower(type.major);
    e.minorText = FormatGuidLower(type.minor);
    e.direction = direction;
    e.pin = pin;
    e.type = index;
    list.entries.push_back(std::move(e));
}

}  // namespace

TableSpec OwnedTable::Spec() const {
    // The copy's rows refer to this object's cells, so replacing or growing the cells makes them
    // stale and a new Spec() is needed.
    TableSpec s = spec;
    s.rows.assign(cells.begin(), cells.end());
    return s;
}

OwnedTable FilterListTable(std::span<const CodecRecord> records, int count, int highlightRecord) {
    TableBuilder t("All Codecs and Filters", {80, 175, 245, 155, 120, 225},
                   {"Type", "Format", "Name", "ID", "Merit", "Driver File"});
    int highlighted = -1;
    // Record 0 is left out, so record 5 lands in row 4. A highlightRecord of 0 therefore never
    // matches and the highlight stays at -1.
    for (int i = 1; i < InUse(records, count); ++i) {
        const CodecRecord& r = records[static_cast<size_t>(i)];
        if (i == highlightRecord) highlighted = t.Rows();
        t.Row({std::string(KindName(r.nKind)), r.szFormat, r.szName, r.szId, r.szMerit, std::string(DriverText(r))},
              static_cast<int>(ColourRef(ListClass(r).color)), i);
    }
    // Row colours come from ListClass while most of these are written out, so a colour changed in
    // one place must be changed in the other.
    t.Legend({{0xE0FFE0, "Decoder"},
              {0xFFE0FF, "Splitter"},
              {0xE7F8F9, "Renderer"},
              {0xFFFFFF, "Other"},
              {0xFFFFC0, "Special"},
              {kColourProblem, "Problem"}});
    OwnedTable table = t.Done(true);
    table.spec.highlightedRow = highlighted;
    return table;
}

OwnedTable FilterDetailsTable(const CodecRecord& r, const CCodecDataFile& codecs) {
    TableBuilder t("Filter Details for " + r.szName, {70, 305, 625}, {"Src", "Property", "Value"});
    auto add = [&](const char* src, std::string property, const std::string& value, int colour = kTableNoColour) {
        if (value.empty() || value.front() == ' ') return;
        t.Row({src, std::move(property), value}, colour);
    };
    if (r.nProblem == 2 || r.nProblem == 1)
        add("- -", r.nProblem == 2 ? "** Problem **" : "Warning: ", r.szProblem, static_cast<int>(kColourProblem));
    add("REG", "Driver File", r.szPath);
    add("- -", "Type", std::string(KindName(r.nKind)));
    add("- -", "Function", std::string(FunctionText(r)));
    add("DSH", "4CC", r.szFormat);
    add("VFW", "Name", r.szVfwName);
    add("VFW", "Description", r.szVfwDescription);
    const VersionStrings& v = r.version;
    const std::pair<const char*, const std::string*> versions[] = {
        {"File Description", &v.FileDescription},
        {"Company Name", &v.CompanyName},
        {"File Version", &v.FileVersion},
        {"Internal Name", &v.InternalName},
        {"Legal Copyright", &v.LegalCopyright},
        {"Original Filename", &v.OriginalFileName},
        {"Product Name", &v.ProductName},
        {"Product Version", &v.ProductVersion},
        {"Comments", &v.Comments},
        {"Legal Trademarks", &v.LegalTrademarks},
        {"Private Build", &v.PrivateBuild},
        {"Special Build", &v.SpecialBuild},
    };
    for (const auto& [name, text] : versions) add("FIL", name, *text);
    add("DSH", "Friendly Name", r.szFriendlyName);
    if (!r.szClsid.empty()) add("DSH", "DirectShow CLSID", GuidNameText(codecs, r.szClsid, true));
    add("REG", "Merit", r.szMerit);
    return t.Done(true);
}

MediaTypeList FilterMediaTypes(const CodecRecord& r) {
    MediaTypeList list;
    bool anyType = false;
    for (int p = 0; p < Pins(r); ++p) {
        const PinTypes& pin = r.pins[static_cast<size_t>(p)];
        for (int t = 0; t < Types(pin); ++t) {
            anyType = true;
            AddEntry(list, pin.types[static_cast<size_t>(t)], pin.bOutput ? 2 : 1, p, t);
        }
    }
    // Pins without any type leave this false, as does a single usable type; it is true only when
    // types were seen and AddEntry dropped them all.
    list.onlyAmbiguous = anyType && list.entries.empty();
    return list;
}

MediaTypeList AllMediaTypes(std::span<const CodecRecord> records, int count) {
    MediaTypeList list;
    // Starts at record 0, unlike the filter list. AddEntry gets direction 0 and -1 for pin and
    // type, because a type shared by several filters belongs to no single pin.
    for (int i = 0; i < InUse(records, count); ++i) {
        const CodecRecord& r = records[static_cast<size_t>(i)];
        for (int p = 0; p < Pins(r); ++p) {
            const PinTypes& pin = r.pins[static_cast<size_t>(p)];
            for (int t = 0; t < Types(pin); ++t) {
                const MediaTypePair& type = pin.types[static_cast<size_t>(t)];
                const bool known = std::any_of(list.entries.begin(), list.entries.end(), [&](const MediaTypeEntry& e) {
                    return e.major == type.major && e.minor == type.minor && e.direction == 0;
                });
                if (!known) AddEntry(list, type, 0, -1, -1);
            }
        }
    }
    return list;
}

// Expects entries as AddEntry left them, with plain GUID texts. The designation is looked up
// first, because the last two steps overwrite those texts with names; a second run over the same
// entries would look up names instead of GUIDs.
void PrepareMediaTypeRows(std::vector<MediaTypeEntry>& entries, const CCodecDataFile& codecs) {
    for (MediaTypeEntry& e : entries) {
        e.designation = GuidNameText(codecs, e.minorText, false);
        // An empty result or one opening with a brace counts as no name for the subtype, and the
        // major type is tried instead.
        if (e.designation.empty() || e.designation.front() == '{')
            e.designation = GuidNameText(codecs, e.majorText, false);
        StripTypePrefix(e.designation);
        e.usedAs = e.direction == 2 ? "Output" : e.direction == 1 ? "Input" : "";
        e.majorText = GuidNameText(codecs, e.majorText, true);
        e.minorText = GuidNameText(codecs, e.minorText, true);
    }
}

OwnedTable MediaTypeTable(const std::vector<MediaTypeEntry>& entries, const CodecRecord* filter,
                          const MediaTypePair& highlight) {
    const bool machineWide = filter == nullptr;
    TableBuilder t(machineWide ? "Media Types Found in Registry" : "Media Types Found for " + filter->szName,
                   machineWide ? std::vector<int>{250, 0, 400, 400} : std::vector<int>{250, 150, 300, 300},
                   {"Designation", "Used As", "Major Mediatype", "Minor Mediatype"});
    int highlighted = -1;
    const bool highlighting = !highlight.major.IsNull() || !highlight.minor.IsNull();
    for (size_t i = 0; i < entries.size(); ++i) {
        const MediaTypeEntry& e = entries[i];
        const int colour = e.direction == 2   ? static_cast<int>(kColourOutput)
                           : e.direction == 1 ? static_cast<int>(kColourInput)
                                              : kTableNoColour;
        if (highlighting && e.major == highlight.major && e.minor == highlight.minor) highlighted = t.Rows();
        t.Row({e.designation, e.usedAs, e.majorText, e.minorText}, colour, static_cast<int>(i));
    }
    if (!machineWide)
        t.Legend({{kColourInput, "Acceptable as Input"}, {0, ""}, {kColourOutput, "Available as Output"}});
    OwnedTable table = t.Done(true);
    table.spec.highlightedRow = highlighted;
    return table;
}

OwnedTable FiltersForTypeTable(std::span<const CodecRecord> records, int count, const MediaTypeEntry& entry,
                               bool producing) {
    TableBuilder t(std::string(producing ? "Filters Generating " : "Filters Accepting ") + entry.designation +
                       (producing ? " as Output" : " as Input"),
                   {65, 175, 245, 155, 120, 240}, {"Type", "Format", "Name", "ID", "Merit", "Driver File"});
    // The row limit is tested in all three loops, so a single filter with many matching types
    // cannot pass 50 either. A filter gets one row per matching type and may appear more than
    // once.
    for (int i = 0; i < InUse(records, count) && t.Rows() < kMaxFiltersForType; ++i) {
        const CodecRecord& r = records[static_cast<size_t>(i)];
        for (int p = 0; p < Pins(r) && t.Rows() < kMaxFiltersForType; ++p) {
            const PinTypes& pin = r.pins[static_cast<size_t>(p)];
            if ((pin.bOutput != 0) != producing) continue;
            for (int k = 0; k < Types(pin) && t.Rows() < kMaxFiltersForType; ++k) {
                const MediaTypePair& type = pin.types[static_cast<size_t>(k)];
                // A null GUID in the registration accepts whatever the entry has, but not the
                // reverse: an entry with a null subtype does not match a registration that names
                // one.
                if (!(type.major == entry.major || type.major.IsNull())) continue;
                if (!(type.minor == entry.minor || type.minor.IsNull())) continue;
                // A match is a wildcard only if the entry names what the registration leaves open.
                // With equal major types, a null registered subtype against a set one is a
                // wildcard; null against null is an actual match.
                const bool wildcard =
                    (type.major.IsNull() && !entry.major.IsNull()) || (type.minor.IsNull() && !entry.minor.IsNull());
                t.Row({std::string(KindName(r.nKind)), wildcard ? std::string(kAnyTypeName) : r.szFormat, r.szName,
                       r.szId, r.szMerit, r.szDriverText},
                      static_cast<int>(wildcard ? kColourOutput : kColourActualMatch), i);
            }
        }
    }
    t.Legend({{kColourActualMatch, "Actual Match"}, {0, ""}, {kColourOutput, "Wildcard Match"}});
    return t.Done(true);
}

}  // namespace zimra
