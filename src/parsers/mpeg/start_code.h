// The MPEG start code prefix 00 00 01 and the code byte that follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/byte_reader.h"
#include "core/byte_search.h"

namespace zimra {

inline constexpr size_t kNoStartCode = static_cast<size_t>(-1);
inline constexpr size_t kStartCodeBytes = 4;  // prefix and code

// First position at or after `from` where the three bytes 00 00 01 stand,
// all inside the data; kNoStartCode when there is none.
inline constexpr BytePattern<3> kStartCodePrefix{{0x00, 0x00, 0x01}, {0xFF, 0xFF, 0xFF}};

inline size_t FindStartCode(Bytes data, size_t from) {
    size_t p = FindPattern<kStartCodePrefix>(data, from);
    return p == kByteNotFound ? kNoStartCode : p;
}

// The code byte of a start code at `pos`; none when no complete start code
// (prefix and code) stands there.
inline std::optional<uint8_t> StartCodeAt(Bytes data, size_t pos) {
    if (pos >= data.size() || data.size() - pos < kStartCodeBytes) return std::nullopt;
    if (data[pos] != 0 || data[pos + 1] != 0 || data[pos + 2] != 1) return std::nullopt;
    return data[pos + 3];
}

}  // namespace zimra
