/*
 * Holds the records while loaders fill them and completes them afterwards. A loader takes the free
 * slot, fills it and commits it; until the commit the count does not include it, and the next Slot
 * call returns the same one. FinishRecords then derives indexes, pins and texts, and counts on all
 * loaders being done.
 */
#include "inventory/codec_inventory.h"

#include <cstdio>

#include "core/ascii_text.h"
#include "parsers/codecdb/guid_naming.h"

namespace zimra {

namespace {

// Names the first subtype (or major type) of the input pins that has a
// name; empty when none does.
std::string InputTypeName(const CodecRecord& r, const CCodecDataFile& codecs, bool majors) {
    GuidNameOptions options;
    options.outputSize = kFormatTextSize;
    options.codeForms = true;
    for (int p = 0; p < r.nPins; ++p) {
        const PinTypes& pin = r.pins[static_cast<size_t>(p)];
        if (pin.bOutput) continue;
        for (int t = 0; t < pin.nTypes; ++t) {
            const MediaTypePair& type = pin.types[static_cast<size_t>(t)];
            const Guid& g = majors ? type.major : type.minor;
            if (g.IsNull()) continue;
            std::string name = NameGuid(codecs, g, options).name;
            if (!name.empty() && name.front() != '{') StripTypePrefix(name);
            // The first non-null type decides, even if it only yields a GUID in braces;
            // FinishRecords tests for the '{'.
            return name;
        }
    }
    return {};
}

void SetSyntheticPins(CodecRecord& r, const Guid& major, const Guid& inputSubtype) {
    r.nPins = 2;
    r.pins = {};
    r.pins[0].bOutput = 0;
    r.pins[0].nTypes = 1;
    r.pins[0].types[0] = {major, inputSubtype};
    r.pins[1].bOutput = 1;
    r.pins[1].nTypes = 1;
    r.pins[1].types[0] = {major, kGuidNull};
}

}  // namespace

std::string FileNamePart(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

CCodecInventory::CCodecInventory(int capacity) : nCapacity(capacity), records(static_cast<size_t>(capacity)) {}

CodecRecord* CCodecInventory::Slot(int limit) {
    const int n = nCount.load(std::memory_order_relaxed);
    // The count is also the index of the next free slot, as record 0 is counted from the start.
    if (n < 0 || n >= limit || n >= nCapacity) return nullptr;
    return &records[static_cast<size_t>(n)];
}

void CCodecInventory::Commit() {
    const int n = nCount.load(std::memory_order_relaxed);
    if (n < nCapacity) nCount.store(n + 1, std::memory_order_relaxed);
}

void CCodecInventory::ClearSlot() {
    const int n = nCount.load(std::memory_order_relaxed);
    if (n >= 0 && n < nCapacity) records[static_cast<size_t>(n)] = CodecRecord{};
}

void CCodecInventory::FinishRecords(const CCodecDataFile& codecs) {
    const int count = Count();
    for (int i = 0; i < count && i < nCapacity; ++i) {
        CodecRecord& r = records[static_cast<size_t>(i)];
        r.nIndex = i;
        char index[kIndexTextSize];
        std::snprintf(index, sizeof index, "%03d", i);
        r.szIndex = index;
        // A text that does not parse gives the null GUID.
        if (!r.szClsid.empty()) r.clsid = Guid::Parse(r.szClsid.substr(0, 39)).value_or(Guid{});
        // Has to come before the format text, which is read from the input pins set here.
        if (r.nKind == kKindAcm) SetSyntheticPins(r, kMediaTypeAudio, FourccSubtype(r.acmFormatTag.dwFormatTag));
        if (r.szFormat.empty()) {
            // The subtype's name is preferred, then the major type's; if that too is only a GUID
            // in braces, the format stays empty.
            r.szFormat = CutToField(InputTypeName(r, codecs, false), kFormatTextSize);
            if (r.szFormat.empty() || r.szFormat.front() == '{')
                r.szFormat = CutToField(InputTypeName(r, codecs, true), kFormatTextSize);
            if (!r.szFormat.empty() && r.szFormat.front() == '{') r.szFormat.clear();
        }
        if (r.nKind == kKindVfw) {
            // Needs the format text settled above. "XVID" gives the identifier "vidc.xvid", while
            // the pin's subtype is built from the upper-case form.
            r.szId = CutToField("vidc." + AsciiLowerText(r.szFormat.substr(0, 63)), kIdTextSize);
            SetSyntheticPins(r, kMediaTypeVideo, FourccSubtype(FourccCode(AsciiUpperText(r.szFormat.substr(0, 4)))));
        } else if (r.nKind == kKindAcm) {
            r.szId = r.szAcmAlias;
        } else {
            r.szId = r.szClsid;
        }
    }
}

}  // namespace zimra
