/*
 * Recognises container formats from the leading bytes of the data: transport streams by sync bytes
 * repeating at a packet's distance, Matroska and WebM by the document type in the EBML header. The
 * EBML path reads ids and sizes through one integer reader and checks them against the bytes at
 * hand; a malformed element met before the document type gives an empty result.
 */
#include "parsers/container/container_probes.h"

#include <optional>

namespace zimra {

namespace {

constexpr size_t kMaxIdLength = 4;
constexpr size_t kMaxSizeLength = 8;

struct Vint {
    size_t length = 0;
    uint64_t value = 0;
    bool unknown = false;  // every value bit set: a size that is not given
};

// An EBML variable-length integer at `pos`: the leading zero bits of its
// first byte give its length. An element id keeps its length marker, a size
// does not. None when it is longer than `maxLength` or runs past the data.
std::optional<Vint> ReadVint(std::span<const uint8_t> d, size_t pos, size_t maxLength, bool keepMarker) {
    // A zero byte has no marker bit, so the loop below would never find its end.
    if (pos >= d.size() || d[pos] == 0) return std::nullopt;
    size_t length = 1;
    while (!(d[pos] & (0x80 >> (length - 1)))) ++length;
    if (length > maxLength || d.size() - pos < length) return std::nullopt;
    const uint8_t marker = static_cast<uint8_t>(0x80 >> (length - 1));
    // The bytes 42 82 have length 2: as an id they read 0x4282, as a size 0x0282.
    uint64_t value = keepMarker ? d[pos] : d[pos] & (marker - 1);
    bool allOnes = (d[pos] & (marker - 1)) == marker - 1;
    for (size_t i = 1; i < length; ++i) {
        value = value << 8 | d[pos + i];
        allOnes = allOnes && d[pos + i] == 0xFF;
    }
    return Vint{length, value, !keepMarker && allOnes};
}

}  // namespace

bool IsTransportStream(std::span<const uint8_t> head) {
    for (size_t packet : kTransportPacketSizes) {
        // The data may begin in the middle of a packet, so each offset within one packet is tried.
        for (size_t start = 0; start < packet; ++start) {
            size_t syncs = 0;
            // The count stops at the first mismatch, so the syncs must be consecutive; data too
            // short for the full run fails.
            for (size_t p = start; p < head.size() && head[p] == kTransportSync && syncs < kTransportSyncsNeeded;
                 p += packet)
                ++syncs;
            if (syncs == kTransportSyncsNeeded) return true;
        }
    }
    return false;
}

std::string_view EbmlDocType(std::span<const uint8_t> head) {
    std::optional<Vint> id = ReadVint(head, 0, kMaxIdLength, true);
    if (!id || id->value != kEbmlHeaderId) return {};
    std::optional<Vint> size = ReadVint(head, id->length, kMaxSizeLength, false);
    if (!size) return {};
    size_t pos = id->length + size->length;
    size_t end = head.size();
    // Both reads fit in the data, so the subtraction cannot wrap. An unknown or larger size leaves
    // the end at the last byte held.
    if (!size->unknown && size->value < end - pos) end = pos + static_cast<size_t>(size->value);
    while (pos < end) {
        std::optional<Vint> child = ReadVint(head.first(end), pos, kMaxIdLength, true);
        if (!child) return {};
        std::optional<Vint> childSize = ReadVint(head.first(end), pos + child->length, kMaxSizeLength, false);
        if (!childSize || childSize->unknown) return {};
        pos += child->length + childSize->length;
        // Checked before the cast, so the length fits size_t and the element lies inside the data.
        if (childSize->value > end - pos) return {};
        const size_t length = static_cast<size_t>(childSize->value);
        if (child->value == kEbmlDocTypeId) {
            // The result views the caller's bytes and is valid only as long as they are.
            std::string_view text(reinterpret_cast<const char*>(head.data() + pos), length);
            size_t zero = text.find('\0');
            return zero == std::string_view::npos ? text : text.substr(0, zero);
        }
        pos += length;
    }
    return {};
}

bool IsMatroskaDocument(std::span<const uint8_t> head) { return EbmlDocType(head) == "matroska"; }
bool IsWebmDocument(std::span<const uint8_t> head) { return EbmlDocType(head) == "webm"; }

}  // namespace zimra
