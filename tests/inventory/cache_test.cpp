// The copy of a loaded inventory: its bytes, and what makes a load take it.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "inventory/inventory_cache.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/data_file_builder.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

// A record with every field the copy keeps set to a value of its own.
CodecRecord FullRecord(int n) {
    // Values are built from n so that records differ from each other and, within a record, texts
    // differ from field to field; a text read back into the wrong place then shows up in the
    // comparison.
    CodecRecord r;
    const std::string k = std::to_string(n);
    r.nIndex = n;
    r.szIndex = "00" + k;
    // Runs through kinds 1 to 6 and never gives 0, the kind without a name of its own; n = 7 gives
    // 1 + 1 = 2.
    r.nKind = 1 + n % 6;
    r.szFormat = "fmt" + k;
    r.szName = "name " + k;
    r.szPath = "/usr/lib/plugin" + k + ".so";
    r.szDriverText = "plugin" + k + ".so";
    r.szId = "id" + k;
    r.nProblem = n % 3;
    r.szProblem = "** problem " + k;
    r.szFriendlyName = "friendly " + k;
    // One digit keeps the last group at twelve characters, so records 1 and 11 share this text.
    // The binary clsid below still tells them apart, since its first field holds the whole of n.
    r.szClsid = "{00000000-0000-0000-0000-00000000000" + std::to_string(n % 10) + "}";
    r.clsid = Guid{static_cast<uint32_t>(n), 2, 3, {4, 5, 6, 7, 8, 9, 10, static_cast<uint8_t>(n)}};
    r.dwMerit = 0x600000u + static_cast<uint32_t>(n);
    r.szMerit = MeritText(r.dwMerit);
    // At least one pin and at most kMaxRecordPins, so the loop below stays inside the fixed pin
    // array.
    r.nPins = 1 + n % static_cast<int>(kMaxRecordPins);
    for (int p = 0; p < r.nPins; ++p) {
        PinTypes& pin = r.pins[static_cast<size_t>(p)];
        pin.bOutput = p % 2;
        // The remainder is taken by kMaxPinTypes + 1, so over the records both ends occur: a pin
        // with no types and a pin filled to its limit.
        pin.nTypes = (n + p) % static_cast<int>(kMaxPinTypes + 1);
        for (int t = 0; t < pin.nTypes; ++t)
            pin.types[static_cast<size_t>(t)] = {FourccSubtype(static_cast<uint32_t>(t)), FourccSubtype(0x1000u + n)};
    }
    r.szVfwName = "vfw" + k;
    r.szVfwDescription = "vfw description " + k;
    // Filled by position: reordering the members of the version struct would silently move these
    // texts. The last one is what the read-back test expects in SpecialBuild.
    r.version = {"company", "description", "1.0",      "internal",   "copyright", "original",
                 "product", "2.0",         "comments", "trademarks", "private",   "special " + k};
    r.acmDriver = {static_cast<uint32_t>(n), "long name " + k};
    r.acmFormatTag = {0x50u + static_cast<uint32_t>(n), "tag " + k};
    r.nAcmPriority = n;
    r.bAcmDisabled = n % 2;
    r.szAcmAlias = "msacm.alias" + k;
    return r;
}

// Record 0 is the empty one that an inventory starts with, so real records begin at 1 and Count()
// ends at records + 1. Slot gives null once the inventory is full and the result is dereferenced
// unchecked, so ask for at most kInventoryCapacity - 1.
std::shared_ptr<CCodecInventory> FullInventory(int records) {
    auto inv = std::make_shared<CCodecInventory>();
    for (int i = 1; i <= records; ++i) {
        *inv->Slot(inv->nCapacity) = FullRecord(i);
        inv->Commit();
    }
    // Just the full paths are set here. The file name parts, pszAviDecFile and pszAcmWrapperFile,
    // stay unset, which lets the read-back test show that they are derived from these paths.
    inv->szAviDecServer = "/usr/bin/zimra-cli-codecs";
    inv->szAcmWrapperServer = "/usr/bin/zimra";
    return inv;
}

// A key that describes no real machine; it serves the tests that encode and decode without
// comparing it with the disk. The second file shows that a file which is not there still has an
// entry, with "missing" as its stamp.
InventoryCacheKey SomeKey() {
    InventoryCacheKey key;
    key.machineHive = {1, 2, 3, 4, 5};
    key.userKeys = "[Software]\n";
    key.pluginPath = "GST_PLUGIN_PATH=(unset)\n";
    key.folders = {{"/usr/lib/gstreamer-1.0", "1.2"}};
    key.files = {{"/usr/lib/gstreamer-1.0/libgstavi.so", "10:1.2"}, {"/gone.so", "missing"}};
    key.names = 77;
    return key;
}

constexpr uint64_t kNames = 0x1234;

// A view, not a copy: the string must outlive the span. A temporary passed straight into the
// decoding call lives until that full expression ends, which is long enough.
std::span<const uint8_t> BytesOf(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(InventoryCache, ACopyReadsBackAsTheRecordsAndSourcesItWasMadeOf) {
    // The largest inventory that fits: record 0 plus kInventoryCapacity - 1 records.
    std::shared_ptr<CCodecInventory> inv = FullInventory(kInventoryCapacity - 1);
    const std::string bytes = EncodeInventoryCache(SomeKey(), *inv);
    CCodecInventory back;
    InventoryCacheKey key;
    ASSERT_TRUE(DecodeInventoryCache(BytesOf(bytes), key, back));
    EXPECT_EQ(key, SomeKey());
    EXPECT_EQ(back.Count(), kInventoryCapacity);
    EXPECT_EQ(back.pszAviDecFile, "zimra-cli-codecs");
    EXPECT_EQ(back.pszAcmWrapperFile, "zimra");
    // Written again, the same bytes: every field came back.
    EXPECT_EQ(EncodeInventoryCache(key, back), bytes);
    ASSERT_TRUE(back.chains);
    EXPECT_EQ(*back.chains, MakeChainRecords(*inv));
    EXPECT_EQ(back.chains->records[7].szName, "name 7");
    // Read for the chain search alone: the chain records and no records.
    CCodecInventory chainsOnly;
    // The last argument false leaves the records out. The inventory then still counts 1, its empty
    // record 0, while the chain records equal those of the full read.
    ASSERT_TRUE(DecodeInventoryCache(BytesOf(bytes), key, chainsOnly, false));
    EXPECT_EQ(chainsOnly.Count(), 1);
    EXPECT_EQ(chainsOnly.records.size(), 1u);
    ASSERT_TRUE(chainsOnly.chains);
    EXPECT_EQ(*chainsOnly.chains, *back.chains);
    EXPECT_EQ(back.records[7].version.SpecialBuild, "special 7");
    EXPECT_EQ(back.records[7].pins[1].types[0], inv->records[7].pins[1].types[0]);
    EXPECT_EQ(back.records[0].nKind, kKindEmpty);
}

TEST(InventoryCache, BytesThatAreNoWholeCopyAreRefusedAndLeaveNoRecords) {
    const std::string good = EncodeInventoryCache(SomeKey(), *FullInventory(5));
    // Returns whether the full read refused the bytes, and on the way checks that the inventory
    // looks like a new one: record 0 alone, no chain records and no server path.
    auto refused = [](const std::string& bytes) {
        // Room for eight records, while the copies passed in hold at most six with record 0, so a
        // refusal here is never due to the capacity.
        CCodecInventory inv(8);
        InventoryCacheKey key;
        const bool taken = DecodeInventoryCache(BytesOf(bytes), key, inv);
        EXPECT_EQ(inv.Count(), 1);
        EXPECT_EQ(inv.records.size(), 1u);
        EXPECT_FALSE(inv.chains);
        EXPECT_TRUE(inv.szAviDecServer.empty());
        CCodecInventory chainsOnly(8);
        const bool alone = DecodeInventoryCache(BytesOf(bytes), key, chainsOnly, false);
        // Chain records may be present only if the call returned true. The result of the
        // chains-only read itself is not compared with that of the full read.
        EXPECT_FALSE(chainsOnly.chains && !alone);
        return !taken;
    };
    // Tries each proper prefix, from the empty one to the copy less its last byte, so a cut inside
    // a length, a text or a count is met as well.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_TRUE(refused(good.substr(0, n))) << "cut at " << n;
    // The reader must use up the bytes exactly; one byte left over is enough for a refusal.
    EXPECT_TRUE(refused(good + "x"));
    std::string other = good;
    other[0] = 'X';
    EXPECT_TRUE(refused(other)) << "another magic";
    other = good;
    // The format number starts at byte 8, after the magic. Raising kInventoryCacheFormat therefore
    // makes copies written under the former number unreadable, which is the way to retire them
    // when the layout changes.
    other[8] = static_cast<char>(kInventoryCacheFormat + 1);
    EXPECT_TRUE(refused(other)) << "another format";
    // A count beyond the inventory's capacity.
    std::string many = EncodeInventoryCache(SomeKey(), *FullInventory(kInventoryCapacity - 1));
    CCodecInventory small(10);
    InventoryCacheKey key;
    EXPECT_FALSE(DecodeInventoryCache(BytesOf(many), key, small));
    EXPECT_EQ(small.Count(), 1);
    // Texts longer than their fields, and too many pins or types.
    for (int field = 0; field < 3; ++field) {
        auto inv = FullInventory(2);
        CodecRecord& r = inv->records[2];
        // A field holds one byte less than its size, so a text of exactly kNameTextSize bytes is
        // one too long. The writer passes it on as it is, and the reader is the one to refuse it.
        if (field == 0) r.szName = std::string(kNameTextSize, 'n');
        if (field == 1) r.nPins = static_cast<int>(kMaxRecordPins) + 1;
        if (field == 2) r.pins[0].nTypes = static_cast<int>(kMaxPinTypes) + 1;
        const std::string bytes = EncodeInventoryCache(SomeKey(), *inv);
        if (field == 0) {
            EXPECT_TRUE(refused(bytes)) << field;
        } else {
            // The writer keeps to the limits, so these come back clamped, not refused.
            CCodecInventory back;
            ASSERT_TRUE(DecodeInventoryCache(BytesOf(bytes), key, back));
            EXPECT_LE(back.records[2].nPins, static_cast<int>(kMaxRecordPins));
            EXPECT_LE(back.records[2].pins[0].nTypes, static_cast<int>(kMaxPinTypes));
        }
    }
}

TEST(InventoryCache, TheNamesDigestChangesWithTheCodecDataFilesGuidNames) {
    // Builds a codec data file with only its GUID rows set. The pointer taken from the returned
    // owner is valid until the end of the full expression, so the digest must be computed in the
    // same statement, as below.
    auto load = [](std::string guids) {
        test::DataFileSections s;
        s.guids = std::move(guids);
        auto codecs = std::make_unique<CCodecDataFile>();
        test::RecordingMessages messages;
        EXPECT_TRUE(codecs->LoadFromText(s.Text(), messages, "test"));
        return codecs;
    };
    const std::string row = test::DataRow("{E436EB88-524F-11CE-9F53-0020AF0BA770}", "subtype", "MEDIASUBTYPE_Avi");
    const uint64_t one = NamesDigest(load(row).get());
    EXPECT_EQ(NamesDigest(load(row).get()), one);
    EXPECT_NE(NamesDigest(load(test::DataRow("{E436EB88-524F-11CE-9F53-0020AF0BA770}", "subtype", "Avi")).get()), one);
    // The same row twice gives another digest than once, although it adds no new name.
    EXPECT_NE(NamesDigest(load(row + row).get()), one);
    EXPECT_NE(NamesDigest(nullptr), one);
    // Without a codec data file the digest is 0 rather than an error.
    EXPECT_EQ(NamesDigest(nullptr), 0u);
}

TEST(InventoryCache, AKeyHoldsWhileItsFilesFoldersAndPluginPathAreAsTheySay) {
    test::TempDir dir;
    test::RecordingMessages messages;
    Registry registry(dir.path(), messages);
    CCodecInventory empty;
    // No machine hive: nothing to make a copy of.
    EXPECT_FALSE(CurrentCacheKey(dir.path(), registry, empty, kNames));
    ASSERT_TRUE(registry.SetValue(RegRoot::LocalMachine, "SOFTWARE\\Test", "x", RegValue::Dword(1)).ok());
    const std::string plugin = dir.Write("plugin.so", "one");
    std::shared_ptr<CCodecInventory> inv = FullInventory(1);
    // Points the record at a real file, so that the key gets an entry for it and the changes below
    // can be noticed.
    inv->records[1].szPath = plugin;
    std::optional<InventoryCacheKey> key = CurrentCacheKey(dir.path(), registry, *inv, kNames);
    ASSERT_TRUE(key);
    EXPECT_TRUE(CacheKeyHolds(dir.path(), registry, *key, kNames));
    bool named = false;
    for (const auto& [file, stamp] : key->files) named = named || file == plugin;
    EXPECT_TRUE(named);

    // The plugin file changed.
    std::ofstream(plugin, std::ios::app) << "two";
    EXPECT_FALSE(CacheKeyHolds(dir.path(), registry, *key, kNames));
    // The key is taken anew after each change. Otherwise the next check could fail because of the
    // earlier change and prove nothing about its own.
    key = CurrentCacheKey(dir.path(), registry, *inv, kNames);
    EXPECT_TRUE(CacheKeyHolds(dir.path(), registry, *key, kNames));
    // Removed.
    std::filesystem::remove(plugin);
    EXPECT_FALSE(CacheKeyHolds(dir.path(), registry, *key, kNames));
    // A key can be taken with the plugin gone; its absence is then part of the recorded state, and
    // the next check depends on the hive alone.
    key = CurrentCacheKey(dir.path(), registry, *inv, kNames);
    // The machine hive written again.
    ASSERT_TRUE(registry.SetValue(RegRoot::LocalMachine, "SOFTWARE\\Test", "x", RegValue::Dword(2)).ok());
    EXPECT_FALSE(CacheKeyHolds(dir.path(), registry, *key, kNames));
    key = CurrentCacheKey(dir.path(), registry, *inv, kNames);
    // The user's ACM priority list changed; other settings do not matter.
    ASSERT_TRUE(
        registry.SetValue(RegRoot::CurrentUser, "Software\\Zimra Labs\\v2.5 Settings", "Expert", RegValue::Dword(1))
            .ok());
    // This value lies in the user's hive too, yet the key still holds: of the user's settings only
    // selected keys count, not the hive as a whole.
    EXPECT_TRUE(CacheKeyHolds(dir.path(), registry, *key, kNames));
    ASSERT_TRUE(registry
                    .SetValue(RegRoot::CurrentUser, std::string(media::kAcmPriorityKey), "Priority1",
                              RegValue::Sz("1,1,msacm.test"))
                    .ok());
    EXPECT_FALSE(CacheKeyHolds(dir.path(), registry, *key, kNames));
    key = CurrentCacheKey(dir.path(), registry, *inv, kNames);
    // Another plugin path, another folder stamp.
    InventoryCacheKey other = *key;
    other.pluginPath += "GST_PLUGIN_PATH=/elsewhere\n";
    EXPECT_FALSE(CacheKeyHolds(dir.path(), registry, other, kNames));
    other = *key;
    // The folder exists, but its real stamp is not "0.0", so this one extra entry makes the key
    // fail.
    other.folders.emplace_back(dir.path().string(), "0.0");
    EXPECT_FALSE(CacheKeyHolds(dir.path(), registry, other, kNames));
    // Another codec data file names the formats otherwise.
    EXPECT_FALSE(CacheKeyHolds(dir.path(), registry, *key, kNames + 1));
    // The unaltered key still holds, so the refusals just above came from the altered copies and
    // the other digest, not from a change on disk.
    EXPECT_TRUE(CacheKeyHolds(dir.path(), registry, *key, kNames));
}

}  // namespace
}  // namespace zimra
