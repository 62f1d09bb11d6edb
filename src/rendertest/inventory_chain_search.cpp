/*
 * Answers whether a file's video or audio can be decoded, and proposes chains for it, from the
 * codec inventory that the loader has published. Every search goes through Current(), which wraps
 * the published inventory in a ChainInventory and keeps that wrapper until another inventory
 * replaces it. The media types are derived again from the analysis state on each call, so no
 * search result is stored here.
 */
#include "rendertest/inventory_chain_search.h"

#include "inventory/inventory_loader.h"
#include "platform/media/media_guids.h"
#include "rendertest/chain_inventory.h"
#include "rendertest/chain_types.h"
#include "session/settings.h"

namespace zimra {

InventoryChainSearch::InventoryChainSearch(InventoryLoader& loader, const CAppSettings& settings,
                                           std::function<void()> tick)
    : loader_(loader), settings_(settings), tick_(std::move(tick)) {}

InventoryChainSearch::~InventoryChainSearch() = default;

// The wait's result is dropped because each search checks for a complete inventory itself through
// Current().
void InventoryChainSearch::WaitForInventory() { (void)loader_.WaitForInventory(0, tick_); }

bool InventoryChainSearch::InventoryLoaded() const {
    std::shared_ptr<const CCodecInventory> inventory = loader_.Inventory();
    return inventory && inventory->bLoaded.load(std::memory_order_relaxed);
}

// The pointer belongs to this object and lasts until a later call finds another inventory, so take
// it again for each search instead of keeping it.
const ChainInventory* InventoryChainSearch::Current() {
    if (!InventoryLoaded()) return nullptr;
    std::shared_ptr<const CCodecInventory> inventory = loader_.Inventory();
    // A reload publishes another inventory.
    if (!current_ || current_->Shared() != inventory) current_ = std::make_unique<ChainInventory>(inventory);
    return current_.get();
}

bool InventoryChainSearch::Found(ChainKind kind, const ChainTypes& types) {
    const ChainInventory* inventory = Current();
    // The source test also guards the dereference in the search below; a container without a
    // source type counts as not found.
    if (!settings_.UseCodecInfo || !inventory || !types.source) return false;
    const Guid renderer = kind == ChainKind::Video ? inventory->VideoRendererClass() : media::kClsidDSoundRender;
    CFilterChain chain;
    // The exclusions are built new for each search, sized to the inventory, so nothing left out by
    // an earlier search carries over.
    return SearchChain(chain, *inventory, ChainExclusions(inventory->Count()), *types.source, types.stream, renderer,
                       kind);
}

bool InventoryChainSearch::VideoCodecInstalled(const PresentationState& state) {
    return Found(ChainKind::Video, VideoChainTypes(state));
}

bool InventoryChainSearch::AudioCodecInstalled(const PresentationState& state, const MediaStream& stream) {
    return Found(ChainKind::Audio, AudioChainTypes(state, stream));
}

int InventoryChainSearch::ProposeVideoChains(const PresentationState& state, std::string_view path,
                                             const CCodecDataFile& codecs, std::array<CFilterChain, 3>& chains,
                                             ChainPane& pane) {
    const ChainInventory* inventory = Current();
    if (!settings_.UseCodecInfo || !inventory) return 0;
    return ProposeAlternatives(ChainKind::Video, chains, pane, *inventory, codecs, VideoChainTypes(state), path);
}

int InventoryChainSearch::ProposeAudioChains(const PresentationState& state, const MediaStream& stream,
                                             std::string_view path, const CCodecDataFile& codecs,
                                             std::array<CFilterChain, 3>& chains, ChainPane& pane) {
    const ChainInventory* inventory = Current();
    if (!settings_.UseCodecInfo || !inventory) return 0;
    return ProposeAlternatives(ChainKind::Audio, chains, pane, *inventory, codecs, AudioChainTypes(state, stream),
                               path);
}

}  // namespace zimra
