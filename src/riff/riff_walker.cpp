// Not built yet: the walk finds nothing.
#include "riff/riff_walker.h"

namespace zimra {
int WalkRiff(CMediaFileReader&, AnalysisState&, Report&) { return 0; }
}  // namespace zimra
