// The user's codec choices as the registry keeps them: plugins marked
// unregistered in the registrar's book, and filter instances whose
// FilterData merit differs from the merit the registrar wrote for their
// element factory. Read without GStreamer; user_ranks.h turns them into
// GStreamer ranks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zimra {
class Registry;
}

namespace zimra::media {

struct MeritChoices {
    std::vector<std::string> unregisteredPlugins;  // plugin names, in book order
    // (element factory, merit) for each factory whose registered merit the
    // user changed, in factory name order. Where several instances of one
    // factory were changed, its DirectShow filter instance counts first,
    // then its Video for Windows and ACM entries in key order.
    std::vector<std::pair<std::string, uint32_t>> changedMerits;
};

MeritChoices ReadMeritChoices(Registry& registry);

}  // namespace zimra::media
