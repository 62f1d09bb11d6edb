/*
 * Converts filter descriptions to and from a binary blob: a header, then for each pin a fixed
 * part, its media types and its mediums. CreateFilterData accepts both structure versions but
 * writes only version 2, and ParseFilterData reads only that. Both use the same size constants and
 * the same limit, so a change to the layout must be made on both sides together. Failures come
 * back as an error text in the result.
 */
#include "platform/media/filter_data.h"

#include <array>

#include "core/byte_reader.h"

namespace zimra::media {

namespace {

constexpr uint32_t kVersion = 2;
// Bits saying which GUIDs of a media type were given. They keep an absent GUID apart from one that
// is present and null, since both are stored as 16 zero bytes.
constexpr uint32_t kPresentMajor = 1;
constexpr uint32_t kPresentMinor = 2;
// The sizes follow the fields written below: a header of four 32-bit words, a pin of four words
// and a GUID (32), a type of one word and two GUIDs (36), a medium of one GUID and two words (24).
// The size check and the parser's count checks depend on them.
constexpr size_t kHeaderBytes = 16;
constexpr size_t kPinBytes = 32;
constexpr size_t kTypeBytes = 36;
constexpr size_t kMediumBytes = 24;

class BlobWriter {
public:
    void U32(uint32_t v) {
        // Low byte first on every machine: 0x0102 is stored as 02 01 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Id(const Guid& g) {
        auto b = g.Bytes();
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    std::vector<uint8_t> bytes;
};

// Folds the four booleans of the older pin into flag bits and copies its types. Instances,
// category and mediums keep the defaults of RegFilterPins2.
RegFilterPins2 FromVersion1(const RegFilterPins& pin) {
    RegFilterPins2 out;
    out.flags = (pin.zero ? kPinFlagZero : 0) | (pin.rendered ? kPinFlagRenderer : 0) | (pin.many ? kPinFlagMany : 0) |
                (pin.output ? kPinFlagOutput : 0);
    out.mediaTypes = pin.mediaTypes;
    return out;
}

}  // namespace

FilterDataBuild CreateFilterData(const RegFilter2& filter) {
    FilterDataBuild result;
    std::vector<RegFilterPins2> converted;
    // Points at the caller's pins unless version 1 needs converted ones, so version 2 pins are not
    // copied. `converted` is declared outside the branch because the pointer is used until the
    // end.
    const std::vector<RegFilterPins2>* pins = &filter.pins2;
    if (filter.version == 1) {
        for (const RegFilterPins& p : filter.pins1) converted.push_back(FromVersion1(p));
        pins = &converted;
    } else if (filter.version != kVersion) {
        result.error = "unknown version " + std::to_string(filter.version);
        return result;
    }
    // The size first, so that a huge structure is refused before it is written.
    size_t size = kHeaderBytes;
    for (const RegFilterPins2& p : *pins)
        size += kPinBytes + p.mediaTypes.size() * kTypeBytes + p.mediums.size() * kMediumBytes;
    // One pin with two types and no mediums comes to 16 + 32 + 72 = 120 bytes. The same sum is
    // reserved below, so the writer does not reallocate.
    if (size > kMaxFilterDataBytes) {
        result.error = "larger than " + std::to_string(kMaxFilterDataBytes) + " bytes";
        return result;
    }
    BlobWriter w;
    w.bytes.reserve(size);
    w.U32(kVersion);
    w.U32(filter.merit);
    w.U32(static_cast<uint32_t>(pins->size()));
    // The fourth header word is reserved, and the parser rejects any value but zero.
    w.U32(0);
    for (const RegFilterPins2& p : *pins) {
        w.U32(p.flags);
        w.U32(p.instances);
        w.U32(static_cast<uint32_t>(p.mediaTypes.size()));
        w.U32(static_cast<uint32_t>(p.mediums.size()));
        w.Id(p.category);
        for (const RegPinType& t : p.mediaTypes) {
            w.U32((t.major ? kPresentMajor : 0) | (t.minor ? kPresentMinor : 0));
            w.Id(t.major.value_or(Guid{}));
            w.Id(t.minor.value_or(Guid{}));
        }
        for (const RegPinMedium& m : p.mediums) {
            w.Id(m.medium);
            w.U32(m.data1);
            w.U32(m.data2);
        }
    }
    result.ok = true;
    result.bytes = std::move(w.bytes);
    return result;
}

FilterDataParse ParseFilterData(std::span<const uint8_t> blob) {
    FilterDataParse result;
    // Clears whatever was parsed so far, so a failed result never carries a partly filled filter.
    auto fail = [&](std::string why) {
        result.filter = {};
        result.error = std::move(why);
        return result;
    };
    if (blob.size() > kMaxFilterDataBytes)
        return fail("larger than " + std::to_string(kMaxFilterDataBytes) + " bytes (" + std::to_string(blob.size()) +
                    ")");
    ByteReader r(blob);
    auto id = [&r] {
        // Reads byte by byte without checking; the callers test r.ok() after each group of reads,
        // before they use the values.
        std::array<uint8_t, 16> b{};
        for (uint8_t& x : b) x = r.u8();
        return Guid::FromBytes(b);
    };
    auto truncated = [&] { return fail("truncated (" + std::to_string(blob.size()) + " bytes)"); };
    const uint32_t version = r.u32le();
    const uint32_t merit = r.u32le();
    const uint32_t pinCount = r.u32le();
    const uint32_t reserved = r.u32le();
    // Past this check the blob holds at least the 16 header bytes, so subtracting kHeaderBytes
    // below cannot wrap. A blob of 120 bytes allows at most (120 - 16) / 32 = 3 pins.
    if (!r.ok()) return truncated();
    if (version != kVersion) return fail("unknown version " + std::to_string(version));
    if (reserved != 0) return fail("malformed header");
    // Each pin takes at least its fixed part: a count beyond that is a cut or garbage blob.
    if (pinCount > (blob.size() - kHeaderBytes) / kPinBytes) return truncated();
    result.filter.version = kVersion;
    result.filter.merit = merit;
    for (uint32_t p = 0; p < pinCount; ++p) {
        RegFilterPins2 pin;
        pin.flags = r.u32le();
        pin.instances = r.u32le();
        const uint32_t typeCount = r.u32le();
        const uint32_t mediumCount = r.u32le();
        pin.category = id();
        if (!r.ok()) return truncated();
        // Dividing the remaining bytes avoids the overflow that multiplying a large count could
        // cause. Each count is tested on its own, so both together may still ask for too much; the
        // r.ok() checks inside the loops catch that.
        if (typeCount > r.remaining() / kTypeBytes || mediumCount > r.remaining() / kMediumBytes) return truncated();
        for (uint32_t t = 0; t < typeCount; ++t) {
            const uint32_t present = r.u32le();
            Guid major = id();
            Guid minor = id();
            if (!r.ok()) return truncated();
            // Unknown presence bits are refused rather than ignored. Types and pins are numbered
            // from 1 in the message.
            if (present & ~(kPresentMajor | kPresentMinor))
                return fail("malformed media type " + std::to_string(t + 1) + " of pin " + std::to_string(p + 1));
            // An absent GUID is written as zeros; anything else there is not ours.
            if ((!(present & kPresentMajor) && !major.IsNull()) || (!(present & kPresentMinor) && !minor.IsNull()))
                return fail("malformed media type " + std::to_string(t + 1) + " of pin " + std::to_string(p + 1));
            RegPinType type;
            // A GUID whose bit is not set stays an empty optional, which restores the difference
            // that CreateFilterData recorded.
            if (present & kPresentMajor) type.major = major;
            if (present & kPresentMinor) type.minor = minor;
            pin.mediaTypes.push_back(type);
        }
        for (uint32_t m = 0; m < mediumCount; ++m) {
            RegPinMedium medium;
            medium.medium = id();
            medium.data1 = r.u32le();
            medium.data2 = r.u32le();
            if (!r.ok()) return truncated();
            pin.mediums.push_back(medium);
        }
        result.filter.pins2.push_back(std::move(pin));
    }
    // The pins must use up the blob exactly; leftover bytes make the whole parse fail, even though
    // every pin was read.
    if (r.remaining() != 0) return fail(std::to_string(r.remaining()) + " bytes after the last pin");
    result.ok = true;
    return result;
}

}  // namespace zimra::media
