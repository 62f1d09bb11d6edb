/*
 * Checks how data file text becomes five tables of four-column rows, and how those tables are
 * searched. Most tests build a text from DataFileSections, change one section, load it with
 * LoadFromText and then read rows or call the lookups. Data rows count from 1 in file order, and
 * row 0 is the "<unknown>" row that a failed lookup leads to. A parse stops at the first error but
 * keeps what it has stored, so row counts are checked after failed loads too. Sink messages are
 * checked as well, because a bad size produces one and a parse error does not.
 */
#include "parsers/codecdb/codec_data_file.h"

#include <functional>
#include <gtest/gtest.h>

#include "parsers/codecdb/data_file_builder.h"

namespace zimra {
namespace {

using test::DataFileSections;
using test::DataRow;
using test::NumberedVideoRows;
using test::RecordingMessages;

// One text and what loading it should give. The text is a function so that it is built when its
// case runs, and check may be null when the result and the row count say enough.
struct ParseCase {
    const char* what;
    std::function<std::string()> text;
    bool loads;
    int videoRows;  // expected [video codecs] data rows after the attempt
    std::function<void(const CCodecDataFile&)> check;
};

// Starts from the reference sections, lets the case change them, and joins them with their headers
// in the order the loader needs.
std::string WithSections(const std::function<void(DataFileSections&)>& edit) {
    DataFileSections s;
    edit(s);
    return s.Text();
}

// Columns are numbered from 1 and the array from 0, hence the shift by one.
void ExpectVideo(const CCodecDataFile& f, int row, std::array<std::string_view, 4> cols) {
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(f.VideoRow(row).Column(c), cols[static_cast<size_t>(c - 1)]) << "column " << c;
}

// The row limit cases fix the size of a table: 399 data rows load, while a 400th fails the load
// and leaves 399 stored. A full table must be followed directly by the next bracket line, so even
// a comment after row 399 fails. NumberedVideoRows starts at V000, which puts V398 in row 399.
TEST(CodecDataFileParse, SectionsRowsAndComments) {
    const ParseCase cases[] = {
        {"the reference file", [] { return DataFileSections{}.Text(); }, true, 1,
         [](const CCodecDataFile& f) {
             ExpectVideo(f, 1, {"DIVX", "DivX MPEG-4", "DivX, Inc.", ""});
             EXPECT_EQ(f.DataRowCount(CodecTable::FileNameExtensions), 1);
         }},
        {"missing [filename ext]",
         [] {
             std::string t = DataFileSections{}.Text();
             // Cutting at the last header leaves four complete sections, so the load fails only
             // after the video row has been stored.
             return t.substr(0, t.find("[filename ext]"));
         },
         false, 1, nullptr},
        {"[audio codecs] before [video codecs]",
         [] {
             // The video header is still found behind the audio section, which gives the one video
             // row. The search goes forward only, so the audio header that lies before it is then
             // missed.
             DataFileSections s;
             return "[audio codecs]\r\n" + s.audio + "[video codecs]\r\n" + s.video + "[vfw messages]\r\n" +
                    s.messages + "[guids]\r\n" + s.guids + "[filename ext]\r\n" + s.extensions;
         },
         false, 1, nullptr},
        {"header letter case differs",
         [] {
             std::string t = DataFileSections{}.Text();
             // The 7 is the length of "[guids]". Headers are matched with their letter case,
             // unlike the video and GUID keys in the lookups.
             return t.replace(t.find("[guids]"), 7, "[GUIDS]");
         },
         false, 1, nullptr},
        {"unknown bracketed section skipped",
         [] {
             // The added bracket line ends the video section, so the NOTE row after it is skipped
             // on the way to the audio header and does not enter the video table.
             return WithSections(
                 [](DataFileSections& s) { s.video += "[notes]\r\n" + DataRow("NOTE", "not a codec", "nobody"); });
         },
         true, 1, [](const CCodecDataFile& f) { EXPECT_EQ(f.FindVideoCodecRow("NOTE"), 0); }},
        {"bracket line ends a section whatever follows it",
         [] { return WithSections([](DataFileSections& s) { s.video += "[anything at all\r\n"; }); }, true, 1, nullptr},
        {"a row with two TABs",
         [] { return WithSections([](DataFileSections& s) { s.video += "MP42\tname\tvendor\r\n"; }); }, false, 1,
         nullptr},
        {"a row with one TAB", [] { return WithSections([](DataFileSections& s) { s.video += "MP42\tname\r\n"; }); },
         false, 1, nullptr},
        {"a fifth column",
         [] { return WithSections([](DataFileSections& s) { s.video += "MP42\tname\tvendor\tnote\textra\r\n"; }); },
         false, 1, nullptr},
        {"399 rows", [] { return WithSections([](DataFileSections& s) { s.video = NumberedVideoRows(399); }); }, true,
         399, [](const CCodecDataFile& f) { EXPECT_EQ(f.FindVideoCodecRow("V398"), 399); }},
        {"400 rows", [] { return WithSections([](DataFileSections& s) { s.video = NumberedVideoRows(400); }); }, false,
         399, nullptr},
        {"399 rows then a comment line",
         [] { return WithSections([](DataFileSections& s) { s.video = NumberedVideoRows(399) + "# end\r\n"; }); },
         false, 399, nullptr},
        {"comment and blank lines between rows",
         [] {
             return WithSections([](DataFileSections& s) {
                 // Lines starting with #, @, a TAB or a blank and empty lines are not counted, so
                 // XVID is row 2. A lone LF is also accepted here between rows.
                 s.video = "# hash\r\n@ at\r\n\tTAB\r\n space\r\n\r\n\n" + s.video + "# between\r\n" +
                           DataRow("XVID", "Xvid", "Xvid team") + "# directly before the next header\r\n";
             });
         },
         true, 2, [](const CCodecDataFile& f) { EXPECT_EQ(f.FindVideoCodecRow("XVID"), 2); }},
        {"LF-only line ends",
         [] {
             std::string t = DataFileSections{}.Text();
             std::string lf;
             for (char c : t)
                 if (c != '\r') lf += c;
             // With each CR removed not even the first section is read, so the video count is 0
             // and not 1.
             return lf;
         },
         false, 0, nullptr},
        {"last row without CR LF",
         [] { return WithSections([](DataFileSections& s) { s.extensions = DataRow(".avi") + ".mpg\t\t\t"; }); }, true,
         1, [](const CCodecDataFile& f) { EXPECT_EQ(f.DataRowCount(CodecTable::FileNameExtensions), 2); }},
        {"last row cut off before its fourth column",
         [] { return WithSections([](DataFileSections& s) { s.extensions = DataRow(".avi") + ".mpg\t"; }); }, false, 1,
         nullptr},
        {"header with no line end after it",
         [] {
             std::string t = DataFileSections{}.Text();
             // The 14 is the length of "[filename ext]", so the text ends right at the closing
             // bracket. The header is present but does not count without its line end.
             return t.substr(0, t.find("[filename ext]") + 14);
         },
         false, 1, nullptr},
        {"text before the first header is ignored",
         [] { return "anything\tat all\r\n[\r\n#\r\n" + DataFileSections{}.Text(); }, true, 1, nullptr},
        {"blanks inside and at the end of columns are kept",
         [] {
             // Blanks belong to the column text, so a key or a name is stored exactly as written,
             // and a fourth column of one blank is not empty.
             return WithSections([](DataFileSections& s) { s.video = DataRow("DIV X ", " name ", "vendor  ", " "); });
         },
         true, 1,
         [](const CCodecDataFile& f) {
             ExpectVideo(f, 1, {"DIV X ", " name ", "vendor  ", " "});
         }},
        {"spaces after a data row are passed over",
         [] {
             // Blanks straight after a data row's line end are skipped and the XVID row behind
             // them counts. This differs from the earlier case, where a line starting with a blank
             // among comment lines is ignored as a whole.
             return WithSections([](DataFileSections& s) { s.video += "   " + DataRow("XVID", "Xvid", "Xvid team"); });
         },
         true, 2,
         [](const CCodecDataFile& f) {
             ExpectVideo(f, 2, {"XVID", "Xvid", "Xvid team", ""});
         }},
        {"tables before a failing section stay filled",
         [] { return WithSections([](DataFileSections& s) { s.guids += "{bad}\tonly one TAB\r\n"; }); }, false, 1,
         [](const CCodecDataFile& f) {
             // The tables are filled in file order. The error in [guids] comes after video and
             // audio, whose rows stay usable, and before the extensions, which do not even get a
             // row 0.
             EXPECT_EQ(f.FindVideoCodecRow("DIVX"), 1);
             EXPECT_EQ(f.FindAudioFormatRow("0x0055"), 1);
             EXPECT_FALSE(f.HasRow(CodecTable::FileNameExtensions, 0));
         }},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own object and recorder, so rows and messages cannot carry over.
        CCodecDataFile file;
        RecordingMessages messages;
        EXPECT_EQ(file.LoadFromText(c.text(), messages, "test.dat"), c.loads);
        EXPECT_TRUE(messages.shown.empty()) << "a parse failure has no message of its own";
        // Checked for failing cases too, as it shows how far the parse got.
        EXPECT_EQ(file.DataRowCount(CodecTable::VideoCodecs), c.videoRows);
        if (c.check) c.check(file);
    }
}

TEST(CodecDataFileParse, RowZeroReadsUnknownAfterLoad) {
    CCodecDataFile file;
    // Row 0 is empty until a load fills it, so "<unknown>" appears only afterwards.
    EXPECT_EQ(file.VideoRow(0).Column(2), "");
    RecordingMessages messages;
    ASSERT_TRUE(file.LoadFromText(DataFileSections{}.Text(), messages, "test.dat"));
    for (CodecTable t : {CodecTable::VideoCodecs, CodecTable::AudioCodecs, CodecTable::VfwMessages, CodecTable::Guids,
                         CodecTable::FileNameExtensions})
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(file.Row(t, 0).Column(c), "<unknown>");
    EXPECT_EQ(file.VideoRow(2).Column(1), "") << "a row after the last data row holds nothing";
    // Row numbers outside the table, here -1 and 400, give an empty row, so the caller needs no
    // range check before reading a column.
    EXPECT_EQ(file.VideoRow(-1).Column(1), "");
    EXPECT_EQ(file.VideoRow(400).Column(1), "");
}

// Separates a bad size from bad content. A text of 1 byte has a valid size and fails later for
// lack of headers, so it shows no message, while 0 and kMaxFileSize + 1 do.
TEST(CodecDataFileParse, TextSizeLimits) {
    const struct {
        size_t size;
        bool loads;
    } cases[] = {
        {0, false}, {1, false}, {CCodecDataFile::kMaxFileSize, true}, {CCodecDataFile::kMaxFileSize + 1, false}};
    const std::string body = DataFileSections{}.Text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Padding goes before the first header, where text is ignored.
        std::string text =
            c.size >= body.size() ? std::string(c.size - body.size(), 'x') + body : std::string(c.size, 'x');
        CCodecDataFile file;
        RecordingMessages messages;
        EXPECT_EQ(file.LoadFromText(text, messages, "here/Zimra25.dat"), c.loads);
        bool sizeMessage = c.size == 0 || c.size > CCodecDataFile::kMaxFileSize;
        ASSERT_EQ(messages.shown.size(), sizeMessage ? 1u : 0u);
        if (sizeMessage) {
            EXPECT_EQ(messages.shown[0].caption, "Load Data");
            // The name passed to LoadFromText appears in the message unchanged, directory
            // included.
            EXPECT_EQ(messages.shown[0].text, "Invalid Data file: here/Zimra25.dat");
            EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        }
    }
}

// Tables with deliberate near-duplicates, so that a row number shows which comparison rule was
// used. Expected numbers count rows in the order SetUp adds them, so a new row belongs at the end
// of its table.
class CodecDataFileLookups : public ::testing::Test {
protected:
    void SetUp() override {
        DataFileSections s;
        // The keys cover one longer than four characters, one of three, and a second DIVX in lower
        // case that the first one hides.
        s.video = DataRow("DIVX", "DivX 4", "DivX, Inc.") + DataRow("XVID and a note", "Xvid", "Xvid team") +
                  DataRow("MP4", "three characters", "") + DataRow("divx", "second DivX row", "") +
                  DataRow("YUY2", "YUV 4:2:2", "*Uncompressed");
        // Rows 1 and 4 differ only in the case of the X. A comparison that ignored case would
        // return row 1 for both.
        s.audio = DataRow("0X0055", "written with upper-case X", "") + DataRow("0x00FF", "upper-case digits", "") +
                  DataRow("0x0001", "WAVE_FORMAT_PCM", "PCM") + DataRow("0x0055", "WAVE_FORMAT_MPEGLAYER3", "MP3");
        s.messages = DataRow("0x80040217", "Cannot connect") + DataRow("0X8004025A", "Written in upper case");
        s.guids = DataRow("{E436EB83-524F-11CE-9F53-0020AF0BA770}", "major type", "MEDIATYPE_Stream", "note");
        // Mixes names that pass the extension filter with ones that break a single rule each, such
        // as a missing dot, a slash, a line feed or a blank at the end.
        s.extensions = DataRow(".avi") + DataRow(".MPG") + DataRow("avi") + DataRow(".a/b") + DataRow(".x\ny") +
                       DataRow(".abcdefghijklmnop") + DataRow(".abcdefghijklmno") + DataRow(".") + DataRow(".mp4 ") +
                       DataRow(".mp4");
        ASSERT_TRUE(file.LoadFromText(s.Text(), messages, "test.dat"));
    }
    // Columns and extension lists are string views, so the file object has to outlive the results
    // the tests hold.
    CCodecDataFile file;
    RecordingMessages messages;
};

// At most four characters count on either side, so "XVIDX" finds "XVID and a note". A shorter key
// must end at the same place: "MP4" finds row 3, but "MP4V", "MP4 " and "XVI" find nothing. The
// first match wins, so "divx" gives row 1 and not row 4.
TEST_F(CodecDataFileLookups, VideoMatchesFirstFourCharactersIgnoringCase) {
    const struct {
        std::string key;
        int row;
    } cases[] = {
        {"DIVX", 1}, {"divx", 1}, {"DivX", 1}, {"xvid", 2}, {"XVIDX", 2}, {"XVI", 0},  {"MP4", 3},
        {"mp4", 3},  {"MP4V", 0}, {"MP4 ", 0}, {"", 0},     {"ABCD", 0},  {"yuy2", 5}, {std::string("DI\0X", 4), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(file.FindVideoCodecRow(c.key), c.row) << c.key;
    // A failed lookup returns 0, which can be used directly as a row number and reads as
    // "<unknown>".
    EXPECT_EQ(file.VideoRow(file.FindVideoCodecRow("none")).Column(2), "<unknown>");
}

// Neither case nor length is forgiven: "0x00ff" misses the row "0x00FF", and both "0x001" and
// "0x00011" miss "0x0001".
TEST_F(CodecDataFileLookups, AudioKeyIsComparedExactly) {
    const struct {
        const char* key;
        int row;
    } cases[] = {{"0x0055", 4}, {"0X0055", 1}, {"0x00ff", 0}, {"0x00FF", 2},
                 {"0x0001", 3}, {"0x001", 0},  {"0x00011", 0}};
    for (const auto& c : cases) EXPECT_EQ(file.FindAudioFormatRow(c.key), c.row) << c.key;
}

// Unlike the video keys, the full length counts, so one digit fewer or a blank at the end means no
// match.
TEST_F(CodecDataFileLookups, GuidMatchesWholeTextIgnoringCase) {
    const struct {
        const char* key;
        int row;
    } cases[] = {
        {"{E436EB83-524F-11CE-9F53-0020AF0BA770}", 1}, {"{e436eb83-524f-11ce-9f53-0020af0ba770}", 1},
        {"{E436EB83-524F-11CE-9F53-0020AF0BA77}", 0},  {"{E436EB83-524F-11CE-9F53-0020AF0BA770} ", 0},
        {"{E436EB84-524F-11CE-9F53-0020AF0BA770}", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(file.FindGuidRow(c.key), c.row) << c.key;
    EXPECT_EQ(file.GuidRow(1).Column(3), "MEDIATYPE_Stream");
    EXPECT_EQ(file.GuidRow(1).Column(4), "note");
}

// The size includes a terminating NUL, so at most size - 1 characters come back. The code is
// shortened first to leave room for the colon and blank: size 10 leaves 9 characters, 7 of the
// code and then ": ". Size 20 leaves 19, which is 12 for the code and separator and 7 for "Cannot
// ". The code is written in lower case, yet it finds the row "0X8004025A", so case is ignored in
// this search.
TEST_F(CodecDataFileLookups, DescribeResultCodeCutsToOutputSize) {
    const struct {
        uint32_t code;
        size_t size;
        const char* text;
    } cases[] = {
        {0x80040217, 256, "0x80040217: Cannot connect"},
        {0x8004025A, 256, "0x8004025a: Written in upper case"},
        {0x80004005, 256, "0x80004005: [unknown]"},
        {0x00000001, 256, "0x00000001: [unknown]"},
        {0x80040217, 20, "0x80040217: Cannot "},
        {0x80040217, 13, "0x80040217: "},
        {0x80040217, 10, "0x80040: "},
        {0x80040217, 5, "0x: "},
        {0x80040217, 3, ": "},
        {0x80040217, 2, ":"},
        {0x80040217, 1, ""},
        {0x80040217, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(file.DescribeResultCode(c.code, c.size), c.text) << c.size;
}

TEST_F(CodecDataFileLookups, ExtensionsPassOnOnlyPlainDotNames) {
    std::vector<std::string_view> ext = file.FileNameExtensions();
    // File order and letter case are kept. The longest accepted name is 16 characters with its
    // dot, so the one ending in "o" passes and the one ending in "p" is dropped, as is a dot
    // alone.
    std::vector<std::string_view> expected = {".avi", ".MPG", ".abcdefghijklmno", ".mp4"};
    EXPECT_EQ(ext, expected);
}

// Lookups on an object that was never loaded behave like failed ones. DescribeResultCode still
// writes the code and adds "[unknown]".
TEST(CodecDataFileLookupsBeforeLoad, FindNothing) {
    CCodecDataFile file;
    EXPECT_EQ(file.FindVideoCodecRow("DIVX"), 0);
    EXPECT_EQ(file.FindAudioFormatRow("0x0055"), 0);
    EXPECT_EQ(file.FindGuidRow("{E436EB83-524F-11CE-9F53-0020AF0BA770}"), 0);
    EXPECT_EQ(file.DescribeResultCode(0x80040217, 64), "0x80040217: [unknown]");
    EXPECT_TRUE(file.FileNameExtensions().empty());
}

TEST(CodecDataFileLookupsEnd, ExtensionListStopsAtFirstEmptyText) {
    // A NUL at the start of a column reads as an empty text.
    DataFileSections s;
    // The length 3 is given because the NUL would otherwise end the literal at once. The empty
    // text ends the list, so ".mpg" is missing, whereas a name that merely breaks a rule is
    // skipped and the list goes on.
    s.extensions = DataRow(".avi") + DataRow(std::string("\0.x", 3)) + DataRow(".mpg");
    CCodecDataFile file;
    RecordingMessages messages;
    ASSERT_TRUE(file.LoadFromText(s.Text(), messages, "test.dat"));
    EXPECT_EQ(file.FileNameExtensions(), std::vector<std::string_view>{".avi"});
}

TEST(CodecDataFileMove, ViewsSurviveAMove) {
    // A short text would sit inside a string object; the columns must not.
    CCodecDataFile file;
    RecordingMessages messages;
    ASSERT_TRUE(file.LoadFromText(DataFileSections{}.Text(), messages, "test.dat"));
    // Only the new object is read after the move, and nothing is assumed about the old one.
    CCodecDataFile moved = std::move(file);
    EXPECT_EQ(moved.VideoRow(1).Column(2), "DivX MPEG-4");
}

}  // namespace
}  // namespace zimra
