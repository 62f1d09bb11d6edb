#include "app/cli/json_writer.h"

#include <cstdio>

#include "analysis/text_encoding.h"

namespace zimra {

std::string JsonWriter::Quote(std::string_view raw) {
    std::string text = DisplayText(raw);
    std::string out = "\"";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ << ',';
        first_.back() = false;
    }
}

void JsonWriter::Open(char c) {
    BeforeValue();
    out_ << c;
    first_.push_back(true);
}

void JsonWriter::Close(char c) {
    first_.pop_back();
    out_ << c;
}

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    out_ << Quote(key) << ':';
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    out_ << Quote(text);
}

void JsonWriter::Int(long long value) {
    BeforeValue();
    out_ << value;
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ << (value ? "true" : "false");
}

}  // namespace zimra
