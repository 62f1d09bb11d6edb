// FilterData: a filter's registration (merit, pins, media types) as one
// binary registry value, built from and parsed into a REGFILTER2-like
// structure. No GStreamer is needed here.
//
// The blob, all numbers 32-bit little-endian:
//   header   version (2), merit, pin count, 0
//   per pin  flags, instances, type count, medium count, 16-byte category
//            then its types:   presence bits (1 major, 2 minor), 16-byte major, 16-byte minor
//            then its mediums: 16-byte medium, two numbers
// A GUID that is not present is written as zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "parsers/codecdb/guid.h"

namespace zimra::media {

// Pin flags.
inline constexpr uint32_t kPinFlagZero = 1;
inline constexpr uint32_t kPinFlagRenderer = 2;
inline constexpr uint32_t kPinFlagMany = 4;
inline constexpr uint32_t kPinFlagOutput = 8;

// The largest FilterData the builder writes and the parser takes.
inline constexpr size_t kMaxFilterDataBytes = 8192;

// One registered media type; an absent GUID stands for a null pointer.
struct RegPinType {
    std::optional<Guid> major;
    std::optional<Guid> minor;
    friend bool operator==(const RegPinType&, const RegPinType&) = default;
};

struct RegPinMedium {
    Guid medium;
    uint32_t data1 = 0;
    uint32_t data2 = 0;
    friend bool operator==(const RegPinMedium&, const RegPinMedium&) = default;
};

// A pin in the structure's version-2 form.
struct RegFilterPins2 {
    uint32_t flags = 0;
    uint32_t instances = 0;
    std::vector<RegPinType> mediaTypes;
    std::vector<RegPinMedium> mediums;
    Guid category;  // null: none
    friend bool operator==(const RegFilterPins2&, const RegFilterPins2&) = default;
};

// A pin in the older version-1 form, which the builder converts.
struct RegFilterPins {
    bool rendered = false;
    bool output = false;
    bool zero = false;
    bool many = false;
    std::vector<RegPinType> mediaTypes;
};

struct RegFilter2 {
    uint32_t version = 2;  // 1: `pins1` holds the pins, 2: `pins2`
    uint32_t merit = 0;
    std::vector<RegFilterPins> pins1;
    std::vector<RegFilterPins2> pins2;
};

struct [[nodiscard]] FilterDataBuild {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string error;
};

struct [[nodiscard]] FilterDataParse {
    bool ok = false;
    RegFilter2 filter;  // always version 2
    std::string error;  // what is wrong, for the record that holds the blob
};

// The blob of a structure; refused above kMaxFilterDataBytes.
FilterDataBuild CreateFilterData(const RegFilter2& filter);
// The structure of a blob; a truncated, oversized or malformed blob is refused.
FilterDataParse ParseFilterData(std::span<const uint8_t> blob);

}  // namespace zimra::media
