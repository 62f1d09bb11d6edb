#include "core/message_sink.h"

#include <cstring>

namespace zimra {

namespace {
std::string Cut(std::string text) {
    if (text.size() > kMaxMessageLength) text.resize(kMaxMessageLength);
    return text;
}
}  // namespace

std::string SystemErrorText(int errorNumber) {
    char buf[256] = {};
    // GNU strerror_r may return a static text instead of filling buf.
    const char* text = strerror_r(errorNumber, buf, sizeof buf);
    return text ? std::string(text) : std::string();
}

void ShowWarning(MessageSink& sink, std::string_view caption, std::string_view text) {
    sink.Show(caption, Cut(std::string(text)), MessageIcon::Warning);
}

void ShowSystemError(MessageSink& sink, std::string_view caption, std::string_view text, int errorNumber) {
    sink.Show(caption, Cut(std::string(text) + SystemErrorText(errorNumber)), MessageIcon::Warning);
}

}  // namespace zimra
