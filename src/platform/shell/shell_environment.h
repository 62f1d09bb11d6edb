// Where the desktop keeps what a user adds to it: the freedesktop base
// folders (applications, mimeapps.list, the MIME database) and the user's
// desktop folder, from the environment the program was started with.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/run_program.h"

namespace zimra {

struct ShellEnvironment {
    std::string home;           // the user's home folder; empty when unknown
    std::string xdgDataHome;    // XDG_DATA_HOME as set (empty when unset)
    std::string xdgConfigHome;  // XDG_CONFIG_HOME as set
    std::string xdgDataDirs;    // XDG_DATA_DIRS as set
    std::string searchPath;     // PATH, where the desktop's helper programs are found

    // The running process's environment.
    static ShellEnvironment FromProcess();

    // $XDG_DATA_HOME when it is an absolute path, else ~/.local/share;
    // empty when there is no home folder either.
    std::filesystem::path DataHome() const;
    // $XDG_CONFIG_HOME when absolute, else ~/.config; empty likewise.
    std::filesystem::path ConfigHome() const;
    // The absolute folders of $XDG_DATA_DIRS, or /usr/local/share and /usr/share.
    std::vector<std::filesystem::path> DataDirs() const;
    // The variables a helper program is given, so that it looks where this
    // environment says.
    EnvironmentOverrides ForHelpers() const;
};

// The folder of the user's desktop entries: DataHome()/applications.
std::filesystem::path ApplicationsFolder(const ShellEnvironment& env);
// The user's list of preferred and added applications: ConfigHome()/mimeapps.list.
std::filesystem::path MimeAppsListPath(const ShellEnvironment& env);
// The user's desktop folder as `xdg-user-dir DESKTOP` gives it where that
// program exists, else ~/Desktop; empty without a home folder. Nothing is
// created.
std::filesystem::path DesktopFolder(const ShellEnvironment& env);

}  // namespace zimra
