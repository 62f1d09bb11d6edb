// The text of the program's desktop entries (the freedesktop.org Desktop
// Entry format): the visible launcher of the menu and the desktop, and the
// hidden entry through which file managers offer the program for media files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zimra {

inline constexpr std::string_view kEntryName = "Zimra";
inline constexpr std::string_view kEntryComment = "Zimra Codec Inspector";
inline constexpr std::string_view kEntryIcon = "zimra";

enum class DesktopEntryKind {
    Launcher,  // shown in the menu and on the desktop
    Handler,   // NoDisplay: only offered for files, with their MIME types
};

// A path as one argument of an Exec line: in double quotes, with the quote,
// backquote, dollar sign and backslash escaped inside them, percent signs
// doubled, then the backslashes and line breaks escaped once more as the
// format's string values require. Nothing for a text that is not UTF-8 or
// holds control characters: no Exec line can carry it faithfully.
std::optional<std::string> ExecArgument(std::string_view path);

// The entry that starts `programPath` with the files it is given. A
// handler lists `mimeTypes` (already checked MIME type names) on its
// MimeType line, or has none when the list is empty. Nothing when the path
// cannot be an Exec argument.
std::optional<std::string> DesktopEntryText(DesktopEntryKind kind, std::string_view programPath,
                                            const std::vector<std::string>& mimeTypes);

// Whether an entry's text has a MimeType line with at least one type.
bool EntryListsMimeTypes(std::string_view text);

}  // namespace zimra
