/*
 * Turns the analysis results into the two media types that a chain search starts from. The
 * container picks the source type, and the stream type comes from the format data for AVI and WAVE
 * or from what was recognised in MPEG data. Whatever no case sets keeps its default, so a missing
 * source makes ProposeAlternatives stop without searching.
 */
#include "rendertest/chain_types.h"

#include "parsers/container/signatures.h"
#include "platform/media/media_guids.h"
#include "presentation/codec_status.h"
#include "presentation/presentation_state.h"
#include "records/stream_values.h"

namespace zimra {

namespace {

constexpr uint16_t kTagMpegLayer12 = 0x0050;
constexpr uint16_t kTagMpegLayer3 = 0x0055;
constexpr uint16_t kTagAac = 0x00FF;
constexpr uint16_t kTagAc3 = 0x2000;

MediaTypePair StreamSource(const Guid& subtype) { return {media::kMajorStream, subtype}; }
MediaTypePair Audio(const Guid& subtype) { return {media::kMajorAudio, subtype}; }
MediaTypePair AudioTag(uint16_t tag) { return Audio(FourccSubtype(tag)); }

// A compression code in file order, letters a to z in upper case.
uint32_t UpperFourcc(const char (&code)[4]) {
    // Reading from the last letter leaves the first in the lowest byte: divx becomes 0x58, 0x5856,
    // 0x585649 and finally 0x58564944. Digits and other bytes pass unchanged.
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) {
        uint8_t c = static_cast<uint8_t>(code[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        n = (n << 8) | c;
    }
    return n;
}

bool Recognised(const MediaStream& s, int source) { return s.Audio[static_cast<size_t>(source)].nSourceKind > 0; }

}  // namespace

ChainTypes VideoChainTypes(const PresentationState& state) {
    ChainTypes t;
    const ContainerRecord& c = state.container;
    // The caller must pass a state that holds a video.
    const VideoStream& v = *state.video;
    if (c.nContainerType == kContainerAvi) {
        t.source = StreamSource(media::kSubtypeAvi);
        // When no codec is needed the compression code is ignored.
        const Guid subtype = state.nVideoCodecStatus == kCodecStatusNotRequired
                                 ? media::kSubtypeRgb8
                                 : FourccSubtype(UpperFourcc(v.summary[kVideoAviMain].fourCC));
        t.stream = {media::kMajorVideo, subtype};
        return t;
    }
    const int version = v.summary[kVideoMpeg].nMpegVer;
    switch (c.nMpegType) {
    case kMpegElementaryVideo:
        // Versions other than MPEG-2 count as MPEG-1 here, while below an unknown version leaves
        // the stream type unset.
        t.source = StreamSource(version == kVersionMpeg2 ? media::kSubtypeMpeg2Video : media::kSubtypeMpeg1Video);
        break;
    case kMpegSystem: t.source = StreamSource(media::kSubtypeMpeg1System); break;
    case kMpegProgram: t.source = StreamSource(media::kSubtypeMpeg2Program); break;
    default: break;
    }
    // With the stream type unset, Search follows a splitter's listed outputs instead of assuming
    // that it gives the stream type.
    if (version == kVersionMpeg1) t.stream = {media::kMajorVideo, media::kSubtypeMpeg1Payload};
    else if (version == kVersionMpeg2) t.stream = {media::kMajorVideo, media::kSubtypeMpeg2Video};
    return t;
}

ChainTypes AudioChainTypes(const PresentationState& state, const MediaStream& stream) {
    ChainTypes t;
    const ContainerRecord& c = state.container;
    if (c.nContainerType == kContainerWave) {
        // The format tag says which decoder the data needs, as in AVI.
        t.source = StreamSource(media::kSubtypeWave);
        t.stream = AudioTag(stream.Audio[kAudioWav].wFormatTag);
        return t;
    }
    if (c.nContainerType == kContainerAvi) {
        t.source = StreamSource(media::kSubtypeAvi);
        const uint16_t tag = stream.Audio[kAudioAvi].wFormatTag;
        // AVI is the one case that pairs the AC-3 subtype with the PES major type; recognised AC-3
        // in MPEG files uses the audio one.
        t.stream = tag == kTagAc3 ? MediaTypePair{media::kMajorMpeg2Pes, media::kSubtypeDolbyAc3} : AudioTag(tag);
        return t;
    }
    switch (c.nMpegType) {
    case kMpegElementaryAudio:
        t.source = StreamSource(media::kSubtypeMpeg1Audio);
        // A starting value: a recognised Layer II changes tag 0x55 to 0x50, while data that is not
        // recognised keeps 0x55.
        t.stream = AudioTag(kTagMpegLayer3);
        break;
    case kMpegSystem: t.source = StreamSource(media::kSubtypeMpeg1System); break;
    case kMpegProgram: t.source = StreamSource(media::kSubtypeMpeg2Program); break;
    default: break;
    }
    // The first recognised kind wins. Recognised MPEG audio with an unknown version or layer sets
    // nothing, and the later kinds are not tried.
    if (Recognised(stream, kAudioMp3)) {
        const AudioSummary& mp3 = stream.Audio[kAudioMp3];
        const bool version =
            mp3.MP3_VER == kVersionMpeg1 || mp3.MP3_VER == kVersionMpeg2 || mp3.MP3_VER == kVersionMpeg25;
        // Layers I and II are not MP3: their decoders take another tag.
        if (version && mp3.MP3_LAYER == kLayer3) t.stream = AudioTag(kTagMpegLayer3);
        else if (version && (mp3.MP3_LAYER == kLayer1 || mp3.MP3_LAYER == kLayer2))
            t.stream = AudioTag(kTagMpegLayer12);
    } else if (Recognised(stream, kAudioAc3)) {
        t.stream = Audio(media::kSubtypeDolbyAc3);
    } else if (Recognised(stream, kAudioDts)) {
        t.stream = Audio(media::kSubtypeDts);
    } else if (Recognised(stream, kAudioAac)) {
        t.stream = AudioTag(kTagAac);
    } else if (IsDvdLpcm(stream)) {
        t.stream = Audio(media::kSubtypeDvdLpcm);
    }
    return t;
}

}  // namespace zimra
