// The window's codec inventory: the loader over the user's registry with
// GStreamer's registrar as its first step, the chain search that answers the
// codec status from it, and the codec and filter lists over it.
#pragma once

#include <functional>
#include <memory>

#include "app/desktop/codec_lists/codec_list_views.h"
#include "app/desktop/services/desktop_services.h"
#include "inventory/inventory_loader.h"
#include "rendertest/inventory_chain_search.h"

namespace zimra {

class CAppSettings;
class CCodecDataFile;
class MessageSink;
class Registry;

class DesktopInventory : public InventoryService {
public:
    DesktopInventory(CAppSettings& settings, Registry& registry, MessageSink& messages,
                     const std::shared_ptr<const CCodecDataFile>& codecs);

    // Runs between the sleeps of a wait for the inventory (the window keeps
    // its progress bar up to date through it).
    void SetWaitTick(std::function<void()> tick) { waitTick_ = std::move(tick); }

    Phase CurrentPhase() const override;
    int Count() const override;
    void Tick() override;
    void Reload() override;
    void StartLoad() override;
    void ShowCodecList(QWidget* owner) override { lists_.ShowFilterList(owner); }
    void ShowMediaTypes(QWidget* owner) override { lists_.ShowAllMediaTypes(owner); }
    void ShowFilterDetails(QWidget* owner, int record) override { lists_.ShowFilterDetails(owner, record); }
    CodecChainSearch* Chains() override { return &chains_; }
    // Every media type of the machine, `type`'s row highlighted.
    void ShowMediaType(QWidget* owner, const MediaTypePair& type) { lists_.ShowAllMediaTypes(owner, type); }
    // The lists (tests look at their tables instead of running them).
    CodecListViews& Lists() { return lists_; }
    // The same search, for the render tests' proposals.
    InventoryChainSearch& Search() { return chains_; }

private:
    // The inventory for the lists: they load it even with codec
    // interaction off.
    std::shared_ptr<const CCodecInventory> ForLists();

    std::shared_ptr<const CCodecDataFile> codecs_;
    InventoryLoader loader_;
    std::function<void()> waitTick_;
    InventoryChainSearch chains_;
    CodecListViews lists_;
};

}  // namespace zimra
