// The AVI container's subtype, interleave and integrity findings.
#pragma once

#include "analysis/analysis_state.h"
#include "analysis/report.h"

namespace zimra {

class CMediaFileReader;

void AssessAvi(AnalysisState& state, Report& report);
void CheckAviIntegrity(CMediaFileReader& reader, AnalysisState& state, Report& report);

}  // namespace zimra
