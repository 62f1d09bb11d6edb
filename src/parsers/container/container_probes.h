// Container kinds that no fixed bytes at a fixed place tell: MPEG transport
// streams, found by their packets' sync bytes, and the EBML documents of
// Matroska and WebM, told apart by the document type inside their header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zimra {

// Transport stream packets: 188 bytes, or 192 with a 4-byte time code
// before each (ISO/IEC 13818-1, and the Blu-ray form).
inline constexpr uint8_t kTransportSync = 0x47;
inline constexpr size_t kTransportPacketSizes[] = {188, 192};
// Sync bytes at one packet's distance in a row that make a transport stream.
inline constexpr size_t kTransportSyncsNeeded = 5;

// True when, from a position within the first packet, the head holds
// kTransportSyncsNeeded sync bytes at one packet size's distance.
bool IsTransportStream(std::span<const uint8_t> head);

inline constexpr uint32_t kEbmlHeaderId = 0x1A45DFA3;
inline constexpr uint32_t kEbmlDocTypeId = 0x4282;

// The DocType text of the EBML header that opens the head, wherever it
// stands among the header's elements (without the zero bytes that may pad
// it); empty when the head opens no EBML header or the header names none.
std::string_view EbmlDocType(std::span<const uint8_t> head);

bool IsMatroskaDocument(std::span<const uint8_t> head);
bool IsWebmDocument(std::span<const uint8_t> head);

}  // namespace zimra
