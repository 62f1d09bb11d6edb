// The one mapping from GStreamer caps to the media types that filters
// register ({major type, subtype}): used for every pin the registrar writes.
//
// Per caps structure (caps features ignored):
// - raw video: each format to its uncompressed subtype (another format, or
//   none, gives {Video, any}); raw audio of any format is {Audio, PCM};
// - otherwise every fixed row the structure meets, every FourCC (video and
//   image structures) and every WAVE format tag (audio structures) whose
//   caps in the RIFF library meet it;
// - a structure that none of these names gets a type of its own: the major
//   type of its name's prefix and a subtype made from its name.
// ANY caps give {any, any}. Container types ({Stream, Avi} ...) are given
// only on a demuxer's input pins: no decoder or parser may claim a stream
// type, or it would stand for a splitter in the chain search.
//
// The types come without repeats, uncompressed types first, then the fixed
// stream types, the container types, the RIFF codes (FourCCs in priority
// order), and the types of their own last.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "parsers/codecdb/media_type.h"

typedef struct _GstCaps GstCaps;
typedef struct _GstStructure GstStructure;

namespace zimra::media {

enum class PinSide { Input, Output };
enum class FilterRole { Demuxer, Parser, Decoder, Sink, Other };

// Where a type comes from, in the order the types are listed.
enum class TypeOrigin { Uncompressed, StreamRow, ContainerRow, Riff, OwnType };

struct MappedType {
    MediaTypePair type;
    TypeOrigin origin = TypeOrigin::OwnType;
};

// What a pin and a filter keep of the list.
inline constexpr size_t kMaxTypesPerPin = 16;
inline constexpr size_t kMaxPinsPerFilter = 6;

// Needs a started media framework (the RIFF index is built on first use).
std::vector<MappedType> MapCaps(const GstCaps* caps, PinSide side, FilterRole role);

// True for a type that names a compressed stream a decoder or parser may
// take: a fixed stream type or a RIFF code.
bool IsKnownCompressed(const MappedType& type);
// True for a container type.
bool IsContainer(const MappedType& type);

// The subtype given to a caps structure name that nothing else names.
Guid OwnSubtypeOf(std::string_view structureName);

}  // namespace zimra::media
