/*
 * Looks up a helper program in a search path, and runs one as a child process with its standard
 * output caught through a pipe. RunProgram does no lookup itself and starts the path it is given.
 * It prepares the argument and environment arrays, spawns, drains the pipe and then waits for the
 * child.
 */
#include "platform/run_program.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zimra {

std::string FindProgram(std::string_view name, std::string_view searchPath) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    while (true) {
        size_t colon = searchPath.find(':');
        std::string_view folder = searchPath.substr(0, colon);
        // An empty entry would mean the working directory: never searched.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate = std::string(folder) + "/" + std::string(name);
            struct stat st {};
            // Directories usually carry execute permission too, so the regular file test is needed
            // beside access.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) return {};
        // With "/usr/bin:bin:/bin" the search tries /usr/bin, skips the relative "bin", then tries
        // /bin.
        searchPath.remove_prefix(colon + 1);
    }
}

namespace {

// The process's environment with the overrides in place of their variables.
std::vector<std::string> ChildEnvironment(const EnvironmentOverrides& overrides) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [n, v] : overrides) replaced = replaced || n == name;
        // Dropping the inherited entry leaves the child no second definition of an overridden
        // name.
        if (!replaced) out.emplace_back(entry);
    }
    for (const auto& [n, v] : overrides) out.emplace_back(n).append("=").append(v);
    return out;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged until the
// spawn call returns.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const EnvironmentOverrides& environment, size_t maxOutput) {
    ProgramRun run;
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy made as descriptor 1
    // doesn't inherit the flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    // A list that isn't empty is the whole argv, so its first element must already be argument 0.
    std::vector<std::string> argTexts = args.empty() ? std::vector<std::string>{program} : args;
    std::vector<std::string> envTexts = ChildEnvironment(environment);
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    char buf[4096];
    // End of file comes only when no write end is left open, which is why the parent closed its
    // own after spawning.
    for (;;) {
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // The output never exceeds maxOutput, so this can't wrap. With 65000 of 65536 bytes held,
        // a read of 4096 adds 536; after that room is 0, but reading goes on so the child doesn't
        // block on a full pipe.
        size_t room = maxOutput - run.output.size();
        run.output.append(buf, std::min(room, static_cast<size_t>(n)));
    }
    ::close(pipeFds[0]);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) return run;
    }
    if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    return run;
}

}  // namespace zimra
