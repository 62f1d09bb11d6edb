// The codec data file Zimra25.dat: names of video FourCCs, audio format tags,
// media framework result codes, GUIDs, and the file-name extensions offered
// in "Open With".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zimra {

class MessageSink;

// Four column texts; a row that was never filled has four empty columns.
struct CodecRow {
    std::array<std::string_view, 4> col{};
    std::string_view Column(int n) const { return n >= 1 && n <= 4 ? col[static_cast<size_t>(n - 1)] : std::string_view{}; }
};

class CCodecDataFile {
public:
    static constexpr std::string_view kFileName = "Zimra25.dat";

    // Finds (working directory, then `programDir`, which ends with a slash),
    // reads and parses the file; failures are shown through `messages`.
    [[nodiscard]] bool LoadCodecDataFile(MessageSink& messages, std::string_view programDir);

    // Parses a file's text as loaded from `pathForMessages` (used by the
    // loader, and by tests that build a data file in memory).
    [[nodiscard]] bool LoadFromText(std::string text, MessageSink& messages, std::string_view pathForMessages);

    // Row index of [video codecs] (1 to 399), 0 when none matches.
    int FindVideoCodecRow(std::string_view fourcc) const;
    // Row index of [audio codecs] for a key such as "0x0055", 0 when none matches.
    int FindAudioFormatRow(std::string_view key) const;

    // Rows by index; row 0 reads "<unknown>" in every column after a load.
    const CodecRow& VideoRow(int index) const;
    const CodecRow& AudioRow(int index) const;
};

}  // namespace zimra
