/*
 * Reports how an AVI file is built and whether it is complete, as lines in the container pane and
 * as named fields. AssessAvi derives the subtype, the interleave and the audio alignment from the
 * chunk runs already gathered in MediaRecords, using FramesPerInterleave, InterleaveLine and
 * AudioAlignment, and stores the alignment in the AVI audio summary. CheckAviIntegrity works on
 * its own from the recorded chunk walk and compares the file length with the end that the RIFF
 * parts and indexes call for.
 */
#include "parsers/riff/avi_assessment.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "core/media_file_reader.h"
#include "core/number_format.h"
#include "core/text_encoding.h"
#include "records/stream_values.h"

namespace zimra {

namespace {

// The middle dot that begins detail lines, with its blanks.
constexpr std::string_view kDetail = " \xC2\xB7 ";

// The nearest whole number of a non-negative figure, halves up (without the
// maths library, which the program does not otherwise load).
int RoundedMs(double ms) {
    const int whole = static_cast<int>(ms);
    return ms - whole >= 0.5 ? whole + 1 : whole;
}

// Text beyond 255 characters is cut. The arguments go through C varargs, so each must match its
// conversion exactly and class objects such as std::string cannot be passed.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Takes the first source in array order that has a period; 0 when none has, and interleave times
// then come out as 0 ms.
uint32_t FramePeriod(const VideoStream& video) {
    for (const VideoSummary& s : video.summary)
        if (s.dwFramePeriod != 0) return s.dwFramePeriod;
    return 0;
}

// Every part ends in a comma and blank, and the last pair is cut off, as in "OpenDML (AVI v2.0),
// VDub Segment, final". The field gets the bare subtype without the extras.
void AddSubtype(const ContainerRecord& c, Report& report) {
    std::string line;
    if (c.bFrameCountExceeds) line = "Multipart OpenDML AVI, ";
    else if (c.dwOdmlFrames != 0) line = "OpenDML (AVI v2.0), ";
    else line = "AVI v1.0, ";
    if (c.nSegment > 0) line += "VDub Segment, ";
    if (c.nSegment == 1) line += "final, ";
    if (c.bRecList) line += "\"rec list\" style, ";
    line.resize(line.size() - 2);
    report.AddLine(Pane::Container, line);
    report.fields.SetField("CONT_SUBTYPE", 0, AviSubtypeName(c));
}

}  // namespace

std::string_view AviSubtypeName(const ContainerRecord& c) {
    if (c.bFrameCountExceeds) return "Multipart OpenDML AVI";
    if (c.dwOdmlFrames != 0) return "OpenDML (AVI v2.0)";
    return "AVI v1.0";
}

// Gives the video chunks per run when the pattern is regular, else 0. Runs of 10, 12, 12 give 12,
// since the first may differ; 12, 12, 5 gives 0, as one later change is enough. Two unequal runs
// also give 0, because no pair confirms a pattern.
int FramesPerInterleave(const ChunkRunList& list) {
    const std::vector<ChunkRun>& runs = list.runs;
    if (runs.size() < 2) return 0;
    int equalPairs = 0;
    for (size_t i = 1; i < runs.size(); ++i) {
        if (i != 1 && runs[i].nChunks == 0) return 0;
        if (runs[i].nChunks != runs[i - 1].nChunks) {
            if (i == 1) continue;  // the first interleave may differ
            return 0;
        }
        ++equalPairs;
    }
    return equalPairs > 0 ? runs[1].nChunks : 0;
}

// Checks that each audio run begins on a frame boundary. With boundaries at 0, 417 and 834, a run
// at 834 matches, while one at 500 meets 834 first and is split. A single split run decides the
// result.
int AudioAlignment(const MediaStream& stream) {
    const int kind = PrimaryAudioKind(stream);
    if (kind <= 0 || kind >= kAudioSourceCount || stream.runs.runs.empty()) return kAlignmentNotAssessed;
    const AudioSummary& p = stream.Audio[static_cast<size_t>(kind)];
    // Only the frames the boundary table records can be compared; runs past
    // them (all runs, for a source without counted frames such as PCM) are
    // taken as aligned.
    const size_t n = std::min(static_cast<size_t>(std::max(p.nGoodSamples, 0)), kMaxFrameBounds - 1);
    // The index is not reset between runs, so run offsets and boundaries must both ascend.
    size_t i = 0;
    for (const ChunkRun& run : stream.runs.runs) {
        const uint32_t o = run.dwBufOffset;
        while (i < n && p.FrameBound(i) < o) ++i;
        if (i < n && p.FrameBound(i) > o) return kAlignmentSplit;
    }
    return kAlignmentAligned;
}

InterleaveFinding InterleaveLine(const VideoStream& video, const MediaStream& audio, bool audioFirst) {
    InterleaveFinding f;
    const std::vector<ChunkRun>& vr = video.runs.runs;
    const std::vector<ChunkRun>& ar = audio.runs.runs;
    // With fewer than two runs on either side there is no interleave to describe, and the finding
    // stays empty.
    if (vr.size() < 2 || ar.size() < 2) return f;
    const uint64_t period = FramePeriod(video);

    std::string timeText;
    const int d = FramesPerInterleave(video.runs);
    if (d >= 1) {
        // Microseconds to milliseconds, rounded: 12 frames of 40,000 give 480 ms. The product is
        // formed in 64 bits so that it cannot overflow.
        f.timeMs = static_cast<uint32_t>((uint64_t(d) * period + 500) / 1000);
        timeText = Format(d == 1 ? "%d vid frame (%u ms)" : "%d vid frames (%u ms)", d, f.timeMs);
        f.bTime = true;
    } else {
        // Widened to 64 bits before subtracting; a difference of one chunk still counts as equal.
        auto differ = [](const ChunkRun& a, const ChunkRun& b) {
            return std::abs(static_cast<int64_t>(a.nChunks) - b.nChunks) > 1;
        };
        // Without a regular pattern the average is taken, and a first run that looks like a
        // preload is left out so that it does not distort the figure. The audio runs are consulted
        // for this choice too.
        const bool skipFirst = vr[0].nChunks <= 1 || differ(vr[0], vr[1]) || differ(ar[0], ar[1]);
        const size_t first = skipFirst ? 1 : 0;
        const uint64_t h = vr.size() - first;
        uint64_t l = 0;
        for (size_t i = first; i < vr.size(); ++i) l += static_cast<uint64_t>(std::max(vr[i].nChunks, 0));
        if (h > 0) {
            const double m = static_cast<double>(l) / static_cast<double>(h);
            // Multiplies before dividing to keep precision: runs of 12, 13, 12 and 13 frames at
            // 40,000 microseconds give 50 * 40,000 / 4, or 500 ms and 12.5 frames.
            f.timeMs = static_cast<uint32_t>((l * period / h + 500) / 1000);
            timeText = Format("%u ms (%3.1f v.frames)", f.timeMs, m);
            f.bTime = true;
        }
    }

    std::string preloadText;
    if (audioFirst) {
        // The play time of the audio before the first video chunk. A span
        // that cannot be measured in counted frames shows its status, and
        // the field still gets the figure.
        AudioSpan span = AudioSpanMs(audio, 0, ar[0].dwBytes);
        f.preloadMs = RoundedMs(span.ms);
        f.bPreload = true;
        preloadText =
            span.status != 0 ? Format("E%d/%3.0f", span.status, span.ms) : Format(", preload=%d", f.preloadMs);
    }

    if (!timeText.empty() || !preloadText.empty()) f.line = "Interleave: " + timeText + preloadText;
    return f;
}

// Requires state.video to be set. The subtype is reported for every file, the interleave and
// alignment only when there is a presented audio stream of a known kind.
void AssessAvi(MediaRecords& state, Report& report) {
    const ContainerRecord& c = state.container;
    AddSubtype(c, report);
    if (c.bFrameCountExceeds) {
        const uint32_t first = state.video->summary[kVideoAviMain].dwFrameCount;
        const uint32_t all = state.video->summary[kVideoAviStream].dwFrameCount;
        // The stream count covers all parts, so the difference is what lies behind the first one.
        report.AddLine(Pane::Container, Format("(%u frames in first part, %u frames follow)", first, all - first));
    }

    MediaStream* a = state.PresentedAudio(0);
    if (!a || PrimaryAudioKind(*a) <= 0) return;
    AudioSummary& avi = a->Audio[kAudioAvi];
    avi.nInterleaveSplit = AudioAlignment(*a);

    InterleaveFinding f = InterleaveLine(*state.video, *a, c.bAudioFirst != 0);
    report.AddLine(Pane::Container, f.line);  // an empty line too
    // The fields are written only for figures that were worked out, so a missing field differs
    // from a zero.
    if (f.bTime) report.fields.FormatField("CONT_INTERLEAVE_TIME", 0, "%u", f.timeMs);
    if (f.bPreload) report.fields.FormatField("CONT_INTERLEAVE_PRELOAD", 0, "%d", f.preloadMs);

    if (avi.nInterleaveSplit == kAlignmentSplit) {
        report.fields.SetField("CONT_INTERLEAVE_ALIGN", 0, "Split");
        // A stream that was not assessed gets neither line nor field.
        report.AddLine(Pane::Container, "Audio frames: Split across interleaves");
    } else if (avi.nInterleaveSplit != kAlignmentNotAssessed) {
        report.fields.SetField("CONT_INTERLEAVE_ALIGN", 0, "Aligned");
        report.AddLine(Pane::Container, "Audio frames: Aligned on interleaves");
    }
}

// The checks run from the most basic to the mildest and all but the last return, so one verdict is
// given. A failed chunk walk comes first, before any length is compared.
void CheckAviIntegrity(CMediaFileReader& reader, MediaRecords& state, Report& report) {
    const ContainerRecord& c = state.container;
    const uint64_t d = static_cast<uint64_t>(std::max<int64_t>(reader.DataLength(), 0));

    if (c.nWalkResult == 0) {
        if (c.bMoviData == 0) {
            report.AddLine(Pane::Container, "Corrupt AVI header", Tone::Bad);
            // Stops a batch for a broken header, but not for a bad chunk met once frame data was
            // found.
            state.bBatchStop = 1;
        } else {
            report.AddLine(Pane::Container, "Bad chunk in frame data: Invalid length", Tone::Bad);
        }
        report.AddLine(Pane::Container, std::string(kDetail) + "Chunk: " + DisplayText(c.szStopPath));
        // A RIFF chunk holds its four-character id before its length, so adding 4 points at the
        // length field, whose value the next line prints.
        report.AddLine(Pane::Container, std::string(kDetail) + Format("Offset: 0x%08" PRIx64, c.qwStopPos + 4));
        report.AddLine(Pane::Container, std::string(kDetail) + Format("Value:0x%08" PRIx32, c.dwStopSize));
        return;
    }

    const bool multipart = c.bFrameCountExceeds != 0;
    // In a multipart file, a length below the RIFF size means that not even the first part is
    // whole.
    if (multipart && d < c.dwRiffSize) {
        report.AddLine(Pane::Container, "File incorrectly truncated.", Tone::Bad);
        report.AddLine(Pane::Container,
                       std::string(kDetail) + "Original size:" + SizeDescription(static_cast<int64_t>(c.dwRiffSize)),
                       Tone::Bad);
        return;
    }

    // Where the file should end: after its RIFF parts, and at least after the
    // furthest index chunk that its OpenDML indexes name.
    const uint64_t expected = std::max(c.qwRiffEnd, c.qwIndexEnd);
    if (d < expected) {
        const uint64_t missing = expected - d;
        report.fields.FormatField("CONT_BYTES_MISSING", 0, "%" PRIu64, missing);
        // Cut inside the legacy index at the end of the one RIFF part.
        if (c.bIdx1 && !multipart && d < c.qwRiffEnd) {
            report.AddLine(Pane::Container, "File truncated in the \"legacy index\" area.", Tone::Bad);
        } else {
            report.AddLine(Pane::Container, "File truncated.", Tone::Bad);
            state.bBatchStop = 1;
        }
        report.AddLine(Pane::Container,
                       std::string(kDetail) + SizeDescription(static_cast<int64_t>(missing)) + " are missing",
                       Tone::Bad);
        return;
    }
    if (d == expected) {
        report.AddLine(Pane::Container, "File Length Correct", Tone::Good);
        // An explicit zero confirms the exact length; the field is left unset when extra bytes
        // follow.
        report.fields.SetField("CONT_BYTES_MISSING", 0, "0");
        return;
    }
    // Reached only when the file is longer than expected.
    report.AddLine(Pane::Container, "Garbage at end");
}

}  // namespace zimra
