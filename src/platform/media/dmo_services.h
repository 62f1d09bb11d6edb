// The DMO services: the DMOs registered under a category and their media
// types, from HKEY_CLASSES_ROOT\DirectShow\MediaObjects. GStreamer has no
// DMOs, so on this platform the categories are empty unless something
// registers one there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "parsers/codecdb/media_type.h"
#include "platform/media/media_result.h"

namespace zimra {
class Registry;
}

namespace zimra::media {

inline constexpr Guid kDmoCategoryVideoDecoder = GuidConstant("{4A69B442-28BE-4991-969C-B500ADF5D8A8}");
inline constexpr Guid kDmoCategoryAudioDecoder = GuidConstant("{57F2DB8B-E6BB-4513-9D43-DCD2A6593125}");
inline constexpr uint32_t kDmoEnumIncludeKeyed = 1;

struct DmoEntry {
    Guid clsid;
    std::string name;
};

class DmoServices {
public:
    explicit DmoServices(Registry& registry) : registry_(registry) {}
    HResult DMOEnum(const Guid& category, uint32_t flags, std::vector<DmoEntry>& out) const;
    // At most `maxInput` / `maxOutput` pairs; the counts given are those kept.
    HResult DMOGetTypes(const Guid& clsid, size_t maxInput, std::vector<MediaTypePair>& inputs, size_t maxOutput,
                        std::vector<MediaTypePair>& outputs) const;

private:
    Registry& registry_;
};

}  // namespace zimra::media
