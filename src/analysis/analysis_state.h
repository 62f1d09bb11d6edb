// The per-window analysis state: the current file's records and streams.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/container_record.h"
#include "analysis/file_queue.h"
#include "analysis/stream_store.h"
#include "report/aspect_convert.h"
#include "report/stream_records.h"

namespace zimra {

struct SignatureRow;

// Render test states.
enum RenderState : int {
    kRenderIdle = 0, kRenderStarting = 1, kRenderRunning = 2, kRenderCrashed = 6,
    kRenderFailed = 7, kRenderSucceeded = 8,
};

struct AnalysisState {
    std::string ansiPath;        // the current file's path
    int bFileOpened = 0;
    ContainerRecord container;
    std::unique_ptr<VideoStream> video = std::make_unique<VideoStream>();
    StreamSlots slots;
    // Where emptied slots leave their streams and new ones come from.
    StreamStore streams;

    // The audio streams shown by the selector: references into the slots.
    std::array<MediaStream*, 4> presentedAudio{};
    int presentedAudioCount = 0;
    int selectedAudio = 0;

    const SignatureRow* containerRow = nullptr;
    uint32_t cdxaPayloadPos = 0;
    uint32_t cdxaPayloadSize = 0;

    // Codec status of the video and of the selected audio stream.
    int nVideoCodecStatus = 0;
    int nAudioCodecStatus = 0;

    // The conversion advice's input, kept from the last video for the target
    // buttons.
    AspectJob aspectJob;

    int renderState = kRenderIdle;
    int renderErrorCode = 0;
    int bExportPending = 0;

    // AVI stream header parsing flags, reset per file.
    int bLastStrhAudio = 0;
    int bLastStrhRecorded = 0;

    // Raised by the integrity assessment for a file with a structural problem.
    int bBatchStop = 0;

    // The files to analyse and the batch state; they outlive every file.
    FileQueue queue;

    MediaStream* PresentedAudio(int k) const {
        return k >= 0 && k < presentedAudioCount ? presentedAudio[static_cast<size_t>(k)] : nullptr;
    }
};

}  // namespace zimra
