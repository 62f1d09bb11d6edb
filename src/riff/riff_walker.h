// Walks the chunk tree of AVI, WAVE and CDXA files.
#pragma once

#include "analysis/analysis_state.h"
#include "analysis/report.h"

namespace zimra {

class CMediaFileReader;

// 1 when the tree was walked to its end, 0 when the walk stopped.
int WalkRiff(CMediaFileReader& reader, AnalysisState& state, Report& report);

}  // namespace zimra
