// The render pane's texts of the render tests, and the lines that tell the
// outcome of the framework's own render test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/report_sink.h"
#include "platform/media/media_result.h"

namespace zimra {

class CCodecDataFile;

inline constexpr std::string_view kVideoRenderOk = "Video Render OK. Use [3] to play.";
inline constexpr std::string_view kAudioRenderOk = "Audio Render OK. Use [3] to play.";
inline constexpr std::string_view kRenderOkFilters = "Render OK; the following combination of filters was used:";
inline constexpr std::string_view kRenderPartialFailure = "Render: Partial Failure";
inline constexpr std::string_view kRenderFailedText =
    "Rendering failed. Following is the error reported by DirectShow:";
inline constexpr std::string_view kRenderCrashedText = "<< DirectShow crashed while rendering >>";
inline constexpr std::string_view kVideoPrefix = "Video: ";
inline constexpr std::string_view kAudioPrefix = "Audio: ";
inline constexpr std::string_view kShutdownProblem = "Unable to properly shutdown the movie";
inline constexpr std::string_view kShutdownProblemCaption = "Test Render Problem";
// A render test that did not end in time, and one given up for the next file
// (the line on the file given up, and the one the next file's pane starts with).
inline constexpr std::string_view kRenderTimedOut = "The render test did not end in time and was given up.";
inline constexpr std::string_view kRenderGivenUp = "The render test was given up for the next file.";
inline constexpr std::string_view kPreviousTestGivenUp =
    "The render test of the previous file was given up before it ended.";
inline constexpr std::string_view kPreviousTestGivenUpExported =
    "The render test of the previous file was given up before it ended; its export was written without it.";

// The render thread's reports (nRenderState 3, 4, 5); the states the tick
// moves them to are the session's (analysis_state.h).
inline constexpr int kRenderCrashedSeen = 3;
inline constexpr int kRenderFailedSeen = 4;
inline constexpr int kRenderSucceededSeen = 5;

struct PaneLine {
    std::string text;
    Tone tone = Tone::Normal;
};

// What the pane shows when the framework's own test ended in `state`
// (3 crashed, 4 failed, 5 succeeded) with result `hr` and the chain texts.
// A failed test that ran out of time says so after the error.
std::vector<PaneLine> SystemRenderLines(int state, media::HResult hr, std::string_view videoFilters,
                                        std::string_view audioFilters, bool timedOut, const CCodecDataFile& codecs);

}  // namespace zimra
