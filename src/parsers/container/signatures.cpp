/*
 * Matches the head of the data, behind any ID3v2 tag, against the signature table; results point
 * into that constant table, or are null when no row fits.
 */
#include "parsers/container/signatures.h"

#include "core/media_file_reader.h"

namespace zimra {

uint64_t Id3v2TagSize(std::span<const uint8_t> head) {
    if (head.size() < 10 || head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
    uint64_t size = 0;
    // Seven bits count per byte, high byte first: 00 00 02 01 gives 2 * 128 + 1 = 257, returned as
    // 267.
    for (size_t i = 6; i < 10; ++i) size = size << 7 | (head[i] & 0x7F);
    return size + 10;
}

const SignatureRow* MatchSignature(std::span<const uint8_t> head) {
    for (const SignatureRow& row : kSignatureRows) {
        if (row.length <= 0 && !row.probe) continue;
        size_t offset = static_cast<size_t>(row.offset), length = static_cast<size_t>(row.length);
        if (offset + length > head.size()) continue;
        bool match = true;
        for (size_t i = 0; i < length && match; ++i)
            match = row.pattern[i] == '?' || static_cast<uint8_t>(row.pattern[i]) == head[offset + i];
        // With length 0 the loop leaves match true, so the probe alone decides.
        if (match && row.probe) match = row.probe(head);
        if (match) return &row;
    }
    return nullptr;
}

const SignatureRow* IdentifyContainer(CMediaFileReader& reader) {
    if (uint64_t tag = Id3v2TagSize(reader.Head())) (void)reader.Skip(tag);
    return MatchSignature(reader.Head());
}

const SignatureRow* RowForType(int typeId) {
    // Rows that never match count here too, so type 12 still gets its name.
    for (const SignatureRow& row : kSignatureRows)
        if (row.typeId == typeId) return &row;
    return nullptr;
}

}  // namespace zimra
