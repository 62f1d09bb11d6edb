// The per-file analysis sequence: open, reset, identify, parse, present,
// render tests, export.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/message_sink.h"
#include "core/report.h"
#include "core/result_fields.h"
#include "session/analysis_state.h"
#include "session/app_title.h"

namespace zimra {

// The render pane's line while codec interaction is off.
inline constexpr std::string_view kRenderingDisabled =
    "Rendering disabled by preference setting (see \"Options > Settings\" to change)";

class CMediaFileReader;
struct ReaderSizes;
class CCodecDataFile;
class CAppSettings;
class CodecChainSearch;

// Writes the export of the file just analysed.
class FileExporter {
public:
    virtual ~FileExporter() = default;
    virtual bool ExportCurrentFile(const std::string& mediaPath) = 0;
};

// The render tests of a file: prepared after each analysis when codec
// interaction is on.
class RenderTests {
public:
    virtual ~RenderTests() = default;
    virtual void ResetRenderTests(AnalysisState& state) = 0;
    virtual void ReleaseRenderObjects() = 0;
    // Another file replaces the current one (or its report goes): a test
    // still running is given up, and the ending it held (the export that
    // waited for it) runs now, while the state and the result fields are
    // still the current file's.
    virtual void EndTestsForNewFile() {}
};

class CAnalysisDriver {
public:
    CAnalysisDriver(ReportSink& sink, CResultFieldTable& fields, CAppSettings& settings, const CCodecDataFile& codecs,
                    MessageSink& messages);
    ~CAnalysisDriver();
    CAnalysisDriver(const CAnalysisDriver&) = delete;
    CAnalysisDriver& operator=(const CAnalysisDriver&) = delete;

    void SetExporter(FileExporter* exporter) { exporter_ = exporter; }
    void SetRenderTests(RenderTests* tests) { renderTests_ = tests; }
    // The codec inventory for the codec status: waited for before each file
    // while codec interaction is on; none leaves every status "not checked".
    void SetCodecChainSearch(CodecChainSearch* chains) { chains_ = chains; }
    // The sizes of the file reader's buffers for the files that follow
    // (tests and fuzzing use small ones).
    void SetReaderSizes(const ReaderSizes& sizes);
    // The application title that the window title starts with.
    void SetAppTitle(std::string title) { appTitle_ = std::move(title); }
    const std::string& AppTitle() const { return appTitle_; }

    // Analyses the queue's current entry, then shows the batch counter on the
    // next-file button and ends a stop-on-problem batch at a problem file.
    void AnalyseCurrentFile();
    // Opens and analyses one file; false (after the "File Open Failure"
    // message) when it cannot be opened.
    bool AnalyseFile(const std::string& path);
    // The inner sequence over an opened reader.
    void AnalyseOpenedFile(CMediaFileReader& reader);
    void ResetReport(bool clearFileBoxes);
    // Shows presented audio stream k (0 to 3).
    void ShowAudioStream(int k);

    AnalysisState& State() { return state_; }
    const AnalysisState& State() const { return state_; }
    Report& GetReport() { return report_; }

private:
    void ReportTagOnlyFile(uint64_t tagBytes, uint64_t dataBytes);
    void AnalyseRiff(CMediaFileReader& reader);
    void RebuildPresentedAudio();
    void SetAudioSelector();

    AnalysisState state_;
    Report report_;
    CAppSettings& settings_;
    const CCodecDataFile& codecs_;
    MessageSink& messages_;
    FileExporter* exporter_ = nullptr;
    RenderTests* renderTests_ = nullptr;
    CodecChainSearch* chains_ = nullptr;
    std::string appTitle_ = ApplicationTitle();
    // One reader for every file, so that its buffers serve the whole batch.
    std::unique_ptr<CMediaFileReader> reader_;
};

}  // namespace zimra
