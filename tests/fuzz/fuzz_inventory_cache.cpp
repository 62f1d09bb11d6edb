// Fuzz target: the inventory copy's reader. A copy it takes must write back
// to the same bytes; one it refuses leaves the inventory without records.
// With ZIMRA_WRITE_CACHE_SEED set it first writes a copy of a small
// inventory there, as a seed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "inventory/inventory_cache.h"

namespace {

void WriteSeed(const char* path) {
    using namespace zimra;
    CCodecInventory inv(16);
    for (int i = 1; i < 4; ++i) {
        CodecRecord& r = *inv.Slot(inv.nCapacity);
        r.nKind = i;
        r.szName = "codec " + std::to_string(i);
        r.szPath = "/usr/lib/plugin.so";
        r.szClsid = "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}";
        r.nPins = 2;
        r.pins[0].nTypes = 2;
        r.pins[0].types[0] = {kMediaTypeVideo, FourccSubtype(FourccCode("XVID"))};
        r.pins[1].bOutput = 1;
        r.pins[1].nTypes = 1;
        r.version.FileDescription = "description";
        inv.Commit();
    }
    InventoryCacheKey key;
    key.userKeys = "[Software]\n";
    key.pluginPath = "GST_PLUGIN_PATH=(unset)\n";
    key.folders = {{"/usr/lib", "1.0"}};
    key.files = {{"/usr/lib/plugin.so", "10:1.0"}};
    std::ofstream(path, std::ios::binary) << EncodeInventoryCache(key, inv);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seed = std::getenv("ZIMRA_WRITE_CACHE_SEED")) WriteSeed(seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zimra;
    // A small inventory: copies of more records are refused as too many.
    CCodecInventory inv(16);
    InventoryCacheKey key;
    CCodecInventory chainsOnly(16);
    const bool alone = DecodeInventoryCache({data, size}, key, chainsOnly, false);
    if (alone != static_cast<bool>(chainsOnly.chains)) std::abort();
    if (!DecodeInventoryCache({data, size}, key, inv)) {
        if (inv.Count() != 1 || inv.records.size() != 1 || inv.chains) std::abort();
        return 0;
    }
    if (!alone || !(*chainsOnly.chains == *inv.chains)) std::abort();
    const std::string again = EncodeInventoryCache(key, inv);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    return 0;
}
