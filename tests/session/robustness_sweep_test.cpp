// Every ffmpeg-made sample, cut at many points and with bytes changed at
// random (fixed seed), goes through the whole analysis, with the file
// reader's own buffers and with small ones (so that the samples take the
// window reloads and the end searches of large files). Under the sanitizer
// build a read past a buffer, a view used after a reload, an overflow or a
// hang fails the test.
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "core/number_format.h"
#include "support/analysis_harness.h"
#include "support/ffmpeg_samples.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::FfmpegSample;

class RobustnessSweep : public ::testing::TestWithParam<std::tuple<FfmpegSample, ReaderSizes>> {
protected:
    static void SetUpTestSuite() { dir_ = std::make_unique<test::TempDir>(); }
    static void TearDownTestSuite() { dir_.reset(); }
    static std::unique_ptr<test::TempDir> dir_;

    // Analyses the bytes as a file; the report must still describe that file.
    void Analyse(test::AnalysisHarness& h, const std::vector<uint8_t>& bytes, const std::string& what) {
        std::string path = dir_->Write("variant.bin", bytes);
        ASSERT_TRUE(h.Analyse(path)) << what;
        EXPECT_EQ(h.Field("FILE_SIZE"), GroupedNumber(static_cast<int64_t>(bytes.size()))) << what;
        for (int k = h.driver.State().presentedAudioCount - 1; k >= 0; --k) h.driver.ShowAudioStream(k);
    }
};
std::unique_ptr<test::TempDir> RobustnessSweep::dir_;

TEST_P(RobustnessSweep, CutAndDamagedFiles) {
    if (!test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed for this test";
    std::string error;
    const FfmpegSample& sample = std::get<0>(GetParam());
    std::string path = test::MakeFfmpegSample(sample, dir_->path().string(), &error);
    if (path.empty()) GTEST_SKIP() << "this ffmpeg cannot make " << sample.file << ": " << error;
    const std::vector<uint8_t> whole = test::ReadFileBytes(path);
    ASSERT_FALSE(whole.empty());

    // One harness for every variant: the per-file reset must leave nothing behind.
    test::AnalysisHarness h(std::get<1>(GetParam()));
    std::vector<size_t> cuts;
    for (size_t n = 0; n < whole.size() && n < 4096; n += 61) cuts.push_back(n);
    for (size_t k = 1; k < 48; ++k) cuts.push_back(whole.size() * k / 48);
    for (size_t n : cuts) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        Analyse(h, cut, "cut at " + std::to_string(n));
    }

    std::mt19937 random(20261218);
    for (int round = 0; round < 32; ++round) {
        std::vector<uint8_t> damaged = whole;
        int changes = 1 + round % 16;
        // Damage concentrates on the headers at the start, where it matters most.
        size_t span = round % 2 ? damaged.size() : std::min<size_t>(damaged.size(), 8192);
        for (int c = 0; c < changes; ++c) {
            size_t at = std::uniform_int_distribution<size_t>(0, span - 1)(random);
            damaged[at] = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
        }
        Analyse(h, damaged, "damage round " + std::to_string(round));
    }
}

std::string SampleName(const ::testing::TestParamInfo<std::tuple<FfmpegSample, ReaderSizes>>& info) {
    std::string name;
    for (const char* p = std::get<0>(info.param).file; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + (std::get<1>(info.param).head == ReaderSizes{}.head ? "" : "_small_buffers");
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, RobustnessSweep,
                         ::testing::Combine(::testing::ValuesIn(test::FfmpegSamples().begin(),
                                                                test::FfmpegSamples().end()),
                                            ::testing::Values(ReaderSizes{}, test::kSmallReader)),
                         SampleName);

}  // namespace
}  // namespace zimra
