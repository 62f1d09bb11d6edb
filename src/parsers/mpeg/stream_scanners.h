// The scanners that run over a RIFF file's gathered streams.
#pragma once

#include "records/stream_records.h"

namespace zimra {

// MPEG-1/2 video walker and MPEG-4 video object layer scan over the video data.
void ScanGatheredVideo(VideoStream& video);
// MPEG audio and AC-3 frame scans over one gathered audio stream.
void ScanGatheredAudio(MediaStream& stream);

}  // namespace zimra
