// A proposed chain built for real: the test graph of a video-only or
// audio-only test, filter by filter and pin by pin, so that the user learns
// which connection fails and why; then played on the layer's renderers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/media/filter_graph.h"
#include "platform/media/media_result.h"
#include "platform/media/playback.h"
#include "rendertest/chain_search.h"

namespace zimra {

class CCodecDataFile;
struct CodecRecord;

inline constexpr std::string_view kVideoTestTitle = "Video only test";
inline constexpr std::string_view kAudioTestTitle = "Audio only test";
inline constexpr std::string_view kMicrosoftTestTitle = "Microsoft Test";

// The size of the build's error text, terminator included.
inline constexpr size_t kBuildErrorSize = 512;

// One graph under test: built here (owned) or borrowed from the framework's
// own render test.
struct CTestGraph {
    std::shared_ptr<media::MediaGraph> pGraph;
    bool bOwnsGraph = false;
    std::unique_ptr<media::FilterGraph> builder;
    std::unique_ptr<media::TestPlayback> playback;
    std::string pszTitle;
    // The renderer the build connected (held by the graph), null when none.
    GstElement* renderer = nullptr;

    int PlayState() const { return playback ? playback->PlayState() : media::kPlayStopped; }
};

// The renderers a build makes: the window's painter and clock, or the
// console's unclocked ones.
struct ChainRendering {
    media::VideoRendererOptions video;
    media::AudioRendererOptions audio;
};

// Builds `chain` (kind 1 video, 2 audio) from the file at `path` into the
// test graph, making its graph first when it has none. True when every call
// succeeded and the chain reached its renderer; otherwise `errorText` holds
// the message of the failing call, or says where the chain ended.
bool BuildChainGraph(CTestGraph& graphObj, ChainKind kind, const std::string& path, const CFilterChain& chain,
                     const CCodecDataFile& codecs, const ChainRendering& rendering, std::string& errorText,
                     media::HResult& hrOut);

// The name a chain stage's filter is added to the graph under: the wrapper's
// prefix ("{ VFW }", "{ ACM }"), the friendly name (its first 23 characters
// and "..." when longer than 24) and the file-name part of its driver.
std::string ChainFilterName(const CodecRecord& record);

// A pin of the filter in the direction: with patterns, the first whose name
// contains one of them (letter case counts), else the first of the direction.
media::GraphPin* FindPin(media::GraphFilter& filter, media::PinDirection direction,
                         const std::vector<std::string_view>& patterns = {});

// The output pin patterns of the chain kinds.
std::vector<std::string_view> PinPatterns(ChainKind kind);

// The message of a chain that ends before its renderer.
std::string ChainEndedText(std::string_view filterName);

}  // namespace zimra
