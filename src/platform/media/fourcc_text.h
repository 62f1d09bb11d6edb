// FourCC codes as numbers (first character in the low byte) and as text.
#pragma once

#include <cstdint>
#include <string>

namespace zimra::media {

// The code with its letters a to z in upper case.
constexpr uint32_t UpperFourcc(uint32_t code) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t c = (code >> (8 * i)) & 0xFF;
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        out |= c << (8 * i);
    }
    return out;
}

// The four characters of a code, first character first.
inline std::string FourccText(uint32_t code) {
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>((code >> (8 * i)) & 0xFF);
    return text;
}

}  // namespace zimra::media
