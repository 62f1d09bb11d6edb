// The codec status's chain search over the loaded inventory: it waits for
// the loader before each file and answers from a fresh search each time.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "presentation/codec_status.h"
#include "rendertest/chain_search.h"
#include "rendertest/chain_text.h"

namespace zimra {

class CAppSettings;
class CCodecDataFile;
class ChainInventory;
class InventoryLoader;

class InventoryChainSearch : public CodecChainSearch {
public:
    // `tick` runs between the wait's sleeps (the window's monitor tick).
    InventoryChainSearch(InventoryLoader& loader, const CAppSettings& settings, std::function<void()> tick = {});
    ~InventoryChainSearch() override;

    void WaitForInventory() override;
    bool InventoryLoaded() const override;
    bool VideoCodecInstalled(const PresentationState& state) override;
    bool AudioCodecInstalled(const PresentationState& state, const MediaStream& stream) override;

    // The proposals of the render test button for the video, or for audio
    // stream `stream`: nothing (0) while codec interaction is off or no
    // complete inventory is there.
    int ProposeVideoChains(const PresentationState& state, std::string_view path, const CCodecDataFile& codecs,
                           std::array<CFilterChain, 3>& chains, ChainPane& pane);
    int ProposeAudioChains(const PresentationState& state, const MediaStream& stream, std::string_view path,
                           const CCodecDataFile& codecs, std::array<CFilterChain, 3>& chains, ChainPane& pane);

    // The inventory the searches read now; null when none is complete.
    const ChainInventory* Current();

private:
    bool Found(ChainKind kind, const ChainTypes& types);

    InventoryLoader& loader_;
    const CAppSettings& settings_;
    std::function<void()> tick_;
    std::unique_ptr<ChainInventory> current_;
};

}  // namespace zimra
