/*
 * Turns the end state of a render test into coloured pane lines, using its arguments alone. A
 * crash gives one line, a failure gives the described error and a timeout note if it applies, and
 * a success gives the filter chains that are not empty. A state outside these three gives no
 * lines.
 */
#include "rendertest/render_texts.h"

#include "parsers/codecdb/codec_data_file.h"

namespace zimra {

namespace {
constexpr size_t kResultTextSize = 256;
}

std::vector<PaneLine> SystemRenderLines(int state, media::HResult hr, std::string_view videoFilters,
                                        std::string_view audioFilters, bool timedOut, const CCodecDataFile& codecs) {
    std::vector<PaneLine> lines;
    if (state == kRenderCrashedSeen) {
        lines.push_back({std::string(kRenderCrashedText), Tone::Bad});
    } else if (state == kRenderFailedSeen) {
        lines.push_back({std::string(kRenderFailedText), Tone::Bad});
        lines.push_back({codecs.DescribeResultCode(static_cast<uint32_t>(hr), kResultTextSize), Tone::Bad});
        if (timedOut) lines.push_back({std::string(kRenderTimedOut), Tone::Bad});
    } else if (state == kRenderSucceededSeen) {
        // A success code other than kSOk counts as partial, and the chain texts are then left out
        // even if they were passed in.
        if (hr != media::kSOk) {
            lines.push_back({std::string(kRenderPartialFailure), Tone::Bad});
        } else {
            lines.push_back({std::string(kRenderOkFilters), Tone::Good});
            if (!videoFilters.empty())
                lines.push_back({std::string(kVideoPrefix) + std::string(videoFilters), Tone::Good});
            if (!audioFilters.empty())
                lines.push_back({std::string(kAudioPrefix) + std::string(audioFilters), Tone::Good});
        }
    }
    return lines;
}

}  // namespace zimra
