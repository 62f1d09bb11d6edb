// Building a graph filter by filter and pin by pin over a MediaGraph: the
// calls a proposed chain is built with (AddSourceFilter, CreateFilter,
// AddFilter, ConnectDirect), each with the framework's result code.
//
// - The source filter is a file source whose one output pin "Output" has the
//   type GStreamer finds in the file's first MiB (any type when unknown).
// - A filter made from a class is one of the system's own (the renderers,
//   the Elementary Stream Splitter as parsebin, the AVI Decompressor and ACM
//   Wrapper, which choose their decoder when they are connected) or the
//   element factory whose name-based class it is. A decoder is held in a
//   bin with room for one hidden parser, put in when the decoder refuses the
//   type it is given and a parser turns that type into one it takes.
// - The output pins of a filter that makes them only when data flows (a
//   demuxer's streams) are found by a throwaway graph of the file up to that
//   filter; connections from them are made when the pins appear. Pins no
//   connection asked for get a probe that drops their data (a sink there
//   could hold a demuxer's only streaming thread).
//
// Pins are named as GStreamer names the pads, except the system's own
// filters' ("Input", "Output"), and sometimes-pads whose name says neither
// video nor audio, which get "Video ", "Audio " or "Stream " before it by
// their type.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parsers/codecdb/guid.h"
#include "platform/media/media_graph.h"
#include "platform/media/media_result.h"
#include "platform/media/renderers.h"

typedef struct _GstCaps GstCaps;
typedef struct _GstPad GstPad;

namespace zimra::media {

// Result codes of graph building.
inline constexpr HResult kVfwENoAcceptableTypes = static_cast<HResult>(0x80040207);
inline constexpr HResult kVfwEAlreadyConnected = static_cast<HResult>(0x80040204);
inline constexpr HResult kVfwEInvalidDirection = static_cast<HResult>(0x80040208);
inline constexpr HResult kVfwSPartialRender = static_cast<HResult>(0x00040242);
inline constexpr HResult kVfwECannotRender = static_cast<HResult>(0x80040218);
inline constexpr HResult kVfwEUnsupportedStream = static_cast<HResult>(0x80040265);
inline constexpr HResult kRegdbEClassNotReg = static_cast<HResult>(0x80040154);
inline constexpr HResult kEAccessDenied = static_cast<HResult>(0x80070005);
inline constexpr HResult kEModuleNotFound = static_cast<HResult>(0x8007007E);

// A pad link's outcome (GstPadLinkReturn) as a result code.
HResult ResultOfPadLink(int padLinkReturn);
// An errno value as HRESULT_FROM_WIN32 of the matching Windows error.
HResult ResultOfErrno(int error);

// How long the output pins of a filter are looked for.
inline constexpr std::chrono::milliseconds kDiscoveryWait{3000};
inline constexpr std::chrono::milliseconds kDiscoveryQuiet{200};

enum class PinDirection { Input, Output };

class GraphFilter;

struct GraphPin {
    std::string name;
    PinDirection direction = PinDirection::Input;
    GraphFilter* filter = nullptr;
    std::string padName;      // the GStreamer pad's name on the filter's element
    GstCaps* caps = nullptr;  // what the pin gives or takes as far as known (owned)
    GraphPin* peer = nullptr;
    ~GraphPin();
};

enum class FilterRole { Source, Element, Decoder, VideoWrapper, AudioWrapper, VideoRenderer, AudioRenderer };

class GraphFilter {
public:
    std::string name;  // as added to the graph
    Guid clsid;
    FilterRole role = FilterRole::Element;
    GstElement* element = nullptr;  // held by the graph's pipeline once added
    std::string factory;            // the element factory behind it (the decoder's, for a decoder or wrapper)
    std::string serverHint;         // a wrapper prefers decoders of this plugin file
    std::vector<std::unique_ptr<GraphPin>> pins;
    bool added = false;
    // Deferred connections of pins not there yet: (pad name, input pad).
    std::vector<std::pair<std::string, GstPad*>> pending;
    std::string hiddenParser;  // the parser a decoder filter took in, if any
};

class FilterGraph {
public:
    // Renderers made for this graph use these options.
    FilterGraph(std::shared_ptr<MediaGraph> graph, VideoRendererOptions video, AudioRendererOptions audio);
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    HResult AddSourceFilter(const std::string& path, const std::string& name, GraphFilter** out);
    // A filter of the class, not yet in the graph. `serverHint` is the
    // record's server file (the wrappers prefer decoders of it).
    HResult CreateFilter(const Guid& clsid, const std::string& serverHint, GraphFilter** out);
    HResult AddFilter(GraphFilter* filter, const std::string& name);
    HResult ConnectDirect(GraphPin* out, GraphPin* in);
    // Why the last connection failed, in GStreamer's terms.
    const std::string& LastLinkText() const { return linkText_; }

    const std::vector<std::unique_ptr<GraphFilter>>& Filters() const { return filters_; }
    const std::shared_ptr<MediaGraph>& Graph() const { return graph_; }

private:
    HResult Discover(GraphFilter& filter);
    bool Accepts(GraphPin& in, GstCaps* caps);
    HResult PrepareDecoder(GraphFilter& filter, GstCaps* caps);
    HResult ChooseWrappedDecoder(GraphFilter& filter, GstCaps* caps);
    void WatchPads(GraphFilter& filter);
    static void OnPadAdded(GstElement* element, GstPad* pad, void* self);

    std::shared_ptr<MediaGraph> graph_;
    VideoRendererOptions videoOptions_;
    AudioRendererOptions audioOptions_;
    std::vector<std::unique_ptr<GraphFilter>> filters_;
    std::string sourcePath_;
    std::string linkText_;
};

// Records a crash inside graph building or a test graph's streaming in the
// crash record (as a render test's crash; the first crash wins).
void RecordGraphCrash(const CrashInfo& crash, std::string_view what = {});

// The element factory whose name-based class is `clsid`; empty when none.
std::string FactoryOfClass(const Guid& clsid);
// The class GStreamer's factory `name` is registered under.
Guid ClassOfFactory(const std::string& name);

}  // namespace zimra::media
