/*
 * Expands the chosen template with the result fields and hands the text to a callback or writes it
 * to an export file. ExportCurrentFile drives the sequence: load a custom format if none is held,
 * expand, work out the path, check it against media files, then append or write anew. A loading
 * fault ends in LoadFailed and a later one in ExportFailed; both clear ExportEnabled, so further
 * calls return at once until it is set again. The settings object is shared state and keeps the
 * format text between exports.
 */
#include "session/export/export_engine.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "core/message_sink.h"
#include "core/result_fields.h"
#include "session/export/export_template.h"
#include "session/file_queue.h"
#include "session/settings.h"

namespace zimra {

namespace {

constexpr std::string_view kDisabledTail = "Exporting has been set to \"Disabled\"\n\n";
// Format files are read in pieces of this size.
constexpr size_t kFormatReadChunk = 4096;

// For loader messages only: LoadFailed shows no notice of its own, so each message has to say that
// exporting is now off.
std::string WithDisabledTail(std::string text) {
    text += kDisabledTail;
    return text;
}

}  // namespace

CExportEngine::CExportEngine(const CResultFieldTable& fields, CAppSettings& settings, MessageSink& messages)
    : fields_(fields), settings_(settings), messages_(messages) {}

// For a custom format the view points into the settings' FormatText, so it must be used before
// that text is reset or replaced.
std::string_view CExportEngine::ChosenTemplate() const {
    switch (settings_.ExportFormatSrc) {
    case kFormatSpreadsheet: return fields_.SpreadsheetTemplate();
    case kFormatNfo: return fields_.NfoTemplate();
    case kFormatCustomFile: return settings_.FormatText ? std::string_view(*settings_.FormatText) : std::string_view();
    default: return {};  // an unknown choice writes an empty export
    }
}

bool CExportEngine::ExportCurrentFile(const std::string& mediaPath) {
    if (!settings_.ExportEnabled) return true;
    // The format file is read once and then kept. Edits to it on disk take effect only after
    // FormatText has been reset, as StoreFormatFileName does for a new name.
    if (settings_.ExportFormatSrc == kFormatCustomFile && !settings_.FormatText) {
        if (!LoadExportFormatFile()) return false;
    }

    std::string text;
    try {
        text = ExpandTemplate(ChosenTemplate(), fields_);
    } catch (const std::bad_alloc&) {
        // No path has been worked out at this point, so the message names none.
        return ExportFailed("", ExportFault{ENOMEM, {}});
    }

    if (textOutput_) {
        // Cleared first so that a stale value from an earlier call is not reported; an output that
        // fails without setting errno is shown as EIO.
        errno = 0;
        if (!textOutput_(text)) return ExportFailed(textOutputName_, ExportFault{errno ? errno : EIO, {}});
        return true;
    }

    ExportPathResult target = ExportFilePath(settings_, mediaPath);
    // The fault decides, not an empty path: a name that is too long comes back with both path and
    // fault set.
    if (target.fault) return ExportFailed(target.path, *target.fault);
    if (std::optional<ExportFault> refused = CheckTarget(target.path, mediaPath))
        return ExportFailed(target.path, *refused);

    // Any mode but append is one of the two new-file modes here, since ExportFilePath has already
    // refused unknown values.
    std::optional<ExportFault> written = settings_.ExportMode == kExportAppend
                                             ? AppendToFile(target.path, text)
                                             : WriteNewFile(target.path, text, settings_.ExportOverwriteOk != 0);
    if (written) return ExportFailed(target.path, *written);
    return true;
}

// An export never writes into the file it describes, and an appending export
// never into a file still waiting in the queue or later in the run.
std::optional<ExportFault> CExportEngine::CheckTarget(const std::string& exportPath, const std::string& mediaPath) {
    struct stat target;
    if (::stat(exportPath.c_str(), &target) != 0) return std::nullopt;  // a new file is nobody's media
    if (SameExistingFile(exportPath, mediaPath)) return ExportFault{0, std::string(kReasonIsMediaFile)};
    if (settings_.ExportMode != kExportAppend) return std::nullopt;
    if (queue_) {
        // Gathering is repeated only when the revision differs, so ten exports over an unchanged
        // queue gather once. A change of the entries that left the revision alone would go
        // unnoticed. queueKnown_ covers the first check, when the initial revision 0 could equal
        // the queue's own.
        if (!queueKnown_ || queueRevision_ != queue_->revision) {
            queueFiles_.Gather(queue_->entries);
            queueRevision_ = queue_->revision;
            queueKnown_ = true;
        }
        if (queueFiles_.Holds(target)) return ExportFault{0, std::string(kReasonIsQueuedFile)};
    }
    if (laterFiles_ && laterFiles_->Holds(target)) return ExportFault{0, std::string(kReasonIsQueuedFile)};
    return std::nullopt;
}

// A non-empty reason replaces the system's text for the error number. The result is false on every
// path, so callers can return it directly.
bool CExportEngine::ExportFailed(const std::string& exportPath, const ExportFault& fault) {
    std::string text = "Error writing to export file " + exportPath + ":\n\n";
    if (fault.reason.empty()) ShowSystemError(messages_, kExportErrorCaption, text, fault.errorNumber);
    else ShowWarning(messages_, kExportErrorCaption, text, fault.reason);
    settings_.ExportEnabled = 0;
    (void)settings_.SaveSettings(true);
    messages_.Show("FYI", kExportDisabledNotice, MessageIcon::Information);
    return false;
}

bool CExportEngine::LoadFailed() {
    settings_.ExportEnabled = 0;
    (void)settings_.SaveSettings(true);
    settings_.FormatText.reset();
    return false;
}

bool CExportEngine::LoadExportFormatFile() {
    const std::string& name = settings_.ExportNameOfFileForFormat;

    // Non-blocking so that naming a pipe cannot hang the program.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        ShowSystemError(messages_, kFormatLoaderCaption,
                        WithDisabledTail("Unable to open export format file " + name + ":\n\n"), errno);
        return LoadFailed();
    }
    // For exits while the descriptor is open. After the read loop has closed it, LoadFailed is
    // called directly, because a second close could hit a descriptor opened since.
    auto closeAndFail = [&] {
        ::close(fd);
        return LoadFailed();
    };

    struct stat st;
    // Asks the open descriptor, not the name, so the checks below hold for the very file that is
    // read even if the name is pointed elsewhere meanwhile.
    if (::fstat(fd, &st) != 0) {
        ShowSystemError(messages_, kFormatLoaderCaption,
                        WithDisabledTail("Invalid export format file " + name + ":\n\n"), errno);
        return closeAndFail();
    }
    // A folder cannot be opened as a file; a pipe or device has no size.
    if (S_ISDIR(st.st_mode)) {
        ShowSystemError(messages_, kFormatLoaderCaption,
                        WithDisabledTail("Unable to open export format file " + name + ":\n\n"), EISDIR);
        return closeAndFail();
    }
    if (!S_ISREG(st.st_mode)) {
        ShowSystemError(messages_, kFormatLoaderCaption,
                        WithDisabledTail("Invalid export format file " + name + ":\n\n"), EINVAL);
        return closeAndFail();
    }
    if (st.st_size == 0) {
        ShowWarning(messages_, kFormatLoaderCaption, WithDisabledTail("Empty export format file " + name + ":\n\n"));
        return closeAndFail();
    }
    // The limit itself is allowed: 102400 bytes pass, 102401 are refused with "> 100KB".
    if (st.st_size > static_cast<off_t>(kFormatFileMax)) {
        ShowWarning(messages_, kExportErrorCaption,
                    WithDisabledTail("Export format file " + name + " too large (> " +
                                     std::to_string(kFormatFileMax / 1024) + "KB)\n\n"));
        return closeAndFail();
    }
    const size_t size = static_cast<size_t>(st.st_size);

    settings_.FormatText.reset();
    std::string kept;
    try {
        kept.reserve(size + 1);
    } catch (const std::bad_alloc&) {
        ShowWarning(messages_, kExportErrorCaption, WithDisabledTail("Export format file memory allocation error\n\n"));
        return closeAndFail();
    }

    // Until the end of the file, a read error, or `size` bytes kept.
    FormatCommentFilter filter;
    int readError = 0;
    char chunk[kFormatReadChunk];
    // The bound counts bytes kept, not bytes read, so a file that grows meanwhile cannot extend
    // the text without end. The filter lives outside the loop and carries its state across pieces:
    // 10000 bytes may arrive as 4096, 4096 and 1808.
    while (kept.size() < size) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && kept.size() < size; ++i) filter.Feed(chunk[i], kept);
    }
    ::close(fd);

    // The text is a terminated one; a single kept byte counts as no text.
    if (size_t nul = kept.find('\0'); nul != std::string::npos) kept.resize(nul);
    // Also reached without a read error, for example when the first kept byte is a NUL and the cut
    // leaves nothing; ENODATA then stands in for the missing errno.
    if (kept.size() <= 1) {
        ShowSystemError(messages_, kExportErrorCaption, WithDisabledTail("Export format file read error\n\n"),
                        readError ? readError : ENODATA);
        return LoadFailed();
    }
    // Set only after every check, so text stored here has at least two bytes.
    settings_.FormatText = std::move(kept);
    return true;
}

}  // namespace zimra
