// Texts found inside media files (tags, JUNK texts, user data) are shown as
// UTF-8 when they are valid UTF-8 and as Windows-1252 otherwise.
#pragma once

#include <string>
#include <string_view>

namespace zimra {

bool IsValidUtf8(std::string_view text);
// The Windows-1252 text converted to UTF-8 (undefined code points become U+FFFD).
std::string Windows1252ToUtf8(std::string_view text);
// UTF-8 as is when valid, otherwise read as Windows-1252.
std::string DisplayText(std::string_view bytes);

}  // namespace zimra
