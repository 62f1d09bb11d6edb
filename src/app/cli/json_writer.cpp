#include "app/cli/json_writer.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "core/text_encoding.h"

namespace zimra {

namespace {

// The characters a JSON string holds escaped: the controls, DEL, the quote
// and the backslash.
constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<size_t>(c)] = true;
    t[0x7F] = t['"'] = t['\\'] = true;
    return t;
}();

// Appends the UTF-8 text with the characters JSON does not allow in a string
// escaped; runs of plain characters go in whole.
void AppendEscaped(std::string& out, std::string_view text) {
    size_t plain = 0;  // start of the run not yet appended
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!kEscaped[c]) continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
    }
    out.append(text, plain, text.size() - plain);
}

void AppendQuoted(std::string& out, std::string_view raw) {
    out += '"';
    if (IsValidUtf8(raw)) AppendEscaped(out, raw);
    else AppendEscaped(out, Windows1252ToUtf8(raw));
    out += '"';
}

}  // namespace

JsonWriter::~JsonWriter() { Flush(); }

std::string JsonWriter::Quote(std::string_view raw) {
    std::string out;
    AppendQuoted(out, raw);
    return out;
}

void JsonWriter::Flush() {
    if (buffer_.empty()) return;
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) buffer_ += ',';
        first_.back() = false;
    }
}

void JsonWriter::Open(char c) {
    BeforeValue();
    buffer_ += c;
    first_.push_back(true);
}

void JsonWriter::Close(char c) {
    first_.pop_back();
    buffer_ += c;
    // A whole top-level value, or a whole element of a top-level array, goes out.
    if (first_.size() <= 1) Flush();
}

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    AppendQuoted(buffer_, key);
    buffer_ += ':';
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    AppendQuoted(buffer_, text);
    if (first_.empty()) Flush();
}

void JsonWriter::Int(long long value) {
    BeforeValue();
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;  // 24 characters hold every long long
    buffer_.append(digits, static_cast<size_t>(end - digits));
    if (first_.empty()) Flush();
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    buffer_ += value ? "true" : "false";
    if (first_.empty()) Flush();
}

}  // namespace zimra
