/*
 * Builds the text of a desktop entry, and checks an entry's text for MIME types. DesktopEntryText
 * has ExecArgument quote the program path first and gives nothing when that fails. Both kinds
 * share the same opening lines, and a Handler adds its own after them.
 */
#include "platform/shell/desktop_entry.h"

#include "core/text_encoding.h"

namespace zimra {

std::optional<std::string> ExecArgument(std::string_view path) {
    if (!IsValidUtf8(path)) return std::nullopt;
    std::string quoted = "\"";
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return std::nullopt;
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The quoting above is read after the string escapes are undone, so each
    // backslash is written twice.
    std::string out;
    // The path /a$b is "/a\$b" after the first pass and "/a\\$b" after this one; a single
    // backslash in the path ends as four.
    for (char c : quoted) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::optional<std::string> DesktopEntryText(DesktopEntryKind kind, std::string_view programPath,
                                            const std::vector<std::string>& mimeTypes) {
    std::optional<std::string> program = ExecArgument(programPath);
    if (!program) return std::nullopt;
    std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.4\n";
    text += "Name=" + std::string(kEntryName) + "\n";
    text += "GenericName=Media File Inspector\n";
    text += "Comment=" + std::string(kEntryComment) + "\n";
    // %F stands outside the quotes as the field code for the files, while a percent sign in the
    // path was doubled and reads as itself.
    text += "Exec=" + *program + " %F\n";
    text += "Icon=" + std::string(kEntryIcon) + "\n";
    text += "Terminal=false\n";
    text += "Categories=AudioVideo;Video;Audio;\n";
    if (kind == DesktopEntryKind::Handler) {
        text += "NoDisplay=true\n";
        if (!mimeTypes.empty()) {
            text += "MimeType=";
            for (const std::string& type : mimeTypes) text += type + ";";
            text += "\n";
        }
    }
    return text;
}

bool EntryListsMimeTypes(std::string_view text) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break takes all the remaining text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        constexpr std::string_view kKey = "MimeType=";
        // "MimeType=" and "MimeType=;;" both count as listing nothing, as a character other than a
        // semicolon must follow.
        if (line.substr(0, kKey.size()) == kKey && line.find_first_not_of(';', kKey.size()) != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace zimra
