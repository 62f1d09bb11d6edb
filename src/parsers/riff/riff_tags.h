// Free text of RIFF files shown in the tag pane: INFO chunks, the ISFT chunk
// of an AVI header, and readable runs found inside JUNK filler chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_reader.h"
#include "core/report.h"

namespace zimra {

class CMediaFileReader;

// Each search in a JUNK chunk looks at most this far from where it starts.
inline constexpr size_t kJunkSearchWindow = 8192;
// A file shows at most this many JUNK texts.
inline constexpr int kMaxJunkLines = 5;
// The bytes one JUNK chunk can ever need: one window per line, plus the
// search that finds the limit reached.
inline constexpr size_t kJunkBytesNeeded = kJunkSearchWindow * (kMaxJunkLines + 1);
// A run of this many differing text characters marks readable text.
inline constexpr int kTextRunMinimum = 6;

// The blank, "(", ")", ".", "_", digits and ASCII letters.
bool IsJunkTextCharacter(uint8_t c);

// The text of a chunk whose data starts at `dataPos` and holds `size` bytes:
// its bytes up to the first zero byte, whole, read through the reader and
// never beyond the chunk or the data.
std::string ReadChunkText(CMediaFileReader& reader, uint64_t dataPos, uint64_t size);

// Adds "[id]\ttext" to the tag pane; both are shown as UTF-8 when valid,
// otherwise read as Windows-1252.
void AddTagLine(Report& report, std::string_view id, std::string_view text);

struct TextRun {
    size_t start = 0;
    size_t length = 0;
};

// The first run of readable text within the first kJunkSearchWindow bytes:
// six text characters that each differ from the byte before them, extended
// over the text characters that follow.
std::optional<TextRun> FindTextRun(Bytes data);

// A tag chunk's text, or a text found in a JUNK chunk, as the file holds it.
struct RiffTag {
    std::string id;
    std::string text;
};

// Searches one JUNK chunk's data and appends a "JUNK" tag per text found,
// while `junkLines` (the file's count of JUNK texts tried) is below the limit.
void CollectJunkTags(Bytes data, int& junkLines, std::vector<RiffTag>& tags);
// The same, with a tag line for each text found.
void AddJunkLines(Report& report, Bytes data, int& junkLines);

}  // namespace zimra
