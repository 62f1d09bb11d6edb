/*
 * Serves registry operations from an in-memory tree per stored root and writes changes back by
 * replaying them onto a fresh read of the file. A public call enters through Locked, resolves its
 * path, and lets Current bring the hive up to date before it looks at the tree. An edit then goes
 * to Change, which applies it to the tree, queues it, and calls CommitLocked unless a batch is
 * open. Two locks are involved: the mutex orders the threads using one object, and the flock
 * orders the writers of one file. Helpers that run inside Locked must not call the public methods,
 * because the mutex is not recursive.
 */
#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/message_sink.h"
#include "platform/file_ops.h"
#include "platform/process.h"
#include "platform/reg_text.h"

namespace zimra {

namespace {

constexpr std::string_view kWarningCaption = "Registry File";
constexpr std::string_view kTemporarySuffix = ".tmp-";
constexpr std::string_view kCorruptSuffix = ".corrupt-";
constexpr std::string_view kLockSuffix = ".lock";
// How many "-N" variants of the aside name are tried before giving up.
constexpr int kMaxAsideNames = 1000;

// An exclusive flock held until destruction (closing the descriptor unlocks).
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    // 0, or the errno of the failure.
    int Acquire(const std::filesystem::path& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return errno;
        // Blocks until the lock is free, starting over when a signal interrupts the wait. The lock
        // belongs to this open descriptor, so a second FileLock on the same path waits even within
        // one process; code that already holds the lock must not take it again.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            // errno is saved first because close may overwrite it.
            int e = errno;
            ::close(fd_);
            fd_ = -1;
            return e;
        }
        return 0;
    }

private:
    int fd_ = -1;
};

std::string LocalTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The zeros remain when the local time cannot be determined, so the name of a moved file
    // always has a stamp of the same 15-character shape.
    char buf[32] = "00000000-000000";
    if (::localtime_r(&now, &local)) std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Renames `from` to `to` unless `to` exists: 0, or an errno (EEXIST when it exists).
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS mean that the file system or the kernel lacks the no-replace rename. Any
    // other error, EEXIST among them, is the real answer and goes to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without that rename: a hard link fails as well when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    // Between link and unlink the file has both names. If the old name cannot be removed, the new
    // one is taken away again, so that a failure leaves the file where it was.
    if (::unlink(from.c_str()) != 0) {
        int e = errno;
        (void)::unlink(to.c_str());
        return e;
    }
    return 0;
}

}  // namespace

std::filesystem::path RegistryFolderFor(const char* xdgConfigHome, const char* home) {
    // A relative path counts as unset, so the result does not depend on the working directory.
    // With "/cfg" the folder is "/cfg/zimra"; with "cfg" the home folder is tried instead.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return std::filesystem::path(xdgConfigHome) / "zimra";
    if (home && home[0] == '/') return std::filesystem::path(home) / ".config" / "zimra";
    return {};
}

std::filesystem::path DefaultRegistryFolder() {
    std::string home = HomeFolder();
    return RegistryFolderFor(std::getenv("XDG_CONFIG_HOME"), home.empty() ? nullptr : home.c_str());
}

// The operation returns its result by value, taken before the mutex is released, so callers never
// hold references into a tree that another thread may change. Its return type is deduced, so the
// definition has to come before the first use.
template <typename Operation>
auto Registry::Locked(Operation operation) const {
    std::vector<std::string> warnings;
    auto show = [&] {
        // Shown after the lock is released: a message box may run an event
        // loop that calls back into this registry.
        for (const std::string& text : warnings) ShowWarning(messages_, kWarningCaption, text);
    };
    std::unique_lock lock(mutex_);
    if constexpr (std::is_void_v<decltype(operation())>) {
        operation();
        // Taking the whole list under the mutex means each warning is shown by one call only. If
        // the operation throws, the list stays in place and the next call shows it.
        warnings.swap(warnings_);
        lock.unlock();
        show();
    } else {
        auto result = operation();
        warnings.swap(warnings_);
        lock.unlock();
        show();
        return result;
    }
}

Registry::Registry(std::filesystem::path folder, MessageSink& messages)
    : folder_(std::move(folder)), messages_(messages) {
    const std::pair<RegStoredRoot, std::string_view> files[] = {
        {RegStoredRoot::CurrentUser, kRegistryFileName},
        {RegStoredRoot::LocalMachine, kMachineRegistryFileName},
    };
    for (const auto& [root, name] : files) {
        Hive& hive = HiveOf(root);
        hive.root = root;
        // With no folder, the file paths stay empty. StampOfFile and Load both treat an empty path
        // as a missing file, and CommitLocked refuses to write.
        if (!folder_.empty()) {
            hive.file = folder_ / std::string(name);
            hive.lockFile = folder_ / (std::string(name) + std::string(kLockSuffix));
        }
    }
    Locked([&] { Refresh(HiveOf(RegStoredRoot::CurrentUser)); });
}

bool Registry::HiveLoaded(RegStoredRoot root) const {
    return Locked([&] { return HiveOf(root).used; });
}

Registry::Hive& Registry::Current(const RegKeyPath& key) {
    Hive& hive = HiveOf(key.root);
    Refresh(hive);
    return hive;
}

// What tells one state of the file from another.
Registry::FileStamp Registry::StampOf(const struct stat& st) {
    FileStamp s;
    s.exists = true;
    s.device = st.st_dev;
    // A replacement by rename normally brings a different inode, which tells apart two files of
    // equal size written within the same clock tick. The times help where an inode number is used
    // again.
    s.inode = st.st_ino;
    s.size = static_cast<uint64_t>(st.st_size);
    s.modifiedSec = st.st_mtim.tv_sec;
    s.modifiedNsec = st.st_mtim.tv_nsec;
    s.changedSec = st.st_ctim.tv_sec;
    s.changedNsec = st.st_ctim.tv_nsec;
    return s;
}

Registry::FileStamp Registry::StampOfFile(const Hive& hive) {
    FileStamp s;
    struct stat st {};
    if (hive.file.empty()) {
        // The same stamp that Load gives for an empty path, so a registry without a folder is not
        // loaded again at each operation.
        s.statError = ENOENT;
        return s;
    }
    if (::stat(hive.file.c_str(), &st) != 0) {
        s.statError = errno;
        return s;
    }
    return StampOf(st);
}

// Results come in three kinds: Loaded also covers a missing or empty file, Unreadable sets
// `error`, and Corrupt sets `why`. The distinction matters to the callers, since only a Corrupt
// file may be moved aside.
Registry::LoadState Registry::Load(const Hive& hive, RegTree& tree, FileStamp& stamp, int& error, std::string& why) {
    stamp = FileStamp{};
    if (hive.file.empty()) {
        stamp.statError = ENOENT;
        return LoadState::Loaded;
    }
    int fd = ::open(hive.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            // As stat reports it, so that the stamps compare equal.
            stamp.statError = error;
            return LoadState::Loaded;
        }
        return LoadState::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return LoadState::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        error = EISDIR;
        ::close(fd);
        return LoadState::Unreadable;
    }
    // Taken from the open descriptor and not from the path, so the stamp describes the very bytes
    // read below even if a writer renames a new file into place meanwhile.
    stamp = StampOf(st);

    std::vector<uint8_t> bytes;
    // Checked before the buffer is allocated. A file of exactly 67,108,864 bytes is still read;
    // one byte more makes it Corrupt, and it is then moved aside like a file that does not parse.
    bool tooLarge = static_cast<uint64_t>(st.st_size) > kMaxRegistryFileBytes;
    if (!tooLarge) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // The file is only ever replaced by a rename, never changed in place,
        // so its size from fstat holds; a short read is an I/O fault.
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                ::close(fd);
                return LoadState::Unreadable;
            }
            got += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    if (tooLarge) {
        why = "larger than " + std::to_string(kMaxRegistryFileBytes) + " bytes";
        return LoadState::Corrupt;
    }
    if (bytes.empty()) return LoadState::Loaded;
    RegTextParse parse = ParseRegText(bytes, tree);
    if (parse.ok) return LoadState::Loaded;
    // A line number of 0 means that the error belongs to no particular line.
    why = parse.line ? "line " + std::to_string(parse.line) + ": " + parse.error : parse.error;
    return LoadState::Corrupt;
}

// Needs the file's lock, so that the file being moved is the one just found corrupt and not a
// writer's new one.
bool Registry::MoveAside(Hive& hive, const std::string& why, const FileStamp& corrupt, int& error) {
    std::string base = hive.file.string() + std::string(kCorruptSuffix) + LocalTimeStamp();
    error = EEXIST;
    // Only EEXIST leads to another try. The first name has no number, the second ends in "-2" and
    // the last in "-1000"; if all are taken, EEXIST is what the warning reports.
    for (int i = 1; i <= kMaxAsideNames && error == EEXIST; ++i) {
        std::filesystem::path aside = i == 1 ? base : base + "-" + std::to_string(i);
        error = RenameNoReplace(hive.file, aside);
        if (error == 0) {
            SyncFolder(folder_);
            warnings_.push_back("The registry file was moved to \"" + aside.string() +
                                "\" because it could not be read (" + why + "). The registry starts empty.");
            return true;
        }
    }
    WarnNotMoved(hive, why, corrupt, error);
    return false;
}

void Registry::WarnNotMoved(Hive& hive, const std::string& why, const FileStamp& corrupt, int error) {
    // Once per version of the file, not at every operation.
    if (hive.warnedStamp == corrupt) return;
    hive.warnedStamp = corrupt;
    warnings_.push_back("The registry file \"" + hive.file.string() + "\" could not be read (" + why +
                        ") and could not be moved aside: " + SystemErrorText(error) +
                        ". The registry starts empty and the file is left unchanged.");
}

// The caller holds the lock. True means that `tree` and `stamp` describe what is now at the path,
// which may be nothing; false means that the file must not be overwritten.
bool Registry::ReadLocked(Hive& hive, RegTree& tree, FileStamp& stamp, int& error) {
    std::string why;
    switch (Load(hive, tree, stamp, error, why)) {
    case LoadState::Loaded: return true;
    case LoadState::Unreadable: return false;
    case LoadState::Corrupt: break;
    }
    // Drops whatever the failed parse put into the tree.
    tree = RegTree();
    FileStamp corrupt = stamp;
    if (!MoveAside(hive, why, corrupt, error)) return false;
    stamp = FileStamp{};
    // After the move there is no file at the path, and this is the stamp that StampOfFile gives
    // for that, so the next Refresh finds nothing new.
    stamp.statError = ENOENT;
    return true;
}

// Runs in the order the changes were made: setting a value and then deleting its key must not end
// with the key present. A change that no longer applies is passed over.
void Registry::Replay(const Hive& hive, RegTree& tree) {
    for (const PendingOp& op : hive.pending) Apply(tree, op);
}

void Registry::Refresh(Hive& hive) {
    hive.used = true;
    if (viewDepth_ > 0) {
        // An unknown stamp means that the last read failed, so even inside a view the file is
        // tried again.
        if (hive.seenInView && hive.stampKnown) return;
        hive.seenInView = true;
    }
    FileStamp now = StampOfFile(hive);
    // The usual way out: one stat and no read. A missing file takes it too, as its stamp holds the
    // same errno each time.
    if (hive.stampKnown && now == hive.stamp) return;
    RegTree fresh;
    FileStamp read;
    int error = 0;
    std::string why;
    LoadState state = Load(hive, fresh, read, error, why);
    if (state == LoadState::Unreadable) {
        // Keep what was last read; try again at the next operation.
        hive.stampKnown = false;
        return;
    }
    if (state == LoadState::Corrupt) {
        // Only a writer may move the file: take the lock and look again.
        FileLock lock;
        // The first read was made without the lock, so another process may have moved or replaced
        // the file since. ReadLocked therefore reads it again before anything is moved.
        int lockError = lock.Acquire(hive.lockFile);
        fresh = RegTree();
        if (lockError != 0) {
            // The tree becomes empty but the stamp is that of the corrupt file, so the file is not
            // parsed again until it changes.
            WarnNotMoved(hive, why, read, lockError);
        } else if (!ReadLocked(hive, fresh, read, error)) {
            fresh = RegTree();
        }
    }
    // The fresh tree holds only the file's content. Without the replay, changes still waiting to
    // be written would vanish from view.
    Replay(hive, fresh);
    hive.tree = std::move(fresh);
    hive.stamp = read;
    hive.stampKnown = true;
}

bool Registry::Apply(RegTree& tree, const PendingOp& op) {
    switch (op.kind) {
    case OpKind::CreateKey: tree.Create(op.path); return true;
    // Create comes first because another process may have deleted the key since the change was
    // made; the replay then brings it back with this value.
    case OpKind::SetValue: tree.Create(op.path).SetValue(op.name, op.value); return true;
    case OpKind::DeleteValue: {
        RegKeyNode* key = tree.Find(op.path);
        return key && key->RemoveValue(op.name);
    }
    case OpKind::DeleteKey: {
        RegKeyNode* key = tree.Find(op.path);
        // The subkeys are checked again here although the public DeleteKey has done so. On replay
        // another process may have added one, and then the key is kept.
        return key && !key->HasSubkeys() && tree.Remove(op.path);
    }
    case OpKind::DeleteTree: return tree.Remove(op.path);
    }
    return false;
}

RegResult Registry::Change(Hive& hive, PendingOp op) {
    // Applied before the move below empties `op`. The result is not needed, as the public methods
    // have checked the change against this same tree.
    Apply(hive.tree, op);
    // Queued before the commit, so a failed write leaves the change visible and waiting for the
    // next one.
    hive.pending.push_back(std::move(op));
    if (batchDepth_ > 0) return {};
    return CommitLocked(hive);
}

RegResult Registry::OpenKey(RegRoot root, std::string_view path) {
    return Locked([&]() -> RegResult {
        RegKeyPath key;
        if (!ResolveKeyPath(root, path, key)) return {RegStatus::InvalidName};
        Hive& hive = Current(key);
        // The root test matters for the classes view: its key may be absent from the tree, yet it
        // counts as existing. The Enum methods likewise give Ok and an empty list for it.
        return (key.IsRoot() || hive.tree.Find(key)) ? RegResult{} : RegResult{RegStatus::NotFound};
    });
}

RegResult Registry::CreateKey(RegRoot root, std::string_view path) {
    return Locked([&]() -> RegResult {
        RegKeyPath key;
        if (!ResolveKeyPath(root, path, key)) return {RegStatus::InvalidName};
        Hive& hive = Current(key);
        // An existing key queues nothing, so no write takes place.
        if (key.IsRoot() || hive.tree.Find(key)) return {};
        return Change(hive, {OpKind::CreateKey, std::move(key), {}, {}});
    });
}

RegKeyList Registry::EnumKeys(RegRoot root, std::string_view path) {
    return Locked([&]() -> RegKeyList {
        RegKeyPath key;
        if (!ResolveKeyPath(root, path, key)) return {RegStatus::InvalidName, {}};
        const RegKeyNode* node = Current(key).tree.Find(key);
        if (!node) return {key.IsRoot() ? RegStatus::Ok : RegStatus::NotFound, {}};
        RegKeyList list;
        for (const RegKeyNode* sub : node->Subkeys()) list.names.push_back(sub->Name());
        return list;
    });
}

RegValueList Registry::EnumValues(RegRoot root, std::string_view path) {
    return Locked([&]() -> RegValueList {
        RegKeyPath key;
        if (!ResolveKeyPath(root, path, key)) return {RegStatus::InvalidName, {}};
        const RegKeyNode* node = Current(key).tree.Find(key);
        if (!node) return {key.IsRoot() ? RegStatus::Ok : RegStatus::NotFound, {}};
        return {RegStatus::Ok, node->Values()};
    });
}

RegQueryResult Registry::QueryValue(RegRoot root, std::string_view path, std::string_view name) {
    return Locked([&]() -> RegQueryResult {
        RegKeyPath key;
        if (!ResolveKeyPath(root, path, key) || !IsValidValueName(name)) return {RegStatus::InvalidName, {}};
        const RegKeyNode* node = Current(key).tree.Find(key);
        const RegValue* value = node ? node->FindValue(name) : nullptr;
        if (!value) return {RegStatus::NotFound, {}};
        return {RegStatus::Ok, *value};
    });
}

RegResult Registry::SetValue(RegRoot root, std::string_view path, std::string_view name, RegValue value) {
    return Locked([&]() -> RegResult {
        RegKeyPath key;
        if (!ResolveKeyPath(root, path, key) || !IsValidValueName(name)) return {RegStatus::InvalidName};
        // Exactly 1,048,576 bytes are still accepted.
        if (value.data.size() > kMaxValueDataBytes) return {RegStatus::TooLarge};
        Hive& hive = Current(key);
        return Change(hive, {OpKind::SetValue, std::move(key), std::string(name), std::move(value)});
    });
}

RegResult Registry::DeleteValue(RegRoot root, std::string_view path, std::string_view name) {
    return Locked([&]() -> RegResult {
        RegKeyPath key;
        if (!ResolveKeyPath(root, path, key) || !IsValidValueName(name)) return {RegStatus::InvalidName};
        Hive& hive = Current(key);
        const RegKeyNode* node = hive.tree.Find(key);
        if (!node || !node->FindValue(name)) return {RegStatus::NotFound};
        return Change(hive, {OpKind::DeleteValue, std::move(key), std::string(name), {}});
    });
}

RegResult Registry::DeleteKey(RegRoot root, std::string_view path) {
    return Locked([&]() -> RegResult {
        RegKeyPath key;
        // A root cannot be deleted, and for the classes view this also protects Software\Classes
        // when it is named through that root.
        if (!ResolveKeyPath(root, path, key) || key.IsRoot()) return {RegStatus::InvalidName};
        Hive& hive = Current(key);
        const RegKeyNode* node = hive.tree.Find(key);
        if (!node) return {RegStatus::NotFound};
        if (node->HasSubkeys()) return {RegStatus::HasSubkeys};
        return Change(hive, {OpKind::DeleteKey, std::move(key), {}, {}});
    });
}

RegResult Registry::DeleteTree(RegRoot root, std::string_view path) {
    return Locked([&]() -> RegResult {
        RegKeyPath key;
        if (!ResolveKeyPath(root, path, key) || key.IsRoot()) return {RegStatus::InvalidName};
        Hive& hive = Current(key);
        if (!hive.tree.Find(key)) return {RegStatus::NotFound};
        return Change(hive, {OpKind::DeleteTree, std::move(key), {}, {}});
    });
}

void Registry::BeginView() {
    Locked([&] { ++viewDepth_; });
}

void Registry::EndView() {
    Locked([&] {
        // An EndView without an open view does nothing. When the outermost view ends the marks are
        // cleared, so the next view looks at the files anew.
        if (viewDepth_ > 0 && --viewDepth_ == 0)
            for (Hive& hive : hives_) hive.seenInView = false;
    });
}

void Registry::BeginBatch() {
    return Locked([&]() -> void { ++batchDepth_; });
}

RegResult Registry::EndBatch() {
    return Locked([&]() -> RegResult {
        // An inner batch returns Ok without writing. Without an open batch, the call does the same
        // as Commit.
        if (batchDepth_ > 0) --batchDepth_;
        if (batchDepth_ > 0) return {};
        return CommitAllLocked();
    });
}

bool Registry::HasPendingChanges() const {
    return Locked([&]() -> bool {
        for (const Hive& hive : hives_)
            if (!hive.pending.empty()) return true;
        return false;
    });
}

void Registry::RemoveStaleTemporaries(const Hive& hive) {
    // Called with the lock held: no writer is busy, so any temporary file is a dead writer's.
    std::string prefix = hive.file.filename().string() + std::string(kTemporarySuffix);
    // Only this hive's prefix is matched, such as "registry.reg.tmp-", because the lock held does
    // not cover the other hive's writer. Errors merely end the sweep.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix)) (void)::unlink(it->path().c_str());
    }
}

RegResult Registry::WriteFile(const Hive& hive, const RegTree& tree) {
    std::string text = FormatRegText(tree);
    // Never write a file that would not be read back.
    if (text.size() > kMaxRegistryFileBytes) return {RegStatus::IoError, EFBIG};
    std::string temporary = hive.file.string() + std::string(kTemporarySuffix) + "XXXXXX";
    // Replaces the X's in `temporary` with a unique ending, so the string names the real file from
    // here on.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return {RegStatus::IoError, errno};
    int error = WriteAll(fd, text);
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file. Each step runs only if those before it succeeded, except close, and the
    // first error is the one reported.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), hive.file.c_str()) != 0) error = errno;
    if (error != 0) {
        (void)::unlink(temporary.c_str());
        return {RegStatus::IoError, error};
    }
    SyncFolder(folder_);
    return {};
}

RegResult Registry::Commit() {
    return Locked([&]() -> RegResult { return CommitAllLocked(); });
}

RegResult Registry::CommitAllLocked() {
    RegResult first;
    // A failure in one hive does not keep the other from being written.
    for (Hive& hive : hives_) {
        RegResult r = CommitLocked(hive);
        if (first.ok() && !r.ok()) first = r;
    }
    return first;
}

RegResult Registry::CommitLocked(Hive& hive) {
    // Leaves before the folder or the lock file is created, so a program that only reads leaves no
    // trace on disk.
    if (hive.pending.empty()) return {};
    if (folder_.empty()) return {RegStatus::IoError, ENOENT};
    if (int error = MakeFolders(folder_, 0700); error != 0) return {RegStatus::IoError, error};
    FileLock lock;
    if (int error = lock.Acquire(hive.lockFile); error != 0) return {RegStatus::IoError, error};
    RemoveStaleTemporaries(hive);

    RegTree fresh;
    FileStamp read;
    int error = 0;
    // On failure the tree and the pending changes stay as they are, and the file is not touched.
    if (!ReadLocked(hive, fresh, read, error)) return {RegStatus::IoError, error};
    // Merges with other writers. If this object has set A to 1 and another process has meanwhile
    // stored B as 2, the fresh tree has B, the replay adds A, and both are written.
    Replay(hive, fresh);
    RegResult written = WriteFile(hive, fresh);
    hive.tree = std::move(fresh);
    if (!written.ok()) {
        // The view is the file as read plus the changes still pending.
        hive.stamp = read;
        hive.stampKnown = true;
        return written;
    }
    // Only after a successful write; clearing earlier would lose the changes if the write failed.
    hive.pending.clear();
    hive.stamp = StampOfFile(hive);  // still under the lock: this is the file just written
    hive.stampKnown = true;
    return {};
}

}  // namespace zimra
