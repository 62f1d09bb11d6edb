// Searches of a byte span for short byte patterns, many candidate positions at
// a time. The scanners use them to skip to the next possible sync word or
// start code; on coded media data that is most of their work.
//
// Every load is a whole block that lies inside the span: no byte outside the
// data is ever read.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#if __has_include(<experimental/simd>)
#include <experimental/simd>
#define ZIMRA_BLOCK_SEARCH 1
#endif

#include "core/byte_reader.h"

namespace zimra {

inline constexpr size_t kByteNotFound = static_cast<size_t>(-1);

// Byte k of a match satisfies (byte & mask[k]) == value[k].
template <size_t N>
struct BytePattern {
    std::array<uint8_t, N> value;
    std::array<uint8_t, N> mask;
};

// The first position at or after `from` where all of the pattern's bytes lie
// inside the data and match; kByteNotFound when there is none.
template <auto P>
size_t FindPattern(Bytes d, size_t from) {
    constexpr size_t kLength = P.value.size();
    static_assert(kLength > 0);
    const size_t n = d.size();
    if (from >= n || n - from < kLength) return kByteNotFound;
    const size_t lastStart = n - kLength;  // the last position a match fits at
    size_t p = from;
#ifdef ZIMRA_BLOCK_SEARCH
    namespace stdx = std::experimental;
    using Block = stdx::native_simd<uint8_t>;
    constexpr size_t kWidth = Block::size();
    // kWidth candidate positions at once while all their bytes are in the data.
    while (p <= lastStart && lastStart - p >= kWidth - 1) {
        typename Block::mask_type match(true);
        for (size_t k = 0; k < kLength; ++k) {
            Block bytes(d.subspan(p + k, kWidth).data(), stdx::element_aligned);
            if (P.mask[k] != 0xFF) bytes &= Block(P.mask[k]);
            match = match && bytes == Block(P.value[k]);
        }
        if (stdx::any_of(match)) return p + static_cast<size_t>(stdx::find_first_set(match));
        p += kWidth;
    }
#endif
    // The positions left one at a time (all of them without block search).
    for (; p <= lastStart; ++p) {
        bool match = true;
        for (size_t k = 0; k < kLength && match; ++k) match = (d[p + k] & P.mask[k]) == P.value[k];
        if (match) return p;
    }
    return kByteNotFound;
}

// The last position at or before `upTo` where all of the pattern's bytes lie
// inside the data and match; kByteNotFound when there is none.
template <auto P>
size_t FindLastPattern(Bytes d, size_t upTo) {
    constexpr size_t kLength = P.value.size();
    static_assert(kLength > 0);
    const size_t n = d.size();
    if (n < kLength) return kByteNotFound;
    // One past the last candidate position still to look at.
    size_t end = std::min(upTo, n - kLength) + 1;
#ifdef ZIMRA_BLOCK_SEARCH
    namespace stdx = std::experimental;
    using Block = stdx::native_simd<uint8_t>;
    constexpr size_t kWidth = Block::size();
    // kWidth candidate positions at once, ending at `end`, while they all lie
    // in the data (the candidates' last bytes end before n by construction).
    while (end >= kWidth) {
        const size_t p = end - kWidth;
        typename Block::mask_type match(true);
        for (size_t k = 0; k < kLength; ++k) {
            Block bytes(d.subspan(p + k, kWidth).data(), stdx::element_aligned);
            if (P.mask[k] != 0xFF) bytes &= Block(P.mask[k]);
            match = match && bytes == Block(P.value[k]);
        }
        if (stdx::any_of(match)) return p + static_cast<size_t>(stdx::find_last_set(match));
        end = p;
    }
#endif
    while (end > 0) {
        const size_t p = --end;
        bool match = true;
        for (size_t k = 0; k < kLength && match; ++k) match = (d[p + k] & P.mask[k]) == P.value[k];
        if (match) return p;
    }
    return kByteNotFound;
}

}  // namespace zimra
