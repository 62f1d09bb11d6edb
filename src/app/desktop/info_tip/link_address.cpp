/*
 * Sorts link addresses by prefix, looks for topics in them and reads the record number from
 * application addresses.
 */
#include "app/desktop/info_tip/link_address.h"

namespace zimra {

namespace {
// Only `s` is lowered, and only its ASCII letters, so `prefix` must be given in lower case.
bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}
}  // namespace

LinkKind ClassifyLink(std::string_view address) {
    if (StartsWithIgnoringCase(address, kLocalTipPrefix)) return LinkKind::LocalTip;
    if (address.substr(0, kWebPrefix.size()) == kWebPrefix) return LinkKind::Web;
    return LinkKind::Application;
}

bool AddressHasTopic(std::string_view address, std::string_view topic) {
    return address.find(topic) != std::string_view::npos;
}

std::optional<int> ApplicationRecord(std::string_view address, int recordCount, bool inventoryReady) {
    // The cut comes first, so a dot beyond the limit does not count towards the two required
    // below.
    address = address.substr(0, kAppAddressMax);
    if (!StartsWithIgnoringCase(address, kAppAddressPrefix)) return std::nullopt;
    std::string_view rest = address.substr(kAppAddressPrefix.size());
    size_t dot1 = rest.find('.');
    if (dot1 == std::string_view::npos || rest.find('.', dot1 + 1) == std::string_view::npos) return std::nullopt;
    // Decimal digits; a number that stops at a character that is no digit,
    // or that has none, reads as 0. Digits past the count's range cannot
    // name a record.
    long long n = 0;
    for (char c : rest.substr(0, dot1)) {
        if (c < '0' || c > '9') {
            n = 0;
            break;
        }
        n = n * 10 + (c - '0');
        // Stopping here keeps a long row of digits from overflowing; the range check below then
        // rejects the number.
        if (n > recordCount) break;
    }
    // Record 0 cannot be named: with a count of 20, the numbers 1 to 19 are accepted.
    if (!inventoryReady || n < 1 || n >= recordCount) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace zimra
