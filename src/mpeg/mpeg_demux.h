// MPEG system and program streams, elementary video and audio files.
#pragma once

#include "analysis/analysis_state.h"
#include "analysis/report.h"

namespace zimra {

class CMediaFileReader;

void AnalyseMpeg(CMediaFileReader& reader, AnalysisState& state);
void ShowMpegSummary(const AnalysisState& state, Report& report);
void ShowUserData(const AnalysisState& state, Report& report);

}  // namespace zimra
