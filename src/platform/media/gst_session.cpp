#include "platform/media/gst_session.h"

#include <filesystem>
#include <gst/gst.h>
#include <gst/riff/riff.h>
#include <mutex>

#include "platform/crash/crash_record.h"
#include "platform/crash/intercept.h"

namespace zimra::media {

namespace {

std::mutex g_mutex;
bool g_tried = false;
FrameworkStart g_outcome;

FrameworkStart Start() {
    FrameworkStart outcome;
    // GStreamer's own fault handler ends the process when a plugin crashes
    // while it is loaded; ours records it and goes on.
    gst_segtrap_set_enabled(FALSE);
    GError* error = nullptr;
    gboolean started = FALSE;
    // `error` and `started` live outside the guarded lambda so that they can be read after it. The
    // crash handler fills in `outcome` itself, which is why a start that did not complete returns
    // at once below.
    bool completed = Intercept(
        [&] {
            started = gst_init_check(nullptr, nullptr, &error);
            if (started) gst_riff_init();
        },
        [&](const CrashInfo& crash) {
            std::string what = crash.module.empty()
                                   ? std::string("GStreamer start")
                                   : "GStreamer plugin " + std::filesystem::path(crash.module).filename().string();
            RecordCrash(kCrashCollecting, what, crash.module);
            outcome.error = "a crash while GStreamer started (" + what + ")";
        });
    if (!completed) return outcome;
    if (!started) {
        // GLib may leave the error unset or without text, hence the fallback wording.
        outcome.error = error && error->message ? error->message : "GStreamer could not be initialised";
        if (error) g_error_free(error);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace

FrameworkStart StartMediaFramework() {
    std::lock_guard lock(g_mutex);
    if (!g_tried) {
        // Set before the attempt, so a failure is as final as a success and no later call starts
        // again.
        g_tried = true;
        g_outcome = Start();
    }
    return g_outcome;
}

bool MediaFrameworkStarted() {
    std::lock_guard lock(g_mutex);
    return g_tried && g_outcome.ok;
}

}  // namespace zimra::media
