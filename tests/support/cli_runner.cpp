#include "support/cli_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zimra::test {

std::string CliPath() {
    const char* p = std::getenv("ZIMRA_CLI");
    return p ? p : "";
}

Json JsonOutput(const CommandResult& result) {
    std::string error;
    std::optional<Json> j = ParseJson(result.out, &error);
    if (!j) ADD_FAILURE() << "not JSON: " << error << "\n" << result.out;
    return j.value_or(Json{});
}

CommandResult RunCliIn(const std::filesystem::path& config, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    std::string line = "env XDG_CONFIG_HOME=" + ShellQuote(config.string());
    for (const std::string& e : env) line += " " + ShellQuote(e);
    line += " " + ShellQuote(CliPath());
    for (const std::string& a : args) line += " " + ShellQuote(a);
    return RunCommand(line + " </dev/null");
}

std::string CliRunner::Line(const std::vector<std::string>& args) const {
    std::string line = "XDG_CONFIG_HOME=" + ShellQuote(config_.path().string()) + " " + ShellQuote(CliPath());
    for (const std::string& a : args) line += " " + ShellQuote(a);
    return line;
}

CommandResult CliRunner::Run(const std::vector<std::string>& args, const std::string& workDir) const {
    std::string line;
    if (!workDir.empty()) line += "cd " + ShellQuote(workDir) + " && ";
    return RunCommand(line + Line(args) + " </dev/null");
}

}  // namespace zimra::test
