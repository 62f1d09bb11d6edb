/*
 * Decides from a factory's name, klass and caps whether its registration still admits a stream.
 * RegistrationTakes derives the class identifier, asks the callback for the registered types and
 * maps the caps with the role the klass implies; one match is enough.
 */
#include "platform/media/registered_inputs.h"

#include <gst/gst.h>
#include <string>
#include <string_view>

#include "platform/media/caps_mapping.h"
#include "platform/media/media_guids.h"
#include "platform/media/name_guid.h"

namespace zimra::media {

namespace {

bool Takes(const MediaTypePair& registered, const MediaTypePair& type) {
    // The null types are wildcards on the registered side alone: a stream type with a null subtype
    // is not taken by a registration that names a subtype.
    if (registered.major.IsNull()) return true;
    return registered.major == type.major && (registered.minor.IsNull() || registered.minor == type.minor);
}

// The role the registration mapped the factory's input pins with.
FilterRole RoleOfKlass(std::string_view klass) {
    if (klass.find("Demux") != std::string_view::npos) return FilterRole::Demuxer;
    if (klass.find("Parser") != std::string_view::npos) return FilterRole::Parser;
    if (klass.find("Decoder") != std::string_view::npos) return FilterRole::Decoder;
    return FilterRole::Other;
}

}  // namespace

bool RegistrationTakes(GstElementFactory* factory, const GstCaps* caps, const RegisteredInputs& registered) {
    if (!registered || !factory || !caps) return true;
    const std::string name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    const std::optional<std::vector<MediaTypePair>> inputs = registered(NameBasedGuid(kNamespaceFactory, name));
    // No value means not registered and lets the factory through; an empty list means registered
    // with no types left, and refuses.
    if (!inputs) return true;
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    for (const MappedType& m : MapCaps(caps, PinSide::Input, RoleOfKlass(klass ? klass : "")))
        for (const MediaTypePair& r : *inputs)
            if (Takes(r, m.type)) return true;
    return false;
}

}  // namespace zimra::media
