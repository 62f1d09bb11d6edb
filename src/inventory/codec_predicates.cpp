/*
 * Judges a record by its class id, name and pin types, touching neither registry nor files. The
 * splitter test comes first: the decoder and encoder tests answer no for a splitter, and the list
 * class asks both in turn. Answers are computed on each call until CacheClassification stores them
 * in the record; after that, a change to pins or name shows only once it runs again. Pin and type
 * counts are clamped to the array bounds.
 */
#include "inventory/codec_predicates.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/ascii_text.h"
#include "parsers/codecdb/guid_naming.h"

namespace zimra {

namespace {

// The splitters named by class: the AVI splitter first.
constexpr std::array<Guid, 5> kSplitterClsids = {
    GuidConstant("{1B544C20-FD0B-11CE-8C63-00AA0044B51E}"), GuidConstant("{336475D0-942A-11CE-A870-00AA002FEAB5}"),
    GuidConstant("{3AE86B20-7BE8-11D1-ABE6-00A0C905F375}"), GuidConstant("{AFB6C280-2C41-11D3-8A60-0000F81E0E4A}"),
    GuidConstant("{731B8592-4001-46D4-B1A5-33EC792B4501}"),
};
constexpr std::array<std::string_view, 4> kSplitterWords = {"splitter", "parser", "demux", "demultiplex"};

int TypeCount(const PinTypes& p) { return std::clamp(p.nTypes, 0, static_cast<int>(kMaxPinTypes)); }
int PinCount(const CodecRecord& r) { return std::clamp(r.nPins, 0, static_cast<int>(kMaxRecordPins)); }

bool ComputeSplitter(const CodecRecord& r) {
    for (const Guid& g : kSplitterClsids)
        if (r.clsid == g) return true;
    // One input feeding outputs of different kinds marks a splitter: the first output's leading
    // major type is compared with each later one's. Video beside audio gives true; two video
    // outputs fall through to the name test.
    if (CountPins(r, 0) == 1 && CountPins(r, 1) >= 2) {
        const PinTypes* first = nullptr;
        for (int i = 0; i < PinCount(r); ++i) {
            const PinTypes& p = r.pins[static_cast<size_t>(i)];
            if (!p.bOutput) continue;
            if (!first) first = &p;
            else if (p.types[0].major != first->types[0].major) return true;
        }
    }
    const std::string name = AsciiLowerText(r.szName);
    for (std::string_view word : kSplitterWords)
        if (name.find(word) != std::string::npos) return true;
    return false;
}

// The type that stands for a pin: its first type with a subtype, else its
// first (the zero pair of a pin without types).
const MediaTypePair& Representative(const PinTypes& p) {
    for (int t = 0; t < TypeCount(p); ++t)
        if (!p.types[static_cast<size_t>(t)].minor.IsNull()) return p.types[static_cast<size_t>(t)];
    return p.types[0];
}

// (decoder, encoder)
std::pair<bool, bool> ComputeDecoder(const CodecRecord& r) {
    // IsSplitter reads the cached flag once it is known, which is why CacheClassification stores
    // the splitter answer before it asks for this one.
    if (IsSplitter(r) || PinCount(r) == 0) return {false, false};
    const PinTypes* in = nullptr;
    const PinTypes* out = nullptr;
    for (int i = 0; i < PinCount(r); ++i) {
        const PinTypes& p = r.pins[static_cast<size_t>(i)];
        if (p.bOutput && !out) out = &p;
        if (!p.bOutput && !in) in = &p;
    }
    if (!in || !out) return {false, false};
    const MediaTypePair& a = Representative(*in);
    const MediaTypePair& b = Representative(*out);
    const bool inRaw = IsUncompressedMediaType(a.major, a.minor);
    const bool outRaw = IsUncompressedMediaType(b.major, b.minor);
    // Compressed in and raw out is a decoder, raw in and compressed out an encoder; equal states
    // on both sides, such as raw to raw, give neither.
    return {!inRaw && outRaw, inRaw && !outRaw};
}

}  // namespace

bool AcceptsMediaType(const CodecRecord& r, const MediaTypePair& type, int wantOutput, const CodecRecord* after,
                      int* pinOut) {
    // A record already on the chain is refused, which keeps the search from using it twice.
    if (r.nOnChain != 0) return false;
    // The range test guards the array index: a splitter whose nIndex lies outside 0 to 399 skips
    // the failure check.
    if (after && after->nIndex >= 0 && after->nIndex < kInventoryCapacity &&
        r.bFailedAfter[static_cast<size_t>(after->nIndex)])
        return false;
    const bool anyAudio = type.major == kMediaTypeAudio && type.minor.IsNull();
    for (int i = 0; i < PinCount(r); ++i) {
        const PinTypes& p = r.pins[static_cast<size_t>(i)];
        if ((p.bOutput != 0) != (wantOutput == 1)) continue;
        for (int t = 0; t < TypeCount(p); ++t) {
            // With anyAudio the first pin of the direction that has a type at all matches,
            // whatever that type is; a pin with none still fails.
            if (anyAudio || p.types[static_cast<size_t>(t)] == type) {
                if (pinOut) *pinOut = i;
                return true;
            }
        }
    }
    return false;
}

// Unlike AcceptsMediaType, this ignores the chain state and takes {Audio, null} literally.
bool HasMediaType(const CodecRecord& r, const MediaTypePair& type, int wantOutput) {
    for (int i = 0; i < PinCount(r); ++i) {
        const PinTypes& p = r.pins[static_cast<size_t>(i)];
        if ((p.bOutput != 0) != (wantOutput == 1)) continue;
        for (int t = 0; t < TypeCount(p); ++t)
            if (p.types[static_cast<size_t>(t)] == type) return true;
    }
    return false;
}

int CountPins(const CodecRecord& r, int wantOutput) {
    int n = 0;
    for (int i = 0; i < PinCount(r); ++i)
        if ((r.pins[static_cast<size_t>(i)].bOutput != 0) == (wantOutput == 1)) ++n;
    return n;
}

bool IsSplitter(const CodecRecord& r) { return r.bSplitterKnown ? r.bSplitter != 0 : ComputeSplitter(r); }

bool IsDecoder(const CodecRecord& r) { return r.bDecoderKnown ? r.bDecoder != 0 : ComputeDecoder(r).first; }

bool IsEncoder(const CodecRecord& r) { return r.bDecoderKnown ? r.bEncoder != 0 : ComputeDecoder(r).second; }

void CacheClassification(CodecRecord& r) {
    r.bSplitter = ComputeSplitter(r);
    r.bSplitterKnown = 1;
    auto [decoder, encoder] = ComputeDecoder(r);
    r.bDecoder = decoder;
    r.bEncoder = encoder;
    r.bDecoderKnown = 1;
}

ListClassInfo ListClass(const CodecRecord& r) {
    // The order decides: a problem of 1 or 2 hides the other classes, and a VFW wrapper whose
    // types make it a decoder is listed as Decoder, not Special.
    if (r.nProblem == 1 || r.nProblem == 2) return {"Problem", {255, 128, 128}};
    if (r.nKind == kKindRenderer) return {"Renderer", {249, 248, 231}};
    if (IsSplitter(r)) return {"Splitter", {255, 224, 255}};
    if (IsDecoder(r)) return {"Decoder", {224, 255, 224}};
    if (r.nKind == kKindVfwWrapper) return {"Special", {192, 255, 255}};
    return {"Other", {255, 255, 255}};
}

std::string_view DriverText(const CodecRecord& r) {
    // The view may point into the record's own strings, so it holds only until the record changes
    // or goes.
    if (r.nProblem != 0) return r.szProblem;
    if (r.bAcmDisabled) return "Warning: Codec is disabled";
    return r.szDriverText;
}

}  // namespace zimra
