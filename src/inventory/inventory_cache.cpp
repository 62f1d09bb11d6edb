/*
 * Keeps a binary copy of the inventory on disk and takes it back only while the state it was built
 * from is unchanged. CurrentCacheKey gathers that state from the registry, files, folders and
 * search path, and EncodeInventoryCache writes it ahead of the records. Loading runs the other
 * way: ReadCopy fetches the bytes, DecodeInventoryCache rebuilds key and inventory, and
 * CacheKeyHolds compares the key with the present state. Writing and reading must agree byte for
 * byte, so codec records go through one shared field list, while the key and the chain records
 * have paired functions that must change together.
 */
#include "inventory/inventory_cache.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/byte_reader.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/file_ops.h"
#include "platform/media/media_keys.h"
#include "platform/media/plugin_book.h"
#include "platform/registry.h"

namespace zimra {

namespace {

// Eight characters with no terminating zero, so sizeof kMagic is exactly the number of bytes
// written and compared.
constexpr char kMagic[8] = {'Z', 'I', 'M', 'R', 'A', 'I', 'N', 'V'};
// The user's keys are read this many levels deep.
constexpr int kMaxUserKeyDepth = 8;
// Bounds on the lists and texts of a copy.
constexpr uint32_t kMaxListEntries = 100000;
// One mebibyte, 1048576 bytes. The reader checks a length against it before taking any of the
// text.
constexpr uint32_t kMaxTextBytes = 1 << 20;

// The records' layout: a field added to CodecRecord must be added to
// RecordFields below (and kInventoryCacheFormat raised).
#if defined(__x86_64__) && defined(__GLIBCXX__)
static_assert(sizeof(CodecRecord) == 4504, "CodecRecord changed: update RecordFields and kInventoryCacheFormat");
#endif

// Gives no stamp for a path that can't be examined or isn't a regular file. Device and inode are
// part of the stamp, so a file swapped for another of the same size and time still counts as
// changed.
std::optional<InventoryCacheKey::FileStamp> FileStampAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return InventoryCacheKey::FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                                        static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                                        static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

// Two digits a byte, high half first: 0x3A becomes "3a". Binary value data thus can't bring line
// breaks of its own into the key text.
void AppendHex(std::string& out, const std::vector<uint8_t>& bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
}

// Appends a key, its values and then its subkeys, depth first. A value "a" of type 4 with the
// bytes 01 00 00 00 gives the line "a=4:01000000". Names come in the order the registry lists
// them, and the finished texts are compared whole, so a different order counts as a change.
void DescribeUserKey(Registry& registry, const std::string& key, int depth, std::string& out) {
    out += "[" + key + "]\n";
    for (const RegNamedValue& v : registry.EnumValues(RegRoot::CurrentUser, key).values) {
        out += v.name + "=" + std::to_string(v.value.type) + ":";
        AppendHex(out, v.value.data);
        out += "\n";
    }
    // The check follows the values, so a key at the depth limit is still described and only its
    // subkeys are left out.
    if (depth >= kMaxUserKeyDepth) return;
    for (const std::string& sub : registry.EnumKeys(RegRoot::CurrentUser, key).names)
        DescribeUserKey(registry, key + "\\" + sub, depth + 1, out);
}

std::string UserKeys(Registry& registry) {
    std::string text;
    // Starting at the limit takes this key's own values without its subkeys; the device enumerator
    // key below starts at 0 and is followed downwards.
    DescribeUserKey(registry, std::string(media::kAcmPriorityKey), kMaxUserKeyDepth, text);
    DescribeUserKey(registry, std::string(media::kDeviceEnumeratorKey), 0, text);
    return text;
}

// PATH matters only if some file name has no slash and must be searched for. With "/usr/lib/a.so"
// alone the result is empty and a changed PATH does no harm to the key; adding "b.so" brings PATH
// in. An unset and an empty PATH give the same text.
std::string SearchPathOf(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& f : files)
        if (f.first.find('/') == std::string::npos) {
            const char* path = std::getenv("PATH");
            return std::string("PATH=") + (path ? path : "");
        }
    return {};
}

// ------------------------------------------------------------ the bytes

class Writer {
public:
    void U8(uint8_t v) { out_ += static_cast<char>(v); }
    // Low byte first whatever the host's order: 0x01020304 is written as 04 03 02 01, which is
    // what the reader's u32le expects.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // The length goes first and no terminator follows, so a text may hold zero bytes and an empty
    // one takes four bytes.
    void Text(const std::string& t) {
        U32(static_cast<uint32_t>(t.size()));
        out_ += t;
    }
    void GuidBytes(const Guid& g) {
        for (uint8_t b : g.Bytes()) U8(b);
    }
    std::string& Out() { return out_; }

private:
    std::string out_;
};

// Takes back what Writer wrote. A failure sticks, because bad_ is not reset, so callers may read
// several values in a row and test ok() once before they use the result.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : r_(bytes) {}
    uint32_t U32() { return r_.u32le(); }
    uint64_t U64() { return r_.u64le(); }
    int32_t S32() { return r_.s32le(); }
    uint8_t U8() { return r_.u8(); }
    // A text of at most `limit` bytes; a longer one spoils the copy.
    std::string Text(size_t limit = kMaxTextBytes) {
        const uint32_t n = r_.u32le();
        if (n > limit) {
            Fail();
            return {};
        }
        Bytes b = r_.bytes(n);
        return std::string(b.begin(), b.end());
    }
    // A record field's text: it keeps at most its field size less one byte.
    std::string Field(size_t size) { return Text(size - 1); }
    Guid GuidBytes() {
        Bytes b = r_.bytes(16);
        // A short read gives the zero Guid, since first<16>() needs sixteen bytes to be there.
        if (b.size() != 16) return {};
        return Guid::FromBytes(b.first<16>());
    }
    uint32_t Count(uint32_t limit) {
        const uint32_t n = r_.u32le();
        if (n > limit) Fail();
        // Returns 0 after this or any earlier failure, so that a loop over the count doesn't run
        // on a damaged number.
        return ok() ? n : 0;
    }
    // Spoils the copy: a value out of its range.
    void Fail() { bad_ = true; }
    void Skip(size_t n) { r_.skip(n); }
    size_t Remaining() const { return r_.remaining(); }
    bool ok() const { return r_.ok() && !bad_; }
    bool AtEnd() const { return r_.atEnd(); }

private:
    ByteReader r_;
    bool bad_ = false;
};

// The record's fields in one list for writing and reading. `io` has Int,
// U32, Field(text, size), Guid and Pins.
template <typename Io, typename Record>
void RecordFields(Io& io, Record& r) {
    // The order of these calls is the byte order in the copy, so moving one changes the format
    // just as adding one does. Record is deduced as const when writing and as non-const when
    // reading, which lets the one list serve both ways.
    io.Int(r.nIndex);
    io.Field(r.szIndex, kIndexTextSize);
    io.Int(r.nKind);
    io.Field(r.szFormat, kFormatTextSize);
    io.Field(r.szName, kNameTextSize);
    io.Field(r.szPath, kPathTextSize);
    io.Field(r.szDriverText, kDriverTextSize);
    io.Field(r.szId, kIdTextSize);
    io.Int(r.nProblem);
    io.Field(r.szProblem, kProblemTextSize);
    io.Field(r.szFriendlyName, kNameTextSize);
    io.Field(r.szClsid, kClsidTextSize);
    io.GuidValue(r.clsid);
    io.U32(r.dwMerit);
    io.Field(r.szMerit, kMeritTextSize);
    io.Pins(r);
    io.Field(r.szVfwName, kNameTextSize);
    io.Field(r.szVfwDescription, kNameTextSize);
    for (auto* text :
         {&r.version.CompanyName, &r.version.FileDescription, &r.version.FileVersion, &r.version.InternalName,
          &r.version.LegalCopyright, &r.version.OriginalFileName, &r.version.ProductName, &r.version.ProductVersion,
          &r.version.Comments, &r.version.LegalTrademarks, &r.version.PrivateBuild, &r.version.SpecialBuild})
        io.Field(*text, kVersionTextSize);
    io.U32(r.acmDriver.cFormatTags);
    io.Field(r.acmDriver.szLongName, kNameTextSize);
    io.U32(r.acmFormatTag.dwFormatTag);
    io.Field(r.acmFormatTag.szFormatTag, kNameTextSize);
    io.Int(r.nAcmPriority);
    io.Int(r.bAcmDisabled);
    io.Field(r.szAcmAlias, kAcmAliasSize);
}

// The io side that writes. Field ignores the size, while RecordReader refuses a text of that size
// or longer, so texts must be cut to their field before they enter a record; otherwise the whole
// copy is refused on loading.
struct RecordWriter {
    Writer& w;
    void Int(int v) { w.S32(v); }
    void U32(uint32_t v) { w.U32(v); }
    void Field(const std::string& t, size_t) { w.Text(t); }
    void GuidValue(const Guid& g) { w.GuidBytes(g); }
    void Pins(const CodecRecord& r) {
        // Both counts are clamped because the reader fails on one out of range. Only the slots in
        // use are written, so a record's length varies with its pins and types.
        const int pins = std::clamp(r.nPins, 0, static_cast<int>(kMaxRecordPins));
        w.S32(pins);
        for (int p = 0; p < pins; ++p) {
            const PinTypes& pin = r.pins[static_cast<size_t>(p)];
            const int types = std::clamp(pin.nTypes, 0, static_cast<int>(kMaxPinTypes));
            w.S32(pin.bOutput);
            w.S32(types);
            for (int t = 0; t < types; ++t) {
                w.GuidBytes(pin.types[static_cast<size_t>(t)].major);
                w.GuidBytes(pin.types[static_cast<size_t>(t)].minor);
            }
        }
    }
};

struct RecordReader {
    Reader& r;
    void Int(int& v) { v = r.S32(); }
    void U32(uint32_t& v) { v = r.U32(); }
    void Field(std::string& t, size_t size) { t = r.Field(size); }
    void GuidValue(Guid& g) { g = r.GuidBytes(); }
    void Pins(CodecRecord& rec) {
        const int pins = r.S32();
        // The count must be checked before it is stored, as it bounds the index into the fixed
        // pins; the type count below is checked for the same reason.
        if (pins < 0 || pins > static_cast<int>(kMaxRecordPins)) return r.Fail();
        rec.nPins = pins;
        for (int p = 0; p < pins; ++p) {
            PinTypes& pin = rec.pins[static_cast<size_t>(p)];
            pin.bOutput = r.S32();
            const int types = r.S32();
            if (types < 0 || types > static_cast<int>(kMaxPinTypes)) return r.Fail();
            pin.nTypes = types;
            for (int t = 0; t < types; ++t) {
                pin.types[static_cast<size_t>(t)].major = r.GuidBytes();
                pin.types[static_cast<size_t>(t)].minor = r.GuidBytes();
            }
        }
    }
};

void WritePairs(Writer& w, const std::vector<std::pair<std::string, std::string>>& pairs) {
    w.U32(static_cast<uint32_t>(pairs.size()));
    for (const auto& [a, b] : pairs) {
        w.Text(a);
        w.Text(b);
    }
}

std::vector<std::pair<std::string, std::string>> ReadPairs(Reader& r) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const uint32_t n = r.Count(kMaxListEntries);
    // Stops at the first failure and returns what it has; DecodeKey tests ok() afterwards and
    // drops the copy.
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        std::string a = r.Text();
        std::string b = r.Text();
        pairs.emplace_back(std::move(a), std::move(b));
    }
    return pairs;
}

// The pin types a chain record keeps at most, of each direction.
constexpr uint32_t kMaxChainTypes = kMaxRecordPins * kMaxPinTypes + kMaxRecordPins;

void WriteType(Writer& w, const MediaTypePair& t) {
    w.GuidBytes(t.major);
    w.GuidBytes(t.minor);
}

MediaTypePair ReadType(Reader& r) {
    MediaTypePair t;
    t.major = r.GuidBytes();
    t.minor = r.GuidBytes();
    return t;
}

void WriteChainRecords(Writer& w, const ChainRecords& chains) {
    // The number includes entry 0, which is not written itself: a size of 4 is followed by three
    // records.
    w.S32(static_cast<int32_t>(chains.records.size()));
    for (size_t i = 1; i < chains.records.size(); ++i) {
        const ChainRecord& c = chains.records[i];
        w.S32(c.nKind);
        // Bit 0 marks a splitter and bit 1 a decoder, so a filter that is both gives 3, the
        // highest value the reader accepts.
        w.U8(static_cast<uint8_t>((c.splitter ? 1 : 0) | (c.decoder ? 2 : 0)));
        w.Text(c.szName);
        w.Text(c.szDriverText);
        w.GuidBytes(c.clsid);
        w.U32(static_cast<uint32_t>(c.inputs.size()));
        for (const MediaTypePair& t : c.inputs) WriteType(w, t);
        w.U32(static_cast<uint32_t>(c.outputs.size()));
        for (const ChainRecord::Output& o : c.outputs) {
            w.S32(o.pin);
            w.U8(o.registered ? 1 : 0);
            WriteType(w, o.type);
        }
    }
}

bool ReadChainRecords(Reader& r, int count, ChainRecords& chains) {
    // The chain records run parallel to the inventory's records, so a differing number makes the
    // copy unusable. Entry 0 stays a default record, which keeps the indexes of both lists in
    // step.
    if (r.S32() != count) return false;
    chains.records.assign(static_cast<size_t>(count), ChainRecord{});
    for (int i = 1; i < count && r.ok(); ++i) {
        ChainRecord& c = chains.records[static_cast<size_t>(i)];
        c.nKind = r.S32();
        const uint8_t flags = r.U8();
        if (flags > 3) r.Fail();
        c.splitter = flags & 1;
        c.decoder = flags & 2;
        c.szName = r.Field(kNameTextSize);
        c.szDriverText = r.Field(kDriverTextSize);
        c.clsid = r.GuidBytes();
        const uint32_t inputs = r.Count(kMaxChainTypes);
        for (uint32_t t = 0; t < inputs && r.ok(); ++t) c.inputs.push_back(ReadType(r));
        const uint32_t outputs = r.Count(kMaxChainTypes);
        for (uint32_t t = 0; t < outputs && r.ok(); ++t) {
            const int pin = r.S32();
            const uint8_t registered = r.U8();
            // The pin must be a valid index into a record's pins. A bad entry is still appended,
            // but the failure ends the loops and the function returns false.
            if (pin < 0 || pin >= static_cast<int>(kMaxRecordPins) || registered > 1) r.Fail();
            c.outputs.push_back({pin, ReadType(r), registered == 1});
        }
    }
    return r.ok();
}

// Leaves record 0 alone, and no servers and no chain records.
void ClearRecords(CCodecInventory& inventory) {
    // Record 0 is a placeholder that the loops here skip by starting at 1, so a count of 1 means
    // an empty inventory.
    inventory.records.resize(1);
    inventory.chains.reset();
    inventory.nCount.store(1, std::memory_order_relaxed);
    inventory.szAviDecServer.clear();
    inventory.szAcmWrapperServer.clear();
    inventory.pszAviDecFile.clear();
    inventory.pszAcmWrapperFile.clear();
}

}  // namespace

// Sums up the name table in one number for the key. 0 is kept for having no table, so a hash that
// comes out as 0 is returned as 1.
uint64_t NamesDigest(const CCodecDataFile* codecs) {
    if (!codecs) return 0;
    // FNV-1a over every column of every row, each ended by a zero byte.
    uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&](std::string_view text) {
        for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
        // The closing zero byte keeps column borders in the hash: "ab","c" and "a","bc" feed
        // different bytes.
        h = (h ^ 0u) * 0x100000001b3ull;
    };
    const int rows = codecs->DataRowCount(CodecTable::Guids);
    for (int i = 0; i <= rows; ++i)
        for (std::string_view column : codecs->GuidRow(i).col) add(column);
    return h == 0 ? 1 : h;
}

std::optional<InventoryCacheKey::FileStamp> MachineHiveStamp(const std::filesystem::path& folder) {
    return FileStampAt(folder / std::string(kMachineRegistryFileName));
}

std::optional<InventoryCacheKey> CurrentCacheKey(const std::filesystem::path& folder, Registry& registry,
                                                 const CCodecInventory& inventory, uint64_t names) {
    // The stamp is taken before the registry reads below, so a hive file rewritten during them has
    // another stamp at the next check and the key no longer holds. Without a hive file there is no
    // key.
    std::optional<InventoryCacheKey::FileStamp> hive = MachineHiveStamp(folder);
    if (!hive) return std::nullopt;
    InventoryCacheKey key;
    key.machineHive = *hive;
    RegistryView view(registry);
    key.userKeys = UserKeys(registry);
    key.pluginPath = media::PluginPathSignature();
    RegQueryResult folders = registry.QueryValue(RegRoot::LocalMachine, media::kPlatformKey, media::kBookFolders);
    std::istringstream lines(folders.ok() ? folders.value.AsText().value_or("") : "");
    for (std::string line; std::getline(lines, line);) {
        // Only the part before the tab is used, or the whole line when it has none; the folder's
        // stamp is taken afresh here.
        const size_t tab = line.find('\t');
        const std::string folderName = line.substr(0, tab);
        key.folders.emplace_back(folderName, media::FolderStampOf(folderName));
    }
    // The set stamps each file once however many records share it, and gives the list a fixed
    // order.
    std::set<std::string> files;
    for (const media::PluginEntry& e : media::ReadPluginBook(registry)) files.insert(e.file);
    const int count = std::clamp(inventory.Count(), 0, static_cast<int>(inventory.records.size()));
    for (int i = 1; i < count; ++i) files.insert(inventory.records[static_cast<size_t>(i)].szPath);
    files.insert(inventory.szAviDecServer);
    files.insert(inventory.szAcmWrapperServer);
    // Records and wrappers without a file put an empty name into the set, so it is removed after
    // the last insert.
    files.erase(std::string());
    for (const std::string& f : files) key.files.emplace_back(f, media::FileStampOf(f));
    // Needs the finished file list, since the names in it decide whether PATH counts.
    key.searchPath = SearchPathOf(key.files);
    key.names = names;
    return key;
}

// Compares the stored key with the present state, taking new stamps for the names the key itself
// lists, so no inventory is needed. The first difference ends it, and the walk through the user's
// registry keys comes last.
bool CacheKeyHolds(const std::filesystem::path& folder, Registry& registry, const InventoryCacheKey& key,
                   uint64_t names) {
    if (key.names != names) return false;
    // A hive that has no stamp now compares unequal to the stored one, so its absence also ends
    // the key.
    if (MachineHiveStamp(folder) != key.machineHive) return false;
    if (key.pluginPath != media::PluginPathSignature()) return false;
    if (key.searchPath != SearchPathOf(key.files)) return false;
    for (const auto& [name, stamp] : key.folders)
        if (media::FolderStampOf(name) != stamp) return false;
    for (const auto& [name, stamp] : key.files)
        if (media::FileStampOf(name) != stamp) return false;
    RegistryView view(registry);
    return UserKeys(registry) == key.userKeys;
}

// The copy's layout: the magic, the format, the offset at which the chain
// records end (so that a reader of them alone reads no further), the key,
// the wrappers' servers, the record count, the chain records, the records.
constexpr size_t kChainsEndAt = sizeof kMagic + 4;
// The magic takes 8 bytes and the format 4, so the offset sits at byte 12 and the header is 16
// bytes long.
constexpr size_t kHeaderBytes = kChainsEndAt + 4;

// Builds the whole copy in memory. DecodeKey and DecodeRecords read in this same order, so a
// change here needs the same change there and a new kInventoryCacheFormat.
std::string EncodeInventoryCache(const InventoryCacheKey& key, const CCodecInventory& inventory) {
    Writer w;
    w.Out().append(kMagic, sizeof kMagic);
    w.U32(kInventoryCacheFormat);
    w.U32(0);  // where the chain records end, filled in below
    const InventoryCacheKey::FileStamp& h = key.machineHive;
    w.U64(h.device);
    w.U64(h.inode);
    w.U64(h.size);
    w.U64(static_cast<uint64_t>(h.modifiedSec));
    w.U64(static_cast<uint64_t>(h.modifiedNsec));
    w.Text(key.userKeys);
    w.Text(key.pluginPath);
    w.Text(key.searchPath);
    w.U64(key.names);
    WritePairs(w, key.folders);
    WritePairs(w, key.files);
    w.Text(inventory.szAviDecServer);
    w.Text(inventory.szAcmWrapperServer);
    const int count = std::clamp(inventory.Count(), 1, static_cast<int>(inventory.records.size()));
    w.S32(count);
    // Chain records already at hand are written as they are, otherwise they are made from the
    // records. Their number must equal the count just written, or ReadChainRecords refuses the
    // copy.
    WriteChainRecords(w, inventory.chains ? *inventory.chains : MakeChainRecords(inventory));
    const uint32_t chainsEnd = static_cast<uint32_t>(w.Out().size());
    // Puts the offset into the four bytes held free in the header, low byte first: 0x1234 becomes
    // 34 12 00 00.
    for (size_t i = 0; i < 4; ++i) w.Out()[kChainsEndAt + i] = static_cast<char>(chainsEnd >> (8 * i));
    RecordWriter io{w};
    for (int i = 1; i < count; ++i) RecordFields(io, inventory.records[static_cast<size_t>(i)]);
    return std::move(w.Out());
}

namespace {

// The copy's header and key; `reader` is left after them. `chainsEnd`
// receives where the chain records end.
bool DecodeKey(Reader& r, std::span<const uint8_t> bytes, InventoryCacheKey& key, uint32_t& chainsEnd) {
    // The size test must come first, because the comparison reads eight bytes directly from the
    // span.
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    // The comparison did not move the reader, so it is stepped past the magic here.
    for (size_t i = 0; i < sizeof kMagic; ++i) (void)r.U8();
    if (r.U32() != kInventoryCacheFormat) return false;
    chainsEnd = r.U32();
    key = InventoryCacheKey{};
    InventoryCacheKey::FileStamp& h = key.machineHive;
    h.device = r.U64();
    h.inode = r.U64();
    h.size = r.U64();
    h.modifiedSec = static_cast<int64_t>(r.U64());
    h.modifiedNsec = static_cast<int64_t>(r.U64());
    key.userKeys = r.Text();
    key.pluginPath = r.Text();
    key.searchPath = r.Text();
    key.names = r.U64();
    key.folders = ReadPairs(r);
    key.files = ReadPairs(r);
    return r.ok();
}

// Maps in at once the memory the records up to `count` will take (the
// room is already taken): a few hundred records are more than a mebibyte,
// and page by page, faulting in takes longer than filling them.
void PrefaultRecords(CCodecInventory& inventory, int count) {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = reinterpret_cast<uintptr_t>(inventory.records.data() + inventory.records.size());
    const uintptr_t to = reinterpret_cast<uintptr_t>(inventory.records.data() + count);
    // Rounds inwards to whole pages. With pages of 4096 bytes, a range from 5000 to 20000 becomes
    // 8192 to 16384; the partly used pages at both ends are left to be faulted in as usual.
    const uintptr_t first = (from + page - 1) & ~(page - 1), last = to & ~(page - 1);
    // Best effort: a kernel without it faults the pages in as they are filled.
    if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)inventory;
    (void)count;
#endif
}

// The servers and the chain records, which end at `chainsEnd`, and then
// with `withRecords` the records to the end of the bytes.
bool DecodeRecords(Reader& r, std::span<const uint8_t> bytes, uint32_t chainsEnd, CCodecInventory& inventory,
                   bool withRecords) {
    inventory.szAviDecServer = r.Field(kPathTextSize);
    inventory.szAcmWrapperServer = r.Field(kPathTextSize);
    const int count = r.S32();
    auto chains = std::make_shared<ChainRecords>();
    // The order matters: the count is held to the inventory's capacity before ReadChainRecords
    // allocates that many entries. The bytes consumed must then end exactly at the header's
    // offset.
    bool ok = r.ok() && count >= 1 && count <= inventory.nCapacity && ReadChainRecords(r, count, *chains) &&
              bytes.size() - r.Remaining() == chainsEnd;
    // Without the records only the servers, their file names and the chain records are set; the
    // inventory's own records and count stay as they were.
    if (ok && withRecords) {
        if (count > 1) PrefaultRecords(inventory, count);
        (void)inventory.TakeRecords(count);
        RecordReader io{r};
        for (int i = 1; i < count && r.ok(); ++i) RecordFields(io, inventory.records[static_cast<size_t>(i)]);
        // Bytes left over after the last record also make the copy invalid.
        ok = r.ok() && r.AtEnd();
    }
    // The servers and some records may be filled in by now, so a failure clears them instead of
    // leaving half an inventory.
    if (!ok) {
        ClearRecords(inventory);
        return false;
    }
    inventory.chains = std::move(chains);
    inventory.pszAviDecFile = FileNamePart(inventory.szAviDecServer);
    inventory.pszAcmWrapperFile = FileNamePart(inventory.szAcmWrapperServer);
    return true;
}

// Reads `size` bytes from the start of an open file; false when fewer are there.
bool ReadStart(int fd, std::vector<uint8_t>& bytes, size_t size) {
    bytes.resize(size);
    size_t done = 0;
    // pread may return less than asked, so the loop goes on from where it stopped: 60 of 100
    // bytes, then the other 40. An interrupted call is repeated; end of file or another error ends
    // the loop and the bytes are dropped.
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done == size) return true;
    bytes.clear();
    return false;
}

// The copy's bytes, read in one go at the size it has, or, without
// `withRecords`, up to the end of the chain records; empty when it cannot be
// read or is larger than kMaxInventoryCacheBytes.
std::vector<uint8_t> ReadCopy(const std::filesystem::path& path, bool withRecords) {
    std::vector<uint8_t> bytes;
    // O_NONBLOCK keeps the open from waiting if the path is a FIFO; the S_ISREG test then turns it
    // down. That test uses the open descriptor, so it describes the very file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) >= kHeaderBytes &&
        static_cast<uint64_t>(st.st_size) <= kMaxInventoryCacheBytes) {
        size_t size = static_cast<size_t>(st.st_size);
        // Reads the header first to learn where the chain records end. In a copy of 900000 bytes
        // with the offset 20000, only the first 20000 are then read. An offset beyond the file is
        // cut to the file's size, and one inside the header gives an empty result.
        if (!withRecords && ReadStart(fd, bytes, kHeaderBytes))
            size = std::min<size_t>(size, LoadU32le(bytes, kChainsEndAt));
        if (size >= kHeaderBytes) (void)ReadStart(fd, bytes, size);
        else bytes.clear();
    }
    ::close(fd);
    return bytes;
}

}  // namespace

bool DecodeInventoryCache(std::span<const uint8_t> bytes, InventoryCacheKey& key, CCodecInventory& inventory,
                          bool withRecords) {
    Reader r(bytes);
    uint32_t chainsEnd = 0;
    // A bad header or key leaves the inventory untouched, while a failure after the key clears it.
    // The key may be partly filled when the result is false.
    return DecodeKey(r, bytes, key, chainsEnd) && DecodeRecords(r, bytes, chainsEnd, inventory, withRecords);
}

bool SaveInventoryCache(const std::filesystem::path& folder, const InventoryCacheKey& key,
                        const CCodecInventory& inventory) {
    // ReplaceFile reports success as 0. Mode 0600 limits the file to its owner, as the key holds
    // values from the user's registry.
    return ReplaceFile(folder / kInventoryCacheFileName, EncodeInventoryCache(key, inventory), 0600) == 0;
}

bool LoadInventoryCache(const std::filesystem::path& folder, Registry& registry, CCodecInventory& inventory,
                        uint64_t names, bool withRecords) {
    const std::vector<uint8_t> bytes = ReadCopy(folder / kInventoryCacheFileName, withRecords);
    InventoryCacheKey key;
    if (!DecodeInventoryCache(bytes, key, inventory, withRecords)) return false;
    // The key is in the same bytes as the records, so the inventory is already filled when the key
    // is tested, and a stale copy has to be cleared out again.
    if (CacheKeyHolds(folder, registry, key, names)) return true;
    ClearRecords(inventory);
    return false;
}

}  // namespace zimra
