// The AVI container's subtype, interleave and integrity findings.
#pragma once

#include <string>
#include <string_view>

#include "core/report.h"
#include "records/media_records.h"

namespace zimra {

class CMediaFileReader;

// Subtype, then the interleave of the first presented audio stream with the video.
void AssessAvi(MediaRecords& state, Report& report);
// Whether the file is complete: truncated, damaged, or longer than its chunks.
void CheckAviIntegrity(CMediaFileReader& reader, MediaRecords& state, Report& report);

// "Multipart OpenDML AVI", "OpenDML (AVI v2.0)" or "AVI v1.0".
std::string_view AviSubtypeName(const ContainerRecord& container);

// The constant number of video chunks per run (the first run may differ), or 0.
int FramesPerInterleave(const ChunkRunList& videoRuns);

// Audio alignment values of `nInterleaveSplit`.
inline constexpr int kAlignmentNotAssessed = 0;
inline constexpr int kAlignmentSplit = 1;
inline constexpr int kAlignmentAligned = 2;
// Whether the stream's runs begin on its primary source's frame boundaries.
int AudioAlignment(const MediaStream& stream);

struct InterleaveFinding {
    std::string line;    // "Interleave: ..." or empty
    bool bTime = false;  // an interleave time was measured
    uint32_t timeMs = 0;
    bool bPreload = false;  // a preload was assessed (the audio came first)
    int preloadMs = 0;
};
// The interleave of `audio` with the video; `audioFirst` when the movie data
// did not begin with video.
InterleaveFinding InterleaveLine(const VideoStream& video, const MediaStream& audio, bool audioFirst);

}  // namespace zimra
