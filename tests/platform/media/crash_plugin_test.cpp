// The test plugin whose element crashes on request: its faults are caught
// on the calling thread and on streaming threads, named by its file, and
// the process goes on using GStreamer.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <mutex>

#include "platform/crash/intercept.h"
#include "platform/media/guarded_task_pool.h"
#include "platform/media/media_graph.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_test_env.h"
#include "platform/media/registrar.h"

namespace zimra::media {
namespace {

// The test plugin's folder and a GStreamer registry of these tests' own,
// before anything starts GStreamer.
const bool kPluginPathSet = [] {
    ::setenv("GST_PLUGIN_PATH", ZIMRA_TEST_PLUGIN_DIR, 1);
    ::setenv("GST_REGISTRY", ZIMRA_TEST_GST_REGISTRY, 1);
    // The value has no use of its own: initializing the constant is what runs the two setenv calls
    // during static initialization. Their last argument makes them replace values already in the
    // environment.
    return true;
}();

// An upper limit for waiting on a crash; the waits end as soon as it is reported.
constexpr auto kCrashBound = std::chrono::seconds(20);

// Gives the canonical path of the file that provides zimracrash, or an empty string if the
// registry does not know the element, which SetUp turns into a failure.
std::string PluginFile() {
    GstPluginFeature* f = gst_registry_find_feature(gst_registry_get(), "zimracrash", GST_TYPE_ELEMENT_FACTORY);
    if (!f) return {};
    GstPlugin* plugin = gst_plugin_feature_get_plugin(f);
    // The file name belongs to the plugin, so it is copied before the reference is released.
    std::string file = std::filesystem::canonical(gst_plugin_get_filename(plugin)).string();
    gst_object_unref(plugin);
    gst_object_unref(f);
    return file;
}

std::string Canonical(const std::string& path) {
    // With an error code, canonical reports failure instead of throwing. A path that cannot be
    // resolved, such as an empty module name, comes back unchanged and fails the comparison in the
    // test.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::canonical(path, ec);
    return ec ? path : p.string();
}

// Pipelines whose streaming thread crashed cannot be shut down: kept here, never freed.
std::vector<GstElement*> g_abandoned;

// ZIMRA_TEST_CRASH chooses where the element faults: the tests set it to create or stream. They
// unset it before using GStreamer again, and TearDown does so for a test that ended early on a
// failed assertion.
class CrashPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        zimra::test::RequireMediaFramework();
        file = PluginFile();
        ASSERT_FALSE(file.empty()) << "the test plugin is not on GST_PLUGIN_PATH";
        // One element made normally, so that its class is ready before any crash.
        ::unsetenv("ZIMRA_TEST_CRASH");
        GstElement* e = gst_element_factory_make("zimracrash", nullptr);
        ASSERT_NE(e, nullptr);
        gst_object_unref(e);
    }
    void TearDown() override { ::unsetenv("ZIMRA_TEST_CRASH"); }

    // A pipeline of plain elements runs to its end.
    void ExpectGStreamerStillWorks() {
        GstElement* pipeline = gst_parse_launch("fakesrc num-buffers=5 ! identity ! fakesink", nullptr);
        ASSERT_NE(pipeline, nullptr);
        // The pool gets no crash handler, since no crash is expected here. It is attached before
        // playback so that the streaming threads come from it.
        GstTaskPool* pool = NewGuardedTaskPool({});
        UseGuardedTaskPool(pipeline, pool);
        EXPECT_EQ(zimra::test::PlayToEnd(pipeline), GST_MESSAGE_EOS);
        gst_object_unref(pipeline);
        gst_object_unref(pool);
    }

    // Canonical path of the test plugin, which every caught crash must name as its module.
    std::string file;
};

TEST_F(CrashPlugin, RegistersAsADecoderOfItsStream) {
    RegistrationPlan plan = PlanRegistration({}, "/usr/bin/zimra-test");
    // Points into plan.filters, so it is valid only while plan exists and is not changed.
    const PlannedFilter* found = nullptr;
    for (const PlannedFilter& f : plan.filters)
        if (f.factory == "zimracrash") found = &f;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, PlannedKind::Decoder);
    EXPECT_EQ(found->longName, "Zimra crash test decoder");
    EXPECT_EQ(found->serverFile, file);
    ASSERT_FALSE(found->pins.empty());
    EXPECT_EQ(found->pins[0].types.front(), (MediaTypePair{kMajorVideo, FourccSubtype(FourccCode("XVID"))}));
}

TEST_F(CrashPlugin, ACrashWhileAnElementIsMadeIsCaughtOnThisThread) {
    ::setenv("ZIMRA_TEST_CRASH", "create", 1);
    CrashInfo seen;
    GstElement* made = nullptr;
    EXPECT_FALSE(Intercept([&] { made = gst_element_factory_make("zimracrash", nullptr); },
                           [&](const CrashInfo& crash) { seen = crash; }));
    // The fault abandons the call before it returns, so the assignment never happens.
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(seen.signal, SIGSEGV);
    EXPECT_EQ(Canonical(seen.module), file);
    ::unsetenv("ZIMRA_TEST_CRASH");
    ExpectGStreamerStillWorks();
}

TEST_F(CrashPlugin, ACrashOnAStreamingThreadEndsThatThreadOnly) {
    ::setenv("ZIMRA_TEST_CRASH", "stream", 1);
    // The capsfilter labels the 64-byte buffers of fakesrc as XviD video, the stream the test
    // element decodes. The fault then comes with the data, on a streaming thread.
    GstElement* pipeline = gst_parse_launch(
        "fakesrc num-buffers=3 sizetype=fixed sizemax=64 ! capsfilter caps=video/x-xvid ! zimracrash ! fakesink",
        nullptr);
    ASSERT_NE(pipeline, nullptr);
    std::mutex mutex;
    std::condition_variable crashed;
    std::vector<CrashInfo> crashes;
    GstTaskPool* pool = NewGuardedTaskPool([&](const CrashInfo& crash) {
        // The handler can run while the test waits on its own thread, so the list is changed only
        // under the lock.
        std::lock_guard lock(mutex);
        crashes.push_back(crash);
        crashed.notify_all();
    });
    UseGuardedTaskPool(pipeline, pool);
    // Starting may finish later on other threads, so only an outright failure is ruled out.
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    {
        std::unique_lock lock(mutex);
        // Testing the list itself also covers a crash that was reported before the wait began.
        ASSERT_TRUE(crashed.wait_for(lock, kCrashBound, [&] { return !crashes.empty(); }));
        EXPECT_EQ(crashes.front().signal, SIGSEGV);
        EXPECT_EQ(Canonical(crashes.front().module), file);
    }
    EXPECT_EQ(GuardedTaskPoolCrashes(pool), 1);
    // The crashed thread held the pipeline's stream lock: the pipeline stays as it is.
    g_abandoned.push_back(pipeline);
    ::unsetenv("ZIMRA_TEST_CRASH");
    ExpectGStreamerStillWorks();
}

TEST_F(CrashPlugin, AGraphWhoseDecoderCrashesEndsAsCrashedAndIsLetGo) {
    ::setenv("ZIMRA_TEST_CRASH", "stream", 1);
    // Atomic because the handler may be called from a streaming thread while this one waits.
    std::atomic<int> handled{0};
    std::shared_ptr<MediaGraph> graph = MediaGraph::Create([&](const CrashInfo&) { ++handled; });
    ASSERT_NE(graph, nullptr);
    GstElement* chain[] = {
        gst_element_factory_make("fakesrc", nullptr), gst_element_factory_make("capsfilter", nullptr),
        gst_element_factory_make("zimracrash", nullptr), gst_element_factory_make("fakesink", nullptr)};
    // Builds by hand the same chain as the pipeline text in the test before; the number 2 for
    // sizetype is the value called fixed there.
    g_object_set(chain[0], "num-buffers", 3, "sizetype", 2, "sizemax", 64, nullptr);
    GstCaps* caps = gst_caps_from_string("video/x-xvid");
    g_object_set(chain[1], "caps", caps, nullptr);
    gst_caps_unref(caps);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_NE(chain[i], nullptr);
        // The pipeline takes over the new element, so the test does not release it. Each element
        // is added before it is linked to the one before it.
        gst_bin_add(GST_BIN(graph->Pipeline()), chain[i]);
        if (i > 0) {
            ASSERT_TRUE(gst_element_link_pads_full(chain[i - 1], "src", chain[i], "sink", GST_PAD_LINK_CHECK_NOTHING));
        }
    }
    ASSERT_TRUE(Succeeded(graph->Run()));
    EXPECT_EQ(graph->WaitForEnd(kCrashBound), GraphEnd::Crashed);
    EXPECT_TRUE(graph->Crashed());
    EXPECT_EQ(Canonical(graph->CrashDetails().module), file);
    // Once WaitForEnd has returned, the handler must have run, and for one crash only once.
    EXPECT_EQ(handled.load(), 1);
    // A crashed graph calls no more of GStreamer.
    EXPECT_TRUE(Failed(graph->Run()));
    EXPECT_TRUE(Failed(graph->Stop()));
    EXPECT_EQ(graph->Duration(), 0);
    graph.reset();  // returns at once: the pipeline is left as it is
    ::unsetenv("ZIMRA_TEST_CRASH");
    ExpectGStreamerStillWorks();
}

}  // namespace
}  // namespace zimra::media
