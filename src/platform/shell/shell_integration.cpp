/*
 * Creates, finds and removes what ties the program into the desktop: launchers, a hidden handler
 * entry, associations in mimeapps.list and registry keys. "Send To" and "Open With" share the
 * handler entry: the first is on when mimeapps.list names it, the second shows in the MIME types
 * it lists. So whichever of the two changes first looks at what the other needs, then has
 * WriteHandler put the entry into one of three states: absent, without types, or with them. File
 * errors travel up as errno values, 0 meaning success.
 */
#include "platform/shell/shell_integration.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/message_sink.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/file_ops.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/run_program.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/mime_types.h"
#include "platform/shell/mimeapps_list.h"
#include "session/settings.h"

namespace zimra {

namespace {

constexpr RegRoot HKCR = RegRoot::ClassesRoot;
// Folders of the base directories are made private, as the XDG base
// directory rules ask; the desktop folder is an ordinary one.
constexpr mode_t kBaseFolderMode = 0700;
constexpr mode_t kDesktopFolderMode = 0755;
constexpr mode_t kEntryMode = 0644;
// A launcher on the desktop is executable: file managers start only those.
constexpr mode_t kDesktopLauncherMode = 0755;
constexpr mode_t kMimeAppsListMode = 0644;
// Files of the desktop read back here are small; larger ones are not ours to edit.
constexpr size_t kMaxDesktopFileBytes = 4 * 1024 * 1024;

// lstat does not follow links, so a link whose target is gone still counts as present; unlink,
// used for removal, acts on the link itself too.
bool IsFile(const std::filesystem::path& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The file a write of `path` should replace: the target of a symbolic link
// (a mimeapps.list kept elsewhere and linked in stays a link).
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
    // The error_code overloads keep these calls from throwing; a path that does not exist is no
    // link and comes back unchanged. weakly_canonical also resolves a link whose target has not
    // been created yet.
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target;
}

// The mode to keep for a file that is rewritten, or `fallback` for a new one.
mode_t ModeOf(const std::filesystem::path& path, mode_t fallback) {
    // stat follows links, and the mask strips the file type from st_mode: 0100600 becomes 0600.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : fallback;
}

}  // namespace

ShellProgram ShellProgram::At(std::string path) {
    ShellProgram p;
    size_t slash = path.find_last_of('/');
    p.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    // Moved last, since the file name above is cut from `path`. "/usr/bin/app" gives "app"; a path
    // without a slash is its own file name.
    p.path = std::move(path);
    return p;
}

ShellProgram ShellProgram::Running() { return At(ProgramPath()); }

std::string ApplicationCommandKey(std::string_view programFileName) {
    return "Applications\\" + std::string(programFileName) + "\\shell\\open\\command";
}

// The extension comes with its dot: ".avi" and "app" give ".avi\OpenWithList\app".
std::string OpenWithKey(std::string_view extension, std::string_view programFileName) {
    return std::string(extension) + "\\OpenWithList\\" + std::string(programFileName);
}

// The quotes keep a path with spaces one argument, and "%1" is the place of the file to open:
// /opt/my app gives "/opt/my app" "%1".
std::string ApplicationCommandValue(std::string_view programPath) {
    return "\"" + std::string(programPath) + "\" \"%1\"";
}

ShellIntegration::ShellIntegration(ShellEnvironment env, ShellProgram program, const CCodecDataFile& codecs,
                                   Registry& registry, const CAppSettings& settings, MessageSink& messages)
    : env_(std::move(env)),
      program_(std::move(program)),
      registry_(registry),
      settings_(settings),
      messages_(messages) {
    for (std::string_view ext : codecs.FileNameExtensions()) extensions_.emplace_back(ext);
    // Uses the member, as the parameter `env` has been moved from. The types are looked up once
    // here, so glob lists that change later are not noticed.
    mimeTypes_ = MimeTypesForExtensions(extensions_, ReadMimeGlobLists(env_));
}

// Asked only before something is added; removals go ahead even after the registry has been
// cleared.
bool ShellIntegration::RegistryWritesBlocked() const { return settings_.bRegistryCleared != 0; }

// The file name becomes one level of the registry keys, so a name that is not valid there means no
// keys are written or deleted.
bool ShellIntegration::ProgramNamesAKey() const { return IsValidKeyName(program_.fileName); }

// All three folders must be known, even for a single item. DesktopFolder may run a helper program,
// so this is more than a test of strings.
bool ShellIntegration::ShellItemAvailable() const {
    return !ApplicationsFolder(env_).empty() && !MimeAppsListPath(env_).empty() && !DesktopFolder(env_).empty();
}

bool ShellIntegration::ShellItemExists(ShellItem item) const {
    switch (item) {
    case ShellItem::Desktop: {
        std::filesystem::path folder = DesktopFolder(env_);
        return !folder.empty() && IsFile(folder / kLauncherFileName);
    }
    case ShellItem::StartMenu: {
        std::filesystem::path folder = ApplicationsFolder(env_);
        return !folder.empty() && IsFile(folder / kLauncherFileName);
    }
    // The association decides, not the handler file, which may be there for "Open With" alone.
    case ShellItem::SendTo: {
        std::filesystem::path list = MimeAppsListPath(env_);
        if (list.empty()) return false;
        std::optional<std::string> text = ReadWholeFile(list, kMaxDesktopFileBytes);
        // A list that can't be read, or is over the size limit, counts as not naming the program.
        return text && NamesAssociation(*text, kHandlerFileName);
    }
    }
    return false;
}

void ShellIntegration::ShowSaveError() { ShowWarning(messages_, kShellSaveErrorCaption, kShellSaveErrorText); }

int ShellIntegration::WriteLauncher(const std::filesystem::path& folder, mode_t folderMode, mode_t fileMode) {
    // The text is made first, so that a failure here leaves no new folder behind.
    std::optional<std::string> text = DesktopEntryText(DesktopEntryKind::Launcher, program_.path, {});
    if (!text) return EINVAL;
    if (int error = MakeFolders(folder, folderMode); error != 0) return error;
    return ReplaceFile(folder / kLauncherFileName, *text, fileMode);
}

ShellResult ShellIntegration::CreateShellItem(ShellItem item) {
    std::filesystem::path folder;
    int error = 0;
    switch (item) {
    case ShellItem::Desktop:
        folder = DesktopFolder(env_);
        // An unknown folder is reported to the caller only; the warning below is for errors met
        // while writing.
        if (folder.empty()) return {ENOENT};
        error = WriteLauncher(folder, kDesktopFolderMode, kDesktopLauncherMode);
        break;
    case ShellItem::StartMenu:
        folder = ApplicationsFolder(env_);
        if (folder.empty()) return {ENOENT};
        error = WriteLauncher(folder, kBaseFolderMode, kEntryMode);
        break;
    case ShellItem::SendTo:
        if (ApplicationsFolder(env_).empty() || MimeAppsListPath(env_).empty()) return {ENOENT};
        error = AddSendTo();
        break;
    }
    if (error != 0) ShowSaveError();
    return {error};
}

// True only when this call took something away; an item that was not there gives false.
bool ShellIntegration::RemoveShellItem(ShellItem item) {
    std::filesystem::path folder;
    switch (item) {
    case ShellItem::Desktop: folder = DesktopFolder(env_); break;
    case ShellItem::StartMenu: folder = ApplicationsFolder(env_); break;
    case ShellItem::SendTo: return RemoveSendTo();
    }
    return !folder.empty() && ::unlink((folder / kLauncherFileName).c_str()) == 0;
}

ShellIntegration::HandlerState ShellIntegration::ReadHandler() const {
    std::filesystem::path folder = ApplicationsFolder(env_);
    if (folder.empty()) return HandlerState::Absent;
    std::optional<std::string> text = ReadWholeFile(folder / kHandlerFileName, kMaxDesktopFileBytes);
    // An entry that exists but can't be read, or is too large, counts as present without types, so
    // that RemoveSendTo still tries to delete it.
    if (!text) return IsFile(folder / kHandlerFileName) ? HandlerState::WithoutTypes : HandlerState::Absent;
    return EntryListsMimeTypes(*text) ? HandlerState::WithTypes : HandlerState::WithoutTypes;
}

// Brings the entry on disk to `state` and has the desktop's database updated only if something
// changed. Asking for a state that already holds is no error.
int ShellIntegration::WriteHandler(HandlerState state) {
    std::filesystem::path folder = ApplicationsFolder(env_);
    if (folder.empty()) return ENOENT;
    std::filesystem::path file = folder / kHandlerFileName;
    if (state == HandlerState::Absent) {
        // An entry that is already gone is a success, with nothing to update.
        if (::unlink(file.c_str()) != 0) return errno == ENOENT ? 0 : errno;
        UpdateDesktopDatabase();
        return 0;
    }
    // Without types the entry is still written in full, because mimeapps.list can name it only
    // while the file exists.
    std::optional<std::string> text =
        DesktopEntryText(DesktopEntryKind::Handler, program_.path,
                         state == HandlerState::WithTypes ? mimeTypes_ : std::vector<std::string>{});
    if (!text) return EINVAL;
    // Unchanged: nothing to write, and nothing for the desktop to update.
    if (std::optional<std::string> old = ReadWholeFile(file, kMaxDesktopFileBytes); old && *old == *text) return 0;
    if (int error = MakeFolders(folder, kBaseFolderMode); error != 0) return error;
    if (int error = ReplaceFile(file, *text, kEntryMode); error != 0) return error;
    // Comes after the write, since the tool builds its cache from the entries it finds in the
    // folder.
    UpdateDesktopDatabase();
    return 0;
}

int ShellIntegration::AddSendTo() {
    // Without a media type there is nothing to be offered for.
    if (mimeTypes_.empty()) return 0;
    // The hidden entry keeps the types it lists for "Open With".
    HandlerState handler = ReadHandler();
    // Written before the list, so that the list does not come to name an entry that could not be
    // created. An absent entry becomes one without types; an existing one is rewritten if its
    // text, such as the program's path, has changed.
    if (int error = WriteHandler(handler == HandlerState::WithTypes ? handler : HandlerState::WithoutTypes); error != 0)
        return error;
    std::filesystem::path list = WriteTarget(MimeAppsListPath(env_));
    std::optional<std::string> text = ReadWholeFile(list, kMaxDesktopFileBytes);
    if (!text) {
        // errno still belongs to the read, so no other call may come between. Only a missing list
        // starts out empty: after another error, going on would replace the user's list with one
        // holding just this program's entries.
        if (errno != ENOENT) return errno;
        text.emplace();
    }
    std::string updated = AddAssociations(*text, kHandlerFileName, mimeTypes_);
    // Each type already names the program, so the shared file is left alone.
    if (updated == *text) return 0;
    if (int error = MakeFolders(list.parent_path(), kBaseFolderMode); error != 0) return error;
    // The list is the user's, so its present permissions are kept; the default mode is for a new
    // file.
    return ReplaceFile(list, updated, ModeOf(list, kMimeAppsListMode));
}

bool ShellIntegration::RemoveSendTo() {
    std::filesystem::path list = MimeAppsListPath(env_);
    // Tested before the link is resolved, so an unknown folder ends here and the handler entry is
    // not looked at.
    if (list.empty()) return false;
    list = WriteTarget(list);
    bool removed = false;
    if (std::optional<std::string> text = ReadWholeFile(list, kMaxDesktopFileBytes);
        text && NamesAssociation(*text, kHandlerFileName)) {
        // The check above makes sure that there is an entry to take out, so a list that never
        // named the program is neither rewritten nor deleted.
        std::string updated = RemoveAssociations(*text, kHandlerFileName);
        // A file that held nothing but this program's associations goes.
        bool blank = updated.find_first_not_of(" \t\r\n") == std::string::npos;
        removed =
            blank ? ::unlink(list.c_str()) == 0 : ReplaceFile(list, updated, ModeOf(list, kMimeAppsListMode)) == 0;
    }
    // The hidden entry stays while "Open With" lists the types in it.
    if (ReadHandler() == HandlerState::WithoutTypes) (void)WriteHandler(HandlerState::Absent);
    // Tells about the list alone; whether the handler entry was deleted does not show in the
    // result.
    return removed;
}

// Handles the registry keys, then the handler entry. Adding while writes are blocked skips both; a
// program name that can't be a key skips only the registry part. Removal is never blocked, which
// lets the keys be cleaned up after clearing.
void ShellIntegration::RegisterOpenWithList(bool add) {
    if (add && RegistryWritesBlocked()) return;
    if (ProgramNamesAKey()) {
        RegistryBatch batch(registry_);
        for (const std::string& ext : extensions_) {
            std::string key = OpenWithKey(ext, program_.fileName);
            if (add) {
                (void)registry_.CreateKey(HKCR, key);
                continue;
            }
            // The parents are looked at only if this program's own key was deleted just now, so
            // extensions it was not registered for keep theirs, empty or not.
            if (!registry_.DeleteKey(HKCR, key).ok()) continue;
            // The parents this program's entry made go too when nothing else is in them.
            for (const std::string& parent : {ext + "\\OpenWithList", ext}) {
                RegKeyList keys = registry_.EnumKeys(HKCR, parent);
                RegValueList values = registry_.EnumValues(HKCR, parent);
                // Goes from the inside out, ".avi\OpenWithList" before ".avi". The first parent
                // that still has a subkey or value ends the climb, as the one above it can't be
                // empty either; one that can't be listed is treated as in use.
                if (!keys.ok() || !keys.names.empty() || !values.ok() || !values.values.empty()) break;
                (void)registry_.DeleteKey(HKCR, parent);
            }
        }
        (void)batch.Finish();
    }
    // "Send To" names the hidden entry: without "Open With" it stays, without the types.
    HandlerState target = add && !mimeTypes_.empty()           ? HandlerState::WithTypes
                          : ShellItemExists(ShellItem::SendTo) ? HandlerState::WithoutTypes
                                                               : HandlerState::Absent;
    (void)WriteHandler(target);
}

// Registering sets the key's unnamed default value to the quoted command line. Removing deletes
// the command key itself and leaves the levels above it.
void ShellIntegration::RegisterApplicationCommand(AppCommand mode) {
    if (!ProgramNamesAKey()) return;
    std::string key = ApplicationCommandKey(program_.fileName);
    if (mode == AppCommand::Register) {
        if (RegistryWritesBlocked()) return;
        (void)registry_.SetValue(HKCR, key, "", RegValue::Sz(ApplicationCommandValue(program_.path)));
    } else {
        (void)registry_.DeleteKey(HKCR, key);
    }
}

void ShellIntegration::UpdateDesktopDatabase() const {
    std::string tool = FindProgram("update-desktop-database", env_.searchPath);
    std::filesystem::path folder = ApplicationsFolder(env_);
    // The tool is optional: without it, or without a folder, the entries are still written and
    // only the update is skipped. Its result is ignored for the same reason.
    if (tool.empty() || folder.empty()) return;
    (void)RunProgram(tool, {tool, "-q", folder.string()}, env_.ForHelpers());
}

// With AllowOpenWith off, the "Open With" entries are not added, but existing ones are not removed
// here either. The application command is registered whichever way it is set, unless writes are
// blocked.
void RegisterAtStart(const CAppSettings& settings, ShellIntegration& shell) {
    if (settings.AllowOpenWith != 0) shell.RegisterOpenWithList(true);
    shell.RegisterApplicationCommand(AppCommand::Register);
}

}  // namespace zimra
