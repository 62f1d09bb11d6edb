// Not built yet: nothing is presented.
#include "report/presentation.h"

namespace zimra {
void PresentVideo(PresentationContext&) {}
void PresentVideoCodec(PresentationContext&) {}
void PresentVideoFlags(PresentationContext&) {}
void PresentAudioInfo(PresentationContext&, MediaStream&, int) {}
void PresentAudioCodec(PresentationContext&, MediaStream&, int) {}
}  // namespace zimra
