// Running a helper program of the desktop (xdg-user-dir, update-desktop-database):
// found in a search path, started without a shell, its output read back.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zimra {

// The full path of the executable file `name` in a colon-separated list of
// folders (as PATH holds it); empty when none of them has it.
std::string FindProgram(std::string_view name, std::string_view searchPath);

struct [[nodiscard]] ProgramRun {
    int status = -1;     // the exit status; -1 when it could not start or did not exit normally
    std::string output;  // what it wrote to standard output, up to the limit
    bool ok() const { return status == 0; }
};

// Variables set for the child on top of the process's own environment.
using EnvironmentOverrides = std::vector<std::pair<std::string, std::string>>;

// Runs `program` with `args` (argument 0 is the program's path), standard
// input from /dev/null, standard error discarded, and standard output read
// back up to `maxOutput` bytes (the rest is read and dropped). Waits for it
// to end.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const EnvironmentOverrides& environment, size_t maxOutput = 65536);

}  // namespace zimra
