// The codec inventory as the console prints it: one line per record (index,
// type, format, name, merit, file, problem, separated by tabs, after a
// heading line), or one JSON array of records.
#pragma once

#include <ostream>

namespace zimra {

class CCodecInventory;
class JsonWriter;

void WriteCodecList(std::ostream& out, const CCodecInventory& inventory);
// [{"index", "kind", "format", "name", "file", "id", "clsid", "merit",
//   "problem", "pins": [{"output", "types": [{"major", "subtype"}]}]}]
void WriteCodecListJson(JsonWriter& json, const CCodecInventory& inventory);

}  // namespace zimra
