#include "parsers/codecdb/codec_data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ascii_text.h"
#include "core/message_sink.h"

namespace zimra {

namespace {

constexpr std::string_view kOpenErrorText =
    ":\nThis file must be available in the current working dir or the .exe dir.\n"
    "Please ensure you are not attempting to run Zimra from inside a ZIP file.\n"
    "System error message text follows:\n\n";

const CodecRow kNullRow{};
const CodecRow kUnknownRow{{CCodecDataFile::kUnknownText, CCodecDataFile::kUnknownText, CCodecDataFile::kUnknownText,
                            CCodecDataFile::kUnknownText}};

// A line starting with one of these is a comment or a blank line.
constexpr bool IsCommentStart(char c) {
    return c == '\t' || c == ' ' || c == '#' || c == '@' || c == '\r' || c == '\n';
}

constexpr bool IsSafeExtension(std::string_view ext) {
    if (ext.size() < 2 || ext.size() > 1 + CCodecDataFile::kMaxExtensionLength || ext[0] != '.') return false;
    for (char c : ext.substr(1))
        if (!IsAsciiAlnum(c)) return false;
    return true;
}

// An open file descriptor that is closed on every path.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens a regular file for reading; anything else (a folder, a device) counts
// as a failed open, so that the search goes on to the next place.
int OpenRegularFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Reads exactly `size` bytes; gives 0 or the error number.
int ReadAll(int fd, std::string& buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;  // the file is shorter than it said
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

void ShowCodecDataFileFatal(MessageSink& messages) {
    messages.Show(kFatalErrorCaption, kCodecDataFatalText, MessageIcon::Stop);
}

CCodecDataFile::CCodecDataFile() {
    for (size_t t = 0; t < kCodecTableCount; ++t) tables_[t].rows.resize(static_cast<size_t>(kCodecSections[t].rows));
}

bool CCodecDataFile::LoadCodecDataFile(MessageSink& messages, std::string_view programDir) {
    std::string path(kFileName);
    int fd = OpenRegularFile(path);
    if (fd < 0) {
        path = std::string(programDir) + std::string(kFileName);
        fd = OpenRegularFile(path);
    }
    if (fd < 0 && !programDir.empty()) {
        int error = errno;
        std::string installed = std::string(programDir) + std::string(kInstalledFolder) + std::string(kFileName);
        fd = OpenRegularFile(installed);
        if (fd >= 0) path = std::move(installed);
        else errno = error;
    }
    if (fd < 0) {
        int error = errno;
        ShowSystemError(messages, kLoadDataCaption, "Error opening Data file " + path + std::string(kOpenErrorText),
                        error);
        return false;
    }
    FileHandle file(fd);

    struct stat st {};
    if (::fstat(file.get(), &st) != 0) {
        int error = errno;
        ShowSystemError(messages, kLoadDataCaption, "Error reading Data file " + path + ":\n\n", error);
        return false;
    }
    if (st.st_size < static_cast<off_t>(kMinFileSize) || st.st_size > static_cast<off_t>(kMaxFileSize)) {
        ShowWarning(messages, kLoadDataCaption, "Invalid Data file: " + path);
        return false;
    }
    std::string text(static_cast<size_t>(st.st_size), '\0');
    if (int error = ReadAll(file.get(), text); error != 0) {
        ShowSystemError(messages, kLoadDataCaption, "Error reading Data file " + path + ":\n\n", error);
        return false;
    }
    return LoadFromText(std::move(text), messages, path);
}

bool CCodecDataFile::LoadFromText(std::string text, MessageSink& messages, std::string_view pathForMessages) {
    for (Table& table : tables_) {
        std::fill(table.rows.begin(), table.rows.end(), kNullRow);
        table.filled = 0;
    }
    if (text.size() < kMinFileSize || text.size() > kMaxFileSize) {
        text_.reset();
        ShowWarning(messages, kLoadDataCaption, "Invalid Data file: " + std::string(pathForMessages));
        return false;
    }
    text_ = std::make_unique<const std::string>(std::move(text));
    size_t pos = 0;
    for (size_t t = 0; t < kCodecTableCount; ++t)
        if (!ParseSection(kCodecSections[t], tables_[t], pos)) return false;
    return true;
}

// Reads one section from `pos`: its header, then data rows until a line that
// starts with "[" or the end of the text. On return `pos` is where the next
// section's header search starts.
bool CCodecDataFile::ParseSection(const CodecSection& section, Table& table, size_t& pos) {
    const std::string_view text = *text_;
    const size_t end = text.size();
    table.rows[0] = kUnknownRow;
    table.filled = 1;

    size_t header = text.find(section.header, pos);
    if (header == std::string_view::npos) return false;
    size_t lineEnd = text.find('\n', header);
    if (lineEnd == std::string_view::npos) return false;
    size_t p = lineEnd + 1;

    while (table.filled < section.rows) {
        if (p >= end || text[p] == '[') break;
        if (IsCommentStart(text[p])) {
            size_t lf = text.find('\n', p);
            p = lf == std::string_view::npos ? end : lf + 1;
            continue;
        }
        CodecRow row;
        // The row ends at its CR (or the end of the text). Columns 1 to 3
        // each end at a TAB inside the row; a row without them has too few
        // columns.
        size_t stop = text.find('\r', p);
        if (stop == std::string_view::npos) stop = end;
        const std::string_view line = text.substr(0, stop);
        for (size_t c = 0; c < 3; ++c) {
            size_t tab = line.find('\t', p);
            if (tab == std::string_view::npos) return false;
            row.col[c] = UpToNul(text.substr(p, tab - p));
            p = tab + 1;
        }
        // Column 4 runs to the row's end; a TAB in it starts a fifth column.
        if (line.find('\t', p) != std::string_view::npos) return false;
        row.col[3] = UpToNul(text.substr(p, stop - p));
        table.rows[static_cast<size_t>(table.filled++)] = row;

        // Past the CR and the character after it (the LF), then past any run
        // of line ends and spaces.
        p = stop;
        for (int i = 0; i < 2 && p < end; ++i) ++p;
        while (p < end && (text[p] == '\n' || text[p] == '\r' || text[p] == ' ')) ++p;
    }
    pos = p;
    return p >= end || text[p] == '[';
}

const CodecRow& CCodecDataFile::Row(CodecTable table, int index) const {
    return HasRow(table, index) ? TableOf(table).rows[static_cast<size_t>(index)] : kNullRow;
}

bool CCodecDataFile::HasRow(CodecTable table, int index) const { return index >= 0 && index < TableOf(table).filled; }

int CCodecDataFile::DataRowCount(CodecTable table) const {
    return TableOf(table).filled > 1 ? TableOf(table).filled - 1 : 0;
}

int CCodecDataFile::FindVideoCodecRow(std::string_view fourcc) const {
    const std::string_view key = UpToNul(fourcc).substr(0, 4);
    const Table& t = TableOf(CodecTable::VideoCodecs);
    for (int i = 1; i < t.filled; ++i)
        if (EqualsIgnoreCase(t.rows[static_cast<size_t>(i)].col[0].substr(0, 4), key)) return i;
    return 0;
}

int CCodecDataFile::FindAudioFormatRow(std::string_view key) const {
    const std::string_view k = UpToNul(key);
    const Table& t = TableOf(CodecTable::AudioCodecs);
    for (int i = 1; i < t.filled; ++i)
        if (t.rows[static_cast<size_t>(i)].col[0] == k) return i;
    return 0;
}

int CCodecDataFile::FindGuidRow(std::string_view guidText) const {
    const std::string_view key = UpToNul(guidText);
    const Table& t = TableOf(CodecTable::Guids);
    for (int i = 1; i < t.filled; ++i)
        if (EqualsIgnoreCase(t.rows[static_cast<size_t>(i)].col[0], key)) return i;
    return 0;
}

std::string CCodecDataFile::DescribeResultCode(uint32_t code, size_t outputSize) const {
    char codeText[16] = {};
    std::snprintf(codeText, sizeof codeText, "0x%08x", code);
    std::string_view description = "[unknown]";
    const Table& t = TableOf(CodecTable::VfwMessages);
    for (int i = 0; i < t.filled && !t.rows[static_cast<size_t>(i)].col[0].empty(); ++i) {
        if (EqualsIgnoreCase(t.rows[static_cast<size_t>(i)].col[0], codeText)) {
            description = t.rows[static_cast<size_t>(i)].col[1];
            break;
        }
    }
    std::string out =
        outputSize > 3 ? std::string(std::string_view(codeText).substr(0, outputSize - 3)) : std::string();
    out += ": ";
    out += description;
    return CutToOutput(out, outputSize);
}

std::vector<std::string_view> CCodecDataFile::FileNameExtensions() const {
    std::vector<std::string_view> out;
    const Table& t = TableOf(CodecTable::FileNameExtensions);
    for (int i = 1; i < t.filled; ++i) {
        std::string_view ext = t.rows[static_cast<size_t>(i)].col[0];
        if (ext.empty()) break;
        // The texts become registry paths and desktop-entry lines: pass on
        // only plain extensions.
        if (IsSafeExtension(ext)) out.push_back(ext);
    }
    return out;
}

}  // namespace zimra
