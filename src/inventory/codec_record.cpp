/*
 * Turns kinds, texts and merits into the bounded forms that record fields hold, and resets a
 * record's FilterData block.
 */
#include "inventory/codec_record.h"

#include <cstdio>

namespace zimra {

namespace {
constexpr std::array<std::string_view, 7> kKindNames = {"-", "ACM", "VFW", "DSH", "DMO", " \xC2\xA4 ", "REND"};
}  // namespace

std::string_view KindName(int kind) {
    if (kind < 0 || static_cast<size_t>(kind) >= kKindNames.size()) return kKindNames[0];
    return kKindNames[static_cast<size_t>(kind)];
}

std::string CutToField(std::string_view text, size_t size) {
    if (size == 0) return {};
    if (text.size() < size) return std::string(text);
    // With size 4, "abé" is 4 bytes: n starts at 3 on the second byte of é, steps back to 2, and
    // "ab" remains.
    size_t n = size - 1;
    // Back off continuation bytes so that a character is not split.
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}

std::string MeritText(uint32_t merit) {
    // The prefix, eight digits and the terminator fill the 11 bytes.
    char text[kMeritTextSize];
    std::snprintf(text, sizeof text, "0x%08x", merit);
    return text;
}

void ClearFilterDataBlock(CodecRecord& record) {
    record.dwMerit = 0;
    record.szMerit.clear();
    record.nPins = 0;
    record.pins = {};
}

}  // namespace zimra
