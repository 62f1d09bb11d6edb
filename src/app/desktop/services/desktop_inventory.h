// The window's codec inventory: the loader over the user's registry with
// GStreamer's registrar as its first step, and the chain search that answers
// the codec status from it.
#pragma once

#include <memory>

#include "app/desktop/services/desktop_services.h"
#include "inventory/inventory_loader.h"
#include "rendertest/inventory_chain_search.h"

namespace zimra {

class CAppSettings;
class CCodecDataFile;
class MessageSink;

class DesktopInventory : public InventoryService {
public:
    DesktopInventory(CAppSettings& settings, MessageSink& messages, std::shared_ptr<const CCodecDataFile> codecs);

    // Runs between the sleeps of a wait for the inventory (the window keeps
    // its progress bar up to date through it).
    void SetWaitTick(std::function<void()> tick) { waitTick_ = std::move(tick); }

    Phase CurrentPhase() const override;
    int Count() const override;
    void Tick() override;
    void Reload() override;
    // The lists come with the codec management.
    bool HasLists() const override { return false; }
    void ShowCodecList(QWidget*) override {}
    void ShowMediaTypes(QWidget*) override {}
    void ShowFilterDetails(QWidget*, int) override {}
    CodecChainSearch* Chains() override { return &chains_; }

private:
    InventoryLoader loader_;
    std::function<void()> waitTick_;
    InventoryChainSearch chains_;
};

}  // namespace zimra
