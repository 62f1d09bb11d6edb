#include "support/cli_runner.h"

#include <cstdlib>

namespace zimra::test {

std::string CliPath() {
    const char* p = std::getenv("ZIMRA_CLI");
    return p ? p : "";
}

CommandResult CliRunner::Run(const std::vector<std::string>& args, const std::string& workDir) const {
    std::string line;
    if (!workDir.empty()) line += "cd " + ShellQuote(workDir) + " && ";
    line += "XDG_CONFIG_HOME=" + ShellQuote(config_.path().string()) + " " + ShellQuote(CliPath());
    for (const std::string& a : args) line += " " + ShellQuote(a);
    return RunCommand(line + " </dev/null");
}

}  // namespace zimra::test
