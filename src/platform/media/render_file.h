// The framework's own rendering of a file: uridecodebin plugs what it
// chooses, every stream it exposes goes to a fresh renderer of its kind
// (others are dropped), and the graph is prerolled. Then the elements it
// chose are read back, each with the one it is fed by, so that the chains
// from the source to each renderer can be told as text.
//
// Only the elements that stand for codecs and filters are read back (the
// file source, demuxers, parsers, decoders and the renderers): bins,
// queues, type finders, converters and the like are passed through when a
// pin's peer is looked for, so at most kMaxRenderedFilters are enough.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "parsers/codecdb/guid.h"
#include "platform/media/media_graph.h"
#include "platform/media/registered_inputs.h"
#include "platform/media/renderers.h"

namespace zimra::media {

inline constexpr std::chrono::seconds kRenderFileWait{15};
inline constexpr size_t kMaxRenderedFilters = 20;

// What `upstream` holds besides an index.
inline constexpr int kUpstreamNone = -1;     // fed by nothing (the source)
inline constexpr int kUpstreamUnknown = -2;  // fed by an element that is not in the table

enum class RenderedRole { Source, Filter, VideoRenderer, AudioRenderer };

struct RenderedFilter {
    std::string name;     // the factory's long name
    std::string factory;  // the factory's name
    Guid clsid;           // the class the factory is registered under
    RenderedRole role = RenderedRole::Filter;
    int upstream = kUpstreamNone;
};

struct RenderFileResult {
    // S_OK every stream rendered; VFW_S_PARTIAL_RENDER some stream could
    // not be; VFW_E_CANNOT_RENDER none could; VFW_E_UNSUPPORTED_STREAM the
    // type was not found or the file is empty; E_FAIL another error, the
    // time-out or a crash.
    HResult hr = kEFail;
    std::vector<RenderedFilter> filters;  // in the order they were added
    std::string error;                    // the framework's text of the failure
    bool crashed = false;
};

// Renders `path` into `graph` (new and empty) and waits at most `bound` for
// the preroll. The graph stays paused, ready to play. With `registered`, a
// registered filter whose input types no longer take a stream is passed over
// for it (RegistrationTakes).
RenderFileResult RenderFile(MediaGraph& graph, const std::string& path, const VideoRendererOptions& video,
                            const AudioRendererOptions& audio, std::chrono::milliseconds bound = kRenderFileWait,
                            RegisteredInputs registered = {});

}  // namespace zimra::media
