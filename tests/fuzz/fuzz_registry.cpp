// Fuzz target: the registry file parser. Whatever it accepts must write back
// into a text that reads again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/reg_text.h"
#include "platform/reg_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zimra::RegTree tree;
    if (!zimra::ParseRegText(std::span<const uint8_t>(data, size), tree).ok) return 0;
    std::string once = zimra::FormatRegText(tree);
    zimra::RegTree again;
    auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(once.data()), once.size());
    if (!zimra::ParseRegText(bytes, again).ok) std::abort();
    if (zimra::FormatRegText(again) != once) std::abort();
    return 0;
}
