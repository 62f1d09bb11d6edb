// One driver analyses file after file and keeps its reader and stream buffers
// between them: each file's report must be the one a fresh driver gives.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "support/analysis_harness.h"
#include "support/ffmpeg_samples.h"
#include "support/iso_image.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

// Everything the analysis showed, with every presented audio stream shown in
// turn as the console program does.
std::string Shown(test::AnalysisHarness& h) {
    for (int k = h.driver.State().presentedAudioCount - 1; k >= 0; --k) h.driver.ShowAudioStream(k);
    std::ostringstream out;
    for (const auto& pane : h.sink.panes)
        for (const ReportLine& l : pane) out << static_cast<int>(l.tone) << l.text << "\n";
    for (const std::string& b : h.sink.boxes) out << b << "\n";
    for (int l : h.sink.lamps) out << l << " ";
    for (ButtonState b : h.sink.audioButtons) out << static_cast<int>(b) << " ";
    out << "\n";
    for (size_t i = 0; i < kResultTokens.size(); ++i) out << h.fields.Value(static_cast<int>(i)) << "\n";
    return out.str();
}

TEST(BatchReuse, EachFileIsReportedAsByAFreshDriver) {
    if (!test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed for this test";
    test::TempDir dir;
    std::vector<std::string> paths;
    for (const test::FfmpegSample& s : test::FfmpegSamples()) {
        std::string path = test::MakeFfmpegSample(s, dir.path().string());
        if (path.empty()) continue;
        paths.push_back(path);
        // The same file cut short: smaller buffers after larger ones.
        std::vector<uint8_t> bytes = test::ReadFileBytes(path);
        bytes.resize(bytes.size() / 3);
        paths.push_back(dir.Write(std::string("cut-") + s.file, bytes));
    }
    test::IsoImageOptions o;
    o.videoCd = true;
    o.track = std::vector<uint8_t>(4096, 0);
    o.track[0] = 0x00, o.track[1] = 0x00, o.track[2] = 0x01, o.track[3] = 0xBA;
    paths.push_back(dir.Write("vcd.bin", test::BuildIsoImage(o)));
    ASSERT_GT(paths.size(), 2u);

    std::vector<std::string> alone;
    for (const std::string& p : paths) {
        test::AnalysisHarness fresh;
        ASSERT_TRUE(fresh.Analyse(p)) << p;
        alone.push_back(Shown(fresh));
    }
    // Forwards and backwards, so that every kind follows others.
    for (bool backwards : {false, true}) {
        test::AnalysisHarness batch;
        for (size_t n = 0; n < paths.size(); ++n) {
            size_t i = backwards ? paths.size() - 1 - n : n;
            ASSERT_TRUE(batch.Analyse(paths[i])) << paths[i];
            EXPECT_EQ(Shown(batch), alone[i]) << paths[i] << (backwards ? " (backwards)" : "");
        }
    }
}

}  // namespace
}  // namespace zimra
