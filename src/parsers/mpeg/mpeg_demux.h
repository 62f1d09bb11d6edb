// MPEG system and program streams, elementary video and audio files: the
// demultiplexer that tells them apart, splits packets by stream id into the
// stream slots and gathers the video payload, and the container pane lines.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_reader.h"
#include "core/report.h"
#include "records/media_records.h"

namespace zimra {

class CMediaFileReader;

// Analyses the reader's first buffer (and the end of a large file): fills the
// stream slots, the video stream and the container record.
void AnalyseMpeg(CMediaFileReader& reader, MediaRecords& state);

// The MPEG lines of the container pane (only for an MPEG container).
void ShowMpegSummary(const MediaRecords& state, Report& report);
// One tags pane line for each text run in the collected user data.
void ShowUserData(const MediaRecords& state, Report& report);

// The text runs ShowUserData shows, at most five.
inline constexpr size_t kMaxUserDataRuns = 5;
std::vector<std::string> UserDataTexts(Bytes userData);

}  // namespace zimra
