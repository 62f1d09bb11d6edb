// Not built yet: no findings.
#include "riff/avi_assessment.h"

namespace zimra {
void AssessAvi(AnalysisState&, Report&) {}
void CheckAviIntegrity(CMediaFileReader&, AnalysisState&, Report&) {}
}  // namespace zimra
