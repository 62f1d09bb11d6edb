/*
 * Carries out the plugin registration in a child process. The step asks first whether the registry
 * needs it, and only then starts the program, waits for it and turns its end into a
 * RegistrationResult. The loader's options and progress callback are not used, so progress shows
 * only on the shared standard error.
 */
#include "app/cli/registration_program.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/media/plugin_book.h"

extern char** environ;

namespace zimra {

namespace {

// Runs the program with --register: standard input and output on /dev/null,
// standard error shared (its progress and its messages). The exit status, or
// -1 with `error` set.
int RunRegistration(const std::string& program, std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The argument array needs writable characters, hence these copies, which must live until the
    // spawn call returns.
    std::string arg0 = program, arg1 = "--register";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not read here.
    if (spawned != 0) {
        error = "cannot start " + program + ": " + std::strerror(spawned);
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child still runs; waiting again also collects
        // its exit status.
        if (errno != EINTR) {
            error = std::string("cannot wait for the registration: ") + std::strerror(errno);
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    error = program + " ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return -1;
}

}  // namespace

RegistrationStep RegistrationByProgram(std::string program) {
    // The step owns its copy of the path, so it can outlive the caller's string.
    return [program = std::move(program)](Registry& registry, const media::RegistrarOptions&,
                                          const media::RegistrarProgress&) {
        media::RegistrationResult result;
        if (!media::RegistrationNeeded(registry)) return result;
        result.ran = true;
        std::string error;
        const int status = RunRegistration(program, error);
        if (status != 0) {
            result.ok = false;
            // A positive status leaves `error` empty, so the text is made here; for -1
            // RunRegistration has filled it.
            result.error = status > 0 ? program + " --register ended with status " + std::to_string(status) : error;
        }
        return result;
    };
}

}  // namespace zimra
