// Name-based GUIDs (version 5: SHA-1 of a name space and a name), so that an
// element factory or a caps name has the same identifier on every run.
#pragma once

#include <string_view>

#include "parsers/codecdb/guid.h"

namespace zimra::media {

Guid NameBasedGuid(const Guid& nameSpace, std::string_view name);

}  // namespace zimra::media
