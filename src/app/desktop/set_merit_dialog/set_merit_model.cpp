/*
 * Converts between merits, trackbar positions, marker heights and the text of the field, without
 * any widget or stored state.
 */
#include "app/desktop/set_merit_dialog/set_merit_model.h"

#include <cstdio>

#include "inventory/codec_management.h"

namespace zimra {

std::string MeritFieldText(uint32_t merit) {
    char text[16];
    // Six digits are a minimum: 0x200 becomes 0x000200, and the largest merit, 0xffffffff, still
    // fits the buffer.
    std::snprintf(text, sizeof text, "0x%06x", merit);
    return text;
}

ThumbPlace ThumbForMerit(uint32_t merit) {
    const uint32_t position = merit / kMeritPerPosition;
    // Compared while unsigned, so a large quotient cannot turn negative. A quotient equal to the
    // last position does not count as clamped, even with a remainder.
    if (position > static_cast<uint32_t>(kMeritPositions)) return {kMeritPositions, true};
    return {static_cast<int>(position), false};
}

std::string TextForThumb(int position) {
    if (position < 0) position = 0;
    if (position > kMeritPositions) position = kMeritPositions;
    return MeritFieldText(static_cast<uint32_t>(position) * kMeritPerPosition);
}

bool MeritKeyAllowed(char c) {
    // char may be signed, and a byte from 0x80 up would then pass as a control character.
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
           c == 'x' || c == 'X';
}

std::optional<double> MarkerHeight(uint32_t merit) {
    // The top itself is still on the scale and gives 1.0.
    if (merit > kMeritScaleTop) return std::nullopt;
    return static_cast<double>(merit) / static_cast<double>(kMeritScaleTop);
}

std::optional<uint32_t> MeritOnOk(std::string_view text) { return ParseMeritText(text); }

}  // namespace zimra
