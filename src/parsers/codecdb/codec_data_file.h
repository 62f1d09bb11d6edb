// The codec data file Zimra25.dat: names of video FourCCs, audio format tags,
// media framework result codes, GUIDs, and the file-name extensions offered
// in "Open With".
//
// The file is kept as one text; every column is a view into it. Rows are
// read in file order and the first match of a lookup wins.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zimra {

class MessageSink;

// Four column texts; a row that was never filled has four empty columns.
struct CodecRow {
    std::array<std::string_view, 4> col{};
    std::string_view Column(int n) const {
        return n >= 1 && n <= 4 ? col[static_cast<size_t>(n - 1)] : std::string_view{};
    }
};

// The five tables, in the order their sections stand in the file.
enum class CodecTable { VideoCodecs, AudioCodecs, VfwMessages, Guids, FileNameExtensions };
inline constexpr size_t kCodecTableCount = 5;

struct CodecSection {
    std::string_view header;
    int rows;  // row 0 included
};
inline constexpr std::array<CodecSection, kCodecTableCount> kCodecSections = {{
    {"[video codecs]", 400},
    {"[audio codecs]", 400},
    {"[vfw messages]", 500},
    {"[guids]", 400},
    {"[filename ext]", 100},
}};

inline constexpr std::string_view kLoadDataCaption = "Load Data";
inline constexpr std::string_view kFatalErrorCaption = "Fatal Error";
inline constexpr std::string_view kCodecDataFatalText = "Error processing codec data base file.";

// The stop message that ends the program after a failed load.
void ShowCodecDataFileFatal(MessageSink& messages);

class CCodecDataFile {
public:
    static constexpr std::string_view kFileName = "Zimra25.dat";
    // Where an installed program keeps the file, relative to the program's
    // directory: a program in PREFIX/bin finds PREFIX/share/zimra/Zimra25.dat.
    static constexpr std::string_view kInstalledFolder = "../share/zimra/";
    // Accepted file sizes in bytes.
    static constexpr size_t kMinFileSize = 1;
    static constexpr size_t kMaxFileSize = 100000;
    // The text of row 0 in every column: what a lookup that found nothing shows.
    static constexpr std::string_view kUnknownText = "<unknown>";
    // An extension passed on to the shell: a dot and 1 to this many letters or digits.
    static constexpr size_t kMaxExtensionLength = 15;

    CCodecDataFile();

    // Finds (working directory, then `programDir`, which ends with a slash,
    // then the installed folder beside it), reads and parses the file;
    // failures are shown through `messages`. When none is found, the open
    // error names the program directory's path. The caller shows the fatal
    // message (ShowCodecDataFileFatal) when it fails.
    [[nodiscard]] bool LoadCodecDataFile(MessageSink& messages, std::string_view programDir);

    // Parses a file's text as loaded from `pathForMessages` (used by the
    // loader, and by tests that build a data file in memory). A text of a size
    // outside 1 to 100000 bytes is rejected with "Invalid Data file: %s".
    [[nodiscard]] bool LoadFromText(std::string text, MessageSink& messages, std::string_view pathForMessages);

    // Row index of [video codecs] (1 to 399), 0 when none matches: the first
    // four characters of key and column 1 agree, ignoring letter case.
    int FindVideoCodecRow(std::string_view fourcc) const;
    // Row index of [audio codecs] for a key such as "0x0055", 0 when none
    // matches; the key is compared exactly.
    int FindAudioFormatRow(std::string_view key) const;
    // Row index of [guids] whose column 1 equals the GUID text ignoring letter
    // case, 0 when none does.
    int FindGuidRow(std::string_view guidText) const;

    // "0x%08x: " and the text of the code's [vfw messages] row, or "[unknown]";
    // kept within an output of `outputSize` bytes (the text has at most
    // outputSize - 1 characters, the code part at most outputSize - 3).
    std::string DescribeResultCode(uint32_t code, size_t outputSize) const;

    // The [filename ext] texts in order, up to the first empty one; only a dot
    // followed by 1 to 15 ASCII letters or digits is passed on.
    std::vector<std::string_view> FileNameExtensions() const;

    // Rows by index; row 0 reads "<unknown>" in every column after a load,
    // and a row that holds no data (or an index out of range) reads empty.
    const CodecRow& Row(CodecTable table, int index) const;
    const CodecRow& VideoRow(int index) const { return Row(CodecTable::VideoCodecs, index); }
    const CodecRow& AudioRow(int index) const { return Row(CodecTable::AudioCodecs, index); }
    const CodecRow& GuidRow(int index) const { return Row(CodecTable::Guids, index); }
    // Whether row `index` holds data (row 0 included once loaded).
    bool HasRow(CodecTable table, int index) const;
    // Number of data rows (row 0 not counted).
    int DataRowCount(CodecTable table) const;

private:
    struct Table {
        std::vector<CodecRow> rows;
        int filled = 0;  // rows 0 to filled - 1 hold data
    };

    bool ParseSection(const CodecSection& section, Table& table, size_t& pos);
    const Table& TableOf(CodecTable table) const { return tables_[static_cast<size_t>(table)]; }

    // The loaded text; owned through a pointer so that the column views stay
    // valid when the object moves.
    std::unique_ptr<const std::string> text_;
    std::array<Table, kCodecTableCount> tables_;
};

}  // namespace zimra
