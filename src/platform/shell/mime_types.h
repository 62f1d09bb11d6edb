// The MIME types of file-name extensions: the desktop names the files a
// program opens by MIME type, while the codec data file lists extensions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/shell_environment.h"

namespace zimra {

// Whether `text` is a MIME type name: type "/" subtype, each 1 to 127 of the
// characters RFC 6838 allows in a name, starting with a letter or digit.
bool IsMimeTypeName(std::string_view text);

// The texts of the shared-mime-info glob lists (mime/globs2) of the user's
// data folder and of the system's, in that order; folders without one are
// left out.
std::vector<std::string> ReadMimeGlobLists(const ShellEnvironment& env);

// The MIME types of `extensions` (each with its dot, ".avi"), in the order of
// the extensions, each type once. An extension takes the types of the
// highest weight that the first glob list naming "*.ext" gives it (letter
// case ignored, as the glob lists match names), else the types of a built-in
// table of the media kinds this program reads; an extension known to neither
// gives none.
std::vector<std::string> MimeTypesForExtensions(const std::vector<std::string>& extensions,
                                                const std::vector<std::string>& globLists);

}  // namespace zimra
