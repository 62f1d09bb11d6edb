// Runs fixture files through the RIFF walk alone or through the whole
// analysis, and gives what they left behind.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/media_file_reader.h"
#include "core/message_sink.h"
#include "core/recording_sink.h"
#include "core/report.h"
#include "core/result_fields.h"
#include "parsers/codecdb/codec_data_file.h"
#include "records/media_records.h"
#include "session/analysis_driver.h"
#include "session/settings.h"
#include "support/reader_sizes.h"
#include "support/recording_messages.h"
#include "support/riff_writer.h"
#include "support/temp_dir.h"

namespace zimra::test {

std::vector<std::string> LineTexts(const std::vector<ReportLine>& lines);

// The bytes written to a file and walked with WalkRiff into a fresh state.
class WalkedFile {
public:
    explicit WalkedFile(const ByteVec& bytes, ReaderSizes sizes = {});

    int result = 0;
    AnalysisState state;
    RecordingSink sink;
    CResultFieldTable fields;
    Report report{sink, fields};

    const ContainerRecord& container() const { return state.container; }
    const VideoStream& video() const { return *state.video; }
    const MediaStream& slot(int i) const { return *state.slots[static_cast<size_t>(i)]; }
    std::vector<std::string> Tags() const { return LineTexts(sink.Lines(Pane::Tags)); }

private:
    TempDir dir_;
};

// A file analysed by the analysis driver as the console program runs it
// (codec interaction off).
class AnalysedFile {
public:
    explicit AnalysedFile(const ByteVec& bytes, ReaderSizes sizes = {});
    explicit AnalysedFile(const std::string& path, ReaderSizes sizes = {});

    bool opened = false;
    RecordingSink sink;
    CResultFieldTable fields;
    CAppSettings settings;
    CCodecDataFile codecs;
    RecordingMessages messages;
    std::unique_ptr<CAnalysisDriver> driver;

    const AnalysisState& state() const { return driver->State(); }
    const ContainerRecord& container() const { return driver->State().container; }
    std::vector<std::string> ContainerLines() const { return LineTexts(sink.Lines(Pane::Container)); }
    std::vector<std::string> Tags() const { return LineTexts(sink.Lines(Pane::Tags)); }
    std::string Field(std::string_view name) const { return std::string(fields.Get(name)); }
    // The tone of the first container line with this text; fails the test when there is none.
    Tone ToneOf(std::string_view text) const;

private:
    void Run(const std::string& path, ReaderSizes sizes);
    TempDir dir_;
};

// "\xC2\xB7" with its blanks: the start of a detail line.
inline constexpr std::string_view kDot = " \xC2\xB7 ";

}  // namespace zimra::test
