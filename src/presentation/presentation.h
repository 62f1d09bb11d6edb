// Turning the summary records into boxes, lamps, lines and result fields.
#pragma once

#include "core/report.h"
#include "presentation/presentation_state.h"

namespace zimra {

class CMediaFileReader;
class CCodecDataFile;
class CodecChainSearch;

struct PresentationContext {
    PresentationState& state;
    Report& report;
    CMediaFileReader* reader;  // the open file, for estimates; null once it is closed
    const CCodecDataFile& codecs;
    bool useCodecInfo;                   // codec interaction switched on in the settings
    CodecChainSearch* chains = nullptr;  // the codec inventory's chain search; none yet
};

// Frame rate, size, aspect, play time, bit rate and quality factor, then the
// conversion advice.
void PresentVideo(PresentationContext& ctx);
// Codec type, name and status.
void PresentVideoCodec(PresentationContext& ctx);
// The MPEG-4 and MPEG-2 lamps and fields.
void PresentVideoFlags(PresentationContext& ctx);

// Presented audio stream k (0 to 3): its boxes and the AUDIO_* fields of stream number k.
void PresentAudioInfo(PresentationContext& ctx, MediaStream& stream, int k);
void PresentAudioCodec(PresentationContext& ctx, MediaStream& stream, int k);

}  // namespace zimra
