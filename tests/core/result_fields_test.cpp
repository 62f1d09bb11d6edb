/*
 * Exercises the table that keeps analysis results in numbered slots, reached either by field name
 * and stream number or by a percent-delimited token. Values are written through one route and read
 * back through the other, so both have to agree on the slot. The built-in templates are compared
 * with the token list, which ties their layout to the slot order.
 */
#include "core/result_fields.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zimra {
namespace {

TEST(ResultFields, StreamNumbersSelectTheirOwnSlots) {
    CResultFieldTable t;
    // Stream numbers count from 0 while token suffixes start at _2 for the second stream, so
    // stream 1 is read back through %AUDIO_CODEC_2%. The return value is the stored length, and 0
    // means that no slot matched.
    EXPECT_EQ(t.SetField("AUDIO_CODEC", 1, "AC3"), 3u);
    EXPECT_EQ(t.Value(*t.FindByToken("%AUDIO_CODEC_2%")), "AC3");
    EXPECT_EQ(t.Value(*t.FindByToken("%AUDIO_CODEC%")), "");
    EXPECT_EQ(*t.FieldSlot("AUDIO_CODEC", 3), 75);
    EXPECT_EQ(*t.FieldSlot("AUDIO_MPEG_STREAM_ID", 0), 49);
    EXPECT_EQ(*t.FieldSlot("AUDIO_CHANNEL_COUNT", 3), 80);
    for (int bad : {4, -1}) {
        EXPECT_EQ(t.SetField("AUDIO_CODEC", bad, "x"), 0u);
        EXPECT_FALSE(t.FieldSlot("AUDIO_CODEC", bad));
    }
    EXPECT_EQ(t.SetField("NO_SUCH_FIELD", 0, "x"), 0u);
    EXPECT_EQ(t.FormatField("NO_SUCH_FIELD", 0, "%d", 5), 0u);
}

TEST(ResultFields, ValuesAreCutTo255) {
    CResultFieldTable t;
    std::string longText(300, 'a');
    EXPECT_EQ(t.SetField("FILE_NAME", 0, longText), 255u);
    EXPECT_EQ(t.Get("FILE_NAME"), std::string(255, 'a'));
    EXPECT_EQ(t.FormatField("VIDEO_FPS", 0, "%4.2f", 25.0), 5u);
    EXPECT_EQ(t.Get("VIDEO_FPS"), "25.00");
    // The result is the length kept, 255, not the 300 that snprintf would report for the same
    // text.
    EXPECT_EQ(t.FormatField("VIDEO_QF", 0, "%s", longText.c_str()), 255u);
    t.Clear();
    EXPECT_EQ(t.Get("FILE_NAME"), "");
    EXPECT_EQ(t.Value(*t.FindByToken("%FILE_NAME%")), "");
}

TEST(ResultFields, TokenLookup) {
    // Matching ignores case and whatever follows the closing percent sign, but a token without
    // that sign is not found. In the table, -1 stands for an empty result.
    CResultFieldTable t;
    const struct {
        const char* text;
        int slot;
    } cases[] = {
        {"%file_size% bytes", 2},        {"%FILE_NAME_WITH_PATH%", 1}, {"%FILE_NAME%", 0}, {"%VIDEO_MPEG2_3_2%x", 34},
        {"%AUDIO_CHANNEL_COUNT_4%", 80}, {"%NO_SUCH_FIELD%", -1},      {"%FILE_NAME", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        auto slot = t.FindByToken(c.text);
        EXPECT_EQ(slot ? *slot : -1, c.slot) << c.text;
    }
    // Slot 80 is in use above, so 81 and -1 probe just outside the range at both ends; they give
    // empty text.
    EXPECT_EQ(t.Value(81), "");
    EXPECT_EQ(t.Value(-1), "");
}

TEST(ResultFields, FieldSlotFindsWhatTheTokenSearchFinds) {
    CResultFieldTable t;
    // Malformed names count too. FILE_NAME%x becomes %FILE_NAME%x%, in which the token search
    // already finds %FILE_NAME%, so FieldSlot has to give that slot as well.
    std::vector<std::string> names = {"", "%", "FILE", "FILE_NAME%", "%FILE_NAME", "FILE_NAME%x", "A%B", "audio_codec"};
    for (std::string_view token : kResultTokens) {
        std::string name(token.substr(1, token.size() - 2));
        names.push_back(name);
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    for (const std::string& name : names) {
        for (int stream = 0; stream <= 3; ++stream) {
            std::string token = "%" + name + (stream > 0 ? "_" + std::to_string(stream + 1) : "") + "%";
            EXPECT_EQ(t.FieldSlot(name, stream), t.FindByToken(token)) << name << " " << stream;
        }
    }
}

TEST(ResultFields, BuiltInTemplates) {
    CResultFieldTable t;
    const std::string& sheet = t.SpreadsheetTemplate();
    std::string expected;
    // Slots 0 to 33 make up the sheet; slot 34, %VIDEO_MPEG2_3_2%, is the first left out. The
    // separators are a backslash and a letter, not real control characters.
    for (int i = 0; i < 34; ++i) expected += std::string(kResultTokens[static_cast<size_t>(i)]) + "\\t";
    expected += "\\r\\n";
    EXPECT_EQ(sheet, expected);
    EXPECT_EQ(sheet.find("%VIDEO_MPEG2_3_2%"), std::string::npos);

    const std::string& nfo = t.NfoTemplate();
    // Names are padded to 31 columns: 9 letters and 22 spaces, then 11 for the token and 4 for the
    // written-out line end make 46.
    EXPECT_EQ(nfo.substr(0, 46), "FILE_NAME" + std::string(22, ' ') + "%FILE_NAME%\\r\\n");
    EXPECT_EQ(nfo.substr(nfo.size() - 8), "\\r\\n\\r\\n");
    EXPECT_NE(nfo.find("VIDEO_MPEG2_BFF                %VIDEO_MPEG2_BFF%\\r\\n"), std::string::npos);
    EXPECT_EQ(nfo.find("%AUDIO_"), std::string::npos);
}

}  // namespace
}  // namespace zimra
