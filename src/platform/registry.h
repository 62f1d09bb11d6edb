// The registry: a hierarchical store of keys and typed values under the roots
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT, kept in text
// files in the ".reg" export format (see reg_text.h), one file per stored
// root as Windows keeps one hive per root.
//
// Keys are named by paths below a root with backslashes between the names
// ("Software\Zimra Labs\zimra"); the empty path is the root itself. Key and
// value names compare ignoring ASCII letter case and keep the spelling first
// written. Subkeys enumerate in case-folded name order, values in the order
// they were first set. HKEY_CLASSES_ROOT shows HKEY_LOCAL_MACHINE\Software\Classes.
//
// The hives:
// - HKEY_CURRENT_USER is `registry.reg` in the folder given to the
//   constructor; HKEY_LOCAL_MACHINE (with the classes view) is `machine.reg`
//   beside it. A hive's file is read when its root is first used, so a
//   program that reads only its settings never reads the machine's codec
//   registrations. A file holding sections of the other root keeps them as
//   they are, unseen.
// - The folder is created (mode 0700) when a change is first written.
//
// Each hive's file and the processes that share it:
// - A writer takes an exclusive flock on the file's name with `.lock` added
//   beside it, then re-reads the file, applies this object's pending changes
//   to what it read, writes the result to a temporary file in the same
//   folder, fsyncs it, renames it over the file and fsyncs the folder, then
//   unlocks. So two processes changing different values at the same time
//   both keep their changes (the later one replays its change on top of the
//   earlier one's file), and where both change the same value the later
//   write wins. Temporary files left by a writer that died are removed under
//   the lock.
// - Readers take no lock: the file is only ever replaced whole by a rename,
//   so a reader sees the old or the new file, never a half-written one.
//   Before every operation the object looks whether the file was replaced
//   (device, inode, size, times) and, if so, reads it again and re-applies
//   its own changes not yet written. What this object shows is therefore
//   the file's content plus its own pending changes.
// - Inside a view (BeginView / EndView, or RegistryView) the object looks
//   at each hive's file once, at the first operation on it, and then keeps
//   what it read: many reads in a row cost no look at the file each, and see
//   one state of it. Its own changes still show and are written as usual.
// - Every change is written at once, unless a batch is open (BeginBatch /
//   EndBatch, or RegistryBatch): then the changes of the batch are written
//   together when the outermost batch ends. A change that could not be
//   written stays pending, shows in this object, and is written again with
//   the next write; changes still pending at destruction are lost.
// - A file that cannot be parsed is never deleted or overwritten: under the
//   lock it is renamed beside itself to `registry.reg.corrupt-YYYYMMDD-HHMMSS`
//   (or `machine.reg.corrupt-...`)
//   (local time; "-2", "-3"... added if that name exists), a warning naming
//   the new place goes to the message sink, and the registry goes on empty.
//   If it cannot be moved, nothing is written to the file for as long as it
//   stays there. A file that cannot be read (permissions, I/O) is not moved:
//   this object keeps what it last read and writes nothing until it can
//   read the file again. A zero-length file is an empty registry.
// - One object may be used from several threads (the inventory loader reads
//   while the user-interface thread saves settings): its operations take
//   turns. An open batch holds back the changes of every thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/reg_tree.h"

namespace zimra {

class MessageSink;

inline constexpr std::string_view kRegistryFileName = "registry.reg";
inline constexpr std::string_view kMachineRegistryFileName = "machine.reg";
// A registry file larger than this is not read; it counts as unreadable.
inline constexpr size_t kMaxRegistryFileBytes = 64 * 1024 * 1024;

enum class RegStatus {
    Ok,
    NotFound,     // no such key or value
    InvalidName,  // a malformed key path or value name, or the root itself where a subkey is needed
    TooLarge,     // value data over kMaxValueDataBytes
    HasSubkeys,   // DeleteKey on a key that has subkeys
    IoError,      // the change is made here but could not be written to the file
};

struct [[nodiscard]] RegResult {
    RegStatus status = RegStatus::Ok;
    int error = 0;  // the errno of a failed file operation
    bool ok() const { return status == RegStatus::Ok; }
};

struct [[nodiscard]] RegQueryResult {
    RegStatus status = RegStatus::Ok;
    RegValue value;
    bool ok() const { return status == RegStatus::Ok; }
};

struct [[nodiscard]] RegKeyList {
    RegStatus status = RegStatus::Ok;
    std::vector<std::string> names;
    bool ok() const { return status == RegStatus::Ok; }
};

struct [[nodiscard]] RegValueList {
    RegStatus status = RegStatus::Ok;
    std::vector<RegNamedValue> values;
    bool ok() const { return status == RegStatus::Ok; }
};

// The folder of the user's registry: $XDG_CONFIG_HOME/zimra when that is an
// absolute path, else $HOME/.config/zimra (the home from the password
// database when HOME is unset). Empty when no home folder is known.
std::filesystem::path DefaultRegistryFolder();
// The same from given environment values (null when unset).
std::filesystem::path RegistryFolderFor(const char* xdgConfigHome, const char* home);

class Registry {
public:
    // Reads `folder`/registry.reg now (a missing file is an empty hive); the
    // machine's hive is read when first used. Warnings about an unreadable
    // file go to `messages`, which must outlive this object. An empty
    // `folder` (no home folder known) means no files: the registry lives in
    // memory and every write gives IoError.
    Registry(std::filesystem::path folder, MessageSink& messages);
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Whether a root's hive has been read (for the user's hive: always).
    bool HiveLoaded(RegStoredRoot root) const;

    // Ok when the key exists.
    RegResult OpenKey(RegRoot root, std::string_view path);
    // Creates the key and its missing parents; Ok when it exists already.
    RegResult CreateKey(RegRoot root, std::string_view path);
    // Subkey names, in their stable order.
    RegKeyList EnumKeys(RegRoot root, std::string_view path);
    // Values with their names, in the order they were first set.
    RegValueList EnumValues(RegRoot root, std::string_view path);
    // A value; the empty name is the key's default value ("@").
    RegQueryResult QueryValue(RegRoot root, std::string_view path, std::string_view name);
    // Sets a value, creating the key and its parents when missing.
    RegResult SetValue(RegRoot root, std::string_view path, std::string_view name, RegValue value);
    RegResult DeleteValue(RegRoot root, std::string_view path, std::string_view name);
    // Deletes a key that has no subkeys (HasSubkeys otherwise).
    RegResult DeleteKey(RegRoot root, std::string_view path);
    // Deletes a key with all its subkeys and values.
    RegResult DeleteTree(RegRoot root, std::string_view path);

    // Views nest; see above.
    void BeginView();
    void EndView();

    // Batches nest; changes are written when the outermost one ends.
    void BeginBatch();
    RegResult EndBatch();
    // Writes the pending changes now (Ok when there are none).
    RegResult Commit();
    bool HasPendingChanges() const;

private:
    enum class OpKind { CreateKey, SetValue, DeleteValue, DeleteKey, DeleteTree };
    struct PendingOp {
        OpKind kind;
        RegKeyPath path;
        std::string name;
        RegValue value;
    };
    // What identifies one version of the file.
    struct FileStamp {
        bool exists = false;
        int statError = 0;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    enum class LoadState { Loaded, Unreadable, Corrupt };

    // One stored root's file and what this object holds of it.
    struct Hive {
        RegStoredRoot root = RegStoredRoot::CurrentUser;
        std::filesystem::path file;
        std::filesystem::path lockFile;
        RegTree tree;
        std::vector<PendingOp> pending;
        FileStamp stamp;
        bool stampKnown = false;
        FileStamp warnedStamp;    // the unmovable corrupt file last warned about
        bool used = false;        // read at least once
        bool seenInView = false;  // looked at since the open view began
    };

    Hive& HiveOf(RegStoredRoot root) { return hives_[static_cast<size_t>(root)]; }
    const Hive& HiveOf(RegStoredRoot root) const { return hives_[static_cast<size_t>(root)]; }
    // The hive of a key, read again when its file was replaced since.
    Hive& Current(const RegKeyPath& key);

    // Applies one change to a tree; false when it does not apply there.
    static bool Apply(RegTree& tree, const PendingOp& op);
    static void Replay(const Hive& hive, RegTree& tree);
    RegResult Change(Hive& hive, PendingOp op);
    // Reads the file again when it was replaced since it was last read.
    void Refresh(Hive& hive);
    static FileStamp StampOf(const struct stat& st);
    static FileStamp StampOfFile(const Hive& hive);
    // Reads the file into `tree`; `stamp` is the version read.
    static LoadState Load(const Hive& hive, RegTree& tree, FileStamp& stamp, int& error, std::string& why);
    // With the lock held: reads the file, moving it aside when it is corrupt.
    // False (with an errno) when it could neither be read nor moved.
    bool ReadLocked(Hive& hive, RegTree& tree, FileStamp& stamp, int& error);
    bool MoveAside(Hive& hive, const std::string& why, const FileStamp& corrupt, int& error);
    void WarnNotMoved(Hive& hive, const std::string& why, const FileStamp& corrupt, int error);
    void RemoveStaleTemporaries(const Hive& hive);
    RegResult WriteFile(const Hive& hive, const RegTree& tree);
    RegResult CommitLocked(Hive& hive);
    // Writes every hive's pending changes; the first failure is the result.
    RegResult CommitAllLocked();
    // Runs an operation with the mutex held, then shows the warnings it raised.
    template <typename Operation>
    auto Locked(Operation operation) const;

    mutable std::mutex mutex_;  // guards everything below
    std::filesystem::path folder_;
    MessageSink& messages_;
    std::array<Hive, 2> hives_;                  // by RegStoredRoot
    mutable std::vector<std::string> warnings_;  // raised under the mutex, shown after it
    int batchDepth_ = 0;
    int viewDepth_ = 0;
};

// Holds a view open for its lifetime.
class RegistryView {
public:
    explicit RegistryView(Registry& registry) : registry_(registry) { registry_.BeginView(); }
    ~RegistryView() { registry_.EndView(); }
    RegistryView(const RegistryView&) = delete;
    RegistryView& operator=(const RegistryView&) = delete;

private:
    Registry& registry_;
};

// Holds a batch open for its lifetime; Finish() ends it and gives the result
// of writing (the destructor ends it too when Finish was not called).
class RegistryBatch {
public:
    explicit RegistryBatch(Registry& registry) : registry_(registry) { registry_.BeginBatch(); }
    ~RegistryBatch() {
        if (!finished_) (void)registry_.EndBatch();
    }
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
    RegResult Finish() {
        finished_ = true;
        return registry_.EndBatch();
    }

private:
    Registry& registry_;
    bool finished_ = false;
};

}  // namespace zimra
