// A copy of a loaded inventory kept beside the registry's files, so that a
// program that only reads the installed codecs does not read and walk the
// whole machine hive at every start.
//
// The copy holds the records as the finishing pass left them, the chain
// records made of them (which a program that only asks the chain search
// reads alone), and what they
// were made from: the machine hive's file, the user's keys the enumerations
// read (the ACM priority list, the device enumerator's cache), every plugin
// and codec file the records or the registrar's book name, with each file's
// stamp, the plugin folders with theirs, the plugin path settings of the
// environment, and the names of the codec data file the finishing pass
// gave the formats from. A load takes the copy only when all of these
// are as they were; then no registration is needed either, since the
// registrar decides from the same stamps. Anything changed, or a copy that
// cannot be read whole, means a load from the registry, which writes a new copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inventory/codec_inventory.h"

namespace zimra {

class CCodecDataFile;
class Registry;

inline constexpr const char* kInventoryCacheFileName = "inventory.cache";
// Raised whenever what the copy holds changes.
inline constexpr uint32_t kInventoryCacheFormat = 1;
// A larger file is no copy of ours.
inline constexpr size_t kMaxInventoryCacheBytes = 16 * 1024 * 1024;

// What a copy was made from.
struct InventoryCacheKey {
    struct FileStamp {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedSec = 0, modifiedNsec = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp machineHive;
    std::string userKeys;                                      // the user's keys the enumerations read, as text
    std::string pluginPath;                                    // the plugin path settings of the environment
    std::string searchPath;                                    // PATH, when a file is named without a folder
    uint64_t names = 0;                                        // NamesDigest of the codec data file
    std::vector<std::pair<std::string, std::string>> folders;  // plugin folder, stamp
    std::vector<std::pair<std::string, std::string>> files;    // file, stamp ("missing" when not there)
    bool operator==(const InventoryCacheKey&) const = default;
};

// A digest of the codec data file's GUID names, which the finishing pass
// names formats by; 0 for none.
uint64_t NamesDigest(const CCodecDataFile* codecs);
// The stamp of the machine hive's file in `folder`; none when it has none.
std::optional<InventoryCacheKey::FileStamp> MachineHiveStamp(const std::filesystem::path& folder);
// The key of the registry in `folder` now, naming the files of `inventory`
// (the records in use and the wrappers' servers) besides those of the book.
// No value when the machine hive has no file.
std::optional<InventoryCacheKey> CurrentCacheKey(const std::filesystem::path& folder, Registry& registry,
                                                 const CCodecInventory& inventory, uint64_t names);
// True when every source named in `key` is as the key says.
bool CacheKeyHolds(const std::filesystem::path& folder, Registry& registry, const InventoryCacheKey& key,
                   uint64_t names);

// The copy's bytes, and back: false (inventory left with no records and no
// chain records) for bytes that are not a whole copy of this format.
// `inventory` is a new one; without `withRecords` only its chain records
// are read.
std::string EncodeInventoryCache(const InventoryCacheKey& key, const CCodecInventory& inventory);
bool DecodeInventoryCache(std::span<const uint8_t> bytes, InventoryCacheKey& key, CCodecInventory& inventory,
                          bool withRecords = true);

// Writes the copy of an inventory that was just loaded from the registry in
// `folder`, whose sources `key` names; false when it could not be written
// (nothing else changes).
bool SaveInventoryCache(const std::filesystem::path& folder, const InventoryCacheKey& key,
                        const CCodecInventory& inventory);
// Fills an empty inventory from the copy in `folder` when the copy is whole
// and its sources are unchanged (`names` the NamesDigest of the codec data
// file now); false (the inventory left empty) otherwise.
bool LoadInventoryCache(const std::filesystem::path& folder, Registry& registry, CCodecInventory& inventory,
                        uint64_t names, bool withRecords = true);

}  // namespace zimra
