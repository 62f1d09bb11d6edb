// A GStreamer plugin for the tests: one decoder element, "zimracrash", that
// passes buffers through, or crashes on request. ZIMRA_TEST_CRASH chooses
// where: "load" when the plugin is loaded, "create" when an element is made,
// "stream" in its streaming function (on the thread that pushes buffers).
// "error" makes it a decoder that fails in mid-stream instead: it takes two
// buffers without a word and posts a decoding error on the third.
#include <cstdlib>
#include <cstring>
#include <gst/gst.h>

namespace {

// The environment is read at each call, so the mode can differ between loading and streaming. An
// unset variable or any other text means no crash.
bool CrashRequested(const char* where) {
    const char* mode = std::getenv("ZIMRA_TEST_CRASH");
    return mode && std::strcmp(mode, where) == 0;
}

// The volatile write keeps the compiler from dropping the store through null, and noinline keeps
// Crash a function of its own.
__attribute__((noinline)) void Crash() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

GstStaticPadTemplate kSinkTemplate = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-xvid; video/mpeg, mpegversion=(int)4, systemstream=(boolean)false"));
GstStaticPadTemplate kSrcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)I420"));

}  // namespace

struct ZimraTestCrash {
    GstElement parent;
    GstPad* sink;
    GstPad* src;
    int buffers;
};
struct ZimraTestCrashClass {
    GstElementClass parent;
};

// Defines zimra_test_crash_get_type and expects the init and class_init functions under exactly
// these names.
G_DEFINE_TYPE(ZimraTestCrash, zimra_test_crash, GST_TYPE_ELEMENT)

static GstFlowReturn zimra_test_crash_chain(GstPad*, GstObject* parent, GstBuffer* buffer) {
    if (CrashRequested("stream")) Crash();
    auto* self = reinterpret_cast<ZimraTestCrash*>(parent);
    if (CrashRequested("error")) {
        gst_buffer_unref(buffer);
        if (++self->buffers < 3) return GST_FLOW_OK;
        GST_ELEMENT_ERROR(self, STREAM, DECODE, ("The test decoder failed on purpose."), (nullptr));
        return GST_FLOW_ERROR;
    }
    return gst_pad_push(self->src, buffer);
}

// In "error" mode the element decodes nothing: it keeps the stream's type to
// itself instead of passing it on, so that the failure is its own.
static gboolean zimra_test_crash_sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        gst_event_unref(event);
        return TRUE;
    }
    return gst_pad_event_default(pad, parent, event);
}

static void zimra_test_crash_class_init(ZimraTestCrashClass* klass) {
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element, "Zimra crash test decoder", "Codec/Decoder/Video",
                                          "Passes buffers through, or crashes on request", "Zimra tests");
    gst_element_class_add_static_pad_template(element, &kSinkTemplate);
    gst_element_class_add_static_pad_template(element, &kSrcTemplate);
}

static void zimra_test_crash_init(ZimraTestCrash* self) {
    if (CrashRequested("create")) Crash();
    self->buffers = 0;
    self->sink = gst_pad_new_from_static_template(&kSinkTemplate, "sink");
    gst_pad_set_chain_function(self->sink, zimra_test_crash_chain);
    if (CrashRequested("error")) gst_pad_set_event_function(self->sink, zimra_test_crash_sink_event);
    else GST_PAD_SET_PROXY_CAPS(self->sink);
    gst_element_add_pad(GST_ELEMENT(self), self->sink);
    self->src = gst_pad_new_from_static_template(&kSrcTemplate, "src");
    if (!CrashRequested("error")) GST_PAD_SET_PROXY_CAPS(self->src);
    gst_element_add_pad(GST_ELEMENT(self), self->src);
}

static gboolean plugin_init(GstPlugin* plugin) {
    if (CrashRequested("load")) Crash();
    return gst_element_register(plugin, "zimracrash", GST_RANK_MARGINAL, zimra_test_crash_get_type());
}

#define PACKAGE "zimra-tests"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, zimratestcrash, "Zimra crash test plugin", plugin_init, "1.0",
                  "LGPL", "Zimra tests", "https://zimra.invalid/")
