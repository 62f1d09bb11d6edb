#include "platform/media/media_keys.h"

namespace zimra::media {

std::string ClassKey(std::string_view clsidText) { return std::string(kClsidKey) + "\\" + std::string(clsidText); }

std::string InstancesKey(const Guid& category) { return ClassKey(GuidText(category)) + "\\Instance"; }

std::string GuidText(const Guid& guid) { return guid.RegistryText(); }

}  // namespace zimra::media
