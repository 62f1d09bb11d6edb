/*
 * Checks the JSON text that JsonWriter produces, both for single quoted strings and for what
 * reaches the output stream as nested values are opened and closed.
 */
#include "app/cli/json_writer.h"

#include <gtest/gtest.h>
#include <sstream>

namespace zimra {
namespace {

using namespace std::literals;

TEST(JsonWriter, QuotesEveryStringAsValidJson) {
    const struct {
        // The views carry their own length, and the sv suffix on the raw text with a NUL keeps
        // that byte and the x after it; a plain literal would end at the NUL.
        std::string_view raw;
        std::string_view quoted;
    } cases[] = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t", "\"\\n\\r\\t\""},
        {"\x01\x1f\x7f"sv, "\"\\u0001\\u001f\\u007f\""},
        {"\0x"sv, "\"\\u0000x\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},                // UTF-8 stays as it is
        {"caf\xE9 \x80", "\"caf\xC3\xA9 \xE2\x82\xAC\""},  // otherwise Windows-1252
        {"\"end", "\"\\\"end\""},
        {"end\\", "\"end\\\\\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonWriter::Quote(c.raw), c.quoted) << c.raw;
}

TEST(JsonWriter, WritesEachArrayElementWhenItIsWhole) {
    std::ostringstream out;
    {
        JsonWriter w(out);
        w.BeginArray();
        w.BeginObject();
        w.Key("n");
        w.Int(-42);
        w.Key("list");
        w.BeginArray();
        w.Bool(true);
        w.Bool(false);
        w.String("x");
        w.EndArray();
        // Even the opening bracket is held back. Closing the inner array releases nothing; only
        // the end of the outer array's element does.
        EXPECT_EQ(out.str(), "");  // the element is not whole yet
        w.EndObject();
        EXPECT_EQ(out.str(), "[{\"n\":-42,\"list\":[true,false,\"x\"]}");
        w.BeginObject();
        w.EndObject();
        w.EndArray();
        EXPECT_EQ(out.str(), "[{\"n\":-42,\"list\":[true,false,\"x\"]},{}]");
    }
    std::ostringstream scalar;
    JsonWriter s(scalar);
    // The largest 64-bit value would lose digits if it passed through a double.
    s.Int(9223372036854775807LL);
    EXPECT_EQ(scalar.str(), "9223372036854775807");
}

}  // namespace
}  // namespace zimra
