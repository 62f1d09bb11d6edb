// The media types a proposed chain starts from: the file as a byte stream of
// its container's type (the source type), and the compressed video or audio
// inside it (the stream type), from what the analysis found.
#pragma once

#include <optional>

#include "parsers/codecdb/media_type.h"

namespace zimra {

struct MediaStream;
struct PresentationState;

struct ChainTypes {
    // None for a container that no source type stands for: such a file gets
    // no chain.
    std::optional<MediaTypePair> source;
    // All zero where the file gives no stream type.
    MediaTypePair stream;
};

// The video's types: AVI by the format's compression code (an uncompressed
// video, codec status "No Codec Required", as RGB8), MPEG by its stream kind
// and version.
ChainTypes VideoChainTypes(const PresentationState& state);

// The types of audio stream `stream` of the file: AVI and WAVE by the stream
// format's tag (AC-3 in AVI as an MPEG-2 PES type), MPEG by what the frame
// scanners recognised: Layer III as tag 0x55, Layers I and II as 0x50, AC-3,
// DTS, AAC, DVD linear PCM.
ChainTypes AudioChainTypes(const PresentationState& state, const MediaStream& stream);

}  // namespace zimra
