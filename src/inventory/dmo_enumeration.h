// The DMOs of the video-decoder and audio-decoder categories, as kind-4 records.
#pragma once

#include "inventory/load_context.h"

namespace zimra {

void EnumerateDmos(LoadContext& ctx);

}  // namespace zimra
