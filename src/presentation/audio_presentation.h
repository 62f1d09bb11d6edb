// Pieces of the audio presentation that are worth using on their own.
#pragma once

#include <string>
#include <string_view>

namespace zimra {

class CCodecDataFile;

struct FormatTagNameResult {
    std::string text;  // "(name)", "(name, note)" or "(unknown)"
    int row = 0;       // the format-tag row, 0 when not found
};

// Names a format tag written as "0x%04x" from the codec data file; a
// "WAVE_FORMAT_" name loses that prefix and is shown in lower case.
FormatTagNameResult FormatTagName(const CCodecDataFile& codecs, std::string_view tagText);

}  // namespace zimra
