// A gtest fixture for tests that run the console program on ffmpeg-made
// samples: skipped where the program or ffmpeg is missing, with the samples
// made once per test suite into a folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "support/cli_runner.h"
#include "support/ffmpeg_samples.h"
#include "support/temp_dir.h"

namespace zimra::test {

class CliSampleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir_ = std::make_unique<TempDir>(); }
    static void TearDownTestSuite() { dir_.reset(); }
    void SetUp() override {
        if (CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
        if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed for this test";
    }
    // The sample of that file name from the ffmpeg sample table; empty when
    // it is not in the table or could not be made.
    static std::string Sample(const char* name) {
        for (const FfmpegSample& s : FfmpegSamples())
            if (std::string(s.file) == name) return MakeFfmpegSample(s, dir_->path().string());
        return {};
    }
    inline static std::unique_ptr<TempDir> dir_;
};

}  // namespace zimra::test
