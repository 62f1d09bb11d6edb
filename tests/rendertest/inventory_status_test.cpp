// The codec status of analysed files from the real loader and its chain
// search: a registration of the machine's GStreamer, a registration that
// fails, and one that does not end within the wait.
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "inventory/inventory_loader.h"
#include "platform/media/registrar.h"
#include "rendertest/inventory_chain_search.h"
#include "support/analysis_harness.h"
#include "support/ffmpeg_samples.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

// Bound on waits for something that ends in a few seconds.
constexpr auto kBound = std::chrono::seconds(120);

class InventoryStatus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed for this test";
        for (const test::FfmpegSample& s : test::FfmpegSamples())
            if (std::string(s.file) == "mpeg4-mp3.avi" || std::string(s.file) == "cbr.mp3")
                files.push_back(test::MakeFfmpegSample(s, dir.path().string()));
        ASSERT_EQ(files.size(), 2u);
        harness.settings.UseCodecInfo = 1;
        sources.registryFolder = dir.path() / "zimra";
        sources.programFile = "/usr/bin/zimra-test";
        sources.codecs = std::make_shared<CCodecDataFile>();
    }
    // The loader and its search, wired into the harness's driver.
    void Wire() {
        loader = std::make_unique<InventoryLoader>(sources, harness.settings, harness.messages);
        search = std::make_unique<InventoryChainSearch>(*loader, harness.settings);
        harness.driver.SetCodecChainSearch(search.get());
    }
    void TearDown() override { harness.driver.SetCodecChainSearch(nullptr); }

    test::TempDir dir;
    std::vector<std::string> files;
    test::AnalysisHarness harness;
    InventorySources sources;
    std::unique_ptr<InventoryLoader> loader;
    std::unique_ptr<InventoryChainSearch> search;
};

TEST_F(InventoryStatus, TheFirstFileWaitsForTheLoadAndEveryFileIsAnsweredFromThatOneLoad) {
    int registrations = 0;
    sources.registration = [&](Registry& r, const media::RegistrarOptions& o, const media::RegistrarProgress& p) {
        ++registrations;
        return media::RegisterMediaFilters(r, o, p);
    };
    Wire();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(harness.Analyse(files[0]));
        EXPECT_EQ(harness.Field("VIDEO_CODEC_STATUS"), "Codec(s) are Installed");
        EXPECT_EQ(harness.Field("AUDIO_CODEC_STATUS"), "Codec(s) are Installed");
        EXPECT_EQ(harness.sink.BoxText(Box::AudioCodecStatus), "Codec(s) Installed");
        ASSERT_TRUE(harness.Analyse(files[1]));
        EXPECT_EQ(harness.Field("AUDIO_CODEC_STATUS"), "Codec(s) are Installed");
        // With codec interaction on the render pane is the render tests'.
        EXPECT_TRUE(harness.Texts(Pane::Render).empty());
    }
    EXPECT_EQ(registrations, 1);
    EXPECT_TRUE(search->InventoryLoaded());
    EXPECT_TRUE(harness.messages.shown.empty());
}

TEST_F(InventoryStatus, AFailedLoadSaysTheCodecsWereNotCheckedInsteadOfNotInstalled) {
    int registrations = 0;
    sources.registration = [&](Registry&, const media::RegistrarOptions&, const media::RegistrarProgress&) {
        ++registrations;
        media::RegistrationResult r;
        r.ran = true;
        r.ok = false;
        r.error = "no GStreamer here";
        return r;
    };
    Wire();
    ASSERT_TRUE(harness.Analyse(files[0]));
    EXPECT_EQ(harness.Field("VIDEO_CODEC_STATUS"), "n.a. (codec info not loaded)");
    EXPECT_EQ(harness.sink.BoxText(Box::CodecStatus), "n.a. (codec info not loaded)");
    EXPECT_EQ(harness.Field("AUDIO_CODEC_STATUS"), "n.a. (codec info not loaded)");
    EXPECT_EQ(harness.sink.BoxText(Box::AudioCodecStatus), "(codec info not loaded)");
    EXPECT_EQ(harness.sink.BoxBackground(Box::AudioCodecStatus), (Rgb{255, 255, 192}));
    ASSERT_EQ(harness.messages.shown.size(), 1u);
    EXPECT_EQ(harness.messages.shown[0].caption, "Codec Registration");
    EXPECT_EQ(harness.messages.shown[0].text, "The installed codecs could not be registered: no GStreamer here");
    // The failed load is the load of the run: the next file neither loads
    // nor says so again.
    ASSERT_TRUE(harness.Analyse(files[1]));
    EXPECT_EQ(harness.Field("AUDIO_CODEC_STATUS"), "n.a. (codec info not loaded)");
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(harness.messages.shown.size(), 1u);
    EXPECT_EQ(harness.settings.UseCodecInfo, 1);
}

TEST_F(InventoryStatus, ALoadStillRunningWhenTheWaitEndsSwitchesCodecInteractionOffAndNothingWaitsLonger) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    sources.registration = [&](Registry&, const media::RegistrarOptions&, const media::RegistrarProgress&) {
        std::unique_lock lock(mutex);
        released.wait_for(lock, kBound, [&] { return release; });
        return media::RegistrationResult{};
    };
    Wire();
    loader->waitTicks = 3;
    loader->tickLength = std::chrono::milliseconds(10);
    ASSERT_TRUE(harness.Analyse(files[0]));
    // The wait switched the checks off: the file shows them so, and says why.
    EXPECT_EQ(harness.settings.UseCodecInfo, 0);
    EXPECT_EQ(harness.Field("VIDEO_CODEC_STATUS"), "n.a. (disabled in Zimra settings)");
    EXPECT_EQ(harness.sink.BoxText(Box::AudioCodecStatus), "(disabled in settings)");
    ASSERT_EQ(harness.messages.shown.size(), 1u);
    EXPECT_EQ(harness.messages.shown[0].text, "Timeout waiting for codec info.");
    // The next file does not wait at all.
    ASSERT_TRUE(harness.Analyse(files[1]));
    EXPECT_EQ(harness.Field("AUDIO_CODEC_STATUS"), "n.a. (disabled in Zimra settings)");
    EXPECT_EQ(harness.messages.shown.size(), 1u);
    EXPECT_EQ(loader->bInventoryLoading, 1);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!loader->bInventoryReady && std::chrono::steady_clock::now() < deadline) {
        loader->CheckInventoryProgress();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The load still ends; the checks stay off as the wait left them.
    EXPECT_EQ(loader->bInventoryReady, 1);
    ASSERT_TRUE(harness.Analyse(files[0]));
    EXPECT_EQ(harness.Field("VIDEO_CODEC_STATUS"), "n.a. (disabled in Zimra settings)");
}

}  // namespace
}  // namespace zimra
