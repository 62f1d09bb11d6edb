/*
 * Derives the Video for Windows handlers and ACM drivers from a plan's decoders, then cuts the
 * plan down to a record limit. Handlers and drivers point at their filter by index, so removing a
 * filter means renumbering both lists. The two assign functions empty their list and rebuild it
 * from the filters, so the capacity guard has to run after them or its cuts would be lost.
 */
#include "platform/media/registration_plan.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/ascii_text.h"
#include "platform/media/fourcc_text.h"

namespace zimra::media {

namespace {

// Decoders in handler order: merit, highest first, then factory name.
std::vector<size_t> DecodersByMerit(const RegistrationPlan& plan) {
    std::vector<size_t> order;
    for (size_t i = 0; i < plan.filters.size(); ++i)
        if (plan.filters[i].kind == PlannedKind::Decoder) order.push_back(i);
    // The name decides between equal merits, so the handlers do not depend on the order in which
    // the filters were listed.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const PlannedFilter& x = plan.filters[a];
        const PlannedFilter& y = plan.filters[b];
        if (x.merit != y.merit) return x.merit > y.merit;
        return x.factory < y.factory;
    });
    return order;
}

bool Contains(const std::vector<uint32_t>& list, uint32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Removes filter `index` with its handlers and drivers, renumbering the rest.
void RemoveFilter(RegistrationPlan& plan, size_t index) {
    plan.filters.erase(plan.filters.begin() + static_cast<std::ptrdiff_t>(index));
    // The removed filter's entries have to go before the renumbering: with index 2 removed, a
    // handler on filter 3 becomes one on filter 2 and would be erased with them.
    std::erase_if(plan.vfw, [&](const PlannedVfw& v) { return v.filter == index; });
    std::erase_if(plan.acm, [&](const PlannedAcm& a) { return a.filter == index; });
    for (PlannedVfw& v : plan.vfw)
        if (v.filter > index) --v.filter;
    for (PlannedAcm& a : plan.acm)
        if (a.filter > index) --a.filter;
}

}  // namespace

int RegistrationPlan::ProjectedRecords() const {
    // For example, 3 filters, 2 handlers and one driver with 4 tags give 1 + 3 + 2 + 4 = 10. A
    // driver counts through its tags alone.
    size_t records = 1 + filters.size() + vfw.size();
    for (const PlannedAcm& a : acm) records += a.tags.size();
    return static_cast<int>(records);
}

void AssignVfwHandlers(RegistrationPlan& plan) {
    plan.vfw.clear();
    const std::vector<size_t> decoders = DecodersByMerit(plan);
    std::set<uint32_t> taken;
    for (size_t d : decoders) {
        for (uint32_t fcc : plan.filters[d].fourccs) {
            // At most one handler per decoder in this pass. If the first takes H264 and AVC1 and
            // the second H264 and X264, they get H264 and X264; AVC1 is left to the pass below.
            if (taken.insert(fcc).second) {
                plan.vfw.push_back({fcc, d, false});
                break;
            }
        }
    }
    // Every decodable FourCC stays reachable: one that no decoder keeps among
    // its own types is reached through a handler.
    for (size_t d : decoders) {
        for (uint32_t fcc : plan.filters[d].fourccs) {
            if (taken.count(fcc)) continue;
            bool keptSomewhere = false;
            for (size_t other : decoders)
                keptSomewhere = keptSomewhere || Contains(plan.filters[other].keptFourccs, fcc);
            if (keptSomewhere) continue;
            taken.insert(fcc);
            plan.vfw.push_back({fcc, d, true});
        }
    }
}

void AssignAcmDrivers(RegistrationPlan& plan) {
    plan.acm.clear();
    for (size_t i = 0; i < plan.filters.size(); ++i) {
        const PlannedFilter& f = plan.filters[i];
        if (f.kind != PlannedKind::Decoder || f.tags.empty()) continue;
        PlannedAcm a;
        a.alias = "msacm." + f.factory;
        a.filter = i;
        a.tags.assign(f.tags.begin(),
                      f.tags.begin() + static_cast<std::ptrdiff_t>(std::min(f.tags.size(), kMaxAcmTags)));
        plan.acm.push_back(std::move(a));
    }
    // The capacity guard depends on this order: of several drivers with the same tag, the first in
    // the list keeps it.
    std::stable_sort(plan.acm.begin(), plan.acm.end(), [](const PlannedAcm& a, const PlannedAcm& b) {
        return AsciiUpperText(a.alias) < AsciiUpperText(b.alias);
    });
}

void ApplyCapacityGuard(RegistrationPlan& plan, int limit) {
    if (plan.ProjectedRecords() <= limit) return;

    // 1. Handlers of FourCCs that a decoder's own record takes anyway.
    std::vector<size_t> redundant;
    for (size_t i = 0; i < plan.vfw.size(); ++i) {
        if (plan.vfw[i].overflow) continue;
        bool kept = false;
        for (const PlannedFilter& f : plan.filters)
            kept = kept || (f.kind == PlannedKind::Decoder && Contains(f.keptFourccs, plan.vfw[i].fourcc));
        if (kept) redundant.push_back(i);
    }
    std::stable_sort(redundant.begin(), redundant.end(), [&](size_t a, size_t b) {
        return plan.filters[plan.vfw[a].filter].merit < plan.filters[plan.vfw[b].filter].merit;
    });
    std::vector<size_t> drop;
    for (size_t i : redundant) {
        // Nothing is erased yet, so each chosen handler is subtracted as one record: at 363
        // projected and a limit of 360, three are chosen.
        if (plan.ProjectedRecords() - static_cast<int>(drop.size()) <= limit) break;
        drop.push_back(i);
    }
    // Highest index first, so that an erase does not shift the handlers still to be erased.
    std::sort(drop.rbegin(), drop.rend());
    for (size_t i : drop) {
        plan.dropped.push_back("VFW vidc." + AsciiLowerText(FourccText(plan.vfw[i].fourcc)));
        plan.vfw.erase(plan.vfw.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // 2. ACM tags that an earlier driver holds.
    int excess = plan.ProjectedRecords() - limit;
    std::set<uint16_t> held;
    for (PlannedAcm& a : plan.acm) {
        std::vector<uint16_t> kept;
        for (uint16_t tag : a.tags) {
            // Cutting stops once the excess is used up: with an excess of 1 and three drivers
            // holding 0055, the second loses it and the third keeps it.
            if (excess > 0 && held.count(tag)) {
                char text[8];
                std::snprintf(text, sizeof text, "%04x", tag);
                plan.dropped.push_back("ACM " + a.alias + ":" + text);
                --excess;
                continue;
            }
            held.insert(tag);
            kept.push_back(tag);
        }
        a.tags = std::move(kept);
    }
    std::erase_if(plan.acm, [](const PlannedAcm& a) { return a.tags.empty(); });

    // 3. The decoders of lowest merit.
    while (plan.ProjectedRecords() > limit) {
        size_t lowest = plan.filters.size();
        for (size_t i = 0; i < plan.filters.size(); ++i) {
            const PlannedFilter& f = plan.filters[i];
            if (f.kind != PlannedKind::Decoder) continue;
            if (lowest == plan.filters.size() || f.merit < plan.filters[lowest].merit ||
                (f.merit == plan.filters[lowest].merit && f.factory > plan.filters[lowest].factory))
                lowest = i;
        }
        // With no decoder left the plan may stay above the limit, since the other kinds of filter
        // are not dropped.
        if (lowest == plan.filters.size()) break;
        plan.dropped.push_back("decoder " + plan.filters[lowest].factory);
        RemoveFilter(plan, lowest);
    }
}

}  // namespace zimra::media
