// Not built yet: nothing is recognised.
#include "mpeg/stream_scanners.h"

namespace zimra {
void ScanGatheredVideo(VideoStream&) {}
}  // namespace zimra
