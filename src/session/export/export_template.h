// The export template language: %NAME% tokens stand for result fields,
// backslash escapes for control characters. The same language serves the two
// built-in templates and the user's format files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zimra {

class CResultFieldTable;

// One export's output buffer: this many bytes, one of them the terminator.
inline constexpr size_t kExportBufferSize = 102400;
inline constexpr size_t kExportTextMax = kExportBufferSize - 1;

// What a percent sign that begins no known token becomes.
inline constexpr std::string_view kTokenErrorText = "***ERROR***";

// Expands `templ` with the current field values. The template is a
// terminated text: it ends at its first NUL. The result holds at most `limit`
// characters; what does not fit is dropped.
std::string ExpandTemplate(std::string_view templ, const CResultFieldTable& fields, size_t limit = kExportTextMax);

// Removes the comment lines of a format file while it is read: a "#" at the
// start of the file or directly after a line feed starts a comment, which runs
// up to and including the next line feed. Bytes are fed one at a time.
class FormatCommentFilter {
public:
    // Appends `byte` to `kept` unless it belongs to a comment.
    void Feed(char byte, std::string& kept);

private:
    bool atLineStart_ = true;
    bool inComment_ = false;
};

// The whole filter over a complete text.
std::string StripFormatComments(std::string_view bytes);

}  // namespace zimra
