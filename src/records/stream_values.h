// Reconciliation: which source's copy of a value the presentation uses.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/stream_records.h"

namespace zimra {

// First non-zero of video sources 0, 1, then source 2's value (maybe 0).
uint32_t VideoValue(const VideoStream& video, uint32_t VideoSummary::*field);
int32_t VideoValue(const VideoStream& video, int32_t VideoSummary::*field);

// First value > 0 over audio sources 0..6, else the AAC source's value.
int AudioValue(const MediaStream& stream, int AudioSummary::*field);

// First non-empty text over sources 0..6.
std::string_view AudioText(const MediaStream& stream, std::string_view AudioSummary::*field);

// The stream's bit rate in kb/s.
int AudioBitrate(const MediaStream& stream);
// The same without the preference for the AVI figures of a variable-rate
// stream: the rate the sources state.
int StatedAudioBitrate(const MediaStream& stream);

// First non-zero format tag over sources 0..6.
uint16_t FormatTag(const MediaStream& stream);

// First nSourceKind > 0 over sources 0..6, else 0.
int PrimaryAudioKind(const MediaStream& stream);

bool IsAudioStream(const MediaStream& stream);

// A DVD linear-PCM substream (0xA0 to 0xAF), whose frames are not read.
inline bool IsDvdLpcm(const MediaStream& stream) { return stream.nSubstreamId >= 0xA0 && stream.nSubstreamId <= 0xAF; }

// The format tag of PCM audio.
inline constexpr uint16_t kPcmFormatTag = 1;

struct AudioSpan {
    int status = 0;  // 0 measured, 1 starts inside the first frame, 2 outside the counted frames
    double ms = 0.0;
};

// Play time of the primary source between two byte positions of the stream's data.
AudioSpan AudioSpanMs(const MediaStream& stream, uint32_t fromByte, uint32_t toByte);

}  // namespace zimra
