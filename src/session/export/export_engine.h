// The export engine: after each analysis, writes the result fields through the
// chosen template to the export file of the chosen mode.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "session/analysis_driver.h"
#include "session/export/export_files.h"
#include "session/export/file_identities.h"

namespace zimra {

class CAppSettings;
class CResultFieldTable;
class MessageSink;
struct FileQueue;

// The values of ExportFormatSrc.
enum ExportFormatSource : int { kFormatSpreadsheet = 0, kFormatNfo = 1, kFormatCustomFile = 2 };

// A format file may hold at most this many bytes (100 KB).
inline constexpr size_t kFormatFileMax = 102400;

inline constexpr std::string_view kExportErrorCaption = "Export Error";
inline constexpr std::string_view kFormatLoaderCaption = "Export Format File Loader";
inline constexpr std::string_view kExportDisabledNotice = "Export mode is now set back to \"Disabled\".";

class CExportEngine : public FileExporter {
public:
    CExportEngine(const CResultFieldTable& fields, CAppSettings& settings, MessageSink& messages);

    // Exports the fields of the file just analysed. Succeeds at once when
    // exporting is off; any failure tells the user, switches exporting off and
    // saves that.
    bool ExportCurrentFile(const std::string& mediaPath) override;

    // Reads ExportNameOfFileForFormat into the settings' FormatText.
    bool LoadExportFormatFile();

    // The queue whose files an appending export must never write into. Its
    // files are looked at once after each change of the queue, not at every
    // export.
    void SetQueue(const FileQueue* queue) {
        queue_ = queue;
        queueKnown_ = false;
    }
    // Further files an appending export must never write into: those of a
    // run that the queue does not hold yet. Must outlive the engine's use.
    void SetLaterFiles(const FileIdentities* files) { laterFiles_ = files; }

    // Hands each export text to `output` instead of writing a file; `output`
    // gives false when the text could not be written (errno tells why).
    using TextOutput = std::function<bool(std::string_view)>;
    void SetTextOutput(TextOutput output, std::string name) {
        textOutput_ = std::move(output);
        textOutputName_ = std::move(name);
    }

private:
    std::string_view ChosenTemplate() const;
    std::optional<ExportFault> CheckTarget(const std::string& exportPath, const std::string& mediaPath);
    bool ExportFailed(const std::string& exportPath, const ExportFault& fault);
    bool LoadFailed();

    const CResultFieldTable& fields_;
    CAppSettings& settings_;
    MessageSink& messages_;
    const FileQueue* queue_ = nullptr;
    FileIdentities queueFiles_;  // the queue's files as of `queueRevision_`
    unsigned queueRevision_ = 0;
    bool queueKnown_ = false;
    const FileIdentities* laterFiles_ = nullptr;
    TextOutput textOutput_;
    std::string textOutputName_;
};

}  // namespace zimra
