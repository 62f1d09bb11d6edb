// Fuzz target: a format file's text through comment removal and template
// expansion, with every field holding a value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/result_fields.h"
#include "session/export/export_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the life of the process, so later inputs reuse the
    // same table.
    static zimra::CResultFieldTable* fields = [] {
        auto* t = new zimra::CResultFieldTable;
        for (int i = 0; i < zimra::kResultTokenCount; ++i) {
            std::string_view name = zimra::TokenName(zimra::kResultTokens[static_cast<size_t>(i)]);
            // Value lengths cycle from 0 to 240 in steps of 40: slot 3 gets 120 characters, slot 7
            // none.
            t->SetField(name.substr(0, name.size()), 0, std::string(static_cast<size_t>(i % 7) * 40, 'v'));
        }
        return t;
    }();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string kept = zimra::StripFormatComments(bytes);
    std::string out = zimra::ExpandTemplate(kept, *fields);
    if (out.size() > zimra::kExportTextMax) std::abort();
    // Expands the raw bytes, comments included, with a limit that a single value of 120 characters
    // already exceeds.
    std::string small = zimra::ExpandTemplate(bytes, *fields, 100);
    if (small.size() > 100) std::abort();
    return 0;
}
