// The codec inventory: at most 400 records of installed codecs and filters.
// Record 0 is never filled, so an index of 0 can mean "none"; records 1 to
// nCount - 1 are in use, in the order the loaders added them; the record
// array never moves while the container lives.
//
// One loading thread fills a container; readers get it only once it is
// complete (see inventory_loader.h), so no reader sees one half-loaded. The
// counts that the user-interface thread polls while it loads are atomic.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "inventory/codec_record.h"

namespace zimra {

class CCodecDataFile;

class CCodecInventory {
public:
    explicit CCodecInventory(int capacity = kInventoryCapacity);
    CCodecInventory(const CCodecInventory&) = delete;
    CCodecInventory& operator=(const CCodecInventory&) = delete;

    std::string szAviDecServer;
    std::string pszAviDecFile;  // the file-name part of szAviDecServer
    std::string szAcmWrapperServer;
    std::string pszAcmWrapperFile;
    std::atomic<int> bLoaded{0};
    const int nCapacity;
    std::atomic<int> nCount{1};
    std::vector<CodecRecord> records;
    std::atomic<int> bThreadDone{0};

    int Count() const { return nCount.load(std::memory_order_relaxed); }
    // The slot a loader fills next, while one is free below `limit`
    // (nCapacity, or nCapacity - 1 for the loaders that stop one earlier);
    // null when there is none.
    CodecRecord* Slot(int limit);
    // The slot becomes a record in use.
    void Commit();
    // The slot is zeroed again for reuse.
    void ClearSlot();

    // The finishing pass, once all loaders have run: indexes, parsed CLSIDs,
    // the synthetic pins of ACM and VFW records, format and identifier texts.
    void FinishRecords(const CCodecDataFile& codecs);
};

// The file-name part of a path (after its last '/').
std::string FileNamePart(std::string_view path);

}  // namespace zimra
