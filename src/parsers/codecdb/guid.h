// A GUID as the media framework uses it for major types, subtypes, format
// types and filter classes, with its registry-form text
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zimra {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    constexpr bool operator==(const Guid&) const = default;
    constexpr bool IsNull() const { return *this == Guid{}; }

    // Reads the registry form, braces and hyphens included, hex digits of
    // either letter case; anything else gives no value.
    static constexpr std::optional<Guid> Parse(std::string_view text);

    // The 16 bytes as stored in memory and in files: Data1, Data2 and Data3
    // little-endian, then Data4 as it stands.
    static constexpr Guid FromBytes(std::span<const uint8_t, 16> bytes);
    constexpr std::array<uint8_t, 16> Bytes() const;

    // The registry form with upper-case hex digits (the platform's CLSID text).
    std::string RegistryText() const;
};

// Length of the registry form: braces, 32 hex digits and four hyphens.
inline constexpr size_t kGuidTextLength = 38;

// The registry form with lower-case hex digits, Data4 printed byte by byte.
std::string FormatGuidLower(const Guid& guid);

// A FourCC code from its four characters, the first in the low byte.
constexpr uint32_t FourccCode(std::string_view four) {
    uint32_t code = 0;
    for (size_t i = 0; i < 4 && i < four.size(); ++i)
        code |= static_cast<uint32_t>(static_cast<uint8_t>(four[i])) << (8 * i);
    return code;
}

// The subtype made from a FourCC or (below 0x10000) an audio format tag:
// Data1 = code, tail 0000-0010-8000-00AA00389B71.
constexpr Guid FourccSubtype(uint32_t code) {
    return Guid{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
constexpr bool IsFourccSubtype(const Guid& guid) {
    return guid.data2 == 0x0000 && guid.data3 == 0x0010 && guid.data4 == FourccSubtype(0).data4;
}

namespace guid_detail {
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Reads `digits` hex digits at `pos`; false when one is not a hex digit.
constexpr bool ReadHex(std::string_view text, size_t pos, size_t digits, uint32_t& value) {
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        int v = HexValue(text[pos + i]);
        if (v < 0) return false;
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return true;
}
}  // namespace guid_detail

constexpr std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != kGuidTextLength || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return std::nullopt;
    Guid g;
    uint32_t v = 0;
    if (!guid_detail::ReadHex(text, 1, 8, v)) return std::nullopt;
    g.data1 = v;
    if (!guid_detail::ReadHex(text, 10, 4, v)) return std::nullopt;
    g.data2 = static_cast<uint16_t>(v);
    if (!guid_detail::ReadHex(text, 15, 4, v)) return std::nullopt;
    g.data3 = static_cast<uint16_t>(v);
    // Data4: two bytes before the last hyphen, six after it.
    constexpr std::array<size_t, 8> kData4At = {20, 22, 25, 27, 29, 31, 33, 35};
    for (size_t i = 0; i < kData4At.size(); ++i) {
        if (!guid_detail::ReadHex(text, kData4At[i], 2, v)) return std::nullopt;
        g.data4[i] = static_cast<uint8_t>(v);
    }
    return g;
}

constexpr Guid Guid::FromBytes(std::span<const uint8_t, 16> b) {
    Guid g;
    g.data1 = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
              static_cast<uint32_t>(b[3]) << 24;
    g.data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
    g.data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
    for (size_t i = 0; i < 8; ++i) g.data4[i] = b[8 + i];
    return g;
}

constexpr std::array<uint8_t, 16> Guid::Bytes() const {
    std::array<uint8_t, 16> b{};
    for (size_t i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(data1 >> (8 * i));
    b[4] = static_cast<uint8_t>(data2);
    b[5] = static_cast<uint8_t>(data2 >> 8);
    b[6] = static_cast<uint8_t>(data3);
    b[7] = static_cast<uint8_t>(data3 >> 8);
    for (size_t i = 0; i < 8; ++i) b[8 + i] = data4[i];
    return b;
}

// A GUID constant written in registry form; a malformed text does not compile.
consteval Guid GuidConstant(std::string_view text) {
    std::optional<Guid> g = Guid::Parse(text);
    if (!g) throw "malformed GUID constant";
    return *g;
}

inline constexpr Guid kGuidNull{};
inline constexpr Guid kMediaTypeVideo = FourccSubtype(FourccCode("vids"));
inline constexpr Guid kMediaTypeAudio = FourccSubtype(FourccCode("auds"));
inline constexpr Guid kMediaSubtypePcm = FourccSubtype(0x0001);
// The DirectShow filter that runs Video for Windows codecs.
inline constexpr Guid kClsidAviDec = GuidConstant("{CF49D4E0-1115-11CE-B03A-0020AF0BA770}");

}  // namespace zimra
