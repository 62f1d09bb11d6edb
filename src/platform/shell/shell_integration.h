// The program's place in the desktop: a launcher on the desktop and one in
// the applications menu, an entry in the file managers' "Open With" choices
// for the media files of the codec data file's extensions, and the program's
// "Open With" and application command keys in the registry.
//
// Each item owns its own files, so that switching one off leaves the others
// working and takes away exactly what it added:
// - desktop shortcut: zimra.desktop in the user's desktop folder;
// - menu item: zimra.desktop in $XDG_DATA_HOME/applications;
// - "Send To": the hidden entry zimra-open-with.desktop, named for each media
//   type in the "Added Associations" of $XDG_CONFIG_HOME/mimeapps.list;
// - "Open With": the MimeType line of that hidden entry, and the registry
//   keys .ext\OpenWithList\<program file>.
// The hidden entry exists while "Send To" or "Open With" is on, and lists
// the types while "Open With" is on.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/shell_environment.h"

namespace zimra {

class CAppSettings;
class CCodecDataFile;
class MessageSink;
class Registry;

enum class ShellItem { Desktop, StartMenu, SendTo };
enum class AppCommand { Register, Remove };

inline constexpr std::string_view kLauncherFileName = "zimra.desktop";
inline constexpr std::string_view kHandlerFileName = "zimra-open-with.desktop";
inline constexpr std::string_view kShellSaveErrorCaption = "Error";
inline constexpr std::string_view kShellSaveErrorText = "IPersistFile->Save() Error";

// The running program as the shell items name it.
struct ShellProgram {
    std::string path;      // its full path
    std::string fileName;  // its file name, the last part of the path
    static ShellProgram At(std::string path);
    // The running program.
    static ShellProgram Running();
};

// The registry key of the application command of `programFileName`.
std::string ApplicationCommandKey(std::string_view programFileName);
// The registry key of one extension's "Open With" entry.
std::string OpenWithKey(std::string_view extension, std::string_view programFileName);
// The application command's value: the quoted program path and "%1" quoted.
std::string ApplicationCommandValue(std::string_view programPath);

struct [[nodiscard]] ShellResult {
    int error = 0;  // 0, or the errno of what failed
    bool ok() const { return error == 0; }
};

class ShellIntegration {
public:
    // The extensions are the codec data file's; the MIME types they stand for
    // are looked up now. `settings` tells whether the registry entries have
    // been cleared for this run: after that nothing is added to the
    // registry or to "Open With" any more, only taken away. Every reference
    // must outlive this object.
    ShellIntegration(ShellEnvironment env, ShellProgram program, const CCodecDataFile& codecs, Registry& registry,
                     const CAppSettings& settings, MessageSink& messages);

    // True when the user's desktop and applications folders are known.
    bool ShellItemAvailable() const;
    // True when the item's files are in place; creates nothing.
    bool ShellItemExists(ShellItem item) const;
    // Writes the item's files, creating their folders when missing. A file
    // that cannot be written shows "IPersistFile->Save() Error".
    ShellResult CreateShellItem(ShellItem item);
    // Takes the item's files away; true when there was something to remove
    // and it was removed.
    bool RemoveShellItem(ShellItem item);
    // Adds (or removes) the program to the "Open With" choices of every
    // extension's media types and its registry keys; failures are silent.
    void RegisterOpenWithList(bool add);
    // Sets or deletes the application command key; failures are silent.
    void RegisterApplicationCommand(AppCommand mode);

    const std::vector<std::string>& Extensions() const { return extensions_; }
    // The MIME types of the extensions, in their order.
    const std::vector<std::string>& MimeTypes() const { return mimeTypes_; }
    const ShellProgram& Program() const { return program_; }

private:
    bool RegistryWritesBlocked() const;
    bool ProgramNamesAKey() const;
    // The hidden entry's state: absent, present without types, with types.
    enum class HandlerState { Absent, WithoutTypes, WithTypes };
    HandlerState ReadHandler() const;
    // Brings the hidden entry to `state`; 0 or an errno. Runs the desktop
    // database update when the entry changed.
    int WriteHandler(HandlerState state);
    int WriteLauncher(const std::filesystem::path& folder, mode_t folderMode, mode_t fileMode);
    int AddSendTo();
    bool RemoveSendTo();
    void UpdateDesktopDatabase() const;
    void ShowSaveError();

    ShellEnvironment env_;
    ShellProgram program_;
    std::vector<std::string> extensions_;
    std::vector<std::string> mimeTypes_;
    Registry& registry_;
    const CAppSettings& settings_;
    MessageSink& messages_;
};

// At start-up, once the codec data file is loaded: the "Open With" entries
// when AllowOpenWith is on, then the application command whatever it says.
void RegisterAtStart(const CAppSettings& settings, ShellIntegration& shell);

}  // namespace zimra
