/*
 * Shares one inventory loader between the chain search and the codec lists, so both work from the
 * same loaded inventory. Phase and count are read from the loader at each call, and Tick has the
 * loader check its progress. The lists fetch their inventory through a callback that first waits
 * for it, running the window's tick meanwhile.
 */
#include "app/desktop/services/desktop_inventory.h"

#include "platform/crash/module_lookup.h"
#include "platform/media/registrar.h"
#include "platform/media/user_ranks.h"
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

DesktopInventory::DesktopInventory(CAppSettings& settings, Registry& registry, MessageSink& messages,
                                   const std::shared_ptr<const CCodecDataFile>& codecs)
    : codecs_(codecs),
      loader_(Sources(codecs), settings, messages),
      chains_(loader_, settings,
              [this] {
                  // Looked up at call time, because SetWaitTick can fill it only after
                  // construction; until then it is empty and skipped.
                  if (waitTick_) waitTick_();
              }),
      lists_(CodecListServices{[this] { return ForLists(); },
                               *codecs_,
                               settings,
                               registry,
                               messages,
                               nullptr,
                               {media::RegisterServerFile, [](Registry& r) { (void)media::ApplyUserRanks(r); }},
                               {DefaultRegistryFolder(), OwnProgramFile()}}) {}

// Waits before reading, so a list opened early does not take the inventory from before the load.
std::shared_ptr<const CCodecInventory> DesktopInventory::ForLists() {
    (void)loader_.WaitForInventory(1, waitTick_);
    return loader_.Inventory();
}

InventoryService::Phase DesktopInventory::CurrentPhase() const {
    // Loading is tested first, so a reload shows as Loading even if the ready flag is set.
    if (loader_.bInventoryLoading) return Phase::Loading;
    return loader_.bInventoryReady ? Phase::Ready : Phase::NotLoaded;
}

int DesktopInventory::Count() const {
    if (loader_.bInventoryLoading) return loader_.LoadingCount();
    // Holding the shared pointer keeps the inventory alive during the count; none counts as 0.
    std::shared_ptr<const CCodecInventory> inventory = loader_.Inventory();
    return inventory ? inventory->Count() : 0;
}

void DesktopInventory::Tick() { loader_.CheckInventoryProgress(); }

void DesktopInventory::Reload() { (void)loader_.StartInventoryLoad(1, 1); }

void DesktopInventory::StartLoad() { (void)loader_.StartInventoryLoad(0, 0); }

}  // namespace zimra
