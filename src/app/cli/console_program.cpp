#include "app/cli/console_program.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/cli/chain_report.h"
#include "app/cli/codec_command.h"
#include "app/cli/file_loads.h"
#include "app/cli/file_report.h"
#include "app/cli/json_writer.h"
#include "app/cli/options.h"
#include "app/cli/registration_program.h"
#include "app/cli/stderr_messages.h"
#include "core/message_sink.h"
#include "core/recording_sink.h"
#include "core/result_fields.h"
#include "inventory/inventory_loader.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "presentation/aspect_presentation.h"
#include "rendertest/inventory_chain_search.h"
#include "session/analysis_driver.h"
#include "session/export/export_engine.h"
#include "session/export/file_identities.h"
#include "session/file_queue.h"
#include "session/settings.h"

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

// The exit statuses (see --help).
constexpr int kStatusUnopened = 1;
constexpr int kStatusUsage = 2;
constexpr int kStatusNoCodecData = 3;
constexpr int kStatusExportFailed = 4;
constexpr int kStatusSettingsNotSaved = 5;
constexpr int kStatusRenderFailed = 5;
constexpr int kStatusOutputFailed = 6;

// What the crash report adds about the codec interaction switch: stored off,
// or not stored (with the reason when known).
std::string CrashSettingText(bool stored, int error) {
    if (stored)
        return "To help avoid further unexpected crashes, codec interaction (the setting UseCodecInfo) has been "
               "switched off and stored: later runs of zimra-cli and of zimra do not collect codec information or "
               "render files until it is switched on again in the settings dialog (\"Options > Settings\").";
    std::string text = "Codec interaction (the setting UseCodecInfo) could not be switched off in the stored settings";
    if (error != 0) text += std::string(" (") + std::strerror(error) + ")";
    return text + ": later runs still collect codec information and render files; --no-codecs keeps a run from it.";
}

// Whether standard output took everything written to it so far; when not,
// `error` gets the errno of the failed write.
bool OutputGood(int& error) {
    if (std::cout) return true;
    if (error == 0) error = errno ? errno : EIO;
    return false;
}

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
                         const CResultFieldTable& fields, int target, InventoryChainSearch* chains,
                         const CCodecDataFile& codecs) {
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
    if (chains) r.chains = ProposeChains(*chains, driver.State(), codecs);
    return r;
}

}  // namespace

namespace zimra {

int RunConsoleProgram(int argc, char** argv, const ConsoleHooks& hooks) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions options = ParseCliOptions(args);
    if (options.help) {
        errno = 0;
        std::cout << CliUsage() << std::flush;
        int error = 0;
        if (OutputGood(error)) return 0;
        std::cerr << "zimra-cli: cannot write to standard output: " << std::strerror(error) << "\n";
        return kStatusOutputFailed;
    }
    if (!options.error.empty()) {
        std::cerr << "zimra-cli: " << options.error << "\n" << CliUsage();
        return kStatusUsage;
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
    // Codec interaction as saved (on by default), or off for this run; a run
    // never saves the switch, also when a load that does not end switches it
    // off. Only a crash inside a render test stores it off (below).
    if (options.noCodecs) settings.UseCodecInfo = 0;
    store.HoldBack("UseCodecInfo");

    const CliExportOptions& exportOptions = options.exportOptions;
    ApplyExportOptions(exportOptions, settings);
    bool settingsNotSaved = false;
    if (exportOptions.save) {
        if (!settings.SaveSettings(false)) {
            settingsNotSaved = true;
            std::cerr << "zimra-cli: the settings could not be saved";
            if (int e = savedStore.LastWriteError()) std::cerr << ": " << std::strerror(e);
            std::cerr << "\n";
        }
    } else {
        // The export values of this command line last for this run only, even
        // when a failed export saves the settings.
        for (std::string& name : ExportValueNames(exportOptions)) store.HoldBack(std::move(name));
    }
    const bool exporting = settings.ExportEnabled != 0;
    if (options.files.empty() && options.filesFrom.empty()) return settingsNotSaved ? kStatusSettingsNotSaved : 0;

    std::ifstream listFile;
    std::istream* list = nullptr;
    if (options.filesFrom == "-") {
        list = &std::cin;
    } else if (!options.filesFrom.empty()) {
        // A folder opens as a stream but cannot be read.
        struct stat st;
        int error = ::stat(options.filesFrom.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (error == 0) {
            listFile.open(options.filesFrom);
            if (!listFile) error = errno ? errno : EIO;
        }
        if (error != 0) {
            std::cerr << "zimra-cli: cannot read the file list " << options.filesFrom << ": " << std::strerror(error)
                      << "\n";
            return kStatusUnopened;
        }
        list = &listFile;
    }

    auto codecData = std::make_shared<CCodecDataFile>();
    const CCodecDataFile& codecs = *codecData;
    if (!codecData->LoadCodecDataFile(messages, programDir)) {
        ShowCodecDataFileFatal(messages);
        return kStatusNoCodecData;
    }

    // The codec inventory, loaded once for the whole run when the first file
    // needs it; the registration it may need runs in the codec program.
    const std::string codecProgram = programDir + kCodecProgramName;
    InventorySources inventorySources;
    inventorySources.registryFolder = DefaultRegistryFolder();
    inventorySources.programFile = codecProgram;
    inventorySources.codecs = codecData;
    inventorySources.registration = hooks.registration ? hooks.registration : RegistrationByProgram(codecProgram);
    // The analysis asks only the chain search; the render tests build the
    // records' filters.
    inventorySources.chainsOnly = hooks.renderTests == nullptr;
    InventoryLoader loader(inventorySources, settings, messages);
    InventoryChainSearch chainSearch(loader, settings);
    // Loaded while the first file is read and parsed.
    (void)loader.StartInventoryLoad(0, 0);

    RecordingSink sink;
    CResultFieldTable fields;
    CAnalysisDriver driver(sink, fields, settings, codecs, messages);
    driver.SetCodecChainSearch(&chainSearch);
    CExportEngine exporter(fields, settings, messages);
    exporter.SetQueue(&driver.State().queue);
    if (exportOptions.toStdout) exporter.SetTextOutput(WriteToStdout, "(standard output)");
    driver.SetExporter(&exporter);

    // The queue holds at most kMaxQueuedFiles; a longer list runs through it in
    // successive loads, each file once and in the order named.
    CliFileLoads loads(std::move(options.files), list, static_cast<size_t>(kMaxQueuedFiles));
    // Appending never writes into a file of the run, also one of a later load:
    // when the export file exists, every file of the run is looked at once.
    FileIdentities laterFiles;
    if (exporting && !exportOptions.toStdout && settings.ExportMode == kExportAppend) {
        struct stat target;
        if (!settings.ExportFile.empty() && ::stat(settings.ExportFile.c_str(), &target) == 0 &&
            loads.NamesFile(target))
            laterFiles.Add(target);
    }
    exporter.SetLaterFiles(&laterFiles);

    LoopHost host;
    CFileQueueController queue(driver, settings, host);
    const bool printReports = !exportOptions.toStdout;
    JsonWriter json(std::cout);
    if (options.json) json.BeginArray();
    int status = 0;
    bool renderFailed = false;
    int outputError = 0;
    std::vector<std::string> load;
    while (outputError == 0 && loads.Next(load)) {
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
                report = CaptureOpened(path, driver, sink, fields, options.target,
                                       options.chains ? &chainSearch : nullptr, codecs);
                if (!options.renderTest.empty() && hooks.renderTests) {
                    RenderTestOutcome outcome = hooks.renderTests->Run(
                        options.renderTest, driver.State(), options.audioStream, chainSearch, codecs, settings);
                    report.renderTest = std::move(outcome.report);
                    renderFailed = renderFailed || !report.renderTest->ok;
                    if (outcome.crashed) {
                        // Codec code crashed in this process: the report of this
                        // file, the crash report, and the end without cleaning up.
                        if (printReports) {
                            if (options.json) {
                                WriteJsonReport(json, report);
                                json.EndArray();
                                std::cout << "\n";
                            } else {
                                WriteConsoleReport(std::cout, report);
                            }
                        }
                        std::cout.flush();
                        // Codec interaction off for the runs after this one,
                        // written past the run's hold-back and checked.
                        const bool stored = savedStore.WriteInt("UseCodecInfo", 0);
                        std::cerr << outcome.crashReport << "\n\n"
                                  << CrashSettingText(stored, savedStore.LastWriteError()) << "\n";
                        std::cerr.flush();
                        ::_exit(kStatusRenderFailed);
                    }
                }
            } else {
                status = kStatusUnopened;
                report.path = path;
                report.error = messages.count > before ? "File Open Failure" : "";
            }
            if (!printReports) continue;
            errno = 0;
            if (options.json) WriteJsonReport(json, report);
            else if (opened) WriteConsoleReport(std::cout, report);
            // A report that cannot be written ends the run.
            if (!OutputGood(outputError)) break;
        }
    }
    if (loads.ListFailed()) {
        std::cerr << "zimra-cli: the file list " << options.filesFrom << " could not be read to its end";
        if (loads.ListError() != 0) std::cerr << ": " << std::strerror(loads.ListError());
        std::cerr << "\n";
        status = kStatusUnopened;
    }
    // With --export-stdout, standard output carries the exports, whose
    // failures the export has told already.
    if (outputError == 0 && printReports) {
        errno = 0;
        if (options.json) {
            json.EndArray();
            std::cout << "\n";
        }
        std::cout.flush();
        (void)OutputGood(outputError);
    }
    if (outputError != 0) {
        std::cerr << "zimra-cli: cannot write to standard output: " << std::strerror(outputError) << "\n";
        return kStatusOutputFailed;
    }
    if (exporting && settings.ExportEnabled == 0 && status == 0) status = kStatusExportFailed;
    if (settingsNotSaved && status == 0) status = kStatusSettingsNotSaved;
    if (renderFailed && status == 0) status = kStatusRenderFailed;
    if (InventoryLoadsRunning() > 0) {
        // A load still running past its wait is codec code that may never
        // return: end without waiting for it.
        std::cout.flush();
        std::cerr.flush();
        ::_exit(status);
    }
    return status;
}

}  // namespace zimra
