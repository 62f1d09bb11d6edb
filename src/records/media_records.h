// What the parsers find in one file: the container facts, the streams in
// their slots and the audio streams chosen for presentation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "records/container_record.h"
#include "records/stream_records.h"
#include "records/stream_store.h"

namespace zimra {

struct SignatureRow;

struct MediaRecords {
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

    // Raised by the integrity assessment for a file with a structural problem.
    bool bBatchStop = false;

    MediaStream* PresentedAudio(int k) const {
        return k >= 0 && k < presentedAudioCount ? presentedAudio[static_cast<size_t>(k)] : nullptr;
    }
};

}  // namespace zimra
