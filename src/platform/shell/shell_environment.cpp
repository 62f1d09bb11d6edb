/*
 * Works out the user's desktop folders from a snapshot of environment variables. FromProcess takes
 * the snapshot, and the rest computes from its fields alone. An empty path means that there is no
 * such folder; it passes from BaseFolder through DataHome and ConfigHome to the functions built on
 * them, so callers must test for it. DesktopFolder is the one that may start a helper program.
 */
#include "platform/shell/shell_environment.h"

#include <cstdlib>

#include "platform/process.h"

namespace zimra {

namespace {

// getenv gives null for an unset variable, which a std::string must not be built from; unset and
// empty look the same afterwards.
std::string Variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// A relative value counts as unset: "data" with the home folder "/home/u" gives
// "/home/u/.local/share" for DataHome.
std::filesystem::path BaseFolder(const std::string& set, const std::string& home, const char* underHome) {
    if (IsAbsolute(set)) return set;
    if (IsAbsolute(home)) return std::filesystem::path(home) / underHome;
    return {};
}

}  // namespace

ShellEnvironment ShellEnvironment::FromProcess() {
    ShellEnvironment env;
    env.home = HomeFolder();
    env.xdgDataHome = Variable("XDG_DATA_HOME");
    env.xdgConfigHome = Variable("XDG_CONFIG_HOME");
    env.xdgDataDirs = Variable("XDG_DATA_DIRS");
    env.searchPath = Variable("PATH");
    return env;
}

std::filesystem::path ShellEnvironment::DataHome() const { return BaseFolder(xdgDataHome, home, ".local/share"); }

std::filesystem::path ShellEnvironment::ConfigHome() const { return BaseFolder(xdgConfigHome, home, ".config"); }

std::vector<std::filesystem::path> ShellEnvironment::DataDirs() const {
    std::vector<std::filesystem::path> out;
    std::string_view rest = xdgDataDirs;
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        // Empty and relative entries are dropped: "/a::b:/c" gives "/a" and "/c".
        if (IsAbsolute(folder)) out.emplace_back(folder);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    if (out.empty()) out = {"/usr/local/share", "/usr/share"};
    return out;
}

// Passes the folders as resolved here, not the raw variables, so a helper does not see a relative
// value that this program ignored.
EnvironmentOverrides ShellEnvironment::ForHelpers() const {
    EnvironmentOverrides out;
    if (!home.empty()) out.emplace_back("HOME", home);
    if (std::filesystem::path data = DataHome(); !data.empty()) out.emplace_back("XDG_DATA_HOME", data.string());
    if (std::filesystem::path config = ConfigHome(); !config.empty())
        out.emplace_back("XDG_CONFIG_HOME", config.string());
    return out;
}

std::filesystem::path ApplicationsFolder(const ShellEnvironment& env) {
    std::filesystem::path data = env.DataHome();
    // Appending to an empty path would give the relative "applications", a folder below the
    // current one.
    return data.empty() ? data : data / "applications";
}

std::filesystem::path MimeAppsListPath(const ShellEnvironment& env) {
    std::filesystem::path config = env.ConfigHome();
    return config.empty() ? config : config / "mimeapps.list";
}

std::filesystem::path DesktopFolder(const ShellEnvironment& env) {
    if (!IsAbsolute(env.home)) return {};
    std::string helper = FindProgram("xdg-user-dir", env.searchPath);
    if (!helper.empty()) {
        ProgramRun run = RunProgram(helper, {helper, "DESKTOP"}, env.ForHelpers());
        std::string& out = run.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        // One absolute path on one line; anything else is not an answer.
        if (run.ok() && IsAbsolute(out) && out.find('\n') == std::string::npos) return out;
    }
    // Also the answer when the helper fails or prints something unusable.
    return std::filesystem::path(env.home) / "Desktop";
}

}  // namespace zimra
