// Readable text in JUNK chunks, and the tag lines of INFO chunks.
#include "parsers/riff/riff_tags.h"

#include <gtest/gtest.h>

#include "core/media_file_reader.h"
#include "parsers/riff/riff_fixtures.h"
#include "support/riff_writer.h"

namespace zimra::test {
namespace {

// The length is taken from the view and not from a terminator, so data with zero bytes inside goes
// through whole. Callers keep the string in a named variable while the result is in use.
Bytes AsBytes(std::string_view s) { return Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// The data is a std::string because several rows hold zero bytes, which must be given with an
// explicit length; a plain literal would end at the first one.
struct RunCase {
    const char* name;
    std::string data;
    const char* found;  // nullptr: no run
};

TEST(FindTextRun, NeedsSixDifferingTextCharacters) {
    // Neighbours must differ, not all six characters: a letter may come back later in the run. In
    // "bookkeeper 1.0" each doubled letter restarts the count after its second copy, so the run
    // begins at the p behind "ee". Once six are found a repeat no longer matters, which keeps the
    // "aaaa" of "xyzabcaaaa". Underscore, brackets and full stop count as text, the hyphen and
    // exclamation mark do not.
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
        // The run is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(run.has_value());
        // Comparing the cut-out text checks start and length together, and shows that start is an
        // offset into the data passed in.
        EXPECT_EQ(c.data.substr(run->start, run->length), c.found);
    }
}

TEST(FindTextRun, LooksOnlyWithinItsWindow) {
    // Three letters, "abc", fall inside the window, too few for a run, although the eight in the
    // data would be enough.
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

// Each string stands for one JUNK chunk of the same file.
std::vector<std::string> JunkLines(const std::vector<std::string>& chunks) {
    RecordingSink sink;
    CResultFieldTable fields;
    Report report(sink, fields);
    // One counter goes through all the calls, so the limit holds across chunks; a counter set up
    // inside the loop would allow five texts for each chunk.
    int counter = 0;
    for (const std::string& c : chunks) AddJunkLines(report, AsBytes(c), counter);
    return LineTexts(sink.Lines(Pane::Tags));
}

TEST(AddJunkLines, AtMostFiveTextsPerFile) {
    // Three texts per chunk, so the first chunk gives three lines, the second two, and the third
    // none. The length 23 covers both zero bytes: 10 + 1 + 11 + 1.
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
    AddTagLine(report, "INAM", "Caf\xC3\xA9");               // valid UTF-8 stays
    // 0xE9 would open a longer UTF-8 sequence, but a blank follows, so the text is not valid
    // UTF-8. As Windows-1252, 0x80 is the euro sign, three bytes in UTF-8.
    AddTagLine(report, "IART", "Caf\xE9 \x80 line\nbreak");  // Windows-1252, line break made a blank
    EXPECT_EQ(LineTexts(sink.Lines(Pane::Tags)),
              (std::vector<std::string>{"[INAM]\tCaf\xC3\xA9", "[IART]\tCaf\xC3\xA9 \xE2\x82\xAC line break"}));
    EXPECT_EQ(sink.Lines(Pane::Tags)[0].tone, Tone::Normal);
}

TEST(ChunkText, EndsAtTheFirstZeroByteOrTheChunk) {
    // Eleven bytes with the zero at offset 3, so "def" starts at 4 and "hij" at 8. Offset 11 is
    // just past the end.
    const std::string data = std::string("abc\0def", 7) + "ghij";
    const struct {
        uint64_t pos, size;
        const char* text;
    } cases[] = {
        {0, 11, "abc"},     // the first zero byte ends it
        {4, 7, "defghij"},  // no zero byte: the chunk's size does
        {4, 3, "def"},      // never beyond the chunk
        {8, 100, "hij"},    // nor beyond the data
        {4, 0, ""},        {11, 5, ""}, {5000, 5, ""},
    };
    CMediaFileReader memory;
    ASSERT_TRUE(memory.AttachMemory(AsBytes(data), false));
    for (const auto& c : cases) EXPECT_EQ(ReadChunkText(memory, c.pos, c.size), c.text) << c.pos << " " << c.size;
}

TEST(InfoChunks, NestedInfoListsAndLongTextsAreShownWhole) {
    // Longer than the reader's window: read in pieces, shown whole.
    std::string longText(300'000, 'x');
    // Every thousandth character becomes a marker running from a to z and round again, so a piece
    // lost or read twice while joining changes the text.
    for (size_t i = 0; i < longText.size(); i += 1000) longText[i] = static_cast<char>('a' + i / 1000 % 26);
    // The short text behind the long one shows that reading in pieces does not disturb where the
    // walk goes on.
    ByteVec file = BuildWave(
        WaveFormatEx({}), ByteVec(16, 0),
        {List("INFO", {TextChunk("IART", "Someone"), TextChunk("ICMT", longText), TextChunk("ICOP", "after")})});
    for (ReaderSizes sizes : {ReaderSizes{}, kSmallReader}) {
        SCOPED_TRACE(sizes.window);
        WalkedFile w(file, sizes);
        std::vector<std::string> tags = w.Tags();
        ASSERT_EQ(tags.size(), 3u);
        EXPECT_EQ(tags[0], "[IART]\tSomeone");
        EXPECT_EQ(tags[1], "[ICMT]\t" + longText);
        EXPECT_EQ(tags[2], "[ICOP]\tafter");
    }
}

// A JUNK chunk, then an INFO list whose first text fills the reader's window
// but for 30 bytes, so that the next chunk's header lies at the window's end
// and its data beyond it; then a JUNK chunk of 'A' bytes.
ByteVec InfoAcrossAWindowEnd(size_t leadingJunk, size_t window, const std::string& software) {
    std::vector<ByteVec> chunks;
    // With 0 there is no leading chunk at all, not an empty one, and the INFO list comes first in
    // the RIFF.
    if (leadingJunk) chunks.push_back(Chunk("JUNK", ByteVec(leadingJunk, 0)));
    chunks.push_back(List("INFO", {TextChunk("ISFT", software), TextChunk("INAM", std::string(20, 'n')),
                                   TextChunk("ICMT", std::string(10, 'c'))}));
    // A row of equal letters makes no text run, so this chunk adds no tag line, nor do the zeros
    // of the leading one.
    chunks.push_back(Chunk("JUNK", ByteVec(window * 3, 'A')));
    return Riff("AVI ", chunks);
}

TEST(InfoChunks, TagChunksBeyondTheHeadKeepTheirIdentifiersAndOrder) {
    // The leading chunk moves the INFO list out of the head: 1,200,000 bytes is more than a
    // mebibyte (1,048,576), and 1200 does the same for the small reader.
    const struct {
        const char* name;
        size_t leadingJunk;
        ReaderSizes sizes;
    } cases[] = {
        {"inside the head", 0, {}},
        {"past the first mebibyte", 1'200'000, {}},
        {"past a small head", 1200, kSmallReader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string software(c.sizes.window - 30, 's');
        for (size_t i = 0; i < software.size(); i += 7) software[i] = static_cast<char>('a' + i % 26);
        WalkedFile w(InfoAcrossAWindowEnd(c.leadingJunk, c.sizes.window, software), c.sizes);
        EXPECT_EQ(w.result, 1);
        // One comparison covers identifiers, texts and order, and fails on any extra line from the
        // JUNK chunks.
        EXPECT_EQ(w.Tags(), (std::vector<std::string>{"[ISFT]\t" + software, "[INAM]\t" + std::string(20, 'n'),
                                                      "[ICMT]\t" + std::string(10, 'c')}));
    }
}

}  // namespace
}  // namespace zimra::test
