/*
 * Serialises the name space GUID big-endian, feeds it and then the name to GLib's SHA-1, and reads
 * the first 16 of the 20 digest bytes back into a GUID in the same byte order.
 */
#include "platform/media/name_guid.h"

#include <array>
#include <glib.h>

namespace zimra::media {

namespace {

// The GUID's bytes in the network order that name-based identifiers hash.
std::array<uint8_t, 16> NetworkBytes(const Guid& g) {
    // The shifts make the order independent of the host: data1 0x11223344 becomes 11 22 33 44,
    // where a plain memory copy on a little-endian machine would hash 44 33 22 11 and give another
    // identifier.
    std::array<uint8_t, 16> b{};
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(g.data1 >> (24 - 8 * i));
    b[4] = static_cast<uint8_t>(g.data2 >> 8);
    b[5] = static_cast<uint8_t>(g.data2);
    b[6] = static_cast<uint8_t>(g.data3 >> 8);
    b[7] = static_cast<uint8_t>(g.data3);
    for (size_t i = 0; i < 8; ++i) b[8 + i] = g.data4[i];
    return b;
}

}  // namespace

Guid NameBasedGuid(const Guid& nameSpace, std::string_view name) {
    GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
    std::array<uint8_t, 16> ns = NetworkBytes(nameSpace);
    g_checksum_update(sha1, ns.data(), static_cast<gssize>(ns.size()));
    g_checksum_update(sha1, reinterpret_cast<const guchar*>(name.data()), static_cast<gssize>(name.size()));
    std::array<uint8_t, 20> digest{};
    gsize length = digest.size();
    g_checksum_get_digest(sha1, digest.data(), &length);
    g_checksum_free(sha1);
    // The high four bits are replaced after hashing: a digest byte 0xAB becomes 0x5B.
    digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);  // version 5
    digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    Guid g;
    g.data1 = static_cast<uint32_t>(digest[0]) << 24 | static_cast<uint32_t>(digest[1]) << 16 |
              static_cast<uint32_t>(digest[2]) << 8 | digest[3];
    g.data2 = static_cast<uint16_t>(digest[4] << 8 | digest[5]);
    g.data3 = static_cast<uint16_t>(digest[6] << 8 | digest[7]);
    for (size_t i = 0; i < 8; ++i) g.data4[i] = digest[8 + i];
    return g;
}

}  // namespace zimra::media
