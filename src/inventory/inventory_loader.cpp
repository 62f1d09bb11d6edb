/*
 * Runs each codec inventory load on a thread of its own and hands the result to the thread that
 * ticks. StartInventoryLoad gives the new thread a fresh Job, which holds all that the two sides
 * share; the thread fills the Job's inventory from the saved copy or from the registry, then sets
 * bThreadDone and `done`. CheckInventoryProgress sees bThreadDone and calls Publish, which shows
 * the queued messages and makes the inventory visible. WaitForInventory drives the same steps in a
 * bounded loop. The loader's own flags and ready_ have no lock, so its methods belong on one
 * thread.
 */
#include "inventory/inventory_loader.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "core/message_sink.h"
#include "inventory/acm_enumeration.h"
#include "inventory/codec_predicates.h"
#include "inventory/directshow_enumeration.h"
#include "inventory/dmo_enumeration.h"
#include "inventory/inventory_cache.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/crash/crash_record.h"
#include "platform/crash/intercept.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/media/plugin_book.h"
#include "platform/registry.h"
#include "session/settings.h"

namespace zimra {

namespace {

constexpr std::string_view kRegistrationCaption = "Codec Registration";
constexpr std::string_view kTimeoutCaption = "Codec Load Failure";
constexpr std::string_view kTimeoutText = "Timeout waiting for codec info.";
// The countdown starts at 2000 and each check takes off 51: the 39th check finds 62, still too
// much, and the 40th finds 11, below 52, so the preload starts there.
constexpr int kPreloadStep = 51;
constexpr int kPreloadStart = 52;

// Atomic, so that a reader on another thread gets either a whole inventory or null while a reload
// withdraws it.
std::atomic<std::shared_ptr<const CCodecInventory>> g_published;
std::atomic<int> g_loadsRunning{0};

}  // namespace

// Messages raised on the loading thread, kept for the tick.
class QueuedMessages : public MessageSink {
public:
    void Show(std::string_view caption, std::string_view text, MessageIcon icon) override {
        std::lock_guard lock(mutex_);
        queued_.push_back({std::string(caption), std::string(text), icon});
    }
    void Add(std::string_view caption, std::string_view text) { Show(caption, text, MessageIcon::Warning); }
    bool Empty() {
        std::lock_guard lock(mutex_);
        return queued_.empty();
    }
    void ShowAll(MessageSink& to) {
        // The queue is swapped out under the lock and shown without it: a message that stays open
        // does not block the loading thread in Show, and each message is shown once.
        std::vector<Message> now;
        {
            std::lock_guard lock(mutex_);
            now.swap(queued_);
        }
        for (const Message& m : now) to.Show(m.caption, m.text, m.icon);
    }

private:
    struct Message {
        std::string caption, text;
        MessageIcon icon;
    };
    std::mutex mutex_;
    std::vector<Message> queued_;
};

struct InventoryLoader::Job {
    // A copy, since a thread that the destructor had to detach goes on reading it after the loader
    // is gone.
    InventorySources sources;
    std::shared_ptr<CCodecInventory> inventory = std::make_shared<CCodecInventory>();
    std::atomic<bool> cancel{false};
    bool reload = false;  // read the registry, whatever the copy of the last load says
    std::atomic<int> registered{0}, toRegister{0};
    QueuedMessages notes;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;  // under mutex
};

namespace {

// The finishing pass and the classification, before anyone reads the records.
void FinishLoad(InventoryLoader::Job& job, CCodecInventory& inv) {
    if (job.sources.codecs) inv.FinishRecords(*job.sources.codecs);
    for (int i = 0; i < inv.Count(); ++i) CacheClassification(inv.records[static_cast<size_t>(i)]);
    inv.chains = std::make_shared<const ChainRecords>(MakeChainRecords(inv));
}

// Step 0: what changed among GStreamer's plugins goes into the registry.
// False when the registrations could not be brought up to date.
bool Register(InventoryLoader::Job& job, Registry& registry) {
    // Without a registrar the step counts as done, so the load can still be complete and leave a
    // copy.
    if (!job.sources.registration) return true;
    media::RegistrarOptions options;
    options.lockFolder = job.sources.registryFolder;
    options.programFile = job.sources.programFile;
    options.lockWait = job.sources.registrationWait;
    // Stays false when the registrar crashes, so a crash counts as a failed registration.
    bool ok = false;
    Intercept(
        [&] {
            media::RegistrationResult r = job.sources.registration(registry, options, [&](int done, int total) {
                job.registered.store(done, std::memory_order_relaxed);
                job.toRegister.store(total, std::memory_order_relaxed);
            });
            ok = r.ok;
            if (!r.ok) job.notes.Add(kRegistrationCaption, "The installed codecs could not be registered: " + r.error);
            // Entries can be left out of a registration that succeeded. The note then also keeps
            // RunLoaderSteps from saving a copy, as it does for every queued message.
            if (!r.dropped.empty()) {
                std::string text = "The codec inventory is nearly full; these entries were left out:";
                for (const std::string& d : r.dropped) text += "\n" + d;
                job.notes.Add(kRegistrationCaption, text);
            }
        },
        [&](const CrashInfo& crash) { RecordCrash(kCrashCollecting, "GStreamer codec registration", crash.module); });
    // A total of 0 tells RegistrationProgress's caller that no registration is running, after a
    // crash too.
    job.toRegister.store(0, std::memory_order_relaxed);
    return ok;
}

// Whether the registrar ever wrote its entries into this registry.
bool HasRegistrations(Registry& registry) {
    return registry.QueryValue(RegRoot::LocalMachine, media::kPlatformKey, media::kBookLayout).ok();
}

void RunLoaderSteps(InventoryLoader::Job& job, Registry& registry) {
    CCodecInventory& inv = *job.inventory;
    const std::filesystem::path& folder = job.sources.registryFolder;
    const uint64_t names = NamesDigest(job.sources.codecs.get());
    // A copy that is refused leaves `inv` empty, so the steps below start from nothing. With
    // chainsOnly a copy that is taken brings no records, and the loop below has nothing to do.
    if (!job.reload && LoadInventoryCache(folder, registry, inv, names, !job.sources.chainsOnly)) {
        // The copy is of finished records.
        for (int i = 0; i < inv.Count(); ++i) CacheClassification(inv.records[static_cast<size_t>(i)]);
        inv.bLoaded.store(1, std::memory_order_relaxed);
        return;
    }
    const bool registered = Register(job, registry);
    if (job.cancel.load()) return;
    // A registration that failed leaves the last one, which the load reads;
    // with none before it the records would say nothing of the installed
    // codecs, and the load does not count as run to its end.
    const bool complete = registered || HasRegistrations(registry);

    // One state of the registry for the whole load.
    RegistryView view(registry);
    // Compared with the hive's stamp after the last step. If they differ, the hive was written
    // during the load, and a copy would pair the new stamp with records read from an older state.
    const std::optional<InventoryCacheKey::FileStamp> before = MachineHiveStamp(folder);
    LoadContext ctx(registry, inv);
    InprocServerPathOf(ctx, media::kClsidAviDecompressor, inv.szAviDecServer);
    inv.pszAviDecFile = FileNamePart(inv.szAviDecServer);
    InprocServerPathOf(ctx, media::kClsidAcmWrapper, inv.szAcmWrapperServer);
    inv.pszAcmWrapperFile = FileNamePart(inv.szAcmWrapperServer);

    EnumerateAcmDrivers(ctx);
    // Cancelling works only between steps; a step under way runs to its end. Leaving here skips
    // the finishing pass, the copy and bLoaded.
    if (job.cancel.load()) return;
    WalkAcmDriverCache(ctx);
    if (job.cancel.load()) return;
    EnumerateDirectShowFilters(ctx, kPassFilters);
    if (job.cancel.load()) return;
    EnumerateDirectShowFilters(ctx, kPassRenderers);
    if (job.cancel.load()) return;
    EnumerateDmos(ctx);
    FinishLoad(job, inv);
    // The next load may take a copy of a clean one: a load that crashed in a
    // codec or had something to say reads the registry again.
    if (registered && before && CrashState() == kCrashNone && job.notes.Empty()) {
        std::optional<InventoryCacheKey> after = CurrentCacheKey(folder, registry, inv, names);
        if (after && after->machineHive == *before) (void)SaveInventoryCache(folder, *after, inv);
    }
    // Relaxed is enough, because the release store of bThreadDone in LoadInventory comes later and
    // carries this value to the tick.
    if (complete) inv.bLoaded.store(1, std::memory_order_relaxed);
}

// Runs on the loading thread; counted in g_loadsRunning from its start.
void LoadInventory(std::shared_ptr<InventoryLoader::Job> job) {
    {
        Registry registry(job->sources.registryFolder, job->notes);
        // A crash ends the steps but not the thread: the records read so far stay, bThreadDone is
        // still set, and the waiting side does not hang.
        Intercept([&] { RunLoaderSteps(*job, registry); },
                  [&](const CrashInfo& crash) {
                      char text[64];
                      std::snprintf(text, sizeof text, "Unknown video codec #%d", job->inventory->Count());
                      RecordCrash(kCrashCollecting, text, crash.module);
                  });
    }
    // Last: what this announces is all written.
    job->inventory->bThreadDone.store(1, std::memory_order_release);
    {
        // Set under the mutex, so a waiter cannot miss the wake-up between its test and its sleep.
        // As bThreadDone is already set, the check that follows the wait can publish at once.
        std::lock_guard lock(job->mutex);
        job->done = true;
        job->ended.notify_all();
    }
    g_loadsRunning.fetch_sub(1);
}

}  // namespace

std::shared_ptr<const CCodecInventory> PublishedInventory() { return g_published.load(); }

int InventoryLoadsRunning() { return g_loadsRunning.load(); }

InventoryLoader::InventoryLoader(InventorySources sources, CAppSettings& settings, MessageSink& messages)
    : sources_(std::move(sources)), settings_(settings), messages_(messages) {}

InventoryLoader::~InventoryLoader() {
    if (!thread_.joinable()) return;
    job_->cancel.store(true);
    // A load that ended earlier has `done` set, so the wait returns at once and the thread is
    // joined.
    std::unique_lock lock(job_->mutex);
    if (job_->ended.wait_for(lock, stopWait, [&] { return job_->done; })) {
        lock.unlock();
        thread_.join();
    } else {
        // A load stuck in codec code: it owns its job and ends on its own.
        lock.unlock();
        thread_.detach();
    }
}

bool InventoryLoader::StartInventoryLoad(int force, int reload) {
    if (!settings_.UseCodecInfo && !force) return false;
    // Tested before `reload`, so a reload asked for during a load withdraws nothing and starts
    // nothing.
    if (bInventoryLoading) return false;
    if (reload && ready_) {
        ready_.reset();
        g_published.store(nullptr);
        bInventoryReady = 0;
    }
    if (ready_) return false;
    // Assigning to a std::thread that is still joinable would end the program.
    if (thread_.joinable()) thread_.join();  // the last load has ended: bInventoryLoading is 0
    job_ = std::make_shared<Job>();
    job_->sources = sources_;
    job_->reload = reload != 0;
    g_loadsRunning.fetch_add(1);
    thread_ = std::thread(LoadInventory, job_);
    bInventoryReady = 0;
    bInventoryLoading = 1;
    return true;
}

// Does not look at bLoaded: a load that crashed or was incomplete is published too, with bLoaded
// still 0.
void InventoryLoader::Publish() {
    job_->notes.ShowAll(messages_);
    std::shared_ptr<const CCodecInventory> inventory = job_->inventory;
    ready_ = inventory;
    g_published.store(inventory);
    bInventoryLoading = 0;
    bInventoryReady = 1;
}

void InventoryLoader::CheckInventoryProgress() {
    const int before = nPreloadCountdown;
    if (nPreloadCountdown > 0) nPreloadCountdown -= kPreloadStep;
    // Once the countdown has run out this is called at every check; StartInventoryLoad refuses
    // while a load runs or an inventory is ready.
    if (before < kPreloadStart && settings_.PreloadCodecInfo) StartInventoryLoad(0, 0);
    if (bInventoryLoading && job_->inventory->bThreadDone.load(std::memory_order_acquire)) Publish();
}

bool InventoryLoader::WaitForInventory(int force, const std::function<void()>& tick) {
    if (!settings_.UseCodecInfo && !force) return false;
    StartInventoryLoad(force, 0);
    // With the defaults this is 600 ticks of 50 ms, 30 seconds. The deadline is needed besides the
    // loop count because a slow `tick` makes a round longer than tickLength.
    const auto deadline = std::chrono::steady_clock::now() + tickLength * waitTicks;
    for (int i = 0; i < waitTicks && !bInventoryReady; ++i) {
        if (job_ && bInventoryLoading) {
            std::unique_lock lock(job_->mutex);
            // Wakes early when the load ends. The lock is gone before `tick` runs, so the loading
            // thread can set `done` meanwhile.
            job_->ended.wait_until(lock, std::min(std::chrono::steady_clock::now() + tickLength, deadline),
                                   [&] { return job_->done; });
        }
        if (tick) tick();
        CheckInventoryProgress();
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    if (bInventoryReady) return true;
    // The load itself is not cancelled; if it ends later, CheckInventoryProgress still publishes
    // it.
    settings_.UseCodecInfo = 0;
    (void)settings_.SaveSettings(false);
    messages_.Show(kTimeoutCaption, kTimeoutText, MessageIcon::Warning);
    return false;
}

std::shared_ptr<const CCodecInventory> InventoryLoader::Inventory() const { return ready_; }

// job_ outlives its load, so without the flag a finished load's count would still be reported.
int InventoryLoader::LoadingCount() const { return bInventoryLoading && job_ ? job_->inventory->Count() : 0; }

std::pair<int, int> InventoryLoader::RegistrationProgress() const {
    if (!job_ || !bInventoryLoading) return {0, 0};
    return {job_->registered.load(std::memory_order_relaxed), job_->toRegister.load(std::memory_order_relaxed)};
}

std::string InventoryLoader::StatusText() const {
    if (!ready_) return {};
    char text[64];
    std::snprintf(text, sizeof text, "Ready (%d codecs loaded)", ready_->Count());
    return text;
}

}  // namespace zimra
