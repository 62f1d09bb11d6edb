// A proposed chain as the render pane shows it, and the up to three
// alternative chains that the render test button proposes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/report_sink.h"
#include "parsers/codecdb/media_type.h"
#include "rendertest/chain_search.h"
#include "rendertest/chain_types.h"

namespace zimra {

class CCodecDataFile;

// Line types of a chain's text.
inline constexpr int kChainLineSource = 1;
inline constexpr int kChainLineFilter = 2;
inline constexpr int kChainLineMediaType = 3;
inline constexpr int kChainLineRenderer = 4;

// One line of a chain's text: what the pane shows (a left and a right text),
// and what its context menu needs to know of it.
struct ChainLine {
    std::string left;
    std::string right;
    ChainKind kind = ChainKind::Video;
    int chainNumber = 0;
    int lineType = kChainLineSource;
    int record = -1;  // the inventory index of its filter, -1 none
    std::optional<MediaTypePair> mediaType;
};

// Where chain texts go: the window's render pane, or the console's report.
class ChainPane {
public:
    virtual ~ChainPane() = default;
    // Adds a chain line; gives its index in the pane.
    virtual int AddChainLine(const ChainLine& line) = 0;
    virtual void AddLine(std::string_view text, Tone tone) = 0;
};

// Writes the chain's text: the source line with the file's path, the
// source's media type, each filter with the type it passes on (lettered
// from A), the renderer. Gives the index of its first line.
int AddChainLines(const CFilterChain& chain, const ChainInventory& inventory, const CCodecDataFile& codecs,
                  ChainPane& pane, std::string_view path, ChainKind kind, int chainNumber);

// Proposes up to three chains for the file's video or audio from `types`,
// each shown in the pane and kept in `chains`; after each, its decoder is
// left out of the next search (behind the chain's splitter, or everywhere
// when it has none). A chain without a decoder has no alternative. When no
// chain is found the pane says "Unable to render the video" (or audio).
// Gives how many chains were shown.
int ProposeAlternatives(ChainKind kind, std::array<CFilterChain, 3>& chains, ChainPane& pane,
                        const ChainInventory& inventory, const CCodecDataFile& codecs, const ChainTypes& types,
                        std::string_view path);

// Texts of the pane for the proposals.
inline constexpr std::string_view kUnableToRenderVideo = "Unable to render the video";
inline constexpr std::string_view kUnableToRenderAudio = "Unable to render the audio";
inline constexpr std::string_view kChainNotRenderedYet = "Status: not rendered yet. Use [2] to render";

}  // namespace zimra
