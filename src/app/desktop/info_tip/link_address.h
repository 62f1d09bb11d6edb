// Help link addresses: "zimra://local." and a topic opens an information tip
// of the window holding the link; "http://" pages open in the browser; an
// address "zimra://N.x.y" names inventory record N.
#pragma once

#include <optional>
#include <string_view>

namespace zimra {

inline constexpr std::string_view kLocalTipPrefix = "zimra://local.";
inline constexpr std::string_view kAppAddressPrefix = "zimra://";
inline constexpr std::string_view kWebPrefix = "http://";
// An application address is read from at most this many characters.
inline constexpr size_t kAppAddressMax = 63;

enum class LinkKind { LocalTip, Web, Application };
LinkKind ClassifyLink(std::string_view address);

// Whether a tip address names `topic` (a substring search, as each window
// finds its topics).
bool AddressHasTopic(std::string_view address, std::string_view topic);

// The inventory record an application address names: "zimra://", a decimal
// number (invalid digits read as 0), ".", any text, ".", any text. Only a
// record of a ready inventory counts (1 <= N < recordCount).
std::optional<int> ApplicationRecord(std::string_view address, int recordCount, bool inventoryReady);

}  // namespace zimra
