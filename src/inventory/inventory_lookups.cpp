/*
 * Matches chain entries, class ids and FourCCs to positions in the record array by linear search.
 * ResolveChainFilter first sends an AVI Decompressor entry through FindVfwCodecForFourcc and falls
 * back to comparing name and CLSID; the other lookups are single walks. Nothing is kept between
 * calls, and the records are only read, but ResolveChainFilter may rewrite the entry's name.
 */
#include "inventory/inventory_lookups.h"

#include <algorithm>

#include "core/ascii_text.h"
#include "parsers/codecdb/guid_naming.h"

namespace zimra {

namespace {

// Brings a caller's count into the range the span can serve: with 50 records, a count of 80 gives
// 50 and -1 gives 0. The walks start at 1, so a limit of 0 or 1 visits nothing.
int Limit(std::span<const CodecRecord> records, int count) {
    return std::clamp(count, 0, static_cast<int>(std::min<size_t>(records.size(), kInventoryCapacity)));
}

// A null class gives an empty text, which callers test for, so that an entry without a class does
// not match records that have no CLSID text.
std::string ClsidText(const Guid& g) { return g.IsNull() ? std::string() : g.RegistryText(); }

bool InputListsVideo(const CodecRecord& r, const Guid& subtype) {
    const MediaTypePair wanted{kMediaTypeVideo, subtype};
    const int pins = std::clamp(r.nPins, 0, static_cast<int>(kMaxRecordPins));
    for (int p = 0; p < pins; ++p) {
        const PinTypes& pin = r.pins[static_cast<size_t>(p)];
        if (pin.bOutput) continue;
        const int types = std::clamp(pin.nTypes, 0, static_cast<int>(kMaxPinTypes));
        for (int t = 0; t < types; ++t)
            if (pin.types[static_cast<size_t>(t)] == wanted) return true;
    }
    return false;
}

}  // namespace

bool FindVfwCodecForFourcc(std::span<const CodecRecord> records, uint32_t fourcc, int& indexOut) {
    const Guid subtype = FourccSubtype(fourcc);
    bool found = false;
    const int end = Limit(records, kInventoryCapacity);
    for (int i = 1; i < end; ++i) {
        const CodecRecord& r = records[static_cast<size_t>(i)];
        if (r.nKind == kKindEmpty) break;
        if (InputListsVideo(r, subtype)) {
            // No return here: a later match overwrites an earlier one, so matches at 3 and 7 give
            // 7. Without a match indexOut keeps the caller's value.
            indexOut = i;
            found = true;
        }
    }
    return found;
}

int ResolveChainFilter(std::span<const CodecRecord> records, int count, ChainFilterEntry& entry, int& recordOut) {
    recordOut = -1;
    const std::string clsidText = ClsidText(entry.clsid);
    if (entry.clsid == kClsidAviDec) {
        int vfw = -1;
        if (FindVfwCodecForFourcc(records, entry.subtype.data1, vfw)) {
            recordOut = vfw;
            entry.name = CutToField("[VFW: " + records[static_cast<size_t>(vfw)].szName + "]", kChainNameSize);
        } else {
            entry.name = "Unspecified VFW codec";
        }
    }
    // A record found by its FourCC is the result.
    if (recordOut >= 0) return recordOut;
    // An unresolved decompressor entry arrives here already renamed, so its old name no longer
    // counts, but its CLSID can still find a record. Unlike FindInventoryFilter, this walk passes
    // over empty records.
    const int end = Limit(records, count);
    for (int i = 1; i < end; ++i) {
        const CodecRecord& r = records[static_cast<size_t>(i)];
        if (entry.name == r.szFriendlyName || (!clsidText.empty() && EqualsIgnoreCase(clsidText, r.szClsid))) {
            recordOut = i;
            return i;
        }
    }
    return -1;
}

int FindInventoryFilter(std::span<const CodecRecord> records, const ChainFilterEntry& entry, int& recordOut) {
    const std::string clsidText = ClsidText(entry.clsid);
    const int end = Limit(records, kInventoryCapacity);
    for (int i = 1; i < end; ++i) {
        const CodecRecord& r = records[static_cast<size_t>(i)];
        if (r.nKind == kKindEmpty) break;
        if (entry.name == r.acmFormatTag.szFormatTag || entry.name == r.szFriendlyName ||
            entry.name == r.acmDriver.szLongName || (!clsidText.empty() && EqualsIgnoreCase(clsidText, r.szClsid))) {
            // Set only on a match; on -1 the caller's value stays as it was.
            recordOut = i;
            return i;
        }
    }
    return -1;
}

int FindInventoryByClsid(std::span<const CodecRecord> records, int count, const Guid& clsid) {
    const int end = Limit(records, count);
    for (int i = 1; i < end; ++i)
        if (records[static_cast<size_t>(i)].clsid == clsid) return i;
    return -1;
}

int FindInventoryByClsidText(std::span<const CodecRecord> records, int count, std::string_view clsidText) {
    const int end = Limit(records, count);
    for (int i = 1; i < end; ++i)
        if (EqualsIgnoreCase(records[static_cast<size_t>(i)].szClsid, clsidText)) return i;
    return -1;
}

}  // namespace zimra
