/*
 * Extracts readable text from tag and JUNK chunks and formats it for the tag pane. CollectJunkTags
 * calls FindTextRun repeatedly, each time on what follows the previous text, and shares one
 * counter across a file's chunks.
 */
#include "parsers/riff/riff_tags.h"

#include <algorithm>
#include <cstring>

#include "core/media_file_reader.h"
#include "core/text_encoding.h"

namespace zimra {

bool IsJunkTextCharacter(uint8_t c) {
    return c == ' ' || c == '(' || c == ')' || c == '.' || c == '_' || (c >= '0' && c <= '9') ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string ReadChunkText(CMediaFileReader& reader, uint64_t dataPos, uint64_t size) {
    uint64_t left = size;
    std::string text;
    // A window at a time, so that a long chunk of padding after a short
    // text is not read to its end.
    while (left > 0) {
        const size_t old = text.size();
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, reader.WindowSize()));
        text.resize(old + piece);
        // `old` is both the place in the string and the distance into the chunk, since the string
        // holds each byte read so far.
        const size_t got =
            reader.CopyAt(dataPos + old, std::span<uint8_t>(reinterpret_cast<uint8_t*>(text.data()) + old, piece));
        text.resize(old + got);
        if (size_t zero = text.find('\0', old); zero != std::string::npos) {
            text.resize(zero);
            break;
        }
        if (got < piece) break;
        left -= got;
    }
    return text;
}

void AddTagLine(Report& report, std::string_view id, std::string_view text) {
    std::string line = "[";
    line += DisplayText(id);
    line += "]\t";
    line += DisplayText(text);
    report.AddLine(Pane::Tags, line);
}

std::optional<TextRun> FindTextRun(Bytes data) {
    const size_t end = std::min(data.size(), kJunkSearchWindow);
    int count = 0;
    uint8_t prev = 0;
    for (size_t i = 0; i < end; ++i) {
        uint8_t c = data[i];
        // A repeated byte resets the count to 0, not 1, so filler such as "AAAA" does not qualify.
        // In "AABCDEFG" the count reaches six at G and the run starts at B.
        count = IsJunkTextCharacter(c) && c != prev ? count + 1 : 0;
        prev = c;
        if (count < kTextRunMinimum) continue;
        size_t start = i + 1 - static_cast<size_t>(kTextRunMinimum);
        size_t stop = i + 1;
        while (stop < end && IsJunkTextCharacter(data[stop])) ++stop;
        return TextRun{start, stop - start};
    }
    return std::nullopt;
}

void CollectJunkTags(Bytes data, int& junkLines, std::vector<RiffTag>& tags) {
    Bytes rest = data;
    for (std::optional<TextRun> run = FindTextRun(rest); run; run = FindTextRun(rest)) {
        // The sixth text is counted but not stored, so a count above the limit shows that texts
        // were left out.
        if (junkLines >= kMaxJunkLines) {
            ++junkLines;
            return;
        }
        ++junkLines;
        Bytes text = rest.subspan(run->start, run->length);
        tags.push_back({"JUNK", std::string(reinterpret_cast<const char*>(text.data()), text.size())});
        // The next search window starts right after this text. A window without a text ends the
        // loop, even if more text lies further on.
        rest = rest.subspan(run->start + run->length);
    }
}

void AddJunkLines(Report& report, Bytes data, int& junkLines) {
    std::vector<RiffTag> tags;
    CollectJunkTags(data, junkLines, tags);
    for (const RiffTag& tag : tags) AddTagLine(report, tag.id, tag.text);
}

}  // namespace zimra
