#include "core/result_fields.h"

#include <cstdarg>
#include <cstdio>

#include "core/ascii_text.h"

namespace zimra {

namespace {

// The built-in templates take the tokens up to the first of the later
// stream's fields ("_2"), which is where the per-file row of a spreadsheet ends.
int BuiltinTemplateTokenCount() {
    int n = 0;
    while (n < kResultTokenCount && kResultTokens[static_cast<size_t>(n)].find("_2") == std::string_view::npos) ++n;
    return n;
}

constexpr size_t kNfoNameWidth = 31;

}  // namespace

CResultFieldTable::CResultFieldTable() {
    int count = BuiltinTemplateTokenCount();
    for (int i = 0; i < count; ++i) {
        std::string_view token = kResultTokens[static_cast<size_t>(i)];
        spreadsheet_ += token;
        spreadsheet_ += "\\t";
        std::string name(TokenName(token));
        if (name.size() < kNfoNameWidth) name.resize(kNfoNameWidth, ' ');
        nfo_ += name;
        nfo_ += token;
        nfo_ += "\\r\\n";
    }
    spreadsheet_ += "\\r\\n";
    nfo_ += "\\r\\n";
}

void CResultFieldTable::Clear() {
    for (std::string& s : slots_) s.clear();
}

std::optional<int> CResultFieldTable::FieldSlot(std::string_view name, int stream) const {
    if (stream < 0 || stream > 3) return std::nullopt;
    std::string token = "%";
    token += name;
    if (stream > 0) {
        token += '_';
        token += static_cast<char>('1' + stream);
    }
    token += '%';
    // Every token ends at its second "%". In a text whose only "%" are its
    // first and last characters, the first token it starts with is therefore
    // the first token of its own length that it equals, ignoring case.
    if (name.find('%') == std::string_view::npos) {
        for (size_t i = 0; i < kResultTokens.size(); ++i)
            if (kResultTokens[i].size() == token.size() && StartsWithIgnoreCase(token, kResultTokens[i]))
                return static_cast<int>(i);
        return std::nullopt;
    }
    return FindByToken(token);
}

size_t CResultFieldTable::SetField(std::string_view name, int stream, std::string_view text) {
    std::optional<int> slot = FieldSlot(name, stream);
    if (!slot) return 0;
    std::string& s = slots_[static_cast<size_t>(*slot)];
    s.assign(text.substr(0, kResultValueMax));
    // A value stays a terminated text: anything after a NUL is not part of it.
    if (size_t nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return s.size();
}

size_t CResultFieldTable::FormatField(std::string_view name, int stream, const char* format, ...) {
    if (!FieldSlot(name, stream)) return 0;
    char buf[kResultValueMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return SetField(name, stream, buf);
}

std::optional<int> CResultFieldTable::FindByToken(std::string_view text) const {
    for (size_t i = 0; i < kResultTokens.size(); ++i)
        if (StartsWithIgnoreCase(text, kResultTokens[i])) return static_cast<int>(i);
    return std::nullopt;
}

std::string_view CResultFieldTable::Value(int slot) const {
    if (slot < 0 || slot >= kResultSlotCount) return {};
    return slots_[static_cast<size_t>(slot)];
}

std::string_view CResultFieldTable::Get(std::string_view name, int stream) const {
    std::optional<int> slot = FieldSlot(name, stream);
    return slot ? Value(*slot) : std::string_view{};
}

}  // namespace zimra
