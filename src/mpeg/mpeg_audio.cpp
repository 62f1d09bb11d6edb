// Not built yet: nothing is recognised.
#include "mpeg/audio_scanners.h"
#include "mpeg/stream_scanners.h"

namespace zimra {
// The scanners that return a result clear the caller's summary first, so nothing from an earlier
// scan remains; ScanGatheredAudio leaves its stream unchanged.
bool ScanMpegAudio(Bytes, AudioSummary& r) { r.Clear(); return false; }
bool ScanAc3(Bytes, AudioSummary& r) { r.Clear(); return false; }
bool ScanDts(Bytes, AudioSummary& r) { r.Clear(); return false; }
bool ScanAac(Bytes, AudioSummary& r, ContainerRecord&, int64_t) { r.Clear(); return false; }
void ScanGatheredAudio(MediaStream&) {}
}  // namespace zimra
