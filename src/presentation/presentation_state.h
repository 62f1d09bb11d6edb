// The records of one file with what presentation decides about them.
#pragma once

#include "presentation/aspect_convert.h"
#include "records/media_records.h"

namespace zimra {

struct PresentationState : MediaRecords {
    // Codec status of the video and of the selected audio stream.
    int nVideoCodecStatus = 0;
    int nAudioCodecStatus = 0;

    // The conversion advice's input, kept from the last video for the target
    // buttons.
    AspectJob aspectJob;
};

}  // namespace zimra
