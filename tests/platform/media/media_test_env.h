// The machine's GStreamer, started once for a test program.
#pragma once

#include <gtest/gtest.h>

#include "platform/media/gst_session.h"

namespace zimra::test {

inline void RequireMediaFramework() {
    media::FrameworkStart start = media::StartMediaFramework();
    ASSERT_TRUE(start.ok) << start.error;
}

}  // namespace zimra::test
