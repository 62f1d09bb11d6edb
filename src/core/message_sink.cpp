/*
 * Fits messages to the length limit and hands them to the caller's sink. Long text loses its
 * middle in CutInTheMiddle, and the finished string leaves through a single Show or Ask call. A
 * system error travels as a warning whose reason is the errno text. No state is kept between
 * calls.
 */
#include "core/message_sink.h"

#include <cstring>

namespace zimra {

namespace {

constexpr std::string_view kCutMark = "...";
// A UTF-8 character has at most three continuation bytes.
constexpr size_t kMaxContinuation = 3;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string CutInTheMiddle(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // With no room for text beside the mark, the result is the mark itself cut to fit: a limit of
    // 2 gives "..".
    if (limit <= kCutMark.size()) return std::string(kCutMark.substr(0, limit));
    const size_t room = limit - kCutMark.size();
    size_t head = room / 2;
    // A limit of 511 leaves a room of 508, so the first and last 254 bytes stay; an odd room gives
    // its spare byte to the tail.
    size_t tail = text.size() - (room - head);
    // Cut before a character's first byte, never inside it.
    for (size_t k = 0; k < kMaxContinuation && head > 0 && IsContinuation(text[head]); ++k) --head;
    // The tail start moves forward as the head end moved back, so both steps can only shorten the
    // result and the limit still holds.
    for (size_t k = 0; k < kMaxContinuation && tail < text.size() && IsContinuation(text[tail]); ++k) ++tail;
    std::string out(text.substr(0, head));
    out += kCutMark;
    out += text.substr(tail);
    return out;
}

std::string SystemErrorText(int errorNumber) {
    char buf[256] = {};
    // GNU strerror_r may return a static text instead of filling buf.
    const char* text = strerror_r(errorNumber, buf, sizeof buf);
    return text ? std::string(text) : std::string();
}

void ShowWarning(MessageSink& sink, std::string_view caption, std::string_view text) {
    sink.Show(caption, CutInTheMiddle(text, kMaxMessageLength), MessageIcon::Warning);
}

void ShowWarning(MessageSink& sink, std::string_view caption, std::string_view text, std::string_view reason) {
    std::string message;
    // Passing this test leaves `text` a limit above the mark's 3 bytes, so part of it can survive
    // beside the reason.
    if (reason.size() + kCutMark.size() < kMaxMessageLength) {
        message = CutInTheMiddle(text, kMaxMessageLength - reason.size());
        message += reason;
    } else {
        message = CutInTheMiddle(std::string(text) + std::string(reason), kMaxMessageLength);
    }
    sink.Show(caption, message, MessageIcon::Warning);
}

bool AskOkCancel(MessageSink& sink, std::string_view caption, std::string_view text, MessageIcon icon) {
    return sink.Ask(caption, CutInTheMiddle(text, kMaxMessageLength), icon);
}

void ShowSystemError(MessageSink& sink, std::string_view caption, std::string_view text, int errorNumber) {
    ShowWarning(sink, caption, text, SystemErrorText(errorNumber));
}

}  // namespace zimra
