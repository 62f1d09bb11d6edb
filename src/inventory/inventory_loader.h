// Loading the codec inventory on a background thread, and handing it to the
// user-interface thread only when it is complete.
//
// A load runs once: automatically a little after start (the preload
// countdown of the monitor tick), on demand before an analysis or a list
// (WaitForInventory, bounded), or anew on "Reload Filter Data". The loading
// thread registers what changed in GStreamer's plugins, then fills a
// container of its own from the registry: ACM drivers, the driver cache,
// the DirectShow filters, the renderers and the DMOs, and runs the
// finishing pass. Every step runs under the crash guard.
//
// Hand-over: the thread sets the container's bThreadDone last (release);
// the tick sees it (acquire) and only then publishes the container, as a
// shared pointer to a const inventory. Readers hold what they got for as
// long as they use it: a reload withdraws the published inventory and
// starts a new one, but frees nothing a reader or the thread still holds.
// The thread shows no messages; it leaves them for the tick.
//
// A load whose registry and plugins are as when the last load ran takes that
// load's copy (inventory_cache.h) instead of reading the registry; a reload
// always reads the registry.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "inventory/codec_inventory.h"
#include "platform/media/registrar.h"

namespace zimra {

class CAppSettings;
class CCodecDataFile;
class MessageSink;
class Registry;

// Brings the registrations up to date with the installed plugins before a
// load reads them: GStreamer's registrar in this process
// (media::RegisterMediaFilters), or a program that runs it.
using RegistrationStep = std::function<media::RegistrationResult(Registry&, const media::RegistrarOptions&,
                                                                 const media::RegistrarProgress&)>;

struct InventorySources {
    std::filesystem::path registryFolder;          // the registry the loading thread reads (its own object on it)
    std::string programFile;                       // the server file of the built-in wrappers
    std::shared_ptr<const CCodecDataFile> codecs;  // names for the format texts
    // How long the registration waits for another program's to end.
    std::chrono::milliseconds registrationWait{20000};
    // None: the load reads the registry as it is.
    RegistrationStep registration;
    // For a program that only asks the chain search: a load that takes the
    // copy of the last load reads only what the chain search needs (the
    // inventory then has its chain records and no records).
    bool chainsOnly = false;
};

// The inventory published to the whole program (null until a load is seen
// complete, and after a reload withdrew it).
std::shared_ptr<const CCodecInventory> PublishedInventory();
// Loading threads of this process that have not ended yet (one left to end
// by itself included): a program about to end with one running ends with
// _exit rather than destroying what the thread may still use.
int InventoryLoadsRunning();

class InventoryLoader {
public:
    InventoryLoader(InventorySources sources, CAppSettings& settings, MessageSink& messages);
    // Asks a running load to stop and waits for it a bounded time; a load
    // that does not end in that time is left to end by itself (it owns
    // everything it uses).
    ~InventoryLoader();
    InventoryLoader(const InventoryLoader&) = delete;
    InventoryLoader& operator=(const InventoryLoader&) = delete;

    // Starts a load unless one exists; `reload` first withdraws a ready
    // inventory (a load still running is not replaced). True when a load started.
    bool StartInventoryLoad(int force, int reload);
    // Starts a load if needed and waits for it, at most waitTicks ticks of
    // tickLength, running `tick` (the caller's monitor tick) after each.
    // After a timeout codec interaction is switched off and saved, and the
    // user told. True when the inventory is ready.
    bool WaitForInventory(int force, const std::function<void()>& tick = {});
    // The monitor tick's part: the preload countdown, and the end of a load.
    void CheckInventoryProgress();

    // The ready inventory, or null.
    std::shared_ptr<const CCodecInventory> Inventory() const;
    // Records of the load now running (for a progress bar); 0 when none runs.
    int LoadingCount() const;
    // The registration's progress while it runs: (factories done, in all).
    std::pair<int, int> RegistrationProgress() const;
    // "Ready (%d codecs loaded)" once ready, else empty.
    std::string StatusText() const;

    int bInventoryLoading = 0;
    int bInventoryReady = 0;
    int nPreloadCountdown = 2000;
    int waitTicks = 600;
    std::chrono::milliseconds tickLength{50};
    // How long the destructor waits for a running load.
    std::chrono::milliseconds stopWait{3000};

    // The shared state of one load; the thread owns a reference.
    struct Job;

private:
    void Publish();

    InventorySources sources_;
    CAppSettings& settings_;
    MessageSink& messages_;
    std::shared_ptr<Job> job_;  // the load running, or the last one
    std::thread thread_;
    std::shared_ptr<const CCodecInventory> ready_;
};

}  // namespace zimra
