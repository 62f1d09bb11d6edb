// Play the current file with the program the desktop associates with its
// type. The file is handed over as a URL, never through a command line, and
// only when the analysis recognised it as media and it is no program.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zimra {

class MessageSink;

inline constexpr std::string_view kPlayFailedCaption = "Play Failed";

// Error codes of the platform's "open", and their texts.
enum PlayError : int {
    kPlayFileNotFound = 2,
    kPlayPathNotFound = 3,
    kPlayAccessDenied = 5,
    kPlayOutOfMemory = 8,
    kPlayNoAssociation = 31,
};
// The text of an error code: the first row of the error table with that
// code, "Unknown Error." for a code not in it.
std::string_view PlayErrorText(int code);

// Whether the file may be offered to a player: a container the analysis
// recognised (neither unknown nor empty), not executable and no desktop
// entry.
bool PlayAllowed(const std::string& path, int containerType);

// Opens `path` with `open` (which gives false when no program took it);
// a failure shows "Unable to play file ..." through `messages`. Nothing
// happens for an empty path.
using UrlOpener = std::function<bool(const std::string& path)>;
void PlayFile(const std::string& path, const UrlOpener& open, MessageSink& messages);

// The opener of the desktop: QDesktopServices::openUrl of the file's URL.
bool OpenWithDesktop(const std::string& path);

}  // namespace zimra
