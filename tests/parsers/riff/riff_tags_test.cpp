// Readable text in JUNK chunks, and the tag lines of INFO chunks.
#include "parsers/riff/riff_tags.h"

#include <gtest/gtest.h>

#include "parsers/riff/riff_fixtures.h"
#include "support/riff_writer.h"

namespace zimra::test {
namespace {

Bytes AsBytes(std::string_view s) { return Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

struct RunCase {
    const char* name;
    std::string data;
    const char* found;  // nullptr: no run
};

TEST(FindTextRun, NeedsSixDifferingTextCharacters) {
    const RunCase cases[] = {
        {"leading zeros", std::string("\0\0Encoder 12 (build 3)\0\0", 25), "Encoder 12 (build 3)"},
        {"doubled letters restart the count", "bookkeeper 1.0", "per 1.0"},
        {"twelve equal letters", "aaaaaaaaaaaa", nullptr},
        {"repeats allowed once found", std::string("xyzabcaaaa\0", 11), "xyzabcaaaa"},
        {"all zero", std::string(4096, '\0'), nullptr},
        {"five characters only", "abcde", nullptr},
        {"exactly six", "abcdef", "abcdef"},
        {"non-text characters break runs", "abc-def_ghijk!", "def_ghijk"},
        {"high bytes are not text", "\xE9t\xE9 abcdefg", " abcdefg"},
        {"punctuation counts", "(v1.2)", "(v1.2)"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TextRun> run = FindTextRun(AsBytes(c.data));
        if (!c.found) {
            EXPECT_FALSE(run.has_value());
            continue;
        }
        ASSERT_TRUE(run.has_value());
        EXPECT_EQ(c.data.substr(run->start, run->length), c.found);
    }
}

TEST(FindTextRun, LooksOnlyWithinItsWindow) {
    std::string late(kJunkSearchWindow - 3, '\0');
    late += "abcdefgh";
    EXPECT_FALSE(FindTextRun(AsBytes(late)).has_value());

    std::string straddling(kJunkSearchWindow - 8, '\0');
    straddling += "abcdefghijklmnop";
    std::optional<TextRun> run = FindTextRun(AsBytes(straddling));
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->start, kJunkSearchWindow - 8);
    EXPECT_EQ(run->length, 8u);  // cut at the window's end
}

std::vector<std::string> JunkLines(const std::vector<std::string>& chunks) {
    RecordingSink sink;
    CResultFieldTable fields;
    Report report(sink, fields);
    int counter = 0;
    for (const std::string& c : chunks) AddJunkLines(report, AsBytes(c), counter);
    return LineTexts(sink.Lines(Pane::Tags));
}

TEST(AddJunkLines, AtMostFiveTextsPerFile) {
    std::string three = std::string("first text\0second text\0", 23) + "third text";
    std::vector<std::string> lines = JunkLines({three, three, three});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "[JUNK]\tfirst text");
    EXPECT_EQ(lines[2], "[JUNK]\tthird text");
    EXPECT_EQ(lines[3], "[JUNK]\tfirst text");
    EXPECT_EQ(lines[4], "[JUNK]\tsecond text");
    EXPECT_TRUE(JunkLines({std::string(4096, '\0')}).empty());
}

TEST(AddTagLine, TextsAreShownAsUtf8OrWindows1252) {
    RecordingSink sink;
    CResultFieldTable fields;
    Report report(sink, fields);
    AddTagLine(report, "INAM", "Caf\xC3\xA9");           // valid UTF-8 stays
    AddTagLine(report, "IART", "Caf\xE9 \x80 line\nbreak");  // Windows-1252, line break made a blank
    EXPECT_EQ(LineTexts(sink.Lines(Pane::Tags)),
              (std::vector<std::string>{"[INAM]\tCaf\xC3\xA9", "[IART]\tCaf\xC3\xA9 \xE2\x82\xAC line break"}));
    EXPECT_EQ(sink.Lines(Pane::Tags)[0].tone, Tone::Normal);
}

TEST(ChunkText, EndsAtTheFirstZeroByte) {
    EXPECT_EQ(ChunkText(AsBytes(std::string("abc\0def", 7))), "abc");
    EXPECT_EQ(ChunkText(AsBytes("no zero")), "no zero");
    EXPECT_EQ(ChunkText({}), "");
}

TEST(InfoChunks, NestedInfoListsAndLongTextsInAWaveFile) {
    std::string longText(kMaxTagTextBytes + 500, 'x');
    ByteVec file = BuildWave(WaveFormatEx({}), ByteVec(16, 0),
                             {List("INFO", {TextChunk("IART", "Someone"), TextChunk("ICMT", longText)})});
    WalkedFile w(file);
    std::vector<std::string> tags = w.Tags();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0], "[IART]\tSomeone");
    EXPECT_EQ(tags[1], "[ICMT]\t" + std::string(kMaxTagTextBytes, 'x'));
}

}  // namespace
}  // namespace zimra::test
