// Bounded readers over a byte span, shared by every parser.
//
// A read past the end sets a sticky failure flag and yields zero; a parser
// reads a whole structure and checks ok() once. Nothing here ever touches a
// byte outside the span it was given.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace zimra {

using Bytes = std::span<const uint8_t>;

// Little- and big-endian loads from a span at a given offset; 0 when the
// bytes are not all inside the span.
inline uint16_t LoadU16le(Bytes d, size_t o) {
    return o + 2 <= d.size() && o + 2 > o ? static_cast<uint16_t>(d[o] | d[o + 1] << 8) : 0;
}
inline uint16_t LoadU16be(Bytes d, size_t o) {
    return o + 2 <= d.size() && o + 2 > o ? static_cast<uint16_t>(d[o] << 8 | d[o + 1]) : 0;
}
inline uint32_t LoadU32le(Bytes d, size_t o) {
    if (o + 4 > d.size() || o + 4 < o) return 0;
    return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 | uint32_t(d[o + 3]) << 24;
}
inline uint32_t LoadU32be(Bytes d, size_t o) {
    if (o + 4 > d.size() || o + 4 < o) return 0;
    return uint32_t(d[o]) << 24 | uint32_t(d[o + 1]) << 16 | uint32_t(d[o + 2]) << 8 | uint32_t(d[o + 3]);
}
inline uint8_t LoadU8(Bytes d, size_t o) { return o < d.size() ? d[o] : 0; }

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(Bytes data) : data_(data) {}

    size_t size() const { return data_.size(); }
    size_t pos() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ >= data_.size(); }

    // Moves to an absolute position; a position past the end fails.
    void seek(size_t pos) {
        if (pos > data_.size()) fail();
        else pos_ = pos;
    }
    void skip(size_t n) {
        if (n > remaining()) fail();
        else pos_ += n;
    }

    uint8_t u8() { return take(1) ? data_[pos_ - 1] : 0; }
    uint16_t u16le() { return take(2) ? LoadU16le(data_, pos_ - 2) : 0; }
    uint16_t u16be() { return take(2) ? LoadU16be(data_, pos_ - 2) : 0; }
    uint32_t u24be() {
        if (!take(3)) return 0;
        return uint32_t(data_[pos_ - 3]) << 16 | uint32_t(data_[pos_ - 2]) << 8 | data_[pos_ - 1];
    }
    uint32_t u32le() { return take(4) ? LoadU32le(data_, pos_ - 4) : 0; }
    uint32_t u32be() { return take(4) ? LoadU32be(data_, pos_ - 4) : 0; }
    uint64_t u64le() {
        if (!take(8)) return 0;
        return uint64_t(LoadU32le(data_, pos_ - 8)) | uint64_t(LoadU32le(data_, pos_ - 4)) << 32;
    }
    int32_t s32le() { return static_cast<int32_t>(u32le()); }

    // The next n bytes as a span (empty, and failed, when fewer remain).
    Bytes bytes(size_t n) {
        if (!take(n)) return {};
        return data_.subspan(pos_ - n, n);
    }

    // Byte at pos + offset without moving; 0 outside the data.
    uint8_t peek(size_t offset = 0) const { return LoadU8(data_, pos_ + offset); }

private:
    bool take(size_t n) {
        if (!ok_ || n > remaining()) {
            fail();
            return false;
        }
        pos_ += n;
        return true;
    }
    void fail() {
        ok_ = false;
        pos_ = data_.size();
    }

    Bytes data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// The first eight bytes of `eight` as a big-endian number, in one load.
inline uint64_t LoadU64be(std::span<const uint8_t, 8> eight) {
    uint64_t v;
    std::memcpy(&v, eight.data(), sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
        v = (v & 0x00000000FFFFFFFFull) << 32 | (v & 0xFFFFFFFF00000000ull) >> 32;
        v = (v & 0x0000FFFF0000FFFFull) << 16 | (v & 0xFFFF0000FFFF0000ull) >> 16;
        v = (v & 0x00FF00FF00FF00FFull) << 8 | (v & 0xFF00FF00FF00FF00ull) >> 8;
    }
    return v;
}

// MSB-first bit reader with the same sticky bound: a read that would pass the
// end yields 0 and sets the failure flag.
class BitReader {
public:
    BitReader() = default;
    explicit BitReader(Bytes data) : data_(data) {}

    bool ok() const { return ok_; }
    size_t bitPos() const { return bit_; }
    size_t bitsLeft() const { return data_.size() * 8 - bit_; }

    // Reads n bits (0 to 32) as an unsigned number.
    uint32_t bits(unsigned n) {
        if (n == 0) return 0;
        if (n > 32 || !ok_ || n > bitsLeft()) {
            fail();
            return 0;
        }
        const size_t first = bit_ >> 3;
        const unsigned skip = static_cast<unsigned>(bit_ & 7);
        bit_ += n;
        if (data_.size() - first >= 8) {
            // One load of the eight bytes from the first one: they hold the
            // n bits (skip + n <= 39).
            const uint64_t v = LoadU64be(data_.subspan(first).first<8>());
            return static_cast<uint32_t>((v << skip) >> (64 - n));
        }
        // Near the end: the bytes that hold the bits (at most five), then the
        // bits before and after them dropped.
        const size_t last = (bit_ - 1) >> 3;
        uint64_t v = 0;
        for (size_t i = first; i <= last; ++i) v = v << 8 | data_[i];
        const unsigned tail = static_cast<unsigned>((last + 1) * 8 - bit_);
        return static_cast<uint32_t>((v >> tail) & ((uint64_t{1} << n) - 1));
    }
    bool flag() { return bits(1) != 0; }
    uint32_t peekBits(unsigned n) const {
        BitReader copy = *this;
        return copy.bits(n);
    }
    void skipBits(size_t n) {
        if (!ok_ || n > bitsLeft()) {
            fail();
            return;
        }
        bit_ += n;
    }
    // Skips to the next byte boundary (no-op when already aligned).
    void alignToByte() {
        size_t aligned = (bit_ + 7) & ~size_t(7);
        if (aligned > data_.size() * 8) fail();
        else bit_ = aligned;
    }

private:
    void fail() {
        ok_ = false;
        bit_ = data_.size() * 8;
    }

    Bytes data_;
    size_t bit_ = 0;
    bool ok_ = true;
};

}  // namespace zimra
