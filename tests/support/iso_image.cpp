/*
 * Lays out a small volume as a list of 2,048-byte user sectors, then copies each into a stored
 * sector of the wanted size. Descriptors, directories and track are placed by logical sector
 * number first, so the raw framing added at the end does not affect them. Directory records name
 * their targets by the same sector constants that place those sectors.
 */
#include "support/iso_image.h"

#include <cstring>
#include <string>

namespace zimra::test {

namespace {

constexpr size_t kUser = 2048;

// Stores the value twice in eight bytes, little-endian and then big-endian: 18 becomes 12 00 00 00
// 00 00 00 12 in hex.
void Put32Both(std::vector<uint8_t>& r, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        r[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        r[at + 7 - static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
}

std::vector<uint8_t> DirRecord(uint32_t extent, uint32_t length, bool directory, const std::string& name) {
    size_t len = 33 + name.size();
    // Records have an even length: "MPEGAV" gives 33 + 6 = 39, padded to 40.
    if (len % 2) ++len;
    std::vector<uint8_t> r(len, 0);
    r[0] = static_cast<uint8_t>(len);
    Put32Both(r, 2, extent);
    Put32Both(r, 10, length);
    r[25] = directory ? 0x02 : 0x00;
    r[28] = 1;
    r[32] = static_cast<uint8_t>(name.size());
    std::memcpy(r.data() + 33, name.data(), name.size());
    return r;
}

std::vector<uint8_t> DirSector(const std::vector<std::vector<uint8_t>>& records) {
    // The records are copied one after another into a single sector, so together they must fit in
    // 2,048 bytes.
    std::vector<uint8_t> s(kUser, 0);
    size_t at = 0;
    for (const auto& r : records) {
        std::memcpy(s.data() + at, r.data(), r.size());
        at += r.size();
    }
    return s;
}

}  // namespace

std::vector<uint8_t> BuildIsoImage(const IsoImageOptions& o) {
    uint32_t trackSectors = static_cast<uint32_t>((o.track.size() + kUser - 1) / kUser);
    // Without a Video CD this is 21 sectors, 0 to 20. A track of 2,049 bytes rounds up to two
    // sectors and gives 23, the last one left zero.
    uint32_t total = kIsoTrackSector + (o.videoCd ? trackSectors : 0) + 1;
    std::vector<std::vector<uint8_t>> user(total, std::vector<uint8_t>(kUser, 0));

    std::vector<uint8_t>& pvd = user[kIsoPvdSector];
    pvd[0] = 1;
    std::memcpy(pvd.data() + 1, "CD001", 5);
    pvd[6] = 1;
    std::vector<uint8_t> rootRecord = DirRecord(kIsoRootSector, kUser, true, std::string(1, '\0'));
    // The one-byte name makes the record exactly 34 bytes, the room the descriptor has for it.
    std::memcpy(pvd.data() + 156, rootRecord.data(), 34);
    pvd[881] = 1;
    user[kIsoPvdSector + 1][0] = 255;
    std::memcpy(user[kIsoPvdSector + 1].data() + 1, "CD001", 5);

    // The names 0 and 1 stand for the directory itself and its parent; the root is its own parent.
    std::vector<std::vector<uint8_t>> root = {DirRecord(kIsoRootSector, kUser, true, std::string(1, '\0')),
                                              DirRecord(kIsoRootSector, kUser, true, std::string(1, '\1'))};
    if (o.videoCd) {
        root.push_back(DirRecord(kIsoMpegDirSector, kUser, true, "MPEGAV"));
        user[kIsoMpegDirSector] =
            DirSector({DirRecord(kIsoMpegDirSector, kUser, true, std::string(1, '\0')),
                       DirRecord(kIsoRootSector, kUser, true, std::string(1, '\1')),
                       DirRecord(kIsoTrackSector, static_cast<uint32_t>(o.track.size()), false, "AVSEQ01.DAT;1")});
        for (size_t i = 0; i < o.track.size(); ++i) user[kIsoTrackSector + i / kUser][i % kUser] = o.track[i];
    }
    user[kIsoRootSector] = DirSector(root);

    std::vector<uint8_t> image(static_cast<size_t>(total) * static_cast<size_t>(o.sectorSize), 0);
    for (uint32_t s = 0; s < total; ++s) {
        size_t base = static_cast<size_t>(s) * static_cast<size_t>(o.sectorSize);
        if (o.sectorSize >= 2352) {  // a raw sector begins with the sync pattern
            image[base] = 0;
            std::memset(image.data() + base + 1, 0xFF, 10);
            image[base + 11] = 0;
        }
        // dataOffset + 2,048 must not exceed sectorSize, or the last sector's copy would run past
        // the image.
        std::memcpy(image.data() + base + static_cast<size_t>(o.dataOffset), user[s].data(), kUser);
    }
    return image;
}

}  // namespace zimra::test
