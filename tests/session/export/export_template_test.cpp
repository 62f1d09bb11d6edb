/*
 * Checks how an export template becomes text. ExpandTemplate replaces tokens between percent signs
 * with values from a CResultFieldTable, resolves backslash escapes and stops at kExportTextMax
 * characters; the built-in spreadsheet and NFO templates go through the same expansion.
 * StripFormatComments removes the comment lines of a format file. Expansion itself treats a hash
 * as ordinary text, so comments have to be stripped before the text is expanded.
 */
#include "session/export/export_template.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/result_fields.h"

namespace zimra {
namespace {

using namespace std::literals;

struct FieldValue {
    const char* name;
    // Counts from 0, while the suffix of a token counts from 1: "%AUDIO_CODEC_2%" reads stream 1,
    // and the token without a suffix reads stream 0.
    int stream;
    const char* value;
};

struct ExpansionCase {
    const char* what;
    std::string_view templ;
    std::vector<FieldValue> fields;
    std::string_view expected;
};

TEST(ExportTemplate, Expansion) {
    // A percent sign pairs with the next one, whatever lies between. In "50% of %VIDEO_BITRATE%"
    // the first pair encloses " of ", which is no field and gives the error mark; VIDEO_BITRATE is
    // then plain text, and the last percent sign has no partner and gives a second mark. With no
    // partner the rest of the template is lost, so "a%b c" ends after the mark. A known field
    // without a value gives nothing, not an error. Inserted values are not expanded again.
    const std::vector<ExpansionCase> cases = {
        {"token and line-end escapes", "Name: %FILE_NAME%\\r\\n", {{"FILE_NAME", 0, "clip.avi"}}, "Name: clip.avi\r\n"},
        {"letter case of a token is ignored", "Name: %file_name%", {{"FILE_NAME", 0, "clip.avi"}}, "Name: clip.avi"},
        {"lone percent swallows up to the next one",
         "Rate: 50% of %VIDEO_BITRATE%",
         {{"VIDEO_BITRATE", 0, "1150"}},
         "Rate: 50***ERROR***VIDEO_BITRATE***ERROR***"},
        {"escaped percent", "Rate: 50\\% of %VIDEO_BITRATE%", {{"VIDEO_BITRATE", 0, "1150"}}, "Rate: 50% of 1150"},
        {"unknown token", "%NO_SUCH_FIELD%", {}, "***ERROR***"},
        {"percent at the end", "100%", {}, "100***ERROR***"},
        {"percent with nothing after it ends the text", "a%b c", {}, "a***ERROR***"},
        {"only a percent", "%", {}, "***ERROR***"},
        {"unknown token then a known one", "%X%%FILE_NAME%", {{"FILE_NAME", 0, "clip.avi"}}, "***ERROR***clip.avi"},
        {"tab, line feed, carriage return, backslash, other", "a\\tb\\nc\\rd\\\\e\\qf", {}, "a\tb\nc\rd\\eqf"},
        {"a trailing backslash is dropped", "ab\\", {}, "ab"},
        {"the template's own line ends are dropped", "one\r\ntwo\nthree\r", {}, "onetwothree"},
        {"an escaped line feed is the escape's character", "a\\\nb", {}, "a\nb"},
        {"stream-numbered tokens",
         "%AUDIO_CODEC_2%|%AUDIO_CODEC%",
         {{"AUDIO_CODEC", 0, "MP3"}, {"AUDIO_CODEC", 1, "AC-3"}},
         "AC-3|MP3"},
        {"the longer token is not shadowed",
         "%FILE_NAME_WITH_PATH%|%FILE_NAME%",
         {{"FILE_NAME", 0, "c.avi"}, {"FILE_NAME_WITH_PATH", 0, "/m/c.avi"}},
         "/m/c.avi|c.avi"},
        {"an empty field gives nothing", "[%VIDEO_FPS%]", {}, "[]"},
        {"values are copied as they are", "%FILE_NAME%", {{"FILE_NAME", 0, "50%\\n.avi"}}, "50%\\n.avi"},
        {"a hash is text in a template", "# %FILE_NAME%", {{"FILE_NAME", 0, "c.avi"}}, "# c.avi"},
        {"the template ends at a NUL", "ab\0%FILE_NAME%"sv, {{"FILE_NAME", 0, "c.avi"}}, "ab"},
        {"empty template", "", {}, ""},
    };
    for (const ExpansionCase& c : cases) {
        CResultFieldTable fields;
        // The check on the result stops a row whose field name is not accepted, which might
        // otherwise pass as an empty field.
        for (const FieldValue& f : c.fields) ASSERT_GT(fields.SetField(f.name, f.stream, f.value), 0u) << c.what;
        EXPECT_EQ(ExpandTemplate(c.templ, fields), c.expected) << c.what;
    }
}

TEST(ExportTemplate, OutputIsCutAtTheBufferLimit) {
    CResultFieldTable fields;
    fields.SetField("FILE_NAME", 0, "abcdef");

    std::string longText(kExportTextMax + 500, 'x');
    EXPECT_EQ(ExpandTemplate(longText, fields).size(), kExportTextMax);

    // A value that crosses the limit is cut there.
    std::string tail = std::string(kExportTextMax - 3, 'x') + "%FILE_NAME%tail";
    std::string out = ExpandTemplate(tail, fields);
    ASSERT_EQ(out.size(), kExportTextMax);
    EXPECT_EQ(out.substr(out.size() - 4), "xabc");

    // An escape at the limit is not written past it.
    std::string escapes = std::string(kExportTextMax - 1, 'x') + "\\t\\t";
    out = ExpandTemplate(escapes, fields);
    ASSERT_EQ(out.size(), kExportTextMax);
    EXPECT_EQ(out.back(), '\t');
}

TEST(ExportTemplate, BuiltInSpreadsheetGivesOneTabSeparatedRow) {
    CResultFieldTable fields;
    fields.SetField("FILE_NAME", 0, "clip.avi");
    fields.SetField("FILE_SIZE", 0, "1,024");
    fields.SetField("VIDEO_MPEG2_BFF", 0, "No");
    // This field and the next have values but no column, to show that a row holds only the fields
    // its template names.
    fields.SetField("VIDEO_MPEG2_3_2", 0, "not in the row");
    fields.SetField("AUDIO_CODEC", 0, "not in the row");

    std::string row = ExpandTemplate(fields.SpreadsheetTemplate(), fields);
    ASSERT_TRUE(row.ends_with("\t\r\n")) << row;
    std::vector<std::string> columns;
    std::string cell;
    // The row ends in a tab and "\r\n". These three characters are cut off first, since the
    // closing tab would otherwise add an empty 35th column.
    for (char c : row.substr(0, row.size() - 3)) {
        if (c == '\t') {
            columns.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    // No tab follows the last cell any more, so the loop leaves it pending.
    columns.push_back(cell);
    ASSERT_EQ(columns.size(), 34u);
    EXPECT_EQ(columns[0], "clip.avi");
    EXPECT_EQ(columns[1], "");
    EXPECT_EQ(columns[2], "1,024");
    EXPECT_EQ(columns[33], "No");
    EXPECT_EQ(row.find("not in the row"), std::string::npos);
    EXPECT_EQ(row.find('\n'), row.size() - 1);
}

TEST(ExportTemplate, BuiltInNfoGivesOneReadableBlock) {
    CResultFieldTable fields;
    fields.SetField("FILE_NAME", 0, "clip.avi");
    fields.SetField("VIDEO_MPEG2_BFF", 0, "No");

    std::string block = ExpandTemplate(fields.NfoTemplate(), fields);
    // Values start at column 31, counted from 0: 9 letters and 22 blanks here, 19 and 12 for the
    // next name, 15 and 16 for the last. A field without a value still gets its padded line.
    EXPECT_TRUE(block.starts_with("FILE_NAME" + std::string(22, ' ') +
                                  "clip.avi\r\n"
                                  "FILE_NAME_WITH_PATH" +
                                  std::string(12, ' ') + "\r\n"))
        << block;
    EXPECT_TRUE(block.ends_with("VIDEO_MPEG2_BFF" + std::string(16, ' ') + "No\r\n\r\n")) << block;
    size_t lines = 0;
    // Stepping over both characters is needed, or the same line end would be found for ever.
    for (size_t p = 0; (p = block.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 35u);  // 34 fields and the empty line after the block
}

TEST(FormatComments, LinesBeginningWithHashAreRemoved) {
    // A line begins at the start of the text or after a line feed, and the hash must be its first
    // character. A bare carriage return begins no line, so "A\r#x\n" stays whole. A comment is
    // removed together with its line end: "#x\r\nY\r\n" leaves "Y\r\n".
    const struct {
        const char* what;
        std::string_view file;
        std::string_view kept;
    } cases[] = {
        {"comment at the start", "# about\nName: %FILE_NAME%\n", "Name: %FILE_NAME%\n"},
        {"comment between lines", "A\n#x\nB", "A\nB"},
        {"consecutive comments", "#a\n#b\n#c\nD", "D"},
        {"only comments", "#a\r\n#b\r\n", ""},
        {"comment without a line end", "A\n# to the end", "A\n"},
        {"blank before the hash", " #x\n", " #x\n"},
        {"hash inside a line", "A#B\n", "A#B\n"},
        {"hash after a bare carriage return", "A\r#x\n", "A\r#x\n"},
        {"empty line before a comment", "\n#x\nY", "\nY"},
        {"the comment's carriage return goes with it", "#x\r\nY\r\n", "Y\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripFormatComments(c.file), c.kept) << c.what;
}

}  // namespace
}  // namespace zimra
