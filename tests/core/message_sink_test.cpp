// Messages cut to the length a message box takes.
#include "core/message_sink.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/text_encoding.h"
#include "support/recording_messages.h"

namespace zimra {
namespace {

using test::RecordingMessages;

TEST(CutInTheMiddle, KeepsBothEndsAndWholeCharacters) {
    // Text that fits the limit comes back unchanged, including text exactly as long as the limit,
    // such as ten bytes for a limit of 10.
    EXPECT_EQ(CutInTheMiddle("short", 10), "short");
    EXPECT_EQ(CutInTheMiddle("0123456789", 10), "0123456789");
    // The mark counts against the limit: 9 less its 3 bytes leaves 6, so three bytes stay from
    // each end. A limit of 2 has no room even for the mark, which is then cut itself.
    EXPECT_EQ(CutInTheMiddle("0123456789ab", 9), "012...9ab");
    EXPECT_EQ(CutInTheMiddle("0123456789ab", 2), "..");
    // Two-byte characters on both sides of the cut are dropped whole.
    const std::string e = "\xC3\xA9";
    std::string text;
    for (int i = 0; i < 20; ++i) text += e;
    // The text is 40 bytes, so limits 4 to 39 all force a cut. The byte budget ends inside a
    // character as often as between two; at limit 4 one byte is left beside the mark, too little
    // for a character, so it has to stay unused.
    for (size_t limit = 4; limit < text.size(); ++limit) {
        std::string cut = CutInTheMiddle(text, limit);
        EXPECT_LE(cut.size(), limit) << limit;
        EXPECT_TRUE(IsValidUtf8(cut)) << limit;
        EXPECT_NE(cut.find("..."), std::string::npos) << limit;
        // Room for a character on each side of the mark.
        if (limit < 3 + 2 * e.size()) continue;
        EXPECT_TRUE(cut.starts_with(e)) << limit;
        EXPECT_TRUE(cut.ends_with(e)) << limit;
    }
}

TEST(ShowSystemError, ALongPathGivesWayToTheReason) {
    // The long run of one letter makes the path far longer than a message may be, and makes the
    // place of the cut recognisable: it has to fall between two p's, not in the introduction or
    // the reason.
    const std::string path = "/" + std::string(2000, 'p') + "/end.avi";
    RecordingMessages messages;
    ShowSystemError(messages, "File Open Failure", "Unable to open file " + path + ":\n\n", ENAMETOOLONG);
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& text = messages.shown[0].text;
    // Equality, not just an upper bound: the path gives up no more than needed. Every character
    // here is one byte, so no space is lost to keeping characters whole.
    EXPECT_EQ(text.size(), kMaxMessageLength);
    EXPECT_TRUE(text.starts_with("Unable to open file /ppp")) << text;
    EXPECT_TRUE(text.ends_with("pp/end.avi:\n\nFile name too long")) << text;
    EXPECT_NE(text.find("p...p"), std::string::npos) << text;

    // A short message is shown whole, and an own reason is kept the same way.
    messages.shown.clear();
    ShowSystemError(messages, "C", "Unable to open file /a:\n\n", ENOENT);
    EXPECT_EQ(messages.shown[0].text, "Unable to open file /a:\n\nNo such file or directory");
    // This reason is given as text instead of an errno value. The list was cleared above, so this
    // message has index 1.
    ShowWarning(messages, "C", "Error writing to export file " + path + ":\n\n", "Left untouched.");
    EXPECT_EQ(messages.shown[1].text.size(), kMaxMessageLength);
    EXPECT_TRUE(messages.shown[1].text.ends_with("/end.avi:\n\nLeft untouched."));
    // Without a separate reason the message itself is cut in the middle, which keeps the file name
    // at its end.
    ShowWarning(messages, "C", path);
    EXPECT_EQ(messages.shown[2].text.size(), kMaxMessageLength);
    EXPECT_TRUE(messages.shown[2].text.ends_with("/end.avi"));
}

// A sink that only shows messages.
class ShowOnly : public MessageSink {
public:
    // Asking is not overridden, so a question put to this sink gets the base class's handling.
    // Caption and text are copied into one string, since views need not outlive the call.
    void Show(std::string_view caption, std::string_view text, MessageIcon) override {
        shown.push_back(std::string(caption) + "|" + std::string(text));
    }
    std::vector<std::string> shown;
};

TEST(AskOkCancel, ASinkWithoutAUserShowsTheQuestionAndAnswersCancel) {
    ShowOnly sink;
    // The question must still reach Show, exactly once, and the result must be false, so nothing
    // goes ahead without a user's consent.
    EXPECT_FALSE(AskOkCancel(sink, "Export Options", "Go on?", MessageIcon::Warning));
    EXPECT_EQ(sink.shown, std::vector<std::string>{"Export Options|Go on?"});
}

TEST(AskOkCancel, TheAnswerComesBackAndALongQuestionKeepsItsEnd) {
    RecordingMessages messages;
    // Answers are used up in order: the first question gets true, the second false.
    messages.answers = {true, false};
    const std::string path = "/" + std::string(2000, 'q') + "/format.txt";
    EXPECT_TRUE(AskOkCancel(messages, "C", path + ": File Not Found.\r\nAsk end.", MessageIcon::Information));
    EXPECT_FALSE(AskOkCancel(messages, "C", "Again?", MessageIcon::Warning));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[0].question);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    // Questions obey the same length limit as plain messages, and the cut spares the text after
    // the path, line break included.
    EXPECT_EQ(messages.shown[0].text.size(), kMaxMessageLength);
    EXPECT_TRUE(messages.shown[0].text.ends_with("/format.txt: File Not Found.\r\nAsk end.")) << messages.shown[0].text;
    EXPECT_EQ(messages.shown[1].text, "Again?");
}

}  // namespace
}  // namespace zimra
