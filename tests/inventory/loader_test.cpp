// Loading the inventory from a real registration of the machine's GStreamer
// into a fresh registry, and handing it over.
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "inventory/codec_predicates.h"
#include "inventory/inventory_cache.h"
#include "inventory/inventory_loader.h"
#include "inventory/inventory_lookups.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/data_file_builder.h"
#include "platform/file_ops.h"
#include "platform/media/media_guids.h"
#include "platform/media/registrar.h"
#include "platform/registry.h"
#include "session/settings.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

// Bound on waits for something that ends in a few seconds.
constexpr auto kBound = std::chrono::seconds(120);

// Returns the object even when the text fails to parse: an ASSERT cannot be used in a function
// that returns a value, so a failure is recorded and the test goes on.
std::shared_ptr<const CCodecDataFile> Codecs() {
    auto codecs = std::make_shared<CCodecDataFile>();
    test::RecordingMessages messages;
    EXPECT_TRUE(codecs->LoadFromText(test::DataFileSections{}.Text(), messages, "test"));
    return codecs;
}

// Holds the registration lock as another program registering would.
class OtherRegistration {
public:
    // The folder may not exist before the first load, so it is made here. flock belongs to the
    // open file, not to the process, so this lock also blocks a loader thread of this same program
    // that opens the file for itself.
    explicit OtherRegistration(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        fd_ = ::open((folder / media::kRegistrationLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~OtherRegistration() { End(); }
    // Closing the descriptor drops the lock. Setting fd_ to -1 lets a test end the registration
    // early and the destructor call this again without closing anything twice.
    void End() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Each test gets a new fixture, so a new temporary folder, store and settings. The loaders are
// locals of the test body and are destroyed before these members, which they refer to.
class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        settings.LoadSettings(store, "/nowhere/");
        sources.registryFolder = dir.path() / "zimra";
        sources.programFile = "/usr/bin/zimra-test";
        sources.codecs = Codecs();
        sources.registration = media::RegisterMediaFilters;
    }
    test::TempDir dir;
    test::RecordingMessages messages;
    MemoryProfileStore store;
    CAppSettings settings;
    InventorySources sources;
};

TEST_F(Loader, AnInventoryIsHandedOverOnlyOnceItIsComplete) {
    InventoryLoader loader(sources, settings, messages);
    // The first argument forces the load even when UseCodecInfo is 0; the second asks for a reload
    // of an inventory already there.
    ASSERT_TRUE(loader.StartInventoryLoad(1, 0));
    EXPECT_EQ(loader.bInventoryLoading, 1);
    EXPECT_EQ(loader.Inventory(), nullptr);
    EXPECT_EQ(PublishedInventory(), nullptr);
    EXPECT_TRUE(loader.StatusText().empty());
    // A second start while one runs starts nothing.
    EXPECT_FALSE(loader.StartInventoryLoad(1, 0));

    ASSERT_TRUE(loader.WaitForInventory(1));
    std::shared_ptr<const CCodecInventory> inv = loader.Inventory();
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(PublishedInventory(), inv);
    EXPECT_EQ(inv->bLoaded.load(), 1);
    EXPECT_EQ(inv->bThreadDone.load(), 1);
    EXPECT_EQ(loader.bInventoryReady, 1);
    EXPECT_EQ(loader.bInventoryLoading, 0);
    EXPECT_EQ(loader.StatusText(), "Ready (" + std::to_string(inv->Count()) + " codecs loaded)");
    EXPECT_GT(inv->Count(), 100);
    EXPECT_LE(inv->Count(), kInventoryCapacity);
    EXPECT_EQ(std::filesystem::path(inv->szAviDecServer), "/usr/bin/zimra-test");
    EXPECT_EQ(inv->pszAcmWrapperFile, "zimra-test");
    EXPECT_TRUE(messages.shown.empty());

    // ACM records first, then the filters, then the renderers.
    std::span<const CodecRecord> records(inv->records);
    // 0 stands for "none seen", which works because the loop starts at 1. Count() is the end of
    // the index range, slot 0 included.
    int lastAcm = 0, firstFilter = 0, lastFilter = 0, firstRenderer = 0;
    for (int i = 1; i < inv->Count(); ++i) {
        const CodecRecord& r = records[static_cast<size_t>(i)];
        EXPECT_EQ(r.nIndex, i);
        EXPECT_EQ(r.bSplitterKnown, 1);
        EXPECT_EQ(r.bDecoderKnown, 1);
        EXPECT_NE(r.nKind, kKindEmpty) << i;
        if (r.nKind == kKindAcm) lastAcm = i;
        if (r.nKind == kKindDirectShow || r.nKind == kKindVfw || r.nKind == kKindVfwWrapper) {
            if (!firstFilter) firstFilter = i;
            lastFilter = i;
        }
        if (r.nKind == kKindRenderer && !firstRenderer) firstRenderer = i;
    }
    // With ACM records at 1 to 40, filters at 41 to 90 and renderers from 91, this checks 40 < 41
    // and 90 < 91. If there were no filter or no renderer, its first index would stay 0 and the
    // comparison would fail, so both kinds must be present.
    EXPECT_LT(lastAcm, firstFilter);
    EXPECT_LT(lastFilter, firstRenderer);

    // What the chain search needs: the renderers it targets, splitters, decoders, codecs of FourCCs.
    for (const Guid& clsid :
         {media::kClsidVideoRendererDefault, media::kClsidVideoRenderer, media::kClsidDSoundRender}) {
        int at = FindInventoryByClsid(records, inv->Count(), clsid);
        // Stops the test here, because the index is used as a subscript on the next line.
        ASSERT_GT(at, 0) << clsid.RegistryText();
        EXPECT_EQ(records[static_cast<size_t>(at)].nKind, kKindRenderer);
    }
    // With both GUIDs null, the name is all there is to resolve the entry by. The index comes back
    // through the last argument.
    ChainFilterEntry avi{"Avi demuxer", kGuidNull, kGuidNull};
    int at = -1;
    ASSERT_GT(ResolveChainFilter(records, inv->Count(), avi, at), 0);
    EXPECT_TRUE(IsSplitter(records[static_cast<size_t>(at)]));
    // The codec of a FourCC is a decoder (no sink that passes the stream on to a device).
    int xvid = -1;
    ASSERT_TRUE(FindVfwCodecForFourcc(records, FourccCode("XVID"), xvid));
    EXPECT_TRUE(IsDecoder(records[static_cast<size_t>(xvid)])) << records[static_cast<size_t>(xvid)].szName;
    int wrapper = FindInventoryByClsid(records, inv->Count(), media::kClsidAviDecompressor);
    ASSERT_GT(wrapper, 0);
    // The wrapper's own entry is kind 5; the VFW codecs carry its CLSID too.
    bool special = false;
    // A lookup by CLSID may land on one of the codecs sharing it, so the kind is searched for over
    // all records.
    for (int i = 1; i < inv->Count(); ++i)
        special = special || records[static_cast<size_t>(i)].nKind == kKindVfwWrapper;
    EXPECT_TRUE(special);
}

TEST_F(Loader, AReloadWithdrawsTheInventoryButFreesNoneThatIsStillHeld) {
    InventoryLoader loader(sources, settings, messages);
    // No start is needed first: the wait starts the load itself when none is running.
    ASSERT_TRUE(loader.WaitForInventory(1));
    std::shared_ptr<const CCodecInventory> held = loader.Inventory();
    const int count = held->Count();
    ASSERT_TRUE(loader.StartInventoryLoad(1, 1));
    EXPECT_EQ(loader.Inventory(), nullptr);
    EXPECT_EQ(PublishedInventory(), nullptr);
    // Reload is refused while a load runs.
    EXPECT_FALSE(loader.StartInventoryLoad(1, 1));
    // What a reader held stays whole.
    EXPECT_EQ(held->Count(), count);
    EXPECT_EQ(held->records[1].nIndex, 1);
    ASSERT_TRUE(loader.WaitForInventory(1));
    // Holding the old inventory also keeps its address taken, so a different pointer proves that a
    // new object was built.
    EXPECT_NE(loader.Inventory(), held);
    EXPECT_EQ(loader.Inventory()->Count(), count);
}

TEST_F(Loader, AWaitThatTimesOutSwitchesCodecInteractionOffAndTheLoadStillEnds) {
    OtherRegistration other(sources.registryFolder);
    // Ten minutes, far longer than the test's own waits, so the load thread stays blocked on the
    // lock until other.End().
    sources.registrationWait = std::chrono::milliseconds(600000);
    InventoryLoader loader(sources, settings, messages);
    loader.waitTicks = 3;
    loader.tickLength = std::chrono::milliseconds(10);
    int ticks = 0;
    // Three ticks of 10 ms make the wait give up after about 30 ms; the callback runs once per
    // tick.
    EXPECT_FALSE(loader.WaitForInventory(0, [&] { ++ticks; }));
    EXPECT_EQ(ticks, 3);
    // The timeout changes both the setting in memory and the stored value, so the switch-off
    // outlasts this session.
    EXPECT_EQ(settings.UseCodecInfo, 0);
    EXPECT_EQ(store.GetInt("UseCodecInfo"), 0u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Codec Load Failure");
    EXPECT_EQ(messages.shown[0].text, "Timeout waiting for codec info.");
    EXPECT_EQ(loader.Inventory(), nullptr);
    // Giving up the wait does not cancel the load, which goes on in its thread.
    EXPECT_EQ(loader.bInventoryLoading, 1);
    // Without force, nothing waits now.
    EXPECT_FALSE(loader.WaitForInventory(0));
    EXPECT_EQ(messages.shown.size(), 1u);

    other.End();
    // 120 s divided by 10 ms gives 12000 ticks, as tickLength is still 10 ms.
    loader.waitTicks = static_cast<int>(kBound / std::chrono::milliseconds(10));
    // Force is needed now that UseCodecInfo is 0. The wait joins the load already running, which
    // can go on since the lock is free.
    ASSERT_TRUE(loader.WaitForInventory(1));
    EXPECT_EQ(loader.Inventory()->bLoaded.load(), 1);
}

TEST_F(Loader, ALoadThatDoesNotEndIsLeftToEndByItself) {
    OtherRegistration other(sources.registryFolder);
    sources.registrationWait = std::chrono::milliseconds(600000);
    {
        InventoryLoader loader(sources, settings, messages);
        // The destructor waits this long for the thread and then leaves it. The lock is still
        // held, so the thread cannot end within the 20 ms.
        loader.stopWait = std::chrono::milliseconds(20);
        ASSERT_TRUE(loader.StartInventoryLoad(1, 0));
        EXPECT_EQ(InventoryLoadsRunning(), 1);
    }
    // The loader is gone; its thread still runs, owning what it uses.
    EXPECT_EQ(InventoryLoadsRunning(), 1);
    other.End();
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    // Waiting for zero keeps the thread from outliving the temporary folder it works in and from
    // being counted in a later test. The deadline turns a hang into a failed check.
    while (InventoryLoadsRunning() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(InventoryLoadsRunning(), 0);
}

TEST_F(Loader, CodecInteractionOffStartsNothingUnlessForced) {
    settings.UseCodecInfo = 0;
    InventoryLoader loader(sources, settings, messages);
    EXPECT_FALSE(loader.StartInventoryLoad(0, 0));
    // Refused at once and without a message, unlike a wait that times out.
    EXPECT_FALSE(loader.WaitForInventory(0));
    EXPECT_EQ(loader.bInventoryLoading, 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(loader.WaitForInventory(1));
}

TEST_F(Loader, ThePreloadStartsOnTheFortiethTick) {
    InventoryLoader loader(sources, settings, messages);
    // Calls 1 to 39 must start nothing; the call after the loop is the fortieth.
    for (int tick = 1; tick < 40; ++tick) {
        loader.CheckInventoryProgress();
        ASSERT_EQ(loader.bInventoryLoading, 0) << tick;
    }
    loader.CheckInventoryProgress();
    EXPECT_EQ(loader.bInventoryLoading, 1);
    ASSERT_TRUE(loader.WaitForInventory(1));

    settings.PreloadCodecInfo = 0;
    InventoryLoader off(sources, settings, messages);
    // A hundred calls go well past the fortieth, so a start that was merely late would show too.
    for (int tick = 0; tick < 100; ++tick) off.CheckInventoryProgress();
    EXPECT_EQ(off.bInventoryLoading, 0);
}

// A load of its own, waited for.
std::shared_ptr<const CCodecInventory> LoadOnce(const InventorySources& sources, CAppSettings& settings,
                                                MessageSink& messages, bool reload = false) {
    // A new loader holds no inventory yet, so each call has to load from the registry or from the
    // copy on disk. The returned pointer keeps the inventory alive after the loader is gone.
    InventoryLoader loader(sources, settings, messages);
    EXPECT_TRUE(loader.StartInventoryLoad(1, reload));
    EXPECT_TRUE(loader.WaitForInventory(1));
    return loader.Inventory();
}

// Only a view: the string must outlive the span.
std::span<const uint8_t> BytesOf(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST_F(Loader, ALoadFromTheCopyGivesWhatALoadFromTheRegistryGives) {
    std::shared_ptr<const CCodecInventory> first = LoadOnce(sources, settings, messages);
    ASSERT_TRUE(first && first->bLoaded.load());
    // Without the copy the second load would read the registry again, and the comparison would say
    // nothing about the copy.
    ASSERT_TRUE(std::filesystem::exists(sources.registryFolder / kInventoryCacheFileName));
    std::shared_ptr<const CCodecInventory> again = LoadOnce(sources, settings, messages);
    ASSERT_TRUE(again && again->bLoaded.load());
    ASSERT_EQ(again->Count(), first->Count());
    // The same empty key goes into both encodings, so any difference comes from the inventories.
    EXPECT_EQ(EncodeInventoryCache({}, *again), EncodeInventoryCache({}, *first));
    for (int i = 0; i < first->Count(); ++i) {
        const CodecRecord& a = first->records[static_cast<size_t>(i)];
        const CodecRecord& b = again->records[static_cast<size_t>(i)];
        EXPECT_EQ(IsSplitter(a), IsSplitter(b)) << i;
        EXPECT_EQ(IsDecoder(a), IsDecoder(b)) << i;
        EXPECT_EQ(a.clsid, b.clsid) << i;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Loader, ALoadTakesTheCopyOnlyWhileTheRegistryIsUnchangedAndAReloadNever) {
    std::shared_ptr<const CCodecInventory> first = LoadOnce(sources, settings, messages);
    ASSERT_TRUE(first && first->Count() > 2);
    const std::string name = first->records[1].szName;
    const std::filesystem::path cacheFile = sources.registryFolder / kInventoryCacheFileName;
    // A copy saying something else of record 1, for the same sources.
    std::optional<std::string> text = ReadWholeFile(cacheFile, kMaxInventoryCacheBytes);
    ASSERT_TRUE(text);
    InventoryCacheKey key;
    CCodecInventory copy;
    // The key is taken from the copy just written and reused for the saves below, so the altered
    // copy still matches the registry as it is now.
    ASSERT_TRUE(DecodeInventoryCache(BytesOf(*text), key, copy));
    copy.records[1].szName = "from the copy";
    ASSERT_TRUE(SaveInventoryCache(sources.registryFolder, key, copy));
    EXPECT_EQ(LoadOnce(sources, settings, messages)->records[1].szName, "from the copy");
    // The altered copy is still on disk and still matches, so getting the real name shows that a
    // reload does not look at it.
    EXPECT_EQ(LoadOnce(sources, settings, messages, true)->records[1].szName, name);
    // The reload read the registry and wrote a copy of what it read; the
    // altered copy again, for the registry's change to pass over.
    ASSERT_TRUE(SaveInventoryCache(sources.registryFolder, key, copy));
    EXPECT_EQ(LoadOnce(sources, settings, messages)->records[1].szName, "from the copy");
    {
        Registry registry(sources.registryFolder, messages);
        // The value has nothing to do with codecs: a change elsewhere in the registry is enough to
        // make the copy's key stale. The inner scope closes this registry before the next load.
        ASSERT_TRUE(registry.SetValue(RegRoot::LocalMachine, "SOFTWARE\\Elsewhere", "x", RegValue::Dword(1)).ok());
    }
    EXPECT_EQ(LoadOnce(sources, settings, messages)->records[1].szName, name);
    // A copy that cannot be read whole is passed over.
    std::ofstream(cacheFile, std::ios::trunc) << "ZIMRAINV";
    EXPECT_EQ(LoadOnce(sources, settings, messages)->records[1].szName, name);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace zimra
