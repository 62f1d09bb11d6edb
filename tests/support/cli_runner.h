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

// Runs zimra-cli with its settings in `config`, extra environment settings
// ("NAME=value") and the arguments, with nothing on standard input.
CommandResult RunCliIn(const std::filesystem::path& config, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

class CliRunner {
public:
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
