// Messages the user must see: a warning box in the desktop program, a line on
// standard error in the console program, a recorder in the tests.
#pragma once

#include <string>
#include <string_view>

namespace zimra {

enum class MessageIcon { Warning, Stop, Information };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Show(std::string_view caption, std::string_view text, MessageIcon icon) = 0;
    // A question with the buttons OK and Cancel; true for OK. A sink with no
    // one to answer shows the text and answers Cancel, which changes nothing.
    virtual bool Ask(std::string_view caption, std::string_view text, MessageIcon icon) {
        Show(caption, text, icon);
        return false;
    }
};

// Messages are cut to this many characters, as the message boxes take them.
inline constexpr size_t kMaxMessageLength = 511;

// A warning with a message of at most 511 characters. A longer message loses
// its middle (most often the middle of a path), not its end.
void ShowWarning(MessageSink& sink, std::string_view caption, std::string_view text);
// The same, followed by `reason`, which is always kept whole: when the two do
// not fit, the middle of `text` gives way.
void ShowWarning(MessageSink& sink, std::string_view caption, std::string_view text, std::string_view reason);
// The same with the system's text for `errorNumber` (an errno value) as the reason.
void ShowSystemError(MessageSink& sink, std::string_view caption, std::string_view text, int errorNumber);
// A question of at most 511 characters, cut as ShowWarning cuts; true for OK.
bool AskOkCancel(MessageSink& sink, std::string_view caption, std::string_view text, MessageIcon icon);
// The system's text for an errno value.
std::string SystemErrorText(int errorNumber);

// `text` cut to at most `limit` bytes by replacing its middle with "...",
// never inside a UTF-8 character.
std::string CutInTheMiddle(std::string_view text, size_t limit);

}  // namespace zimra
