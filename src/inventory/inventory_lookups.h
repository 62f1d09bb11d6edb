// Matching a chain entry, a CLSID or a FourCC to an inventory record. Every
// walk starts at record 1: record 0 is the empty record, never a codec.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "inventory/codec_record.h"

namespace zimra {

// A filter of a proposed chain: its name (at most 127 characters), its class
// and the subtype of its stream (Data1 the stream's FourCC).
struct ChainFilterEntry {
    std::string name;
    Guid clsid;
    Guid subtype;
};

inline constexpr size_t kChainNameSize = 128;

// The last record (in inventory order) from record 1 on, up to the first
// empty record, whose input pins list {Video, the FourCC's subtype}.
bool FindVfwCodecForFourcc(std::span<const CodecRecord> records, uint32_t fourcc, int& indexOut);

// The record of a chain entry (its index), or -1. An entry of the AVI
// Decompressor is renamed after the codec of its FourCC ("[VFW: name]", and
// that codec's record is the result, or "Unspecified VFW codec"); otherwise
// the first record whose friendly name is the entry's name or whose CLSID
// text is the entry's CLSID. `recordOut` receives the same index.
int ResolveChainFilter(std::span<const CodecRecord> records, int count, ChainFilterEntry& entry, int& recordOut);
// The first record, up to the first empty one, whose ACM format tag name,
// friendly name or ACM driver name is the entry's name, or whose CLSID text
// is the entry's CLSID; -1 when none.
int FindInventoryFilter(std::span<const CodecRecord> records, const ChainFilterEntry& entry, int& recordOut);

int FindInventoryByClsid(std::span<const CodecRecord> records, int count, const Guid& clsid);
int FindInventoryByClsidText(std::span<const CodecRecord> records, int count, std::string_view clsidText);

}  // namespace zimra
