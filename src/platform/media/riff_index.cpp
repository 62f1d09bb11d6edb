/*
 * Probes the RIFF library with every candidate code once and keeps the caps it returns, so that
 * lookups can go from caps to codes. The constructor merges FourCC spellings, sorts them by
 * priority and records their positions, then adds the format tags. Lookups scan those lists,
 * comparing structure names first and intersecting caps only on a match. The index holds one
 * reference to each caps it keeps, and nothing changes after construction.
 */
#include "platform/media/riff_index.h"

#include <algorithm>
#include <gst/gst.h>
#include <gst/riff/riff-media.h>
#include <iterator>
#include <string_view>

#include "parsers/codecdb/guid.h"

namespace zimra::media {

namespace {

// These 63 characters give 63^4, or 15,752,961, codes to probe, which is why the index is built
// only once.
constexpr std::string_view kFourccAlphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr uint32_t kFirstTag = 0x0002;  // 1 is PCM, which needs no codec
constexpr uint32_t kLastTag = 0xFFFF;

// The FourCCs that must survive the limit of types a pin keeps, most
// common first; the rest follow them (see RiffIndex::VideoCodes).
constexpr std::string_view kPreferredFourccs[] = {
    "XVID", "DIVX", "DX50", "FMP4", "MP4V", "3IV2", "MP43", "MP42", "MP41", "DIV3", "DIV4", "MPG4", "H264",
    "X264", "AVC1", "MJPG", "JPEG", "MPEG", "MPG1", "MPG2", "WMV1", "WMV2", "WMV3", "WVC1", "DVSD", "DV25",
    "DV50", "CDVC", "HFYU", "FFV1", "VP80", "THEO", "CVID", "MSVC", "IV50", "IV41", "IV32",
};

// Empty and ANY caps have no structure to read, so they are sorted out first and count as raw,
// which makes the constructor skip them.
bool IsRaw(const GstCaps* caps) {
    if (gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return true;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    return std::string_view(name) == "video/x-raw" || std::string_view(name) == "audio/x-raw";
}

// Intersection, not equality, decides: a field that one side lacks does not conflict, so a sparse
// structure can meet the caps of many codes. The structure is copied because the new caps take
// ownership of it.
bool Meets(const GstStructure* structure, const std::vector<GstCaps*>& caps) {
    GstCaps* one = gst_caps_new_full(gst_structure_copy(structure), nullptr);
    bool meets = false;
    for (GstCaps* c : caps) {
        if (gst_caps_can_intersect(one, c)) {
            meets = true;
            break;
        }
    }
    gst_caps_unref(one);
    return meets;
}

}  // namespace

const RiffIndex& RiffIndex::Get() {
    // Never destroyed: caps stay valid until the process ends.
    static const RiffIndex* index = new RiffIndex;
    return *index;
}

RiffIndex::RiffIndex() {
    std::map<uint32_t, Entry> byCode;
    for (char a : kFourccAlphabet)
        for (char b : kFourccAlphabet)
            for (char c : kFourccAlphabet)
                for (char d : kFourccAlphabet) {
                    // The first character lands in the low byte: "XVID" becomes 0x44495658.
                    uint32_t code = GST_MAKE_FOURCC(a, b, c, d);
                    GstCaps* caps = gst_riff_create_video_caps(code, nullptr, nullptr, nullptr, nullptr, nullptr);
                    if (!caps) continue;
                    if (IsRaw(caps)) {
                        gst_caps_unref(caps);
                        continue;
                    }
                    // All letter cases share the entry of the upper-case code. Each accepted
                    // spelling raises the count, but caps equal to known ones are released, so
                    // three spellings with the same caps give a count of 3 and one stored caps. An
                    // entry therefore has at least one caps.
                    Entry& e = byCode[UpperFourcc(code)];
                    e.code = UpperFourcc(code);
                    ++e.spellings;
                    bool same = false;
                    for (GstCaps* known : e.caps) same = same || gst_caps_is_equal(known, caps);
                    if (same) gst_caps_unref(caps);
                    else e.caps.push_back(caps);
                }
    for (auto& [code, entry] : byCode) video_.push_back(std::move(entry));
    // Priority: the preferred list, then codes known in several letter cases, then by text.
    auto rank = [](const Entry& e) {
        for (size_t i = 0; i < std::size(kPreferredFourccs); ++i)
            if (FourccCode(kPreferredFourccs[i]) == e.code) return static_cast<int>(i);
        // The 37 preferred codes rank 0 to 36 (XVID 0, H264 12). Others get 37 when several
        // spellings are known and 38 when just one is; the comparison below settles ties by text.
        return static_cast<int>(std::size(kPreferredFourccs)) + (e.spellings > 1 ? 0 : 1);
    };
    std::stable_sort(video_.begin(), video_.end(), [&](const Entry& x, const Entry& y) {
        int rx = rank(x), ry = rank(y);
        if (rx != ry) return rx < ry;
        return FourccText(x.code) < FourccText(y.code);
    });
    // Positions are valid only after the sort, and `video_` must keep its order from here on.
    for (size_t i = 0; i < video_.size(); ++i) priority_[video_[i].code] = static_cast<int>(i);

    // The counter is wider than a tag on purpose: 16 bits would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (uint32_t tag = kFirstTag; tag <= kLastTag; ++tag) {
        char* name = nullptr;
        GstCaps* caps =
            gst_riff_create_audio_caps(static_cast<guint16>(tag), nullptr, nullptr, nullptr, nullptr, &name, nullptr);
        if (caps && !IsRaw(caps)) {
            Entry e;
            e.code = tag;
            e.spellings = 1;
            e.caps.push_back(caps);
            audio_.push_back(std::move(e));
            // Names are kept just for tags whose caps are kept, so TagName gives an empty string
            // for the rest. The library's string is copied here and freed below in every case.
            if (name) tagNames_[static_cast<uint16_t>(tag)] = name;
        } else if (caps) {
            gst_caps_unref(caps);
        }
        g_free(name);
    }
    for (Entry& e : video_) e.name = gst_structure_get_name(gst_caps_get_structure(e.caps.front(), 0));
    for (Entry& e : audio_) e.name = gst_structure_get_name(gst_caps_get_structure(e.caps.front(), 0));
}

RiffIndex::~RiffIndex() {
    for (auto* list : {&video_, &audio_})
        for (Entry& e : *list)
            for (GstCaps* c : e.caps) gst_caps_unref(c);
}

std::vector<uint32_t> RiffIndex::VideoCodes(const GstStructure* structure) const {
    std::vector<uint32_t> out;
    const char* name = gst_structure_get_name(structure);
    for (const Entry& e : video_) {
        // A spelling's caps may name another structure than the first one's.
        bool nameMatches = false;
        for (GstCaps* c : e.caps)
            nameMatches = nameMatches || gst_structure_has_name(gst_caps_get_structure(c, 0), name);
        // Walking `video_` in its sorted order is what puts the result in priority order.
        if (nameMatches && Meets(structure, e.caps)) out.push_back(e.code);
    }
    return out;
}

std::vector<uint16_t> RiffIndex::AudioTags(const GstStructure* structure) const {
    std::vector<uint16_t> out;
    const char* name = gst_structure_get_name(structure);
    // An audio entry holds exactly one caps, so its stored name is enough for the first test, and
    // the tag always fits in 16 bits.
    for (const Entry& e : audio_)
        if (e.name == name && Meets(structure, e.caps)) out.push_back(static_cast<uint16_t>(e.code));
    return out;
}

std::string RiffIndex::TagName(uint16_t tag) const {
    auto it = tagNames_.find(tag);
    return it == tagNames_.end() ? std::string() : it->second;
}

int RiffIndex::VideoPriority(uint32_t code) const {
    auto it = priority_.find(code);
    // An unknown code gets the number of known ones, which places it after all of them.
    return it == priority_.end() ? static_cast<int>(priority_.size()) : it->second;
}

}  // namespace zimra::media
