// Runs the whole analysis of a file the way the console program does, and
// keeps what it showed: the sink, the fields, the messages.
#pragma once

#include <string>
#include <vector>

#include "core/message_sink.h"
#include "core/recording_sink.h"
#include "core/result_fields.h"
#include "parsers/codecdb/codec_data_file.h"
#include "session/analysis_driver.h"
#include "session/settings.h"
#include "support/reader_sizes.h"
#include "support/recording_messages.h"

namespace zimra::test {

struct AnalysisHarness {
    explicit AnalysisHarness(ReaderSizes sizes = {}) {
        settings.UseCodecInfo = 0;
        driver.SetReaderSizes(sizes);
    }

    bool Analyse(const std::string& path) { return driver.AnalyseFile(path); }
    std::string Field(std::string_view name, int stream = 0) const { return std::string(fields.Get(name, stream)); }
    std::vector<std::string> Texts(Pane pane) const {
        std::vector<std::string> out;
        for (const ReportLine& l : sink.Lines(pane)) out.push_back(l.text);
        return out;
    }

    RecordingSink sink;
    CResultFieldTable fields;
    CAppSettings settings;
    CCodecDataFile codecs;
    RecordingMessages messages;
    CAnalysisDriver driver{sink, fields, settings, codecs, messages};
};

}  // namespace zimra::test
