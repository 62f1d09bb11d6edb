// The proposed chains of an analysed file as the console shows them: per
// stream up to three chains, each one text of its lines, a line being its
// left text, a tab and its right text, lines joined by line feeds.
#pragma once

#include <string>
#include <vector>

namespace zimra {

class CCodecDataFile;
class InventoryChainSearch;
struct AnalysisState;

struct ProposedChains {
    std::vector<std::string> video;
    std::vector<std::vector<std::string>> audio;  // one list per presented audio stream
};

// The chains of the video (when the file has video to present) and of each
// presented audio stream.
ProposedChains ProposeChains(InventoryChainSearch& search, const AnalysisState& state, const CCodecDataFile& codecs);

}  // namespace zimra
