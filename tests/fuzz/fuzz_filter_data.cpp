// Fuzz target: the FilterData parser. A blob it accepts must build back to
// the same bytes, and those parse to the same structure.
#include <cstdint>
#include <cstdlib>

#include "platform/media/filter_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zimra::media;
    FilterDataParse parsed = ParseFilterData(std::span<const uint8_t>(data, size));
    if (!parsed.ok) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    FilterDataBuild built = CreateFilterData(parsed.filter);
    if (!built.ok) std::abort();
    if (built.bytes.size() != size || !std::equal(built.bytes.begin(), built.bytes.end(), data)) std::abort();
    FilterDataParse again = ParseFilterData(built.bytes);
    if (!again.ok || again.filter.merit != parsed.filter.merit || !(again.filter.pins2 == parsed.filter.pins2))
        std::abort();
    return 0;
}
