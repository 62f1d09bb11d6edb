// printf-style formatting into a std::string, for the presentation's texts.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace zimra {

// Formats into a 128-byte stack buffer and, when the result is longer than 127 characters, again
// into a string of n + 1 bytes trimmed to n, reading the copied va_list because the first pass
// uses up args; a vsnprintf error gives an empty string.
__attribute__((format(printf, 1, 2))) inline std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[128];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

}  // namespace zimra
