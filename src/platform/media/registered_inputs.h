// What the framework's own rendering honours of the registrations: a factory
// registered as a filter is plugged only while its registered input types
// still take the stream, so that a type the user removed from a filter's
// registration keeps it out, as a filter that is not registered is kept out
// by its rank.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "parsers/codecdb/guid.h"
#include "parsers/codecdb/media_type.h"

typedef struct _GstCaps GstCaps;
typedef struct _GstElementFactory GstElementFactory;

namespace zimra::media {

// The input types registered for a class (all its input pins' types), or
// none when no filter is registered under it.
using RegisteredInputs = std::function<std::optional<std::vector<MediaTypePair>>(const Guid& clsid)>;

// Whether `factory` may be plugged for a stream of `caps`: true when it is
// not registered, or when one of its registered input types takes a type
// the caps map to (a null major type takes every type, a null subtype every
// subtype of its major type).
bool RegistrationTakes(GstElementFactory* factory, const GstCaps* caps, const RegisteredInputs& registered);

}  // namespace zimra::media
