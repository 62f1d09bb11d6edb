// zimra-cli: analyses each named file and prints its report.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "session/analysis_driver.h"
#include "session/file_queue.h"
#include "core/message_sink.h"
#include "core/recording_sink.h"
#include "core/result_fields.h"
#include "app/cli/codec_command.h"
#include "app/cli/file_loads.h"
#include "app/cli/file_report.h"
#include "app/cli/json_writer.h"
#include "app/cli/options.h"
#include "app/cli/stderr_messages.h"
#include "session/settings.h"
#include "parsers/codecdb/codec_data_file.h"
#include "session/export/export_engine.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "presentation/aspect_presentation.h"

namespace {

using namespace zimra;

// The console program has no window: the batch timer is a flag that the main
// loop ticks while it is set.
class LoopHost : public QueueHost {
public:
    void StartBatchTimer(int) override { running = true; }
    void StopBatchTimer() override { running = false; }
    void CloseMainWindow() override { running = false; }
    bool running = false;
};

// Writes one export text to standard output; false (errno set) when it fails.
bool WriteToStdout(std::string_view text) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    if (std::cout) return true;
    if (errno == 0) errno = EIO;
    return false;
}

// The report of an opened file as the sink and the fields hold it.
FileReport CaptureOpened(const std::string& path, CAnalysisDriver& driver, const RecordingSink& sink,
                         const CResultFieldTable& fields, int target) {
    // Show every presented audio stream in turn, the first one last, so that
    // the fields of every stream are filled.
    std::vector<AudioStreamView> views(static_cast<size_t>(driver.State().presentedAudioCount));
    for (int k = driver.State().presentedAudioCount - 1; k >= 0; --k) {
        driver.ShowAudioStream(k);
        views[static_cast<size_t>(k)] = {sink.BoxText(Box::Audio), sink.BoxText(Box::AudioCodec),
                                         sink.BoxText(Box::AudioCodecStatus)};
    }
    // The conversion target named on the command line, as its button would
    // show it (disabled for a source that does not qualify).
    if (target >= 0) PressTargetButton(driver.State().aspectJob, driver.GetReport(), target);
    FileReport r;
    r.path = path;
    r.opened = true;
    r.shown = sink;
    for (size_t i = 0; i < kResultTokens.size(); ++i) r.fields[i] = fields.Value(static_cast<int>(i));
    r.audioStreams = std::move(views);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (IsCodecCommand(args)) return RunCodecProgram(ProgramDirectory(), argv);
    CliOptions options = ParseCliOptions(args);
    if (options.help) {
        std::cout << CliUsage();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "zimra-cli: " << options.error << "\n" << CliUsage();
        return 2;
    }

    KeepFreedMemoryForReuse();
    StderrMessages messages;
    std::string programDir = ProgramDirectory();

    // The desktop program's settings, under the same key.
    Registry registry(DefaultRegistryFolder(), messages);
    RegistryProfileStore savedStore = SettingsProfileStore(registry);
    RunProfileStore store(savedStore);
    CAppSettings settings;
    settings.LoadSettings(store, programDir);
    // No codec inventory in the console program: codec interaction is off for
    // the run (and never saved).
    settings.UseCodecInfo = 0;
    store.HoldBack("UseCodecInfo");

    const CliExportOptions& exportOptions = options.exportOptions;
    ApplyExportOptions(exportOptions, settings);
    if (exportOptions.save) {
        if (!settings.SaveSettings(false)) std::cerr << "zimra-cli: the settings could not be saved\n";
    } else {
        // The export values of this command line last for this run only, even
        // when a failed export saves the settings.
        for (std::string& name : ExportValueNames(exportOptions)) store.HoldBack(std::move(name));
    }
    const bool exporting = settings.ExportEnabled != 0;
    if (options.files.empty() && options.filesFrom.empty()) return 0;

    std::ifstream listFile;
    std::istream* list = nullptr;
    if (options.filesFrom == "-") {
        list = &std::cin;
    } else if (!options.filesFrom.empty()) {
        listFile.open(options.filesFrom);
        if (!listFile) {
            std::cerr << "zimra-cli: cannot read the file list " << options.filesFrom << ": "
                      << std::strerror(errno) << "\n";
            return 1;
        }
        list = &listFile;
    }

    CCodecDataFile codecs;
    if (!codecs.LoadCodecDataFile(messages, programDir)) {
        ShowCodecDataFileFatal(messages);
        return 3;
    }

    RecordingSink sink;
    CResultFieldTable fields;
    CAnalysisDriver driver(sink, fields, settings, codecs, messages);
    CExportEngine exporter(fields, settings, messages);
    exporter.SetQueue(&driver.State().queue);
    if (exportOptions.toStdout) exporter.SetTextOutput(WriteToStdout, "(standard output)");
    driver.SetExporter(&exporter);

    LoopHost host;
    CFileQueueController queue(driver, settings, host);
    const bool printReports = !exportOptions.toStdout;
    JsonWriter json(std::cout);
    if (options.json) json.BeginArray();
    int status = 0;
    // The queue holds at most kMaxQueuedFiles; a longer list runs through it in
    // successive loads, each file once and in the order named.
    CliFileLoads loads(std::move(options.files), list, static_cast<size_t>(kMaxQueuedFiles));
    std::vector<std::string> load;
    while (loads.Next(load)) {
        (void)queue.Load(load);
        // Every file of the load is analysed in turn, as a non-stop batch that
        // ends when the queue is done.
        driver.State().queue.bExitAfterBatch = 1;
        queue.StartNonStopBatch();

        // Each tick analyses the next file; one more ends the batch.
        const int maxTicks = driver.State().queue.Count() + 1;
        for (int tick = 0; host.running && tick < maxTicks; ++tick) {
            const int before = messages.count;
            const int index = driver.State().queue.nCurrent;
            queue.OnBatchTimer();
            if (driver.State().queue.nCurrent == index) continue;
            const std::string& path = *driver.State().queue.Current();
            const bool opened = driver.State().bFileOpened != 0;
            FileReport report;
            if (opened) {
                report = CaptureOpened(path, driver, sink, fields, options.target);
            } else {
                status = 1;
                report.path = path;
                report.error = messages.count > before ? "File Open Failure" : "";
            }
            if (!printReports) continue;
            if (options.json) WriteJsonReport(json, report);
            else if (opened) WriteConsoleReport(std::cout, report);
        }
    }
    if (loads.ListFailed()) {
        std::cerr << "zimra-cli: the file list " << options.filesFrom << " could not be read to its end\n";
        status = 1;
    }
    if (options.json) {
        json.EndArray();
        std::cout << "\n";
    }
    if (exporting && settings.ExportEnabled == 0 && status == 0) status = 4;
    return status;
}
