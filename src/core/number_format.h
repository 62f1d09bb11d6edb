// Byte and frame counts as texts: comma-grouped numbers and sizes in units of
// 1,024 with a size-dependent precision; fractions are truncated.
#pragma once

#include <cstdint>
#include <string>

namespace zimra {

std::string GroupedNumber(int64_t n);
std::string KilobyteText(int64_t n);
std::string MegabyteText(int64_t n);
std::string GigabyteText(int64_t n);
std::string SizeDescription(int64_t n);

}  // namespace zimra
