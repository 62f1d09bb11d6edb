// What the registrar will write: the filters (GStreamer's usable element
// factories and the built-ins), the Video for Windows handlers and the ACM
// drivers made from the decoders, and the capacity guard that keeps all of
// it within what the inventory holds. Plain data; no GStreamer here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parsers/codecdb/media_type.h"

namespace zimra::media {

enum class PlannedKind { Demuxer, Parser, Decoder, Renderer, Builtin };

struct PlannedPin {
    uint32_t flags = 0;                // kPinFlag... of filter_data.h
    std::vector<MediaTypePair> types;  // at most kMaxTypesPerPin
};

struct PlannedFilter {
    std::string factory;     // the element factory, or a built-in's name (with a ':')
    std::string longName;    // the friendly name
    std::string plugin;      // the plugin that holds the factory; empty for a built-in
    std::string serverFile;  // the server file (the plugin's)
    Guid clsid;
    uint32_t merit = 0;
    PlannedKind kind = PlannedKind::Decoder;
    std::vector<PlannedPin> pins;  // at most kMaxPinsPerFilter
    // Video decoders: every FourCC the inputs take, in priority order, and
    // those of them within the pins' kept types.
    std::vector<uint32_t> fourccs;
    std::vector<uint32_t> keptFourccs;
    // Audio decoders: the WAVE format tags (PCM excepted) the inputs take, in order.
    std::vector<uint16_t> tags;
};

// A Video for Windows handler: one FourCC, decoded by one filter.
struct PlannedVfw {
    uint32_t fourcc = 0;    // upper case
    size_t filter = 0;      // index into filters
    bool overflow = false;  // for a FourCC beyond the kept types of every decoder that takes it
};

// An ACM driver: one audio decoder and its first tags.
struct PlannedAcm {
    std::string alias;  // msacm.<factory>
    size_t filter = 0;
    std::vector<uint16_t> tags;
};

inline constexpr size_t kMaxAcmTags = 10;
// The projected inventory records above which the guard drops entries.
inline constexpr int kCapacityGuardRecords = 360;

struct RegistrationPlan {
    std::vector<PlannedFilter> filters;
    std::vector<PlannedVfw> vfw;
    std::vector<PlannedAcm> acm;
    std::vector<std::string> dropped;  // what the guard left out, as "kind name"

    // Inventory records this would give: the empty record 0, one per filter
    // and VFW handler, one per ACM tag.
    int ProjectedRecords() const;
};

// Video decoders by merit, then name, each take the first FourCC nobody has
// taken yet; a FourCC beyond the kept types of every decoder that takes it
// gets a handler too, from the first such decoder.
void AssignVfwHandlers(RegistrationPlan& plan);
// Each audio decoder with format tags becomes a driver with its first ten,
// the drivers in alias order (ignoring letter case).
void AssignAcmDrivers(RegistrationPlan& plan);
// Above `limit` projected records: drops VFW handlers whose FourCC a
// decoder keeps among its own types (lowest merit first), then ACM tags that
// an earlier driver holds, then the lowest-merit decoders (with their
// handlers and drivers), until the projection is within the limit.
void ApplyCapacityGuard(RegistrationPlan& plan, int limit = kCapacityGuardRecords);

}  // namespace zimra::media
