/*
 * Picks one value out of the copies that different parsers left in a stream's per-source
 * summaries, by trying the sources in index order and taking the first usable one. The records are
 * only read. AudioBitrate starts from AudioValue and falls back to StatedAudioBitrate, while
 * AudioSpanMs lets PrimaryAudioKind choose the boundary table it searches.
 */
#include "records/stream_values.h"

#include <algorithm>

namespace zimra {

uint32_t VideoValue(const VideoStream& video, uint32_t VideoSummary::*field) {
    if (uint32_t v = video.summary[kVideoAviStream].*field) return v;
    if (uint32_t v = video.summary[kVideoAviMain].*field) return v;
    return video.summary[kVideoMpeg].*field;
}

// The test is for non-zero, not positive, so an nBitrateAvg of -1 (variable) from an earlier
// source wins over a positive rate in a later one.
int32_t VideoValue(const VideoStream& video, int32_t VideoSummary::*field) {
    if (int32_t v = video.summary[kVideoAviStream].*field) return v;
    if (int32_t v = video.summary[kVideoAviMain].*field) return v;
    return video.summary[kVideoMpeg].*field;
}

int AudioValue(const MediaStream& stream, int AudioSummary::*field) {
    for (const AudioSummary& a : stream.Audio)
        if (a.*field > 0) return a.*field;
    return stream.Audio[kAudioAac].*field;
}

std::string_view AudioText(const MediaStream& stream, std::string_view AudioSummary::*field) {
    for (const AudioSummary& a : stream.Audio)
        if (!(a.*field).empty()) return a.*field;
    return {};
}

int AudioBitrate(const MediaStream& stream) {
    const AudioSummary& avi = stream.Audio[kAudioAvi];
    if (AudioValue(stream, &AudioSummary::BITRATE_TYPE) == 2) {
        if (avi.nBitrate1 != 0) return avi.nBitrate1;
        if (avi.nBitrate2 != 0) return avi.nBitrate2;
    }
    return StatedAudioBitrate(stream);
}

int StatedAudioBitrate(const MediaStream& stream) {
    for (const AudioSummary& a : stream.Audio)
        if (a.nBitrate1 > 0) return a.nBitrate1;
    const AudioSummary& aac = stream.Audio[kAudioAac];
    if (aac.nBitrate1 != 0) return aac.nBitrate1;  // a negative AAC rate passes unchanged
    // nBitrate2 counts only when no source gave an nBitrate1: an MP3 nBitrate2 of 192 loses to a
    // DTS nBitrate1 of 768.
    for (const AudioSummary& a : stream.Audio)
        if (a.nBitrate2 > 0) return a.nBitrate2;
    return aac.nBitrate2;
}

uint16_t FormatTag(const MediaStream& stream) {
    for (const AudioSummary& a : stream.Audio)
        if (a.wFormatTag != 0) return a.wFormatTag;
    return 0;
}

int PrimaryAudioKind(const MediaStream& stream) {
    for (const AudioSummary& a : stream.Audio)
        if (a.nSourceKind > 0) return a.nSourceKind;
    return 0;
}

bool IsAudioStream(const MediaStream& stream) {
    if (IsDvdLpcm(stream)) return true;
    for (const AudioSummary& a : stream.Audio)
        if (a.nSourceKind >= 1) return true;
    return false;
}

AudioSpan AudioSpanMs(const MediaStream& stream, uint32_t fromByte, uint32_t toByte) {
    int kind = PrimaryAudioKind(stream);
    if (kind <= 0 || kind >= kAudioSourceCount) return {};
    uint32_t period = 0;
    for (const AudioSummary& a : stream.Audio)
        if (static_cast<uint32_t>(a.nFramePeriod) != 0) {
            period = static_cast<uint32_t>(a.nFramePeriod);
            break;
        }
    const AudioSummary& p = stream.Audio[static_cast<size_t>(kind)];
    // Frames past the boundary table are counted but not recorded; only the
    // recorded ones can be searched.
    size_t n = static_cast<size_t>(std::max(p.nGoodSamples, 0));
    n = std::min(n, kMaxFrameBounds - 1);

    size_t i = 0;
    while (i < n && p.FrameBound(i) < fromByte) ++i;
    if (fromByte > 0 && i <= 1) return {1, 0.0};
    // With no counted frames i equals n here, so the division by n below never meets zero.
    if (i == n) return {2, 0.0};
    size_t j = i;
    while (j < n && p.FrameBound(j) < toByte) ++j;
    uint64_t last = p.FrameBound(n);
    // The end may pass the last boundary by about one mean frame: with last 4000 and n 10, up to
    // 4401 is accepted.
    if (toByte > last + last / n + 1) return {2, 0.0};
    // Boundaries 0, 400, 800, 1200, 1600 and a span from 800 to 1500 give i = 2 and j = 4; two
    // frames of 26122 microseconds make 52 ms, the fraction dropped.
    uint32_t ms = static_cast<uint32_t>((static_cast<uint32_t>(j - i) * period) / 1000u);
    return {0, static_cast<double>(ms)};
}

}  // namespace zimra
