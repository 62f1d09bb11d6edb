#include "session/export/export_template.h"

#include <optional>

#include "core/result_fields.h"

namespace zimra {

namespace {

char EscapeValue(char c) {
    switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return c;
    }
}

}  // namespace

std::string ExpandTemplate(std::string_view templ, const CResultFieldTable& fields, size_t limit) {
    if (size_t nul = templ.find('\0'); nul != std::string_view::npos) templ = templ.substr(0, nul);

    std::string out;
    size_t i = 0;
    while (i < templ.size() && out.size() < limit) {
        char c = templ[i];
        if (c == '%') {
            std::optional<int> slot = fields.FindByToken(templ.substr(i));
            std::string_view value = slot ? fields.Value(*slot) : kTokenErrorText;
            out.append(value.substr(0, limit - out.size()));
            // The text up to the next percent sign is the token's name (or
            // whatever a stray percent sign swallowed); a token's closing sign
            // is that next one.
            size_t close = templ.find('%', i + 1);
            if (close == std::string_view::npos) break;
            i = close + 1;
        } else if (c == '\\') {
            if (i + 1 >= templ.size()) break;  // a trailing backslash is dropped
            out += EscapeValue(templ[i + 1]);
            i += 2;
        } else {
            // The template's own line ends are layout; output line ends come
            // only from escapes.
            if (c != '\r' && c != '\n') out += c;
            ++i;
        }
    }
    return out;
}

void FormatCommentFilter::Feed(char byte, std::string& kept) {
    if (atLineStart_ && byte == '#') inComment_ = true;
    atLineStart_ = byte == '\n';
    if (inComment_) {
        if (byte == '\n') inComment_ = false;
        return;
    }
    kept += byte;
}

std::string StripFormatComments(std::string_view bytes) {
    FormatCommentFilter filter;
    std::string kept;
    for (char b : bytes) filter.Feed(b, kept);
    return kept;
}

}  // namespace zimra
