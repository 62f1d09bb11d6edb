// A media type as filters register it: a major type and a subtype. The null
// GUID as a subtype stands for any subtype.
#pragma once

#include "parsers/codecdb/guid.h"

namespace zimra {

struct MediaTypePair {
    Guid major;
    Guid minor;
    constexpr bool operator==(const MediaTypePair&) const = default;
};

}  // namespace zimra
