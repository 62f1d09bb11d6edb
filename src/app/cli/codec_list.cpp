/*
 * Prints the inventory's records as a tab-separated table or as a JSON array. Both writers hand a
 * callback to one shared walk, so they cover the same records in the same order. The table is
 * built in one string and written at once; the JSON goes piece by piece through the caller's
 * writer, which the caller flushes.
 */
#include "app/cli/codec_list.h"

#include <algorithm>
#include <string>

#include "app/cli/json_writer.h"
#include "inventory/codec_inventory.h"

namespace zimra {

namespace {

// The records in use: 1 to nCount - 1.
template <typename Each>
void ForEachRecord(const CCodecInventory& inventory, Each each) {
    // The smaller number bounds the walk: a Count() of 50 with an nCapacity of 40 visits 1 to 39,
    // and a count of 0 or 1 visits nothing.
    const int count = std::min(inventory.Count(), inventory.nCapacity);
    for (int i = 1; i < count; ++i) each(inventory.records[static_cast<size_t>(i)]);
}

// Tabs and line breaks inside a field would break the line's columns.
std::string Field(const std::string& text) {
    std::string out = text;
    // Each character becomes one space, so a CR LF pair leaves two and the length stays the same.
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return out;
}

}  // namespace

void WriteCodecList(std::ostream& out, const CCodecInventory& inventory) {
    std::string text = "Index\tType\tFormat\tName\tMerit\tFile\tProblem\n";
    ForEachRecord(inventory, [&](const CodecRecord& r) {
        // The order here must match the heading line above.
        text += r.szIndex + "\t" + std::string(KindName(r.nKind)) + "\t" + Field(r.szFormat) + "\t" + Field(r.szName) +
                "\t" + MeritText(r.dwMerit) + "\t" + Field(r.szPath) + "\t" + Field(r.szProblem) + "\n";
    });
    out << text;
}

void WriteCodecListJson(JsonWriter& json, const CCodecInventory& inventory) {
    json.BeginArray();
    ForEachRecord(inventory, [&](const CodecRecord& r) {
        json.BeginObject();
        json.Key("index");
        json.Int(r.nIndex);
        json.Key("kind");
        json.String(KindName(r.nKind));
        json.Key("format");
        json.String(r.szFormat);
        json.Key("name");
        json.String(r.szName);
        json.Key("file");
        json.String(r.szPath);
        json.Key("id");
        json.String(r.szId);
        json.Key("clsid");
        json.String(r.szClsid);
        json.Key("merit");
        json.String(MeritText(r.dwMerit));
        json.Key("problem");
        // The key is written even without a problem, with an empty string, so each object has the
        // same keys.
        json.String(r.nProblem ? r.szProblem : std::string());
        json.Key("pins");
        json.BeginArray();
        // A negative nPins gives an empty array, and one above kMaxRecordPins is cut to that
        // limit; nTypes below is bounded the same way.
        for (int p = 0; p < std::clamp(r.nPins, 0, static_cast<int>(kMaxRecordPins)); ++p) {
            const PinTypes& pin = r.pins[static_cast<size_t>(p)];
            json.BeginObject();
            json.Key("output");
            json.Bool(pin.bOutput != 0);
            json.Key("types");
            json.BeginArray();
            for (int t = 0; t < std::clamp(pin.nTypes, 0, static_cast<int>(kMaxPinTypes)); ++t) {
                json.BeginObject();
                json.Key("major");
                json.String(pin.types[static_cast<size_t>(t)].major.RegistryText());
                json.Key("subtype");
                json.String(pin.types[static_cast<size_t>(t)].minor.RegistryText());
                json.EndObject();
            }
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    });
    json.EndArray();
}

}  // namespace zimra
