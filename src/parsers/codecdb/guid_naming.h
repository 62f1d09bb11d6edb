// Names for GUIDs: from the [guids] table of the codec data file, by the
// FourCC or format tag a subtype is made from, "{ * }" for the null GUID, or
// the GUID text itself. Also the short display form of a type name and the
// tests for media types that need no codec.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "parsers/codecdb/guid.h"

namespace zimra {

class CCodecDataFile;

// The name of the null GUID, which stands for any type.
inline constexpr std::string_view kAnyTypeName = "{ * }";

// Prefixes removed by StripTypePrefix, tried in this order.
inline constexpr std::array<std::string_view, 7> kTypeNamePrefixes = {
    "MEDIATYPE_", "MEDIASUBTYPE_", "WMMEDIATYPE_", "WMMEDIASUBTYPE_", "WAVE_FORMAT_", "fmt:", "4cc:",
};

// Video subtypes that need no codec: the null GUID, the eight DirectShow RGB
// and overlay subtypes E436EB78 to E436EB7F, and the packed and planar YUV
// FourCC subtypes.
inline constexpr std::array<Guid, 20> kUncompressedVideoSubtypes = {
    kGuidNull,
    GuidConstant("{E436EB7F-524F-11CE-9F53-0020AF0BA770}"),
    FourccSubtype(FourccCode("AYUV")),
    FourccSubtype(FourccCode("IF09")),
    FourccSubtype(FourccCode("IYUV")),
    GuidConstant("{E436EB78-524F-11CE-9F53-0020AF0BA770}"),
    GuidConstant("{E436EB7D-524F-11CE-9F53-0020AF0BA770}"),
    GuidConstant("{E436EB7E-524F-11CE-9F53-0020AF0BA770}"),
    GuidConstant("{E436EB79-524F-11CE-9F53-0020AF0BA770}"),
    GuidConstant("{E436EB7C-524F-11CE-9F53-0020AF0BA770}"),
    GuidConstant("{E436EB7B-524F-11CE-9F53-0020AF0BA770}"),
    GuidConstant("{E436EB7A-524F-11CE-9F53-0020AF0BA770}"),
    FourccSubtype(FourccCode("UYVY")),
    FourccSubtype(FourccCode("Y211")),
    FourccSubtype(FourccCode("Y411")),
    FourccSubtype(FourccCode("Y41P")),
    FourccSubtype(FourccCode("YUY2")),
    FourccSubtype(FourccCode("YV12")),
    FourccSubtype(FourccCode("YVU9")),
    FourccSubtype(FourccCode("YVYU")),
};

// Output size that naming callers usually give: a name is cut to one less.
inline constexpr size_t kGuidNameSize = 256;

struct GuidNameOptions {
    size_t outputSize = kGuidNameSize;  // bytes of the name's output, terminator included
    bool append = false;                // follow a found or made name by a blank and the GUID text
    bool codeForms = false;             // name FourCC and format-tag subtypes by their code
    size_t secondSize = 0;              // bytes of the output for column 2 of the [guids] row; 0: not asked
};

struct GuidName {
    std::string name;
    std::string second;  // column 2 of the matching [guids] row, when asked for and found
    // The FourCC of a FourCC subtype named by its code, letters a to z in upper
    // case; no value in every other case (a caller's FourCC stays as it was).
    std::optional<std::string> fourcc;
};

// Names a GUID text (registry form, either letter case).
GuidName NameGuidText(const CCodecDataFile& codecs, std::string_view guidText, const GuidNameOptions& options);
// Names a GUID through its upper-case registry form.
GuidName NameGuid(const CCodecDataFile& codecs, const Guid& guid, const GuidNameOptions& options);

// The short display form: removes the first prefix of kTypeNamePrefixes the
// text begins with (ignoring letter case); after "4cc:" the rest is put in
// upper case. Only one prefix is removed.
void StripTypePrefix(std::string& text);

bool IsUncompressedVideoType(const Guid& major, const Guid& sub);
bool IsUncompressedAudioType(const Guid& major, const Guid& sub);
// A media type of major type and subtype: uncompressed audio or video; a null
// major type is not enough here.
bool IsUncompressedMediaType(const Guid& major, const Guid& sub);

}  // namespace zimra
