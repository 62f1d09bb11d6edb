// Runs the built console program (its path comes from ZIMRA_CLI, set by
// ctest) with its settings in a temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/temp_dir.h"

namespace zimra::test {

// The console program's path, or empty when the tests run without ctest.
std::string CliPath();

// The program's standard output read as JSON; a test failure (and null) when
// it is not valid JSON.
Json JsonOutput(const CommandResult& result);

// Links the codec registrations that the tests share into a fresh
// configuration folder (the XDG_CONFIG_HOME of one run), so that its first
// analysis does not register GStreamer's plugins again: the machine hive and
// the inventory copy, made once (under a lock) in `test-registration` beside
// the programs' folder of the build tree. The links are replaced, never
// written through, when a run changes the registrations. Nothing when the
// program's path is not known (ZIMRA_CLI).
void LinkSharedRegistration(const std::filesystem::path& configHome);

// Runs zimra-cli with its settings in `config`, extra environment settings
// ("NAME=value") and the arguments, with nothing on standard input.
CommandResult RunCliIn(const std::filesystem::path& config, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

class CliRunner {
public:
    // A fresh configuration folder, with the shared codec registrations.
    CliRunner();
    // Runs zimra-cli with the arguments, from `workDir` when given.
    CommandResult Run(const std::vector<std::string>& args, const std::string& workDir = "") const;
    // The shell command that runs zimra-cli with the arguments and this
    // runner's settings folder, for a test to add redirections to.
    std::string Line(const std::vector<std::string>& args) const;
    const TempDir& config() const { return config_; }

private:
    TempDir config_;
};

}  // namespace zimra::test
