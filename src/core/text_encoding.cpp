/*
 * Makes text of unknown encoding displayable as UTF-8. Bytes that already form valid UTF-8 pass
 * unchanged; otherwise the whole text is read as Windows-1252 and each byte is re-encoded through
 * the table below.
 */
#include "core/text_encoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace zimra {

namespace {

// Code points of Windows-1252 bytes 0x80 to 0x9F; 0 marks an undefined byte.
constexpr std::array<uint16_t, 32> kCp1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, so cp must stay below 0x10000; the largest value passed here is
// 0xFFFD. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII, eight characters at a time.
        if (text.size() - i >= 8) {
            uint64_t eight;
            // Copying avoids an unaligned read, and the mask is the same in either byte order.
            std::memcpy(&eight, text.substr(i, 8).data(), sizeof eight);
            if ((eight & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        uint8_t c = static_cast<uint8_t>(text[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms of ASCII, so leaving them out here spares
        // two-byte sequences the overlong check below.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else return false;
        // The last continuation byte sits at i + n, so a sequence cut off by the end of the text
        // is invalid.
        if (i + n >= text.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            uint8_t cc = static_cast<uint8_t>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = cp << 6 | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are invalid.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        uint8_t c = static_cast<uint8_t>(ch);
        uint32_t cp = c;
        // Bytes from 0xA0 up equal their code points; only this range needs the table, and its
        // undefined bytes become the replacement character U+FFFD.
        if (c >= 0x80 && c <= 0x9F) cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD;
        AppendUtf8(out, cp);
    }
    return out;
}

std::string DisplayText(std::string_view bytes) {
    // The choice covers the whole text: a single invalid byte makes its valid multi-byte sequences
    // come out as several characters too.
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

}  // namespace zimra
