// Writers for the container kinds the analysis names but does not read:
// MPEG transport stream packets and the EBML header of Matroska and WebM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zimra::test {

using ByteVector = std::vector<uint8_t>;

// `data` cut into transport stream packets of one PID (188 bytes, or 192
// with a 4-byte time code before each), the last one filled with 0xFF.
ByteVector TransportStream(const ByteVector& data, size_t packetSize = 188);

// An EBML header naming `docType`. Compact: the DocType element comes first,
// so that its text stands at byte 8; otherwise the version elements come
// first, as the common writers put them, and the text stands at byte 24.
ByteVector EbmlHeader(std::string_view docType, bool compact = false);

}  // namespace zimra::test
