// The audio scans of a RIFF file's gathered streams: MPEG audio and AC-3.
#include "parsers/mpeg/audio_scanners.h"
#include "parsers/mpeg/stream_scanners.h"

namespace zimra {

void ScanGatheredAudio(MediaStream& stream) {
    Bytes data = stream.data.view();
    ScanMpegAudio(data, stream.Audio[kAudioMp3]);
    ScanAc3(data, stream.Audio[kAudioAc3]);
}

}  // namespace zimra
