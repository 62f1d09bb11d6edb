/*
 * Runs RIFF fixtures and keeps the outcome for tests to inspect. WalkedFile calls WalkRiff alone,
 * while both AnalysedFile constructors go through Run, which builds the driver over the object's
 * own sink, fields and settings and analyses one file.
 */
#include "parsers/riff/riff_fixtures.h"

#include <gtest/gtest.h>

#include "parsers/riff/riff_walker.h"

namespace zimra::test {

std::vector<std::string> LineTexts(const std::vector<ReportLine>& lines) {
    std::vector<std::string> out;
    for (const ReportLine& l : lines) out.push_back(l.text);
    return out;
}

// A file that cannot be opened fails the test and leaves `result` at 0.
WalkedFile::WalkedFile(const ByteVec& bytes, ReaderSizes sizes) {
    std::string path = dir_.Write("walk.riff", bytes);
    CMediaFileReader reader(sizes);
    if (!reader.Open(path)) {
        ADD_FAILURE() << "cannot open " << path;
        return;
    }
    result = WalkRiff(reader, state, report);
}

AnalysedFile::AnalysedFile(const ByteVec& bytes, ReaderSizes sizes) { Run(dir_.Write("fixture.avi", bytes), sizes); }

AnalysedFile::AnalysedFile(const std::string& path, ReaderSizes sizes) { Run(path, sizes); }

void AnalysedFile::Run(const std::string& path, ReaderSizes sizes) {
    settings.UseCodecInfo = 0;
    driver = std::make_unique<CAnalysisDriver>(sink, fields, settings, codecs, messages);
    driver->SetReaderSizes(sizes);
    opened = driver->AnalyseFile(path);
    EXPECT_TRUE(opened) << path;
}

// A text that is not found returns Tone::Normal, so the recorded failure is what tells it from a
// real match.
Tone AnalysedFile::ToneOf(std::string_view text) const {
    for (const ReportLine& l : sink.Lines(Pane::Container))
        if (l.text == text) return l.tone;
    ADD_FAILURE() << "no container line \"" << text << "\"";
    return Tone::Normal;
}

}  // namespace zimra::test
