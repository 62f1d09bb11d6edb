/*
 * Builds the sinks as chains of GStreamer elements wrapped in a bin, and looks into such bins
 * later. Both makers allocate a RendererState, after which MakeChainBin links the elements,
 * exposes the first one's input and ties the state's lifetime to the bin. Buffers are counted as
 * they enter the chain, while for video the appsink callbacks at the far end turn samples into
 * VideoFrame objects for the caller's callback. Streaming threads update the counter while other
 * threads may read it, hence the atomic.
 */
#include "platform/media/renderers.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <string_view>

namespace zimra::media {

namespace {

constexpr const char* kRendererKey = "zimra-renderer";

enum class Kind { Video, Audio };

// What a renderer bin keeps, attached to the bin and freed with it.
struct RendererState {
    Kind kind = Kind::Video;
    std::atomic<int64_t> buffers{0};
    VideoFrameCallback onFrame;
    bool hasDevice = false;
    GstElement* volume = nullptr;  // the audio renderer's volume element (owned by the bin)
};

// The stored pointer doubles as the type test: an element that MakeChainBin did not tag has
// nothing under the key, so callers must expect null. The cast holds only while nothing else
// stores another type under this key.
RendererState* StateOf(GstElement* element) {
    if (!element) return nullptr;
    return static_cast<RendererState*>(g_object_get_data(G_OBJECT(element), kRendererKey));
}

GstPadProbeReturn CountBuffers(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* state = static_cast<RendererState*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        // A list counts by its length, so one list of 5 buffers adds 5, the same as 5 single
        // buffers. Relaxed order is enough because the number publishes no other data.
        GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        state->buffers.fetch_add(list ? gst_buffer_list_length(list) : 0, std::memory_order_relaxed);
    } else {
        state->buffers.fetch_add(1, std::memory_order_relaxed);
    }
    return GST_PAD_PROBE_OK;
}

// A bin of `elements` linked in order, its input ghost pad "Input" on the
// first, counting into `state` (which the bin then owns).
GstElement* MakeChainBin(const char* name, std::vector<GstElement*> elements, RendererState* state) {
    // Elements need a common parent before they can be linked, so all are added first. When a link
    // fails, dropping the bin drops its elements too; the state is deleted by hand because the bin
    // does not own it yet. Callers must not touch the state after a null result.
    GstElement* bin = gst_bin_new(name);
    for (GstElement* e : elements) gst_bin_add(GST_BIN(bin), e);
    for (size_t i = 1; i < elements.size(); ++i) {
        if (!gst_element_link(elements[i - 1], elements[i])) {
            gst_object_unref(bin);
            delete state;
            return nullptr;
        }
    }
    // The probe sits on the first element's own pad, so a buffer counts on arrival, even if it
    // still waits in the queue. `elements` must not be empty.
    GstPad* target = gst_element_get_static_pad(elements.front(), "sink");
    GstPad* ghost = gst_ghost_pad_new("Input", target);
    gst_pad_add_probe(target, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      CountBuffers, state, nullptr);
    gst_object_unref(target);
    gst_element_add_pad(bin, ghost);
    g_object_set_data_full(G_OBJECT(bin), kRendererKey, state,
                           [](gpointer p) { delete static_cast<RendererState*>(p); });
    return bin;
}

// Makes each named element, or none of them.
bool MakeElements(std::initializer_list<const char*> factories, std::vector<GstElement*>& out) {
    for (const char* f : factories) {
        GstElement* e = gst_element_factory_make(f, nullptr);
        if (!e) {
            // New elements carry a floating reference; sinking it first turns it into an ordinary
            // one, which the unref then releases.
            for (GstElement* made : out) gst_object_unref(gst_object_ref_sink(made));
            out.clear();
            return false;
        }
        out.push_back(e);
    }
    return true;
}

// Copies the picture into memory of its own, so that the frame can outlive the sample. Gives null
// when caps or buffer are absent, the format is not BGRx, or the buffer cannot be mapped.
std::shared_ptr<const VideoFrame> FrameOf(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return nullptr;
    if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx) return nullptr;
    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) return nullptr;
    auto frame = std::make_shared<VideoFrame>();
    frame->width = GST_VIDEO_FRAME_WIDTH(&mapped);
    frame->height = GST_VIDEO_FRAME_HEIGHT(&mapped);
    frame->stride = frame->width * 4;
    // A zero in either term would make the ratio meaningless, so the 1:1 default stays in that
    // case.
    if (GST_VIDEO_INFO_PAR_N(&info) > 0 && GST_VIDEO_INFO_PAR_D(&info) > 0) {
        frame->pixelAspectNum = GST_VIDEO_INFO_PAR_N(&info);
        frame->pixelAspectDen = GST_VIDEO_INFO_PAR_D(&info);
    }
    // Timestamps come in nanoseconds: 40,000,000 ns (40 ms) becomes 400,000 units. Without a valid
    // one the field keeps its -1.
    if (GST_BUFFER_PTS_IS_VALID(buffer)) frame->time = static_cast<int64_t>(GST_BUFFER_PTS(buffer) / 100);
    const auto* src = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    const int srcStride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
    frame->pixels.resize(static_cast<size_t>(frame->stride) * static_cast<size_t>(frame->height));
    // Rows are copied one at a time because the mapped plane may pad them: at width 638 the packed
    // stride is 2552 bytes, while the source might use 2560.
    for (int row = 0; row < frame->height; ++row)
        std::memcpy(frame->pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(frame->stride),
                    src + static_cast<ptrdiff_t>(row) * srcStride, static_cast<size_t>(frame->stride));
    gst_video_frame_unmap(&mapped);
    return frame;
}

// The sample is pulled even when there is no callback, since the appsink holds just one buffer and
// would otherwise block the stream. The preroll frame comes again as the first sample once the
// graph plays, so a callback can see the same picture twice.
GstFlowReturn TakeSample(GstAppSink* sink, gpointer data, bool preroll) {
    GstSample* sample = preroll ? gst_app_sink_pull_preroll(sink) : gst_app_sink_pull_sample(sink);
    if (!sample) return preroll ? GST_FLOW_OK : GST_FLOW_EOS;
    auto* state = static_cast<RendererState*>(data);
    if (state->onFrame) {
        if (std::shared_ptr<const VideoFrame> frame = FrameOf(sample)) state->onFrame(std::move(frame));
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// The machine's audio sink, when it opens a device; else null.
GstElement* DeviceAudioSink() {
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!sink) return nullptr;
    // The element is used before any bin holds it, so its floating reference is made a real one
    // here.
    gst_object_ref_sink(sink);
    bool device = gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
    if (device) {
        // autoaudiosink stands in a fakesink of its own when no device opens.
        device = false;
        GstIterator* it = gst_bin_iterate_elements(GST_BIN(sink));
        GValue item = G_VALUE_INIT;
        if (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
            GstElementFactory* f = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
            device = f && std::string_view(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f))) != "fakesink";
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(it);
    }
    // An element must be back in NULL before its last reference goes; it also closes the device
    // until the graph opens it again.
    gst_element_set_state(sink, GST_STATE_NULL);
    if (!device) {
        gst_object_unref(sink);
        return nullptr;
    }
    return sink;  // a full reference: the bin takes it over
}

}  // namespace

GstElement* MakeVideoRenderer(const VideoRendererOptions& options) {
    std::vector<GstElement*> elements;
    if (!MakeElements({"queue", "videoconvert", "videoscale", "appsink"}, elements)) return nullptr;
    auto* state = new RendererState;
    state->kind = Kind::Video;
    state->onFrame = options.onFrame;
    // Taken before the vector is moved into MakeChainBin, which adds the elements to the bin.
    GstElement* appsink = elements.back();
    GstCaps* caps = options.onFrame ? gst_caps_from_string("video/x-raw, format=(string)BGRx")
                                    : gst_caps_from_string("video/x-raw");
    // The BGRx caps make videoconvert deliver the one format FrameOf accepts. Turning off the last
    // sample keeps the sink from holding on to a picture.
    g_object_set(appsink, "caps", caps, "sync", options.clock == RenderClock::Clocked ? TRUE : FALSE,
                 "enable-last-sample", FALSE, "max-buffers", 1u, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* s, gpointer d) { return TakeSample(s, d, false); };
    callbacks.new_preroll = [](GstAppSink* s, gpointer d) { return TakeSample(s, d, true); };
    // No destroy function is passed, because the bin deletes the state; a second owner would free
    // it twice.
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, state, nullptr);
    return MakeChainBin(nullptr, std::move(elements), state);
}

GstElement* MakeAudioRenderer(const AudioRendererOptions& options) {
    std::vector<GstElement*> elements;
    if (!MakeElements({"queue", "audioconvert", "audioresample", "volume"}, elements)) return nullptr;
    auto* state = new RendererState;
    state->kind = Kind::Audio;
    // This must run before the sink is appended, while the volume element is still the last one.
    state->volume = elements.back();
    // An unclocked renderer does not probe for a device and goes straight to the fakesink.
    GstElement* sink = options.clock == RenderClock::Clocked ? DeviceAudioSink() : nullptr;
    const bool device = sink != nullptr;
    state->hasDevice = device;
    if (!sink) {
        sink = gst_element_factory_make("fakesink", nullptr);
        if (!sink) {
            for (GstElement* e : elements) gst_object_unref(gst_object_ref_sink(e));
            delete state;
            return nullptr;
        }
        g_object_set(sink, "sync", options.clock == RenderClock::Clocked ? TRUE : FALSE, "enable-last-sample", FALSE,
                     nullptr);
    }
    elements.push_back(sink);
    GstElement* bin = MakeChainBin(nullptr, elements, state);
    // The device sink arrives with a real reference, so the bin added one instead of taking it
    // over. The maker's own is dropped whether or not the bin was built; a fakesink was still
    // floating and needs no such step.
    if (device) gst_object_unref(sink);  // the bin holds its own reference
    return bin;
}

bool IsVideoRenderer(GstElement* element) {
    RendererState* s = StateOf(element);
    return s && s->kind == Kind::Video;
}

bool IsAudioRenderer(GstElement* element) {
    RendererState* s = StateOf(element);
    return s && s->kind == Kind::Audio;
}

int64_t RenderedBuffers(GstElement* renderer) {
    RendererState* s = StateOf(renderer);
    return s ? s->buffers.load(std::memory_order_relaxed) : 0;
}

bool AudioRendererHasDevice(GstElement* renderer) {
    RendererState* s = StateOf(renderer);
    return s && s->kind == Kind::Audio && s->hasDevice;
}

void SetRendererVolume(GstElement* renderer, long volume) {
    RendererState* s = StateOf(renderer);
    // Video renderers have no volume element, so for them the call does nothing.
    if (!s || !s->volume) return;
    if (volume > 0) volume = 0;
    if (volume < -10000) volume = -10000;
    // -2000 gives a gain of 0.1 and -600 about 0.5. The formula would leave 0.00001 at -10000, so
    // the lowest level is set to exact silence.
    const double gain = volume <= -10000 ? 0.0 : std::pow(10.0, static_cast<double>(volume) / 2000.0);
    g_object_set(s->volume, "volume", gain, nullptr);
}

}  // namespace zimra::media
