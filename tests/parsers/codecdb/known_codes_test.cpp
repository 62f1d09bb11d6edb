/*
 * Builds the tables of known video and audio formats from small in-memory data files and checks
 * their captions, columns, rows and first sort order. Each test edits one section of the default
 * file text, loads it through Load and passes the result to the table builder. Rows stay in file
 * order in the table; the sorted view is a separate list of row indexes.
 */
#include "parsers/codecdb/known_codes.h"

#include <gtest/gtest.h>

#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/data_file_builder.h"

namespace zimra {
namespace {

using test::DataFileSections;
using test::DataRow;
using test::RecordingMessages;

// EXPECT and not ASSERT, because an ASSERT returns without a value and so cannot stand in a
// function that returns one.
CCodecDataFile Load(const DataFileSections& s) {
    CCodecDataFile file;
    RecordingMessages messages;
    EXPECT_TRUE(file.LoadFromText(s.Text(), messages, "test.dat"));
    return file;
}

TEST(KnownCodes, VideoTableShowsEveryRowInFileOrder) {
    DataFileSections s;
    // Drops the default DIVX row, so that the count below is exactly 250.
    s.video.clear();
    // Codec names in falling order, so that sorting has to turn them round.
    for (int i = 0; i < 250; ++i) {
        char key[8], name[16];
        std::snprintf(key, sizeof key, "C%03d", i);
        std::snprintf(name, sizeof name, "codec %03d", 249 - i);
        s.video += DataRow(key, name, i == 0 ? "*Uncompressed" : "vendor", "never shown");
    }
    CCodecDataFile file = Load(s);
    // The cells are string views, so the loaded file is kept in a local that outlives the table.
    KnownCodesTable t = KnownVideoCodes(file);
    EXPECT_EQ(t.command, 32774);
    EXPECT_EQ(t.title, "VIDEO: Known Compression Formats");
    EXPECT_EQ(t.headers, (std::array<std::string_view, 3>{"FourCC", "Codec", "Vendor"}));
    EXPECT_EQ(t.widths, (std::array<int, 3>{120, 440, 440}));
    EXPECT_EQ(t.highlightedRow, -1);
    ASSERT_EQ(t.rows.size(), 250u);
    EXPECT_EQ(t.rows[0], (std::array<std::string_view, 3>{"C000", "codec 249", "*Uncompressed"}));
    EXPECT_EQ(t.rows[249][0], "C249");

    std::vector<int> order = InitialDisplayOrder(t);
    ASSERT_EQ(order.size(), 250u);
    // Row 249 holds codec 000, the lowest name, so its index comes first.
    EXPECT_EQ(order.front(), 249);
    EXPECT_EQ(order.back(), 0);
}

TEST(KnownCodes, EmptyCodecNameEndsTheTable) {
    DataFileSections s;
    // The nameless row is not merely skipped: CCCC after it is lost as well, and one row remains.
    s.video = DataRow("AAAA", "first", "") + DataRow("BBBB", "", "no name") + DataRow("CCCC", "after the gap", "");
    CCodecDataFile file = Load(s);
    KnownCodesTable t = KnownVideoCodes(file);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0][1], "first");
}

TEST(KnownCodes, AudioTableColumnsAndCaseBlindSort) {
    DataFileSections s;
    s.audio = DataRow("0x0055", "WAVE_FORMAT_MPEGLAYER3", "MP3") + DataRow("0x0001", "wave_format_pcm", "PCM") +
              DataRow("0x0002", "wave_format_adpcm", "Microsoft ADPCM");
    CCodecDataFile file = Load(s);
    KnownCodesTable t = KnownAudioCodes(file);
    EXPECT_EQ(t.command, 32790);
    EXPECT_EQ(t.title, "AUDIO: Known Compression Formats");
    EXPECT_EQ(t.headers, (std::array<std::string_view, 3>{"Value", "wFormatTag", "Description"}));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[1], (std::array<std::string_view, 3>{"0x0001", "wave_format_pcm", "PCM"}));
    // By name without case, adpcm comes before MPEGLAYER3 and pcm. A case-sensitive sort would put
    // the upper-case row 0 first, and a sort by value would give 1, 2, 0.
    EXPECT_EQ(InitialDisplayOrder(t), (std::vector<int>{2, 0, 1}));
}

// The colour changes with every third row: 0 to 2 are tinted, 3 to 5 white, and 6 starts a tinted
// band again.
TEST(KnownCodes, BandsOfThreeRows) {
    const uint32_t expected[] = {0xE0FFE0, 0xE0FFE0, 0xE0FFE0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xE0FFE0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(BandedRowColour(i), expected[i]) << i;
}

}  // namespace
}  // namespace zimra
