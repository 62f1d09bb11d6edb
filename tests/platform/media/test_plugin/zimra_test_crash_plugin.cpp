// A GStreamer plugin for the tests: one decoder element, "zimracrash", that
// passes buffers through, or crashes on request. ZIMRA_TEST_CRASH chooses
// where: "load" when the plugin is loaded, "create" when an element is made,
// "stream" in its streaming function (on the thread that pushes buffers).
#include <gst/gst.h>

#include <cstdlib>
#include <cstring>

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

GstStaticPadTemplate kSinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-xvid"));
GstStaticPadTemplate kSrcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)I420"));

}  // namespace

// The parent struct must stay first: the casts between GstElement and this type rely on both
// starting at the same address.
struct ZimraTestCrash {
    GstElement parent;
    GstPad* sink;
    GstPad* src;
};
struct ZimraTestCrashClass {
    GstElementClass parent;
};

// Defines zimra_test_crash_get_type and expects the init and class_init functions under exactly
// these names.
G_DEFINE_TYPE(ZimraTestCrash, zimra_test_crash, GST_TYPE_ELEMENT)

static GstFlowReturn zimra_test_crash_chain(GstPad*, GstObject* parent, GstBuffer* buffer) {
    if (CrashRequested("stream")) Crash();
    // gst_pad_push takes over the buffer, so it must not be released here. Its result goes back
    // upstream unchanged.
    return gst_pad_push(reinterpret_cast<ZimraTestCrash*>(parent)->src, buffer);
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
    self->sink = gst_pad_new_from_static_template(&kSinkTemplate, "sink");
    gst_pad_set_chain_function(self->sink, zimra_test_crash_chain);
    GST_PAD_SET_PROXY_CAPS(self->sink);
    // The element takes ownership of the pad, so the pointer kept in self needs no release.
    gst_element_add_pad(GST_ELEMENT(self), self->sink);
    self->src = gst_pad_new_from_static_template(&kSrcTemplate, "src");
    GST_PAD_SET_PROXY_CAPS(self->src);
    gst_element_add_pad(GST_ELEMENT(self), self->src);
}

static gboolean plugin_init(GstPlugin* plugin) {
    // Comes before the registration, so a "load" crash leaves no element registered.
    if (CrashRequested("load")) Crash();
    return gst_element_register(plugin, "zimracrash", GST_RANK_MARGINAL, zimra_test_crash_get_type());
}

// GST_PLUGIN_DEFINE uses PACKAGE, so it has to be defined first.
#define PACKAGE "zimra-tests"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, zimratestcrash, "Zimra crash test plugin", plugin_init,
                  "1.0", "LGPL", "Zimra tests", "https://zimra.invalid/")
