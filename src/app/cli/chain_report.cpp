/*
 * Runs the chain search once for the video and once for each presented audio stream, then hands
 * back the lines as plain text. Each search writes to a collector of its own, so chain numbers of
 * different streams never mix.
 */
#include "app/cli/chain_report.h"

#include <array>

#include "parsers/container/signatures.h"
#include "rendertest/inventory_chain_search.h"
#include "session/analysis_state.h"

namespace zimra {

namespace {

// Collects each chain's lines into one text; the pane's other lines (the
// status after each chain, "Unable to render ...") are the console's own.
class ChainCollector : public ChainPane {
public:
    int AddChainLine(const ChainLine& line) override {
        // Lines numbered 0, 0, 1 give two texts, the first holding two lines. The empty test opens
        // a text even if the first number equals the initial last_.
        if (texts_.empty() || line.chainNumber != last_) texts_.emplace_back();
        else texts_.back() += "\n";
        last_ = line.chainNumber;
        texts_.back() += line.left + "\t" + line.right;
        // The position among all lines, including those AddLine counts but drops.
        return lines_++;
    }
    void AddLine(std::string_view, Tone) override { ++lines_; }
    std::vector<std::string> Take() { return std::move(texts_); }

private:
    std::vector<std::string> texts_;
    int last_ = -1;
    int lines_ = 0;
};

}  // namespace

ProposedChains ProposeChains(InventoryChainSearch& search, const AnalysisState& state, const CCodecDataFile& codecs) {
    ProposedChains proposed;
    std::array<CFilterChain, 3> chains;
    const ContainerRecord& c = state.container;
    if ((c.nContainerType == kContainerAvi || c.nContainerType == kContainerMpeg) && c.nVideoCount > 0) {
        ChainCollector pane;
        (void)search.ProposeVideoChains(state, state.ansiPath, codecs, chains, pane);
        proposed.video = pane.Take();
    }
    for (int k = 0; k < state.presentedAudioCount; ++k) {
        ChainCollector pane;
        if (const MediaStream* stream = state.PresentedAudio(k))
            (void)search.ProposeAudioChains(state, *stream, state.ansiPath, codecs, chains, pane);
        // Pushed even without a stream, so audio[k] stays matched to presented stream k.
        proposed.audio.push_back(pane.Take());
    }
    return proposed;
}

}  // namespace zimra
