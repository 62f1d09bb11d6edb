/*
 * Builds a DirectShow-style graph out of GStreamer elements: a filter holds one element, its pins
 * stand for pads, and pins own the caps they carry. A source is typed and added in one call, while
 * other filters are made by CreateFilter and then put in the pipeline by AddFilter. ConnectDirect
 * checks types, fits decoders into wrappers or parsers before decoders, and links the pads.
 * Connecting the source to a filter without outputs makes Discover play the file through a
 * separate copy to learn its streams. Outputs whose pads do not exist yet wait in `pending` until
 * OnPadAdded links them.
 */
#include "platform/media/filter_graph.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "platform/crash/crash_record.h"
#include "platform/media/guarded_task_pool.h"
#include "platform/media/media_guids.h"
#include "platform/media/name_guid.h"

namespace zimra::media {

namespace {

constexpr size_t kTypeFindBytes = 1 << 20;

// A case-sensitive substring test on the class text, so "Decoder" and "Video" both match
// "Codec/Decoder/Video".
bool KlassHas(GstElementFactory* f, const char* word) {
    const char* klass = gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_KLASS);
    return klass && std::string_view(klass).find(word) != std::string_view::npos;
}

std::string PluginFileOfFactory(GstElementFactory* f) {
    GstPlugin* plugin = gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(f));
    if (!plugin) return {};
    // The name belongs to the plugin, so it is copied before the reference is dropped.
    const char* file = gst_plugin_get_filename(plugin);
    std::string out = file ? file : "";
    gst_object_unref(plugin);
    return out;
}

// The type GStreamer finds in the file's first MiB; null with `error` set
// (an errno value) when the file cannot be read.
GstCaps* TypeOfFile(const std::string& path, int& error) {
    error = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    std::vector<uint8_t> head(kTypeFindBytes);
    size_t got = 0;
    // read may give fewer bytes than asked for, so it is repeated until the buffer is full or the
    // file ends. An interrupted call is retried; a file shorter than the buffer simply leaves
    // `got` smaller.
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            return nullptr;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Null is kept for files that cannot be read. An empty file or unrecognised content gives ANY
    // caps instead, so the caller still gets a source whose type is open. The caller owns the
    // result.
    GstCaps* caps = got ? gst_type_find_helper_for_data(nullptr, head.data(), got, nullptr) : nullptr;
    return caps ? caps : gst_caps_new_any();
}

// The pin name of a sometimes-pad: its own, or its kind before it.
std::string PinNameOfPad(const std::string& pad, GstCaps* caps) {
    // Pad "video_0" keeps its name, while "src_0" becomes "Audio src_0" when its first structure
    // is audio/mpeg. Null, empty or ANY caps name no kind and give "Stream src_0".
    if (pad.find("video") != std::string::npos || pad.find("audio") != std::string::npos) return pad;
    const char* structure = caps && !gst_caps_is_any(caps) && gst_caps_get_size(caps) > 0
                                ? gst_structure_get_name(gst_caps_get_structure(caps, 0))
                                : "";
    if (g_str_has_prefix(structure, "video/") || g_str_has_prefix(structure, "image/")) return "Video " + pad;
    if (g_str_has_prefix(structure, "audio/")) return "Audio " + pad;
    return "Stream " + pad;
}

// Asks the element's live pad what it can take or give at this moment, and not only its template.
// The caller owns the caps; null means the element has no such pad.
GstCaps* TemplateCaps(GstElement* element, const char* pad) {
    GstPad* p = gst_element_get_static_pad(element, pad);
    if (!p) return nullptr;
    GstCaps* caps = gst_pad_query_caps(p, nullptr);
    gst_object_unref(p);
    return caps;
}

// Reads the factory's static data, so no element is made. Only the first template of the direction
// counts, and the caller must unref the caps.
GstCaps* CapsOfTemplate(GstElementFactory* f, GstPadDirection direction) {
    for (const GList* l = gst_element_factory_get_static_pad_templates(f); l; l = l->next) {
        auto* t = static_cast<GstStaticPadTemplate*>(l->data);
        if (t->direction == direction) return gst_static_pad_template_get_caps(t);
    }
    return nullptr;
}

// Element factories of a kind, highest rank first.
std::vector<GstElementFactory*> FactoriesOf(const char* klassWord) {
    // The minimum rank leaves out elements ranked below marginal, which GStreamer does not mean
    // for automatic choice.
    GList* list = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_ANY, GST_RANK_MARGINAL);
    list = g_list_sort(list, gst_plugin_feature_rank_compare_func);
    std::vector<GstElementFactory*> out;
    for (GList* l = list; l; l = l->next) {
        auto* f = GST_ELEMENT_FACTORY(l->data);
        // Classes with "Bin" in them are skipped because such elements assemble chains of their
        // own. Each kept factory gets its own reference, since freeing the list drops the list's;
        // callers hand these back through Release.
        if (KlassHas(f, klassWord) && !KlassHas(f, "Bin")) out.push_back(GST_ELEMENT_FACTORY(gst_object_ref(f)));
    }
    gst_plugin_feature_list_free(list);
    return out;
}

void Release(std::vector<GstElementFactory*>& factories) {
    for (GstElementFactory* f : factories) gst_object_unref(f);
    factories.clear();
}

// An element made under the crash guard (a codec's own code runs in it).
GstElement* MakeElement(const std::string& factory, bool& crashed) {
    // Stays null when the factory fails or crashes, so callers need only test the pointer. An
    // element that is returned still has its floating reference: the caller must add it to a bin
    // or sink it.
    GstElement* made = nullptr;
    crashed = !Intercept([&] { made = gst_element_factory_make(factory.c_str(), nullptr); },
                         [&](const CrashInfo& crash) { RecordGraphCrash(crash, factory); });
    if (made) (void)LimitCodecThreads(made);
    return made;
}

// A bin around `inner` with ghost pads "sink" and "src" on its pads (or
// without targets, for a wrapper that chooses its decoder later).
GstElement* HoldingBin(GstElement* inner, const char* sinkName, const char* srcName) {
    GstElement* bin = gst_bin_new(nullptr);
    GstPad* sink = nullptr;
    GstPad* src = nullptr;
    // The bin takes ownership of `inner`. A pad that `inner` lacks gets a ghost pad without a
    // target, so the bin has both pads in every case. The ghost pads hold their own references,
    // hence the unrefs of `in` and `out`.
    if (inner) {
        gst_bin_add(GST_BIN(bin), inner);
        GstPad* in = gst_element_get_static_pad(inner, "sink");
        GstPad* out = gst_element_get_static_pad(inner, "src");
        sink = in ? gst_ghost_pad_new(sinkName, in) : gst_ghost_pad_new_no_target(sinkName, GST_PAD_SINK);
        src = out ? gst_ghost_pad_new(srcName, out) : gst_ghost_pad_new_no_target(srcName, GST_PAD_SRC);
        if (in) gst_object_unref(in);
        if (out) gst_object_unref(out);
    } else {
        sink = gst_ghost_pad_new_no_target(sinkName, GST_PAD_SINK);
        src = gst_ghost_pad_new_no_target(srcName, GST_PAD_SRC);
    }
    gst_element_add_pad(bin, sink);
    gst_element_add_pad(bin, src);
    return bin;
}

// What discovery saw of one output pad.
struct SeenPad {
    std::string name;
    GstCaps* caps = nullptr;
};

// Shared by the probe graph's streaming threads, which fill it, and the thread in Discover, which
// polls it. The mutex guards the pad list, the flag and the time; the destructor drops the caps
// references that the list holds.
struct Discovery {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SeenPad> pads;
    bool noMorePads = false;
    std::chrono::steady_clock::time_point lastPad = std::chrono::steady_clock::now();
    ~Discovery() {
        for (SeenPad& p : pads)
            if (p.caps) gst_caps_unref(p.caps);
    }
};

// Runs on the pad's streaming thread. Events pass, and a caps event also fills in the type of a
// pad that has none yet. Dropping the buffers lets a pad that is linked to nothing keep streaming
// instead of stopping the demuxer with a not-linked error.
GstPadProbeReturn RecordCaps(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* d = static_cast<Discovery*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        gchar* name = gst_pad_get_name(pad);
        {
            std::lock_guard lock(d->mutex);
            for (SeenPad& p : d->pads) {
                // The first type seen is kept and later changes are ignored. gst_event_parse_caps
                // only lends the caps, so a reference is taken for the list.
                if (p.name == name && !p.caps) p.caps = gst_caps_ref(caps);
            }
        }
        g_free(name);
        d->changed.notify_all();
        return GST_PAD_PROBE_OK;
    }
    return GST_PAD_PROBE_DROP;  // buffers go nowhere
}

}  // namespace

// ---------------------------------------------------------------- codes

HResult ResultOfPadLink(int r) {
    // Refusals that have no case of their own, such as a wrong hierarchy, become the general
    // failure.
    switch (static_cast<GstPadLinkReturn>(r)) {
    case GST_PAD_LINK_OK: return kSOk;
    case GST_PAD_LINK_NOFORMAT:
    case GST_PAD_LINK_REFUSED: return kVfwENoAcceptableTypes;
    case GST_PAD_LINK_WAS_LINKED: return kVfwEAlreadyConnected;
    case GST_PAD_LINK_WRONG_DIRECTION: return kVfwEInvalidDirection;
    default: return kEFail;
    }
}

HResult ResultOfErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return kEFileNotFound;
    case EACCES:
    case EPERM: return kEAccessDenied;
    default:
        // Puts the errno in the low 16 bits of a Win32-style result: 22 gives 0x80070016. Zero,
        // negative or larger values would not fit that field and give the general failure.
        return error > 0 && error < 0xFFFF ? static_cast<HResult>(0x80070000u | static_cast<uint32_t>(error)) : kEFail;
    }
}

void RecordGraphCrash(const CrashInfo& crash, std::string_view what) {
    (void)RecordCrashIfNone(kCrashRendering, what, crash.module);
}

GraphPin::~GraphPin() {
    if (caps) gst_caps_unref(caps);
}

// A class id is derived from a factory name, so the way back is a table of the ids of all
// factories. It is built once, under the lock, and kept for the life of the process: GStreamer
// must be started before the first call, and factories registered after it are not found.
std::string FactoryOfClass(const Guid& clsid) {
    static std::mutex mutex;
    static std::map<std::string, std::string>* classes = nullptr;
    std::lock_guard lock(mutex);
    if (!classes) {
        classes = new std::map<std::string, std::string>;
        GList* list = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_ANY, GST_RANK_NONE);
        for (GList* l = list; l; l = l->next) {
            const char* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(l->data));
            (*classes)[NameBasedGuid(kNamespaceFactory, name).RegistryText()] = name;
        }
        gst_plugin_feature_list_free(list);
    }
    auto it = classes->find(clsid.RegistryText());
    return it == classes->end() ? std::string() : it->second;
}

Guid ClassOfFactory(const std::string& name) { return NameBasedGuid(kNamespaceFactory, name); }

// ---------------------------------------------------------------- the graph

FilterGraph::FilterGraph(std::shared_ptr<MediaGraph> graph, VideoRendererOptions video, AudioRendererOptions audio)
    : graph_(std::move(graph)), videoOptions_(std::move(video)), audioOptions_(audio) {}

FilterGraph::~FilterGraph() {
    for (auto& f : filters_) {
        // ConnectDirect left a pad reference in each entry, and OnPadAdded does not remove entries
        // once they are linked, so the references are dropped here for linked and unlinked pads
        // alike.
        for (auto& [name, pad] : f->pending) gst_object_unref(pad);
        f->pending.clear();
        if (f->element && !f->added) gst_object_unref(f->element);
    }
}

HResult FilterGraph::AddSourceFilter(const std::string& path, const std::string& name, GraphFilter** out) {
    *out = nullptr;
    if (!graph_ || graph_->Crashed()) return kEFail;
    int error = 0;
    // The file is typed before any element is made, so an unreadable path returns the result for
    // its errno with nothing to undo.
    GstCaps* caps = TypeOfFile(path, error);
    if (!caps) return ResultOfErrno(error);
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    if (!src) {
        gst_caps_unref(caps);
        return kEFail;
    }
    g_object_set(src, "location", path.c_str(), nullptr);
    gst_object_ref_sink(src);
    auto filter = std::make_unique<GraphFilter>();
    filter->role = FilterRole::Source;
    filter->element = src;
    filter->factory = "filesrc";
    auto pin = std::make_unique<GraphPin>();
    pin->name = "Output";
    pin->direction = PinDirection::Output;
    pin->filter = filter.get();
    pin->padName = "src";
    // The pin takes over the reference from TypeOfFile; from here its destructor releases the
    // caps.
    pin->caps = caps;
    filter->pins.push_back(std::move(pin));
    // Discover reads the same file through this path, so the source must be added before a filter
    // is connected to it.
    sourcePath_ = path;
    // Stored before it is added to the pipeline: if AddFilter fails, the graph still owns the
    // filter and `*out` still points to it.
    filters_.push_back(std::move(filter));
    *out = filters_.back().get();
    return AddFilter(*out, name);
}

HResult FilterGraph::CreateFilter(const Guid& clsid, const std::string& serverHint, GraphFilter** out) {
    *out = nullptr;
    if (!graph_ || graph_->Crashed()) return kEFail;
    auto filter = std::make_unique<GraphFilter>();
    filter->clsid = clsid;
    filter->serverHint = serverHint;
    // Takes over the caller's reference to `caps`, which may be null. The back pointer to the
    // filter stays right when the filter is moved into the list, because only the owning
    // unique_ptr moves.
    auto addPin = [&](const char* name, PinDirection d, const char* pad, GstCaps* caps) {
        auto pin = std::make_unique<GraphPin>();
        pin->name = name;
        pin->direction = d;
        pin->filter = filter.get();
        pin->padName = pad;
        pin->caps = caps;
        filter->pins.push_back(std::move(pin));
    };
    GstElement* element = nullptr;
    if (clsid == kClsidVideoRendererDefault || clsid == kClsidVideoRenderer) {
        element = MakeVideoRenderer(videoOptions_);
        filter->role = FilterRole::VideoRenderer;
        // Accepts compares an upstream type with these caps for a renderer, not with the
        // renderer's own pad, so they decide which connections are allowed.
        if (element) addPin("Input", PinDirection::Input, "Input", gst_caps_from_string("video/x-raw"));
    } else if (clsid == kClsidDSoundRender) {
        element = MakeAudioRenderer(audioOptions_);
        filter->role = FilterRole::AudioRenderer;
        if (element) addPin("Input", PinDirection::Input, "Input", gst_caps_from_string("audio/x-raw"));
    } else if (clsid == kClsidAviDecompressor || clsid == kClsidAcmWrapper) {
        const bool video = clsid == kClsidAviDecompressor;
        // An empty bin whose ghost pads lead nowhere yet. ChooseWrappedDecoder puts a decoder in
        // and sets the targets once the input type is known.
        element = HoldingBin(nullptr, "Input", "Output");
        filter->role = video ? FilterRole::VideoWrapper : FilterRole::AudioWrapper;
        // The input takes what a decoder of its kind takes: decided at connection.
        addPin("Input", PinDirection::Input, "Input", gst_caps_new_any());
        addPin("Output", PinDirection::Output, "Output", gst_caps_from_string(video ? "video/x-raw" : "audio/x-raw"));
    } else if (clsid == kClsidDmoWrapper) {
        return kRegdbEClassNotReg;  // no DMOs on this platform
    } else {
        std::string factory = clsid == kClsidElementaryStreamSplitter ? "parsebin" : FactoryOfClass(clsid);
        if (factory.empty()) return kRegdbEClassNotReg;
        GstElementFactory* f = gst_element_factory_find(factory.c_str());
        if (!f) return kRegdbEClassNotReg;
        const bool decoder = KlassHas(f, "Decoder");
        gst_object_unref(f);
        bool crashed = false;
        GstElement* made = MakeElement(factory, crashed);
        if (!made) return kEFail;
        filter->factory = factory;
        if (decoder) {
            filter->role = FilterRole::Decoder;
            // A decoder is held in a bin so that PrepareDecoder can later slip a parser between
            // the bin's input and the decoder, without the outer pad changing.
            element = HoldingBin(made, "sink", "src");
            addPin("sink", PinDirection::Input, "sink", TemplateCaps(made, "sink"));
            addPin("src", PinDirection::Output, "src", TemplateCaps(made, "src"));
        } else {
            element = made;
            if (factory == "parsebin") {
                // Its pins as the splitter registers them; their pads appear with data.
                addPin("Input", PinDirection::Input, "sink", TemplateCaps(made, "sink"));
            } else {
                for (const GList* l = gst_element_get_pad_template_list(made); l; l = l->next) {
                    auto* t = static_cast<GstPadTemplate*>(l->data);
                    // Only pads that exist from the start become pins here. The output pads that a
                    // demuxer adds while running have no pins until Discover finds them.
                    if (GST_PAD_TEMPLATE_PRESENCE(t) != GST_PAD_ALWAYS) continue;
                    addPin(GST_PAD_TEMPLATE_NAME_TEMPLATE(t),
                           GST_PAD_TEMPLATE_DIRECTION(t) == GST_PAD_SINK ? PinDirection::Input : PinDirection::Output,
                           GST_PAD_TEMPLATE_NAME_TEMPLATE(t), gst_pad_template_get_caps(t));
                }
            }
        }
    }
    if (!element) return kEFail;
    // Sinking the floating reference makes it the filter's own, so the element lives on between
    // CreateFilter and AddFilter.
    filter->element = GST_ELEMENT(gst_object_ref_sink(element));
    // Inputs first, as pins enumerate.
    std::stable_partition(filter->pins.begin(), filter->pins.end(),
                          [](const auto& p) { return p->direction == PinDirection::Input; });
    filters_.push_back(std::move(filter));
    *out = filters_.back().get();
    return kSOk;
}

HResult FilterGraph::AddFilter(GraphFilter* filter, const std::string& name) {
    if (!filter || !filter->element || !graph_ || graph_->Crashed()) return kEFail;
    // Adding a filter twice is harmless, but the second name is ignored.
    if (filter->added) return kSOk;
    filter->name = name;
    if (!gst_bin_add(GST_BIN(graph_->Pipeline()), filter->element)) return kEFail;
    filter->added = true;
    // The handler is connected as part of adding the filter, so no pad added during a later run is
    // missed.
    WatchPads(*filter);
    return kSOk;
}

void FilterGraph::WatchPads(GraphFilter& filter) {
    // Decoders, wrappers, renderers and the source have their pads from the start; only plain
    // elements can add more.
    if (filter.role != FilterRole::Element) return;
    bool sometimes = false;
    for (const GList* l = gst_element_get_pad_template_list(filter.element); l; l = l->next) {
        auto* t = static_cast<GstPadTemplate*>(l->data);
        if (GST_PAD_TEMPLATE_DIRECTION(t) == GST_PAD_SRC && GST_PAD_TEMPLATE_PRESENCE(t) == GST_PAD_SOMETIMES)
            sometimes = true;
    }
    if (!sometimes) return;
    g_signal_connect(
        filter.element, "pad-added",
        G_CALLBACK(+[](GstElement* e, GstPad* pad, gpointer self) { FilterGraph::OnPadAdded(e, pad, self); }), this);
}

// Called by GStreamer when a running element adds a pad, usually on a streaming thread. It links
// the pad to the input that ConnectDirect parked under the same name. It takes no lock on the
// filter list, so it relies on the graph being built before data flows.
void FilterGraph::OnPadAdded(GstElement* element, GstPad* pad, void* self) {
    auto* graph = static_cast<FilterGraph*>(self);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    gchar* name = gst_pad_get_name(pad);
    GstPad* target = nullptr;
    for (auto& f : graph->filters_) {
        if (f->element != element) continue;
        for (auto& [padName, in] : f->pending)
            if (padName == name) target = in;
    }
    g_free(name);
    if (target) {
        const GstPadLinkReturn r = gst_pad_link(pad, target);
        if (r == GST_PAD_LINK_OK) return;
        // The connection the build made cannot be made with the stream's
        // real type: the graph fails now rather than waiting for data.
        GST_ELEMENT_ERROR(element, CORE, NEGOTIATION,
                          ("The stream %s could not be connected: %s", GST_PAD_NAME(pad), gst_pad_link_get_name(r)),
                          (nullptr));
    }
    // A stream that nothing was connected to still has to be consumed: if its buffers failed as
    // not linked, the demuxer could stop the streams that are in use.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer) {
            // Events keep the stream's state; data goes nowhere.
            return (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) ? GST_PAD_PROBE_OK
                                                                                         : GST_PAD_PROBE_DROP;
        },
        nullptr, nullptr);
}

// Plays the source file through a second element of the same factory in a graph of its own, so the
// real pipeline need not run to learn its streams. Each pad that turns up becomes an output pin of
// `filter`, with the pad's name kept so that the real pad can be matched later.
HResult FilterGraph::Discover(GraphFilter& filter) {
    if (filter.factory.empty()) return kSOk;
    std::shared_ptr<MediaGraph> probe = MediaGraph::Create([](const CrashInfo& c) { RecordGraphCrash(c); });
    if (!probe) return kEFail;
    bool crashed = false;
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* copy = MakeElement(filter.factory, crashed);
    if (!src || !copy) {
        // The elements are still floating and in no bin, so each is sunk and then released, which
        // frees it.
        if (src) gst_object_unref(gst_object_ref_sink(src));
        if (copy) gst_object_unref(gst_object_ref_sink(copy));
        return kEFail;
    }
    g_object_set(src, "location", sourcePath_.c_str(), nullptr);
    // The pipeline now owns both elements, so the returns below need no cleanup of their own.
    gst_bin_add_many(GST_BIN(probe->Pipeline()), src, copy, nullptr);
    if (!gst_element_link(src, copy)) return kVfwENoAcceptableTypes;
    auto seen = std::make_shared<Discovery>();
    // The signal handlers hold the record until the probe graph goes.
    auto* held = new std::shared_ptr<Discovery>(seen);
    // The handlers get only the raw pointer. This shared reference, freed along with the element,
    // keeps the record alive for as long as they can fire.
    g_object_set_data_full(G_OBJECT(copy), "zimra-discovery", held,
                           [](gpointer p) { delete static_cast<std::shared_ptr<Discovery>*>(p); });
    g_signal_connect(copy, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
                         auto* d = static_cast<Discovery*>(data);
                         if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
                         gchar* name = gst_pad_get_name(pad);
                         {
                             std::lock_guard lock(d->mutex);
                             // A demuxer often sets a pad's type before adding it.
                             d->pads.push_back({name, gst_pad_get_current_caps(pad)});
                             // Each new pad restarts the quiet period that the wait below
                             // measures.
                             d->lastPad = std::chrono::steady_clock::now();
                         }
                         g_free(name);
                         gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM, RecordCaps, d, nullptr);
                         d->changed.notify_all();
                     }),
                     seen.get());
    g_signal_connect(copy, "no-more-pads", G_CALLBACK(+[](GstElement*, gpointer data) {
                         auto* d = static_cast<Discovery*>(data);
                         {
                             std::lock_guard lock(d->mutex);
                             d->noMorePads = true;
                         }
                         d->changed.notify_all();
                     }),
                     seen.get());
    if (Failed(probe->Run())) return kEFail;
    const auto deadline = std::chrono::steady_clock::now() + kDiscoveryWait;
    {
        std::unique_lock lock(seen->mutex);
        for (;;) {
            // The wait ends early once at least one pad exists, all pads have a type, and either
            // the element says no more will come or none has come for kDiscoveryQuiet. The second
            // case serves elements that never send no-more-pads. At the deadline, whatever was
            // found is used.
            const bool allCapped = !seen->pads.empty() && std::all_of(seen->pads.begin(), seen->pads.end(),
                                                                      [](const SeenPad& p) { return p.caps; });
            if (allCapped && (seen->noMorePads || std::chrono::steady_clock::now() - seen->lastPad >= kDiscoveryQuiet))
                break;
            if (std::chrono::steady_clock::now() >= deadline) break;
            // The handlers need this mutex to record pads and types, so it is released while
            // waiting. The 20 ms steps set how often the conditions are looked at again.
            lock.unlock();
            // A graph that ends, as a short file soon does, can show no further pads, so the wait
            // stops with what was seen.
            if (probe->WaitForEnd(std::chrono::milliseconds(20)) != GraphEnd::TimedOut) {
                lock.lock();
                break;
            }
            lock.lock();
        }
    }
    if (probe->Crashed()) return kEFail;
    // The probe graph may still be running here, so the list is read under the lock. The lock is
    // declared after `probe` and is therefore released before that graph is torn down.
    std::lock_guard lock(seen->mutex);
    for (const SeenPad& p : seen->pads) {
        auto pin = std::make_unique<GraphPin>();
        pin->name = PinNameOfPad(p.name, p.caps);
        pin->direction = PinDirection::Output;
        pin->filter = &filter;
        pin->padName = p.name;
        // A pad whose type never arrived is open to connection with anything; the real type is
        // then tested when OnPadAdded links the pad.
        pin->caps = p.caps ? gst_caps_ref(p.caps) : gst_caps_new_any();
        filter.pins.push_back(std::move(pin));
    }
    return kSOk;
}

bool FilterGraph::Accepts(GraphPin& in, GstCaps* caps) {
    if (!caps) return false;
    GraphFilter& f = *in.filter;
    if (f.role == FilterRole::VideoRenderer || f.role == FilterRole::AudioRenderer)
        return in.caps && gst_caps_can_intersect(caps, in.caps);
    GstPad* pad = gst_element_get_static_pad(f.element, in.padName.c_str());
    if (!pad) return false;
    // A fixed type must be one the pad takes as it is: a field the pad asks
    // for and the type lacks (an unparsed stream) is a refusal.
    GstCaps* allowed = gst_pad_query_caps(pad, nullptr);
    bool ok = allowed != nullptr;
    // Intersection alone is too lenient for a fixed type: video/x-h264 without stream-format
    // intersects with a pad that asks for stream-format=byte-stream, but is not a subset of it.
    // Types that are not fixed, such as ANY, can only be tested for overlap.
    if (ok && gst_caps_is_fixed(caps)) ok = gst_pad_query_accept_caps(pad, caps) && gst_caps_is_subset(caps, allowed);
    else if (ok) ok = gst_caps_can_intersect(caps, allowed);
    if (allowed) gst_caps_unref(allowed);
    gst_object_unref(pad);
    return ok;
}

// A decoder that refuses the type: the best parser that takes it and gives
// what the decoder takes goes in before it.
HResult FilterGraph::PrepareDecoder(GraphFilter& filter, GstCaps* caps) {
    // CreateFilter puts inputs before outputs, so the first pin is the decoder's input.
    GraphPin& in = *filter.pins.front();
    if (Accepts(in, caps)) return kSOk;
    // At most one parser is put before a decoder; if one is already there and the type is still
    // refused, the connection fails.
    if (!filter.hiddenParser.empty() || !in.caps) return kVfwENoAcceptableTypes;
    std::vector<GstElementFactory*> parsers = FactoriesOf("Parser");
    HResult hr = kVfwENoAcceptableTypes;
    for (GstElementFactory* f : parsers) {
        // Both tests use template data only, so parsers that cannot fit are passed over before any
        // element is made.
        if (!gst_element_factory_can_sink_any_caps(f, caps)) continue;
        GstCaps* gives = CapsOfTemplate(f, GST_PAD_SRC);
        const bool fits = gives && gst_caps_can_intersect(gives, in.caps);
        if (gives) gst_caps_unref(gives);
        if (!fits) continue;
        bool crashed = false;
        const std::string name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f));
        GstElement* parser = MakeElement(name, crashed);
        if (!parser) continue;
        GstBin* bin = GST_BIN(filter.element);
        gst_bin_add(bin, parser);
        GstPad* ghost = gst_element_get_static_pad(filter.element, "sink");
        GstPad* decoderSink = gst_ghost_pad_get_target(GST_GHOST_PAD(ghost));
        GstPad* parserSink = gst_element_get_static_pad(parser, "sink");
        GstPad* parserSrc = gst_element_get_static_pad(parser, "src");
        // A pad has only one peer, and the ghost pad occupies the decoder's input until its target
        // is cleared. Without this step the link to the parser would fail as already linked.
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghost), nullptr);
        const bool linked = parserSrc && decoderSink && gst_pad_link(parserSrc, decoderSink) == GST_PAD_LINK_OK;
        // On success the bin's input leads to the parser. On failure it goes back to the decoder
        // and the parser is removed, so the next candidate starts from the same state.
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghost), linked ? parserSink : decoderSink);
        if (!linked) gst_bin_remove(bin, parser);
        for (GstPad* p : {ghost, decoderSink, parserSink, parserSrc})
            if (p) gst_object_unref(p);
        if (!linked) continue;
        filter.hiddenParser = name;
        hr = kSOk;
        break;
    }
    Release(parsers);
    return hr;
}

// A wrapper chooses its decoder for the type it is given: a decoder of its
// kind that takes it (the one in the record's plugin file first, else the
// highest ranked), with a parser before it where one is needed.
HResult FilterGraph::ChooseWrappedDecoder(GraphFilter& filter, GstCaps* caps) {
    // The factory name is empty until a decoder has been chosen, so this refuses a second choice
    // for the same wrapper.
    if (!filter.factory.empty()) return kVfwEAlreadyConnected;
    const bool video = filter.role == FilterRole::VideoWrapper;
    std::vector<GstElementFactory*> decoders = FactoriesOf("Decoder");
    // Decoders from the hinted plugin file move to the front. The partition is stable, so both
    // groups stay in rank order, and an empty hint changes nothing.
    std::stable_partition(decoders.begin(), decoders.end(), [&](GstElementFactory* f) {
        return !filter.serverHint.empty() && PluginFileOfFactory(f) == filter.serverHint;
    });
    HResult hr = kVfwENoAcceptableTypes;
    for (GstElementFactory* f : decoders) {
        if (!KlassHas(f, video ? "Video" : "Audio")) continue;
        if (!gst_element_factory_can_sink_any_caps(f, caps)) continue;
        bool crashed = false;
        const std::string name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f));
        GstElement* decoder = MakeElement(name, crashed);
        if (!decoder) continue;
        gst_bin_add(GST_BIN(filter.element), decoder);
        GstPad* in = gst_element_get_static_pad(filter.element, "Input");
        GstPad* out = gst_element_get_static_pad(filter.element, "Output");
        GstPad* dsink = gst_element_get_static_pad(decoder, "sink");
        GstPad* dsrc = gst_element_get_static_pad(decoder, "src");
        // The ghost pads get their targets only if the decoder has both pads; otherwise it is
        // taken out again and the next one is tried.
        const bool ok = dsink && dsrc && gst_ghost_pad_set_target(GST_GHOST_PAD(in), dsink) &&
                        gst_ghost_pad_set_target(GST_GHOST_PAD(out), dsrc);
        for (GstPad* p : {in, out, dsink, dsrc})
            if (p) gst_object_unref(p);
        if (!ok) {
            gst_bin_remove(GST_BIN(filter.element), decoder);
            continue;
        }
        filter.factory = name;
        // Replacing with null releases the placeholder caps from CreateFilter before the pointer
        // is overwritten. From now on both pins describe the chosen decoder.
        gst_caps_replace(&filter.pins[0]->caps, nullptr);
        filter.pins[0]->caps = TemplateCaps(decoder, "sink");
        gst_caps_replace(&filter.pins[1]->caps, nullptr);
        filter.pins[1]->caps = TemplateCaps(decoder, "src");
        // Held like a decoder filter: a parser may still go before it.
        filter.pins[0]->padName = "Input";
        hr = Accepts(*filter.pins[0], caps) ? kSOk : kVfwENoAcceptableTypes;
        break;
    }
    Release(decoders);
    return hr;
}

HResult FilterGraph::ConnectDirect(GraphPin* out, GraphPin* in) {
    // Cleared first, so the text never describes an earlier attempt; some failures leave it empty.
    linkText_.clear();
    if (!out || !in || !graph_ || graph_->Crashed()) return kEFail;
    if (out->direction != PinDirection::Output || in->direction != PinDirection::Input) {
        linkText_ = "wrong direction";
        return kVfwEInvalidDirection;
    }
    if (out->peer || in->peer) {
        linkText_ = "was linked";
        return kVfwEAlreadyConnected;
    }
    GraphFilter& down = *in->filter;
    GstCaps* caps = out->caps;
    HResult hr = kSOk;
    // A wrapper or decoder may have to change its contents to take the type, and this happens
    // before any pad is linked. Other filters are only asked whether they accept it.
    if (down.role == FilterRole::VideoWrapper || down.role == FilterRole::AudioWrapper) {
        hr = ChooseWrappedDecoder(down, caps);
    } else if (down.role == FilterRole::Decoder) {
        hr = PrepareDecoder(down, caps);
    } else if (!Accepts(*in, caps)) {
        hr = kVfwENoAcceptableTypes;
    }
    if (Failed(hr)) {
        linkText_ = "no common format";
        return hr;
    }
    GstPad* inPad = gst_element_get_static_pad(down.element, in->padName.c_str());
    if (!inPad) return kEFail;
    // Null for a stream that Discover found in its copy: the real element adds that pad only once
    // it runs.
    GstPad* outPad = gst_element_get_static_pad(out->filter->element, out->padName.c_str());
    if (outPad) {
        const GstPadLinkReturn r = gst_pad_link(outPad, inPad);
        gst_object_unref(outPad);
        gst_object_unref(inPad);
        if (r != GST_PAD_LINK_OK) {
            linkText_ = gst_pad_link_get_name(r);
            return ResultOfPadLink(r);
        }
    } else {
        // A pin that appears with data: linked when it does.
        out->filter->pending.emplace_back(out->padName, inPad);
    }
    // Set for a parked connection too, so both pins count as connected and refuse a second peer
    // before data flows.
    out->peer = in;
    in->peer = out;
    // The filter after the source shows its streams' pins now.
    if (out->filter->role == FilterRole::Source && down.role == FilterRole::Element) {
        bool hasOutputs = false;
        for (auto& p : down.pins) hasOutputs = hasOutputs || p->direction == PinDirection::Output;
        // Runs only for filters that have no output pin yet, such as a demuxer or parsebin. A
        // failure is ignored: the connection just made stands, and the filter simply has no output
        // pins.
        if (!hasOutputs) (void)Discover(down);
    }
    return kSOk;
}

}  // namespace zimra::media
