// The Audio Compression Manager's drivers (one record per format tag), the
// driver cache that completes them, and the Video for Windows services the
// DirectShow pass uses.
#pragma once

#include <optional>
#include <string>

#include "inventory/load_context.h"

namespace zimra {

void EnumerateAcmDrivers(LoadContext& ctx);
// False after an intercepted crash.
bool WalkAcmDriverCache(LoadContext& ctx);
// Fills a Video for Windows record's codec name, description and driver path.
void CompleteVfwRecord(LoadContext& ctx, CodecRecord& record);
std::optional<std::string> ReadDrivers32(LoadContext& ctx, const std::string& valueName);

}  // namespace zimra
