// One analysed file as the console program prints it: everything the report
// sink received, the result fields, and the audio boxes of each presented
// stream.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/chain_report.h"
#include "core/recording_sink.h"
#include "core/result_fields.h"

namespace zimra {

struct AudioStreamView {
    std::string audio;
    std::string codec;
    std::string status;
};

// A render test's outcome: the test ("video", "audio", "system"), the lines
// it wrote into the render pane, what reached the renderer (video frames, or
// audio buffers for a test without video) and whether it rendered.
struct RenderTestReport {
    std::string test;
    std::vector<ReportLine> lines;
    int64_t frames = 0;
    bool ok = false;
};

struct FileReport {
    std::string path;
    bool opened = false;
    std::string error;                                  // why the file could not be opened
    RecordingSink shown;                                // the sink after the analysis
    std::array<std::string, kResultTokenCount> fields;  // values in token order
    std::vector<AudioStreamView> audioStreams;          // presented streams, in order
    std::optional<ProposedChains> chains;               // with --chains
    std::optional<RenderTestReport> renderTest;         // with --render-test
};

// The report as a person reads it. Texts are shown as UTF-8 (Windows-1252
// when they are not UTF-8) with their control characters escaped (ConsoleText).
void WriteConsoleReport(std::ostream& out, const FileReport& report);
// A text for the terminal: DisplayText with every control character written
// as an escape, so that no byte from a file or a file name acts on the
// terminal or breaks a line: \n and \r, \xHH for the other controls below
// U+0020 and DEL, \u00HH for U+0080 to U+009F. A tab stays a tab (the tag
// lines use it), and a backslash is shown as it is.
std::string ConsoleText(std::string_view bytes);
class JsonWriter;
// One report as a JSON object (the console program writes an array of them).
void WriteJsonReport(JsonWriter& w, const FileReport& report);

}  // namespace zimra
