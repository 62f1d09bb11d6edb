// The machine's GStreamer, started once for a test program.
#pragma once

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "platform/media/gst_session.h"

namespace zimra::test {

inline void RequireMediaFramework() {
    media::FrameworkStart start = media::StartMediaFramework();
    ASSERT_TRUE(start.ok) << start.error;
}

// Plays a pipeline to its end (with the bound of a run that should end in a
// moment) and stops it; the type of the message that ended it, or 0 when
// none came in time.
inline GstMessageType PlayToEnd(GstElement* pipeline) {
    constexpr GstClockTime kBound = 20 * GST_SECOND;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return GST_MESSAGE_ERROR;
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end =
        gst_bus_timed_pop_filtered(bus, kBound, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    GstMessageType type = end ? GST_MESSAGE_TYPE(end) : static_cast<GstMessageType>(0);
    if (end) gst_message_unref(end);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return type;
}

}  // namespace zimra::test
