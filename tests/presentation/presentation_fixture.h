// A presentation context over records filled by the test, and what it showed.
#pragma once

#include <memory>
#include <string>

#include "core/recording_sink.h"
#include "core/report.h"
#include "core/result_fields.h"
#include "parsers/codecdb/codec_data_file.h"
#include "presentation/codec_status.h"
#include "presentation/presentation.h"
#include "session/analysis_state.h"
#include "session/settings.h"

namespace zimra::test {

// A chain search with fixed answers that counts how often it is asked.
class FixedChainSearch : public CodecChainSearch {
public:
    bool InventoryLoaded() const override { return loaded; }
    bool VideoCodecInstalled(const PresentationState&) override {
        ++videoAsked;
        return video;
    }
    bool AudioCodecInstalled(const PresentationState&, const MediaStream&) override {
        ++audioAsked;
        return audio;
    }
    bool loaded = true, video = false, audio = false;
    int videoAsked = 0, audioAsked = 0;
};

struct PresentationFixture {
    PresentationFixture() { settings.UseCodecInfo = 0; }

    PresentationContext Context() { return {state, report, nullptr, codecs, settings.UseCodecInfo != 0, chains}; }

    VideoSummary& Video(int source) { return state.video->summary[static_cast<size_t>(source)]; }
    // A new stream in the next free slot, presented as the next audio stream.
    MediaStream& AddAudio() {
        int k = state.presentedAudioCount;
        state.slots[static_cast<size_t>(k)] = std::make_unique<MediaStream>();
        MediaStream& s = *state.slots[static_cast<size_t>(k)];
        state.presentedAudio[static_cast<size_t>(k)] = &s;
        ++state.presentedAudioCount;
        return s;
    }

    std::string Field(std::string_view name, int stream = 0) const { return std::string(fields.Get(name, stream)); }
    const std::string& BoxText(Box box) const { return sink.BoxText(box); }

    RecordingSink sink;
    CResultFieldTable fields;
    Report report{sink, fields};
    AnalysisState state;
    CCodecDataFile codecs;
    CAppSettings settings;
    CodecChainSearch* chains = nullptr;
};

}  // namespace zimra::test
