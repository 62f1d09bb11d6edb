// The console's registration step: zimra-cli links no GStreamer, so when the
// installed plugins changed since the last registration it runs
// `zimra-cli-codecs --register` (which does) and waits for it; otherwise the
// load reads the registrations as they are.
#pragma once

#include <string>

#include "inventory/inventory_loader.h"

namespace zimra {

// The step for the loader; `program` is the path of zimra-cli-codecs.
RegistrationStep RegistrationByProgram(std::string program);

}  // namespace zimra
