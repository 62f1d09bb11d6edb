// The proposed-chain search: from the file's source type through installed
// filters (a splitter, decoders, converters) to a renderer, over the
// inventory alone. Iterative deepening up to five filters; a step that failed
// from the same media type, with the same splitter behind it and the same
// splitters on the chain, is not searched again, and a search that still
// takes more than kSearchStepBudget steps counts as finding no chain.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parsers/codecdb/media_type.h"

namespace zimra {

class ChainInventory;
class CCodecInventory;

inline constexpr int kChainStageCount = 6;
inline constexpr int kMaxChainDepth = 5;
inline constexpr long kSearchStepBudget = 200000;

inline constexpr std::string_view kUnassignedStage = "Unassigned";

struct ChainStage {
    // -1 nothing chosen; 0 the chain ends here at the renderer; above 0 the
    // inventory index of the filter at this position.
    int nRecord = -1;
    int nPin = -1;     // the output pin a splitter produces the stream type on, -1 none
    int nTarget = -1;  // the renderer the chain must reach (-1 when not in the inventory)
    std::optional<MediaTypePair> pInput;
    std::optional<MediaTypePair> pOutput;
    std::optional<MediaTypePair> pStreamType;
    std::string pszName{kUnassignedStage};
};

// A proposed chain, with the inventory its indexes refer to.
struct CFilterChain {
    std::array<ChainStage, kChainStageCount> stages;
    std::shared_ptr<const CCodecInventory> inventory;
    int nFirstLine = -1;  // the render-pane line where the chain's text begins
};

// Which filters further alternative searches leave out: a decoder left out
// everywhere (on the chain, as it were), or only behind one splitter. Each
// entry point starts from none.
class ChainExclusions {
public:
    explicit ChainExclusions(int count);
    void Exclude(int record);
    void ExcludeAfter(int record, int splitter);
    // Whether `record` may take a stage fed by splitter `after` (-1: none),
    // `onChain` counting the splitters the search has placed.
    bool Admits(int record, int after, const std::vector<int>& onChain) const;

private:
    int count_;
    std::vector<char> excluded_;
    std::vector<char> failedAfter_;  // count_ x count_, once one is set
};

// Which renderer ends a chain and whether a video chain through a Video for
// Windows codec is re-targeted to the older video renderer.
enum class ChainKind { Video = 1, Audio = 2 };

// True when a chain was found; its stages then describe it. False when the
// renderer is not in the inventory, nothing leads to it within five filters,
// or the step budget ran out.
bool SearchChain(CFilterChain& chain, const ChainInventory& inventory, const ChainExclusions& exclusions,
                 const MediaTypePair& source, const MediaTypePair& stream, const Guid& rendererClsid, ChainKind kind);

// The record of the first stage (in stage order, nRecord >= 0) that is a
// decoder, respectively a splitter; nullopt when none.
std::optional<int> FirstDecoderStage(const CFilterChain& chain, const ChainInventory& inventory);
std::optional<int> FirstSplitterStage(const CFilterChain& chain, const ChainInventory& inventory);

}  // namespace zimra
