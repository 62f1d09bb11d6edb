// One analysed file as the console program prints it: everything the report
// sink received, the result fields, and the audio boxes of each presented
// stream.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "core/recording_sink.h"
#include "core/result_fields.h"

namespace zimra {

struct AudioStreamView {
    std::string audio;
    std::string codec;
    std::string status;
};

struct FileReport {
    std::string path;
    bool opened = false;
    std::string error;                                 // why the file could not be opened
    RecordingSink shown;                               // the sink after the analysis
    std::array<std::string, kResultTokenCount> fields; // values in token order
    std::vector<AudioStreamView> audioStreams;         // presented streams, in order
};

// The report as a person reads it.
void WriteConsoleReport(std::ostream& out, const FileReport& report);
class JsonWriter;
// One report as a JSON object (the console program writes an array of them).
void WriteJsonReport(JsonWriter& w, const FileReport& report);

}  // namespace zimra
