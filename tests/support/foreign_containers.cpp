/*
 * Builds byte vectors for container formats from plain input, keeping no state between calls. One
 * writer cuts data into fixed-size packets in a loop; the other gathers small elements into a body
 * first, because the size byte in front has to count them.
 */
#include "support/foreign_containers.h"

#include <algorithm>
#include <initializer_list>

namespace zimra::test {

namespace {

constexpr size_t kTsHeaderBytes = 4;
constexpr size_t kTsPacketBytes = 188;

// An EBML element with a one-byte size.
void Element(ByteVector& out, std::initializer_list<uint8_t> id, std::string_view data) {
    out.insert(out.end(), id);
    // The top bit marks a one-byte size, which leaves seven bits for the length: four bytes of
    // data give 0x84. Data must stay below 127 bytes, as 0xFF means an unknown size.
    out.push_back(static_cast<uint8_t>(0x80 | data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

ByteVector TransportStream(const ByteVector& data, size_t packetSize) {
    ByteVector out;
    const size_t room = kTsPacketBytes - kTsHeaderBytes;
    size_t sent = 0;
    uint8_t counter = 0;
    // Runs at least once, so empty data still gives one packet, all filling after its header.
    do {
        if (packetSize > kTsPacketBytes) out.insert(out.end(), packetSize - kTsPacketBytes, 0x00);
        // Sync byte, payload start (first packet) and PID 0x100, payload only.
        out.insert(out.end(), {0x47, static_cast<uint8_t>(sent == 0 ? 0x41 : 0x01), 0x00,
                               static_cast<uint8_t>(0x10 | (counter++ & 0x0F))});
        // With 184 bytes of room, 200 bytes make two packets: 184, then 16 and 168 of filling.
        const size_t n = std::min(room, data.size() - sent);
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(sent),
                   data.begin() + static_cast<std::ptrdiff_t>(sent + n));
        out.insert(out.end(), room - n, 0xFF);
        sent += n;
    } while (sent < data.size());
    return out;
}

ByteVector EbmlHeader(std::string_view docType, bool compact) {
    using namespace std::string_view_literals;
    ByteVector body;
    if (!compact) {
        Element(body, {0x42, 0x86}, "\x01"sv);  // EBMLVersion
        Element(body, {0x42, 0xF7}, "\x01"sv);  // EBMLReadVersion
        Element(body, {0x42, 0xF2}, "\x04"sv);  // EBMLMaxIDLength
        Element(body, {0x42, 0xF3}, "\x08"sv);  // EBMLMaxSizeLength
    }
    // Five bytes of header start and three of this element put the text at 8; four 4-byte elements
    // before it move it to 24.
    Element(body, {0x42, 0x82}, docType);
    Element(body, {0x42, 0x87}, "\x04"sv);  // DocTypeVersion
    Element(body, {0x42, 0x85}, "\x02"sv);  // DocTypeReadVersion
    ByteVector out = {0x1A, 0x45, 0xDF, 0xA3, static_cast<uint8_t>(0x80 | body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace zimra::test
