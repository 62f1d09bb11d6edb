#include "app/desktop/services/desktop_inventory.h"

#include "platform/crash/module_lookup.h"
#include "platform/media/registrar.h"
#include "platform/registry.h"

namespace zimra {

namespace {

InventorySources Sources(std::shared_ptr<const CCodecDataFile> codecs) {
    InventorySources sources;
    sources.registryFolder = DefaultRegistryFolder();
    sources.programFile = OwnProgramFile();
    sources.codecs = std::move(codecs);
    sources.registration = media::RegisterMediaFilters;
    return sources;
}

}  // namespace

DesktopInventory::DesktopInventory(CAppSettings& settings, MessageSink& messages,
                                   std::shared_ptr<const CCodecDataFile> codecs)
    : loader_(Sources(std::move(codecs)), settings, messages),
      chains_(loader_, settings, [this] {
          if (waitTick_) waitTick_();
      }) {}

InventoryService::Phase DesktopInventory::CurrentPhase() const {
    if (loader_.bInventoryLoading) return Phase::Loading;
    return loader_.bInventoryReady ? Phase::Ready : Phase::NotLoaded;
}

int DesktopInventory::Count() const {
    if (loader_.bInventoryLoading) return loader_.LoadingCount();
    std::shared_ptr<const CCodecInventory> inventory = loader_.Inventory();
    return inventory ? inventory->Count() : 0;
}

void DesktopInventory::Tick() { loader_.CheckInventoryProgress(); }

void DesktopInventory::Reload() { (void)loader_.StartInventoryLoad(1, 1); }

}  // namespace zimra
