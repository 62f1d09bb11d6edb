// zimra-cli: analyses each named file and prints its report.
#include <iostream>
#include <string>
#include <vector>

#include "analysis/analysis_driver.h"
#include "analysis/message_sink.h"
#include "analysis/recording_sink.h"
#include "analysis/result_fields.h"
#include "app/cli/file_report.h"
#include "app/cli/json_writer.h"
#include "app/cli/options.h"
#include "app/settings.h"
#include "codecdb/codec_data_file.h"
#include "platform/process.h"
#include "report/aspect_presentation.h"

namespace {

using namespace zimra;

// Messages go to standard error as "caption: text".
class StderrMessages : public MessageSink {
public:
    void Show(std::string_view caption, std::string_view text, MessageIcon) override {
        std::string flat(text);
        for (size_t p; (p = flat.find("\n\n")) != std::string::npos;) flat.replace(p, 2, " ");
        for (char& c : flat)
            if (c == '\n') c = ' ';
        std::cerr << caption << ": " << flat << "\n";
        ++count;
    }
    int count = 0;
};

FileReport Capture(const std::string& path, bool opened, CAnalysisDriver& driver, const RecordingSink& sink,
                   const CResultFieldTable& fields) {
    FileReport r;
    r.path = path;
    r.opened = opened;
    r.shown = sink;
    for (size_t i = 0; i < kResultTokens.size(); ++i) r.fields[i] = fields.Value(static_cast<int>(i));
    (void)driver;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions options = ParseCliOptions(args);
    if (options.help) {
        std::cout << CliUsage();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "zimra-cli: " << options.error << "\n" << CliUsage();
        return 2;
    }

    StderrMessages messages;
    std::string programDir = ProgramDirectory();

    MemoryProfileStore store;
    CAppSettings settings;
    settings.LoadSettings(store, programDir);
    // No codec inventory in the console program: codec interaction is off for
    // the run (and never saved).
    settings.UseCodecInfo = 0;

    CCodecDataFile codecs;
    if (!codecs.LoadCodecDataFile(messages, programDir)) {
        ShowCodecDataFileFatal(messages);
        return 3;
    }

    RecordingSink sink;
    CResultFieldTable fields;
    CAnalysisDriver driver(sink, fields, settings, codecs, messages);

    JsonWriter json(std::cout);
    if (options.json) json.BeginArray();
    int status = 0;
    for (const std::string& path : options.files) {
        int before = messages.count;
        bool opened = driver.AnalyseFile(path);
        FileReport report;
        if (opened) {
            // Show every presented audio stream in turn, the first one last, so
            // that the fields of every stream are filled.
            std::vector<AudioStreamView> views(static_cast<size_t>(driver.State().presentedAudioCount));
            for (int k = driver.State().presentedAudioCount - 1; k >= 0; --k) {
                driver.ShowAudioStream(k);
                views[static_cast<size_t>(k)] = {sink.BoxText(Box::Audio), sink.BoxText(Box::AudioCodec),
                                                 sink.BoxText(Box::AudioCodecStatus)};
            }
            // The conversion target named on the command line, as its button
            // would show it (disabled for a source that does not qualify).
            if (options.target >= 0)
                PressTargetButton(driver.State().aspectJob, driver.GetReport(), options.target);
            report = Capture(path, true, driver, sink, fields);
            report.audioStreams = std::move(views);
        } else {
            status = 1;
            report.path = path;
            report.error = messages.count > before ? "File Open Failure" : "";
        }
        if (options.json) WriteJsonReport(json, report);
        else if (opened) WriteConsoleReport(std::cout, report);
    }
    if (options.json) {
        json.EndArray();
        std::cout << "\n";
    }
    return status;
}
