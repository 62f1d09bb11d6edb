// Small text helpers: ASCII letter case (file formats compare identifiers
// without regard to the user's locale) and the cutting
// of a text to a fixed output size.
#pragma once

#include <string>
#include <string_view>

namespace zimra {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

constexpr bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// A text with its ASCII letters in lower or upper case.
inline std::string AsciiLowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}
inline std::string AsciiUpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

// A text as a NUL-terminated reader sees it: up to its first NUL.
constexpr std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// `text` as it fits an output of `outputSize` bytes with its terminator:
// at most outputSize - 1 characters, nothing for a size of 0.
inline std::string CutToOutput(std::string_view text, size_t outputSize) {
    if (outputSize == 0) return {};
    return std::string(text.substr(0, outputSize - 1));
}

}  // namespace zimra
