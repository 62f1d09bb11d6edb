// Not built yet: nothing is recognised.
#include "mpeg/mpeg_demux.h"

namespace zimra {
void AnalyseMpeg(CMediaFileReader&, AnalysisState&) {}
void ShowMpegSummary(const AnalysisState&, Report&) {}
void ShowUserData(const AnalysisState&, Report&) {}
}  // namespace zimra
