/*
 * Composes registry key paths and instance names as plain text; nothing here reads or writes the
 * registry.
 */
#include "platform/media/media_keys.h"

#include <cstdio>

#include "core/ascii_text.h"

namespace zimra::media {

std::string ClassKey(std::string_view clsidText) { return std::string(kClsidKey) + "\\" + std::string(clsidText); }

std::string InstancesKey(const Guid& category) { return ClassKey(GuidText(category)) + "\\Instance"; }

// Only the low 16 bits of the tag are used: 0x55 gives ":0055".
std::string AcmInstanceName(std::string_view alias, uint32_t tag) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ":%04x", tag & 0xFFFFu);
    return std::string(alias) + suffix;
}

// The colon must follow the alias directly, so "foo2:0055" is not an instance of "foo".
bool IsAcmInstanceOf(std::string_view instanceName, std::string_view alias) {
    return instanceName.size() > alias.size() && instanceName[alias.size()] == ':' &&
           EqualsIgnoreCase(instanceName.substr(0, alias.size()), alias);
}

std::string GuidText(const Guid& guid) { return guid.RegistryText(); }

}  // namespace zimra::media
