/*
 * Plays a small pipeline on the guarded task pool and counts how many buffers arrive on a thread
 * that is under the guard. It also checks that a libav decoder is limited to one thread, so its
 * work stays on threads that the pool provides.
 */
#include "platform/media/guarded_task_pool.h"

#include <atomic>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "platform/media/media_test_env.h"

namespace zimra::media {
namespace {

// Atomic because the handler counts on a streaming thread and the test reads on its own.
std::atomic<int> g_handoffs{0};
std::atomic<int> g_guardedHandoffs{0};

void OnHandoff(GstElement*, GstBuffer*, GstPad*, gpointer) {
    ++g_handoffs;
    if (GuardDepth() > 0) ++g_guardedHandoffs;
}

TEST(GuardedTaskPool, StreamingThreadsRunUnderTheGuard) {
    zimra::test::RequireMediaFramework();
    GstElement* pipeline =
        gst_parse_launch("fakesrc num-buffers=20 ! fakesink name=sink signal-handoffs=true", nullptr);
    ASSERT_NE(pipeline, nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), nullptr);
    gst_object_unref(sink);
    GstTaskPool* pool = NewGuardedTaskPool([](const CrashInfo&) { ADD_FAILURE() << "no crash expected"; });
    // The pool must be in place before the pipeline plays, since the streaming tasks start with
    // that state change.
    UseGuardedTaskPool(pipeline, pool);

    EXPECT_EQ(zimra::test::PlayToEnd(pipeline), GST_MESSAGE_EOS);
    gst_object_unref(pipeline);

    EXPECT_EQ(g_handoffs.load(), 20);
    // Equal to the total, so no buffer came from an unguarded thread.
    EXPECT_EQ(g_guardedHandoffs.load(), 20);
    EXPECT_EQ(GuardedTaskPoolCrashes(pool), 0);
    gst_object_unref(pool);
}

TEST(GuardedTaskPool, LibavDecodersAreToldToStartNoThreadsOfTheirOwn) {
    zimra::test::RequireMediaFramework();
    GstElement* decoder = gst_element_factory_make("avdec_mpeg4", nullptr);
    ASSERT_NE(decoder, nullptr);
    EXPECT_TRUE(LimitCodecThreads(decoder));
    // Starts at an impossible value, so the 1 below must have come from the decoder.
    gint threads = -1;
    g_object_get(decoder, "max-threads", &threads, nullptr);
    EXPECT_EQ(threads, 1);
    gst_object_unref(decoder);
    GstElement* other = gst_element_factory_make("identity", nullptr);
    EXPECT_FALSE(LimitCodecThreads(other));
    gst_object_unref(other);
}

}  // namespace
}  // namespace zimra::media
