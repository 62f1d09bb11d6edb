/*
 * Checks how a file's first bytes lead to a row of the signature table and from there to a type
 * id, a description and a MIME type. The tests go from the table itself through MatchSignature on
 * in-memory heads and RowForType on type ids to IdentifyContainer, which works on an opened file
 * and moves the reader's base past an ID3v2 tag. Expected rows are given as positions in
 * kSignatureRows, so inserting or moving a row shifts the numbers here.
 */
#include "parsers/container/signatures.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "core/media_file_reader.h"
#include "support/foreign_containers.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace std::literals;

std::vector<uint8_t> B(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The subtraction is defined only for a pointer into kSignatureRows; no match becomes -1.
int RowIndex(const SignatureRow* row) { return row ? static_cast<int>(row - kSignatureRows.data()) : -1; }

TEST(Signatures, TableIsWellFormed) {
    for (const SignatureRow& row : kSignatureRows) {
        EXPECT_EQ(row.pattern.size(), static_cast<size_t>(row.length)) << row.description;
        EXPECT_FALSE(row.description.empty());
    }
    // Every type id is named by a row, and the three MIDI/AIFF kinds each by their own.
    EXPECT_EQ(RowForType(25)->description, "MIDI (.MID)");
    EXPECT_EQ(RowForType(43)->description, "AIFF audio (.AIF)");
    EXPECT_EQ(RowForType(26)->description, "AIFF-C audio (.AIF)");
}

TEST(Signatures, FirstMatchingRowWins) {
    // Special rows stand before general ones: an unknown RIFF form falls to row 4, after the named
    // forms in 0, 1 and 3. Some literals are split after \x18 because the f of ftyp would be read
    // as a further hex digit.
    const struct {
        std::vector<uint8_t> head;
        int row;
        int type;
    } cases[] = {
        {B("RIFF\x10\0\0\0AVI LIST"sv), 0, 2},
        {B("RIFF\x10\0\0\0WAVEfmt "sv), 1, 3},
        {B("RIFF\x10\0\0\0CDXAfmt "sv), 3, 5},
        {B("RIFF\x10\0\0\0ABCDxxxx"sv), 4, 6},
        {B("\xFF\xFD\x90\x00"sv), 6, 8},
        {B("\xFF\xFB\x90\x00"sv), -1, 0},  // MPEG-1 Layer 3: left to the demultiplexer
        {B("FWS6\x01\x02"sv), 14, 18},
        {B("CWS\x06\x01\x02"sv), 39, 37},
        {B("\0\0\0\x18"
           "ftypisom\0\0\0\0"sv),
         46, 40},
        {B("\0\0\0\x18"
           "ftyp3gp5\0\0\0\0"sv),
         41, 40},
        {B("\0\0\0\x18"
           "ftyp3gp4\0\0\0\0"sv),
         43, 38},
        {B("\xFF\xD8\xFF"sv), 33, 34},
        {B("\xFF\xD8"sv), -1, 0},  // too short for its row
        {B("\x89PNG\r\n\x1a\n"sv), 30, 32},
        {B("PK\x03\x04"sv), 17, 21},
        {B("\0\0\0\x20moov"sv), 7, 14},
        {B("\0\0\x01\xBA\x44"sv), 11, 16},
        {B("\0\0\x01\xB3\x16"sv), 12, 16},
        {B("ADIF\0"sv), 49, 13},
        {B("MThd\0\0\0\x06"sv), 21, 25},
        {B("FORM\0\0\0\0AIFF"sv), 22, 43},
        {B("FORM\0\0\0\0AIFC"sv), 23, 26},
        {B(""sv), -1, 0},
        // Kinds told by a test of the head rather than by fixed bytes.
        {test::EbmlHeader("matroska"), 47, 42},
        {test::EbmlHeader("matroska", true), 47, 42},
        {test::EbmlHeader("webm"), 50, 45},
        {test::EbmlHeader("something else"), -1, 0},
        {test::TransportStream(std::vector<uint8_t>(1000, 0)), 51, 44},
        {test::TransportStream(std::vector<uint8_t>(1000, 0), 192), 51, 44},
        {test::TransportStream(std::vector<uint8_t>(500, 0)), -1, 0},  // three packets are too few
    };
    for (const auto& c : cases) {
        const SignatureRow* row = MatchSignature(c.head);
        EXPECT_EQ(RowIndex(row), c.row) << std::string(c.head.begin(), c.head.end());
        // With no row there is no type to compare; the 0 in those cases is a filler.
        if (row) {
            EXPECT_EQ(row->typeId, c.type);
        }
    }
}

TEST(Signatures, TypesAreNamedByTheirFirstRow) {
    // Several rows can share a type: 40 belongs to rows 41, 46 and the 3GPP text expected here.
    // Type 0 has a row of its own, although an unmatched head gives none.
    const struct {
        int type;
        const char* description;
        const char* mime;
    } cases[] = {
        {14, "Quicktime (.MOV/QT)", "video/quicktime"},
        {16, "MPEG (.MPG/.MPEG/.VOB)", "video/mpeg"},
        {37, "Shockwave/Flash 6 (.SWF)", "application/x-shockwave-flash"},
        {40, "3GPP Media (.3GP) [MP4 compat.]", "video/mp4"},
        {10, "Elementary AC3 Audio", "n.a."},
        {11, "Elementary DTS Audio", "n.a."},
        {12, "Elementary AAC Audio, ADTS hdrs", "n.a."},
        {42, "Matroska media file (.MKV)", "video/x-matroska"},
        {44, "MPEG-2 Transport Stream (.TS/.M2TS)", "video/MP2T"},
        {45, "WebM media file (.WEBM)", "video/webm"},
        {0, "Unknown", "Unknown"},
    };
    for (const auto& c : cases) {
        const SignatureRow* row = RowForType(c.type);
        ASSERT_NE(row, nullptr) << c.type;
        EXPECT_EQ(row->description, c.description);
        EXPECT_EQ(row->mimeType, c.mime);
    }
    EXPECT_EQ(RowForType(1), nullptr);  // empty files have no row
}

TEST(Signatures, Id3v2TagIsSkippedOnce) {
    // A 1,034-byte tag (size field 00 00 08 00) before an MPEG Layer 2 frame.
    std::vector<uint8_t> file = B("ID3\x03\0\0\0\0\x08\0"sv);
    file.resize(1034, 0);
    for (uint8_t b : {0xFF, 0xFD, 0x90, 0x00}) file.push_back(b);
    test::TempDir dir;
    CMediaFileReader r;
    ASSERT_TRUE(r.Open(dir.Write("tagged.mp2", file)));
    const SignatureRow* row = IdentifyContainer(r);
    EXPECT_EQ(RowIndex(row), 6);
    EXPECT_EQ(r.Base(), 1034u);
    // Four bytes of 7F give 28 one bits, the largest size the field can hold.
    EXPECT_EQ(Id3v2TagSize(B("ID3\x04\0\0\x7F\x7F\x7F\x7F"sv)), 0x0FFFFFFFu + 10);
    // Six bytes end before the size field, which counts as no tag.
    EXPECT_EQ(Id3v2TagSize(B("ID3\x04\0\0"sv)), 0u);
}

TEST(Signatures, TagLargerThanTheFileLeavesNoData) {
    // 7F 7F gives 127 * 128 + 127 = 16383, so the tag claims 16393 bytes of a 200-byte file. The
    // length left must come out as 0, not negative.
    std::vector<uint8_t> file = B("ID3\x03\0\0\0\0\x7F\x7F"sv);
    file.resize(200, 0xAA);
    test::TempDir dir;
    CMediaFileReader r;
    ASSERT_TRUE(r.Open(dir.Write("cut.mp3", file)));
    EXPECT_EQ(IdentifyContainer(r), nullptr);
    EXPECT_EQ(r.DataLength(), 0);
}

}  // namespace
}  // namespace zimra
