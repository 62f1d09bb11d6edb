/*
 * Renders a media file into a graph's pipeline and reports how far that went and which elements
 * took part. RenderFile adds a uridecodebin and pauses the graph; while it prerolls, signal
 * handlers link each decoded stream to a renderer, count the streams and record the elements
 * added. The caller and the handlers share one Plugging object, whose counts and lists are used
 * under its mutex. After the preroll the counts and the graph's errors become a result code, and
 * the recorded elements become a list in which each entry names the one upstream of it.
 */
#include "platform/media/render_file.h"

#include <algorithm>
#include <gst/gst.h>
#include <mutex>
#include <sys/stat.h>

#include "platform/media/filter_graph.h"

namespace zimra::media {

namespace {

// What the pad-added handler shares with the caller (held by the element).
struct Plugging {
    std::mutex mutex;
    GstElement* pipeline = nullptr;
    VideoRendererOptions video;
    AudioRendererOptions audio;
    RegisteredInputs registered;
    int rendered = 0;
    int dropped = 0;
    // Elements in the order they were added, each with a reference.
    std::vector<GstElement*> added;
    // The renderers made for the decoder's streams, each with a reference.
    std::vector<GstElement*> renderers;
    ~Plugging() {
        for (GstElement* e : added) gst_object_unref(e);
        for (GstElement* e : renderers) gst_object_unref(e);
    }
};

// Put on streams that got no renderer. GStreamer reports a buffer dropped by a probe as delivered,
// so the unlinked pad does not stop the decoder with a not-linked error; events pass.
GstPadProbeReturn DropData(GstPad*, GstPadProbeInfo* info, gpointer) {
    return (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) ? GST_PAD_PROBE_OK
                                                                                 : GST_PAD_PROBE_DROP;
}

void OnDecodedPad(GstElement*, GstPad* pad, gpointer data) {
    auto* p = static_cast<Plugging*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // A pad can appear before its caps are negotiated; the query then tells what it could carry,
    // and the first structure decides.
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const char* name =
        caps && gst_caps_get_size(caps) > 0 ? gst_structure_get_name(gst_caps_get_structure(caps, 0)) : "";
    const bool video = std::string_view(name) == "video/x-raw";
    const bool audio = std::string_view(name) == "audio/x-raw";
    if (caps) gst_caps_unref(caps);
    // The decoder exposes its streams again after each return to the ready
    // state (a stop): they go to the renderers they had, which would
    // otherwise wait for data for ever and hold the graph's preroll.
    GstElement* renderer = nullptr;
    if (video || audio) {
        std::lock_guard lock(p->mutex);
        // Takes the first renderer of the right kind whose input is free. With two audio streams
        // coming back one after the other, the first gets the first audio renderer, and the second
        // finds that one linked and gets the next.
        for (GstElement* r : p->renderers) {
            if (!(video ? IsVideoRenderer(r) : IsAudioRenderer(r))) continue;
            GstPad* sink = gst_element_get_static_pad(r, "Input");
            const bool idle = sink && !gst_pad_is_linked(sink);
            if (sink) gst_object_unref(sink);
            if (idle) {
                renderer = r;
                break;
            }
        }
    }
    const bool reused = renderer != nullptr;
    if (!renderer && video) renderer = MakeVideoRenderer(p->video);
    else if (!renderer && audio) renderer = MakeAudioRenderer(p->audio);
    bool linked = false;
    if (renderer) {
        if (!reused) {
            // Added without the mutex held: the add emits deep-element-added in this same thread,
            // and OnElementAdded locks the same non-recursive mutex, so holding it here would
            // deadlock.
            gst_bin_add(GST_BIN(p->pipeline), renderer);
            std::lock_guard lock(p->mutex);
            p->renderers.push_back(GST_ELEMENT(gst_object_ref(renderer)));
        }
        GstPad* sink = gst_element_get_static_pad(renderer, "Input");
        linked = gst_pad_link(pad, sink) == GST_PAD_LINK_OK;
        gst_object_unref(sink);
        // An element added to a running pipeline does not take over its state by itself; a reused
        // renderer already changes state with the pipeline.
        if (!reused) gst_element_sync_state_with_parent(renderer);
    }
    // This stream was counted when its renderer was made; counting it again after each stop would
    // inflate the total.
    if (reused && linked) return;
    std::lock_guard lock(p->mutex);
    if (linked) {
        ++p->rendered;
    } else {
        ++p->dropped;
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM, DropData, nullptr, nullptr);
    }
}

// decodebin's choice of a factory for a stream (its GstAutoplugSelectResult:
// 0 try, 2 skip).
constexpr int kAutoplugTry = 0;
constexpr int kAutoplugSkip = 2;
// Skip makes the decoder go on to its next candidate factory, so a codec can still play through
// another one that the registration allows.
int OnAutoplugSelect(GstElement*, GstPad*, GstCaps* caps, GstElementFactory* factory, gpointer data) {
    // Set before the element starts and never changed: read without the lock.
    const auto* p = static_cast<const Plugging*>(data);
    return RegistrationTakes(factory, caps, p->registered) ? kAutoplugTry : kAutoplugSkip;
}

void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    auto* p = static_cast<Plugging*>(data);
    std::lock_guard lock(p->mutex);
    p->added.push_back(GST_ELEMENT(gst_object_ref(element)));
}

// Whether an element stands for a codec or filter in the readback.
RenderedRole RoleOf(GstElement* element, bool& listed) {
    listed = false;
    if (IsVideoRenderer(element)) {
        listed = true;
        return RenderedRole::VideoRenderer;
    }
    if (IsAudioRenderer(element)) {
        listed = true;
        return RenderedRole::AudioRenderer;
    }
    // Bins are left out before the class text is looked at: decodebin's own class contains
    // "Decoder" and would be listed beside the decoder inside it.
    if (GST_IS_BIN(element)) return RenderedRole::Filter;
    GstElementFactory* f = gst_element_get_factory(element);
    if (!f) return RenderedRole::Filter;
    if (gst_element_factory_list_is_type(f, GST_ELEMENT_FACTORY_TYPE_SRC) &&
        GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SOURCE)) {
        listed = true;
        return RenderedRole::Source;
    }
    const char* klass = gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_KLASS);
    const std::string_view k = klass ? klass : "";
    // Matches parts of the class text, so "Codec/Demuxer" and "Codec/Decoder/Video" are listed,
    // while converters and queues are only walked through.
    listed = k.find("Demux") != std::string_view::npos || k.find("Parser") != std::string_view::npos ||
             k.find("Decoder") != std::string_view::npos;
    return RenderedRole::Filter;
}

// The element whose output feeds `sinkPad`, through ghost and proxy pads.
GstElement* FeedingElement(GstPad* sinkPad) {
    // The caller owns the reference returned. From a renderer the walk may pass the ghost pad of
    // uridecodebin, then that of the decodebin inside it, and end at the decoder's own pad.
    GstPad* peer = gst_pad_get_peer(sinkPad);
    for (int step = 0; peer && step < 16; ++step) {
        // Has to be tested before the proxy case, because a ghost pad is a proxy pad too.
        if (GST_IS_GHOST_PAD(peer)) {
            // A bin's output: the pad inside it that the ghost stands for.
            GstPad* target = gst_ghost_pad_get_target(GST_GHOST_PAD(peer));
            gst_object_unref(peer);
            peer = target;
            continue;
        }
        if (GST_IS_PROXY_PAD(peer)) {
            // The inside of a bin's input: what feeds the bin.
            GstProxyPad* ghost = gst_proxy_pad_get_internal(GST_PROXY_PAD(peer));
            gst_object_unref(peer);
            peer = ghost ? gst_pad_get_peer(GST_PAD(ghost)) : nullptr;
            if (ghost) gst_object_unref(ghost);
            continue;
        }
        GstElement* owner = gst_pad_get_parent_element(peer);
        gst_object_unref(peer);
        return owner;
    }
    if (peer) gst_object_unref(peer);
    return nullptr;
}

// Returns a new reference, or null for an element without inputs. With several inputs only the
// first is followed.
GstPad* FirstSinkPad(GstElement* element) {
    GstPad* found = nullptr;
    GstIterator* it = gst_element_iterate_sink_pads(element);
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(it, &item) == GST_ITERATOR_OK) found = GST_PAD(g_value_dup_object(&item));
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

// The listed element upstream of `element`: through unlisted ones, a bounded walk.
int UpstreamIndex(GstElement* element, const std::vector<GstElement*>& listed) {
    // The loop owns one reference to the current element and gives it up at each step. With a
    // decoder at index 2 feeding a renderer through an unlisted converter, the first step moves to
    // the converter and the second returns 2.
    GstElement* at = GST_ELEMENT(gst_object_ref(element));
    for (int step = 0; step < 64; ++step) {
        GstPad* sink = FirstSinkPad(at);
        gst_object_unref(at);
        if (!sink) return kUpstreamNone;
        GstElement* feeder = FeedingElement(sink);
        gst_object_unref(sink);
        if (!feeder) return kUpstreamUnknown;
        auto it = std::find(listed.begin(), listed.end(), feeder);
        if (it != listed.end()) {
            gst_object_unref(feeder);
            return static_cast<int>(it - listed.begin());
        }
        bool isListed = false;
        (void)RoleOf(feeder, isListed);
        // Walking past it would name an element further up as the direct neighbour.
        if (isListed) {  // beyond the table
            gst_object_unref(feeder);
            return kUpstreamUnknown;
        }
        at = feeder;
    }
    return kUpstreamUnknown;
}

}  // namespace

RenderFileResult RenderFile(MediaGraph& graph, const std::string& path, const VideoRendererOptions& video,
                            const AudioRendererOptions& audio, std::chrono::milliseconds bound,
                            RegisteredInputs registered) {
    RenderFileResult result;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        result.hr = ResultOfErrno(errno);
        result.error = "the file cannot be opened";
        return result;
    }
    if (st.st_size == 0) {
        result.hr = kVfwEUnsupportedStream;
        result.error = "the file is empty";
        return result;
    }
    GstElement* decode = gst_element_factory_make("uridecodebin", nullptr);
    if (!decode) return result;
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    g_object_set(decode, "uri", uri, nullptr);
    g_free(uri);
    auto* plugging = new Plugging;
    plugging->pipeline = graph.Pipeline();
    plugging->video = video;
    plugging->audio = audio;
    plugging->registered = std::move(registered);
    g_object_set_data_full(G_OBJECT(decode), "zimra-plugging", plugging,
                           [](gpointer p) { delete static_cast<Plugging*>(p); });
    // Connected before the decoder is added, so that no element is missed; the deep signal also
    // reports elements created inside nested bins.
    g_signal_connect(graph.Pipeline(), "deep-element-added", G_CALLBACK(OnElementAdded), plugging);
    g_signal_connect(decode, "pad-added", G_CALLBACK(OnDecodedPad), plugging);
    if (plugging->registered) g_signal_connect(decode, "autoplug-select", G_CALLBACK(OnAutoplugSelect), plugging);
    gst_bin_add(GST_BIN(graph.Pipeline()), decode);
    if (Failed(graph.Pause())) {
        result.hr = graph.FirstErrorKind() == MediaGraph::ErrorKind::TypeNotFound ? kVfwEUnsupportedStream : kEFail;
        result.error = graph.ErrorText();
        return result;
    }
    const GraphEnd end = graph.WaitForPreroll(bound);
    result.crashed = end == GraphEnd::Crashed;
    int rendered = 0, dropped = 0;
    {
        std::lock_guard lock(plugging->mutex);
        rendered = plugging->rendered;
        dropped = plugging->dropped;
    }
    const bool missing = !graph.MissingPlugins().empty() || dropped > 0;
    if (end == GraphEnd::None || end == GraphEnd::EndOfStream) {
        // A file whose video is rendered and whose subtitle stream is dropped gives rendered 1 and
        // dropped 1, a partial render. With nothing rendered it is a failure, whatever was
        // missing. Reaching the end during preroll counts as success.
        result.hr = rendered == 0 ? kVfwECannotRender : missing ? kVfwSPartialRender : kSOk;
    } else if (end == GraphEnd::Error) {
        const MediaGraph::ErrorKind kind = graph.FirstErrorKind();
        result.hr = kind == MediaGraph::ErrorKind::TypeNotFound    ? kVfwEUnsupportedStream
                    : kind == MediaGraph::ErrorKind::CodecNotFound ? kVfwECannotRender
                                                                   : kEFail;
        result.error = graph.ErrorText();
    } else {
        result.hr = kEFail;
        result.error = end == GraphEnd::Crashed ? "a crash" : "timed out";
    }
    if (result.crashed || end == GraphEnd::TimedOut) return result;

    // The readback, of a graph whose streaming has settled (prerolled or failed).
    std::vector<GstElement*> listed;
    {
        std::lock_guard lock(plugging->mutex);
        for (GstElement* e : plugging->added) {
            bool isListed = false;
            const RenderedRole role = RoleOf(e, isListed);
            // The pointers in `listed` are borrowed from `added`, which holds the references. Both
            // vectors grow together, so index i means the same element in `listed` and in
            // result.filters.
            if (!isListed || listed.size() == kMaxRenderedFilters) continue;
            listed.push_back(e);
            RenderedFilter f;
            f.role = role;
            GstElementFactory* factory = gst_element_get_factory(e);
            if (role == RenderedRole::VideoRenderer || role == RenderedRole::AudioRenderer) {
                f.name = role == RenderedRole::VideoRenderer ? "Video Renderer" : "Audio Renderer";
            } else if (factory) {
                f.factory = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
                const char* longName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
                f.name = longName ? longName : f.factory;
                f.clsid = ClassOfFactory(f.factory);
            }
            result.filters.push_back(std::move(f));
        }
    }
    // A second pass, because elements are recorded in the order they were added, and one may be
    // fed by an element recorded after it.
    for (size_t i = 0; i < listed.size(); ++i)
        if (result.filters[i].role != RenderedRole::Source)
            result.filters[i].upstream = UpstreamIndex(listed[i], listed);
    return result;
}

}  // namespace zimra::media
