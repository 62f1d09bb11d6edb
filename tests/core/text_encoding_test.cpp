/*
 * Checks the UTF-8 validator and the conversion that makes text of unknown encoding displayable.
 * The two depend on each other: text that passes as valid UTF-8 is shown unchanged, and other text
 * is read as Windows-1252.
 */
#include "core/text_encoding.h"

#include <gtest/gtest.h>
#include <string>

namespace zimra {
namespace {

using namespace std::literals;

TEST(TextEncoding, Utf8Validity) {
    const struct {
        std::string_view text;
        bool valid;
    } cases[] = {
        {"plain"sv, true},
        {"caf\xC3\xA9"sv, true},
        {"\xE2\x82\xAC"sv, true},       // euro sign
        {"\xF0\x9F\x8E\xAC"sv, true},   // clapper board
        {"caf\xE9"sv, false},           // Windows-1252 e acute
        {"\xC3"sv, false},              // cut sequence
        {"\xC0\xAF"sv, false},          // overlong
        {"\xED\xA0\x80"sv, false},      // surrogate
        {"\xF4\x90\x80\x80"sv, false},  // past U+10FFFF
        {"\x80"sv, false},
        {""sv, true},
        {"a\0b"sv, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
        // Inside longer ASCII text, at every place of an eight-byte run.
        for (size_t before = 0; before <= 9; ++before)
            for (size_t after : {0u, 1u, 7u, 8u, 13u}) {
                // ASCII padding can neither complete nor break a sequence, so the verdict must
                // stay the same wherever the bytes fall. The views carry their length, so the case
                // with an embedded zero byte is tested whole.
                std::string text = std::string(before, 'x') + std::string(c.text) + std::string(after, 'y');
                EXPECT_EQ(IsValidUtf8(text), c.valid) << c.text << " " << before << " " << after;
            }
    }
}

TEST(TextEncoding, DisplayTextFallsBackToWindows1252) {
    EXPECT_EQ(DisplayText("caf\xC3\xA9"sv), "caf\xC3\xA9");
    // A lone E9 byte is no valid UTF-8, so it is converted and comes out as the two bytes of the
    // line above.
    EXPECT_EQ(DisplayText("caf\xE9"sv), "caf\xC3\xA9");
    EXPECT_EQ(DisplayText("\x80 5"sv), "\xE2\x82\xAC 5");
    EXPECT_EQ(DisplayText("\x81"sv), "\xEF\xBF\xBD");  // undefined in Windows-1252
    EXPECT_TRUE(IsValidUtf8(Windows1252ToUtf8("\x93quoted\x94 \xFF\x9F"sv)));
}

}  // namespace
}  // namespace zimra
