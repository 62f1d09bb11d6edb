// Files that hold nothing but a leading ID3v2 tag, whole or cut short.
#include <gtest/gtest.h>
#include <vector>

#include "parsers/container/signatures.h"
#include "support/analysis_harness.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::AnalysisHarness;
using test::TempDir;

// An ID3v2.3 tag header declaring `size` bytes after it, then `body` bytes.
std::vector<uint8_t> Id3Tag(uint32_t size, size_t body) {
    std::vector<uint8_t> out = {'I', 'D', '3', 3, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<uint8_t>((size >> shift) & 0x7F));
    out.resize(out.size() + body, 0);
    return out;
}

TEST(TagOnlyFile, TagThatCoversTheFileIsReportedAsSuch) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<ReportLine> lines;
    } cases[] = {
        {"whole",
         Id3Tag(16, 16),
         {{"File holds only an ID3v2 tag: no media data follows it."}, {"Tag size: 26 bytes"}}},
        {"bare_header",
         Id3Tag(0, 0),
         {{"File holds only an ID3v2 tag: no media data follows it."}, {"Tag size: 10 bytes"}}},
        // A tag declared longer than the file: the file was cut.
        {"cut",
         Id3Tag(0x800, 100),
         {{"File holds only an ID3v2 tag: no media data follows it."},
          {"Tag size: 2,058 bytes (1,948 bytes past the end of the file)", Tone::Bad}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AnalysisHarness h;
        ASSERT_TRUE(h.Analyse(dir.Write("tag.mp3", c.bytes)));
        EXPECT_EQ(h.sink.Lines(Pane::Container), c.lines);
        EXPECT_EQ(h.Field("CONT_BASETYPE"), "");
        EXPECT_EQ(h.Field("FILE_SIZE"), std::to_string(c.bytes.size()));
        EXPECT_EQ(h.driver.State().presentedAudioCount, 0);
    }
}

TEST(TagOnlyFile, OneByteAfterTheTagIsAFileToIdentify) {
    TempDir dir;
    AnalysisHarness h;
    ASSERT_TRUE(h.Analyse(dir.Write("tag.mp3", Id3Tag(16, 17))));
    EXPECT_EQ(h.Texts(Pane::Container), (std::vector<std::string>{"File Type: Unknown", "Mime Type: Unknown"}));
}

}  // namespace
}  // namespace zimra
