/*
 * Turns GStreamer caps into pairs of major type and subtype GUIDs, tagged with the origin that
 * produced them. MapCaps answers empty and ANY caps itself and hands the structures of other caps
 * to MapStructure. That tries the raw media names, then the fixed rows by caps intersection
 * together with the RIFF index, and falls back to a GUID derived from the structure's name.
 * MapCaps then drops repeated pairs and sorts the rest by origin. GStreamer must be initialised
 * before the first call, because the rows' caps are parsed on first use and then shared.
 */
#include "platform/media/caps_mapping.h"

#include <algorithm>
#include <array>
#include <gst/gst.h>
#include <mutex>
#include <string_view>

#include "parsers/codecdb/guid_naming.h"
#include "platform/media/media_guids.h"
#include "platform/media/name_guid.h"
#include "platform/media/riff_index.h"

namespace zimra::media {

namespace {

struct FixedRow {
    std::string_view caps;
    // Decides where the row applies as well as how its pairs sort: a ContainerRow is skipped
    // except on a demuxer's input.
    TypeOrigin origin;
    std::array<MediaTypePair, 3> types;  // null pairs unused
};

// Fills the spare places of a row; MapStructure skips pairs equal to it, so a row cannot yield a
// null pair.
constexpr MediaTypePair kUnused{};

// The containers a demuxer takes, and the stream types that are not only a
// FourCC or a format tag.
constexpr std::array<FixedRow, 15> kFixedRows = {{
    {"video/x-msvideo", TypeOrigin::ContainerRow, {{{kMajorStream, kSubtypeAvi}, kUnused, kUnused}}},
    {"audio/x-wav", TypeOrigin::ContainerRow, {{{kMajorStream, kSubtypeWave}, kUnused, kUnused}}},
    {"video/mpeg, systemstream=(boolean)true, mpegversion=(int)1",
     TypeOrigin::ContainerRow,
     {{{kMajorStream, kSubtypeMpeg1System}, kUnused, kUnused}}},
    {"video/mpeg, systemstream=(boolean)true, mpegversion=(int)2",
     TypeOrigin::ContainerRow,
     {{{kMajorStream, kSubtypeMpeg2Program}, kUnused, kUnused}}},
    {"video/mpegts, systemstream=(boolean)true",
     TypeOrigin::ContainerRow,
     {{{kMajorStream, kSubtypeMpeg2Transport}, kUnused, kUnused}}},
    {"video/mpeg, systemstream=(boolean)false, mpegversion=(int)1",
     TypeOrigin::StreamRow,
     {{{kMajorVideo, kSubtypeMpeg1Payload}, kUnused, kUnused}}},
    {"video/mpeg, systemstream=(boolean)false, mpegversion=(int)2",
     TypeOrigin::StreamRow,
     {{{kMajorVideo, kSubtypeMpeg2Video}, kUnused, kUnused}}},
    // MPEG-4 part 2 under the names of two of its codecs, which the RIFF
    // library no longer gives (it types them as video/mpeg, version 4).
    {"video/x-xvid", TypeOrigin::StreamRow, {{{kMajorVideo, FourccSubtype(FourccCode("XVID"))}, kUnused, kUnused}}},
    {"video/x-3ivx", TypeOrigin::StreamRow, {{{kMajorVideo, FourccSubtype(FourccCode("3IV2"))}, kUnused, kUnused}}},
    // The PES pair is how AC-3 in an AVI file is typed.
    {"audio/x-ac3",
     TypeOrigin::StreamRow,
     {{{kMajorAudio, kSubtypeDolbyAc3}, {kMajorMpeg2Pes, kSubtypeDolbyAc3}, {kMajorAudio, FourccSubtype(0x2000)}}}},
    {"audio/x-private1-ac3",
     TypeOrigin::StreamRow,
     {{{kMajorAudio, kSubtypeDolbyAc3}, {kMajorMpeg2Pes, kSubtypeDolbyAc3}, {kMajorAudio, FourccSubtype(0x2000)}}}},
    {"audio/x-dts",
     TypeOrigin::StreamRow,
     {{{kMajorAudio, kSubtypeDts}, {kMajorAudio, FourccSubtype(0x2001)}, kUnused}}},
    {"audio/x-private1-dts",
     TypeOrigin::StreamRow,
     {{{kMajorAudio, kSubtypeDts}, {kMajorAudio, FourccSubtype(0x2001)}, kUnused}}},
    {"audio/x-private1-lpcm", TypeOrigin::StreamRow, {{{kMajorAudio, kSubtypeDvdLpcm}, kUnused, kUnused}}},
    {"audio/x-lpcm", TypeOrigin::StreamRow, {{{kMajorAudio, kSubtypeDvdLpcm}, kUnused, kUnused}}},
}};

// Raw video formats and the uncompressed subtypes they are.
struct RawFormat {
    std::string_view format;
    // May repeat between rows: BGRx and BGRA both give the RGB32 subtype, and MapCaps later merges
    // the two.
    Guid subtype;
};
constexpr std::array<RawFormat, 14> kRawVideoFormats = {{
    {"I420", FourccSubtype(FourccCode("IYUV"))},
    {"YV12", FourccSubtype(FourccCode("YV12"))},
    {"YUY2", FourccSubtype(FourccCode("YUY2"))},
    {"UYVY", FourccSubtype(FourccCode("UYVY"))},
    {"YVYU", FourccSubtype(FourccCode("YVYU"))},
    {"AYUV", FourccSubtype(FourccCode("AYUV"))},
    {"YVU9", FourccSubtype(FourccCode("YVU9"))},
    {"IYU1", FourccSubtype(FourccCode("Y411"))},
    {"BGR", kSubtypeRgb24},
    {"BGRx", kSubtypeRgb32},
    {"BGRA", kSubtypeRgb32},
    {"RGB16", kSubtypeRgb565},
    {"RGB15", kSubtypeRgb555},
    {"RGB8P", kSubtypeRgb8},
}};

// The rows' caps, parsed once and kept for the life of the process.
const std::array<GstCaps*, kFixedRows.size()>& RowCaps() {
    // Initialisation of a local static is thread-safe, so concurrent first callers parse once.
    // Index i here matches row i of kFixedRows.
    static std::array<GstCaps*, kFixedRows.size()> caps = [] {
        std::array<GstCaps*, kFixedRows.size()> c{};
        for (size_t i = 0; i < kFixedRows.size(); ++i)
            c[i] = gst_caps_from_string(std::string(kFixedRows[i].caps).c_str());
        // A row whose text does not parse stays null here, and MapStructure passes over it.
        return c;
    }();
    return caps;
}

// Appends exactly one pair. A null format or one without a row, such as NV12, gives the video
// major type with a null subtype.
void AddRawVideoFormat(const char* format, std::vector<MappedType>& out) {
    for (const RawFormat& f : kRawVideoFormats) {
        // The null test must come first, since comparing a string_view with a null pointer is
        // undefined.
        if (format && f.format == format) {
            out.push_back({{kMajorVideo, f.subtype}, TypeOrigin::Uncompressed});
            return;
        }
    }
    out.push_back({{kMajorVideo, kGuidNull}, TypeOrigin::Uncompressed});
}

// Handles a format given as a list, as one string or not at all. A list of I420 and NV12 appends
// two pairs, IYUV and the null subtype, in that order.
void MapRawVideo(const GstStructure* s, std::vector<MappedType>& out) {
    const GValue* formats = gst_structure_get_value(s, "format");
    if (formats && GST_VALUE_HOLDS_LIST(formats)) {
        for (guint i = 0; i < gst_value_list_get_size(formats); ++i) {
            const GValue* v = gst_value_list_get_value(formats, i);
            AddRawVideoFormat(G_VALUE_HOLDS_STRING(v) ? g_value_get_string(v) : nullptr, out);
        }
    } else if (formats && G_VALUE_HOLDS_STRING(formats)) {
        AddRawVideoFormat(g_value_get_string(formats), out);
    } else {
        AddRawVideoFormat(nullptr, out);
    }
}

Guid MajorOfName(std::string_view name) {
    if (name.starts_with("audio/")) return kMajorAudio;
    if (name.starts_with("video/") || name.starts_with("image/")) return kMajorVideo;
    return kMajorStream;
}

// Appends the pairs of one structure. Raw names return early, so they never reach the rows or the
// RIFF index.
void MapStructure(const GstStructure* s, PinSide side, FilterRole role, std::vector<MappedType>& out) {
    const std::string_view name = gst_structure_get_name(s);
    if (name == "video/x-raw") {
        MapRawVideo(s, out);
        return;
    }
    if (name == "audio/x-raw") {
        out.push_back({{kMajorAudio, kSubtypePcm}, TypeOrigin::Uncompressed});
        return;
    }
    // `out` may already hold pairs of earlier structures, so the fallback at the end tests for
    // growth rather than emptiness.
    const size_t before = out.size();
    // The new caps take ownership of the structure they are given, hence the copy: `s` still
    // belongs to the caller's caps.
    GstCaps* one = gst_caps_new_full(gst_structure_copy(s), nullptr);
    const auto& rowCaps = RowCaps();
    for (size_t i = 0; i < kFixedRows.size(); ++i) {
        const FixedRow& row = kFixedRows[i];
        if (row.origin == TypeOrigin::ContainerRow && !(side == PinSide::Input && role == FilterRole::Demuxer))
            continue;
        // Intersection lets a missing field match any value, and the loop does not stop at the
        // first hit. Plain video/mpeg without fields thus matches both StreamRow entries for
        // video/mpeg, and on a demuxer's input the two system stream rows too.
        if (!rowCaps[i] || !gst_caps_can_intersect(one, rowCaps[i])) continue;
        for (const MediaTypePair& t : row.types)
            if (!(t == kUnused)) out.push_back({t, row.origin});
    }
    gst_caps_unref(one);
    // Asked even when a row has matched, so the same pair can be added twice; MapCaps removes the
    // repeat.
    const RiffIndex& riff = RiffIndex::Get();
    if (name.starts_with("video/") || name.starts_with("image/")) {
        for (uint32_t code : riff.VideoCodes(s)) out.push_back({{kMajorVideo, FourccSubtype(code)}, TypeOrigin::Riff});
    } else if (name.starts_with("audio/")) {
        for (uint16_t tag : riff.AudioTags(s)) out.push_back({{kMajorAudio, FourccSubtype(tag)}, TypeOrigin::Riff});
    }
    // Neither a row nor the RIFF index knew the structure, so it still gets an identity of its
    // own.
    if (out.size() == before) out.push_back({{MajorOfName(name), OwnSubtypeOf(name)}, TypeOrigin::OwnType});
}

}  // namespace

// Depends on the name alone: structures that differ just in their fields share one subtype.
Guid OwnSubtypeOf(std::string_view structureName) { return NameBasedGuid(kNamespaceCaps, structureName); }

// False for uncompressed types, containers and types known merely by their own name.
bool IsKnownCompressed(const MappedType& type) {
    return type.origin == TypeOrigin::StreamRow || type.origin == TypeOrigin::Riff;
}

bool IsContainer(const MappedType& type) { return type.origin == TypeOrigin::ContainerRow; }

// Null or empty caps give an empty result. Otherwise the order of the result is by origin first,
// not the order of the caps.
std::vector<MappedType> MapCaps(const GstCaps* caps, PinSide side, FilterRole role) {
    std::vector<MappedType> found;
    if (!caps || gst_caps_is_empty(caps)) return found;
    // ANY caps contain no structures, so without this branch the loop below would find nothing for
    // them.
    if (gst_caps_is_any(caps)) {
        found.push_back({{kGuidNull, kGuidNull}, TypeOrigin::Uncompressed});
        return found;
    }
    for (guint i = 0; i < gst_caps_get_size(caps); ++i)
        MapStructure(gst_caps_get_structure(caps, i), side, role, found);

    std::vector<MappedType> out;
    for (const MappedType& t : found) {
        bool seen = false;
        // Origin is left out of the comparison, so the first find wins: a pair from a fixed row
        // keeps StreamRow when the same structure's RIFF lookup repeats it.
        for (const MappedType& o : out) seen = seen || o.type == t.type;
        if (!seen) out.push_back(t);
    }
    const RiffIndex& riff = RiffIndex::Get();
    // Ranks within the Riff origin; others all get 0. Format tag 0x55 becomes 0x10000 + 85 =
    // 65621, which puts it behind FourCCs whose priority is below 65536.
    auto key = [&](const MappedType& t) {
        if (t.origin != TypeOrigin::Riff) return 0;
        // FourCCs by priority, format tags (below 0x10000) after them by value.
        return t.type.minor.data1 < 0x10000 ? 0x10000 + static_cast<int>(t.type.minor.data1)
                                            : riff.VideoPriority(t.type.minor.data1);
    };
    // Stability matters: pairs with equal keys, including all those of one non-Riff origin, stay
    // in the order the caps listed them.
    std::stable_sort(out.begin(), out.end(), [&](const MappedType& a, const MappedType& b) {
        // The numeric values of TypeOrigin are the ranking, so reordering that enum reorders the
        // results.
        if (a.origin != b.origin) return static_cast<int>(a.origin) < static_cast<int>(b.origin);
        return key(a) < key(b);
    });
    return out;
}

}  // namespace zimra::media
