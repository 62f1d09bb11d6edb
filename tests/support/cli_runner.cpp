/*
 * Runs the program named by ZIMRA_CLI through shell commands, with XDG_CONFIG_HOME set to a chosen
 * folder, and reads its output as JSON. Constructing a CliRunner first links shared registration
 * files into its temporary folder; Run then wraps the text from Line. RunCliIn builds a similar
 * command for a folder the caller owns and adds no links itself.
 */
#include "support/cli_runner.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace zimra::test {

std::string CliPath() {
    const char* p = std::getenv("ZIMRA_CLI");
    return p ? p : "";
}

Json JsonOutput(const CommandResult& result) {
    std::string error;
    std::optional<Json> j = ParseJson(result.out, &error);
    // ADD_FAILURE is not fatal, so the test goes on with a null Json that can still be indexed.
    if (!j) ADD_FAILURE() << "not JSON: " << error << "\n" << result.out;
    return j.value_or(Json{});
}

namespace {

// Whether `file` is missing or older than `than`.
bool OlderThan(const std::filesystem::path& file, const std::filesystem::path& than) {
    std::error_code a, b;
    const auto made = std::filesystem::last_write_time(file, a);
    const auto program = std::filesystem::last_write_time(than, b);
    // An unreadable `file` counts as old. When only `than` cannot be read the answer is false.
    return a || (!b && made < program);
}

}  // namespace

void LinkSharedRegistration(const std::filesystem::path& configHome) {
    if (CliPath().empty()) return;
    // Beside the programs' folder in the build tree.
    const std::filesystem::path home =
        std::filesystem::path(CliPath()).parent_path().parent_path() / "test-registration";
    const std::filesystem::path hive = home / "zimra" / "machine.reg";
    const std::filesystem::path copy = home / "zimra" / "inventory.cache";
    const std::filesystem::path codecs = std::filesystem::path(CliPath()).parent_path() / "zimra-cli-codecs";
    const std::filesystem::path prepared = home / "prepared";
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    // Test processes running at once queue on this lock; a later one finds the files in place and
    // skips the work. O_CLOEXEC keeps the descriptor out of the programs started below.
    const int lock = ::open((home / "prepare.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return;
    if (::flock(lock, LOCK_EX) == 0) {
        // Made again for a program built since.
        if (!std::filesystem::exists(hive) || !std::filesystem::exists(copy) || OlderThan(prepared, codecs)) {
            (void)RunCommand("XDG_CONFIG_HOME=" + ShellQuote(home.string()) + " " + ShellQuote(CliPath()) +
                             " --codecs >/dev/null 2>&1 </dev/null");
            // Truncating renews the write time, which OlderThan compares with the codecs program
            // on the next call.
            std::ofstream(prepared, std::ios::trunc) << "";
        }
    }
    ::close(lock);
    const std::filesystem::path own = configHome / "zimra";
    std::filesystem::create_directories(own, ec);
    // A name already taken in `own` only sets `ec`, so calling twice for one folder does not
    // throw.
    for (const std::filesystem::path& f : {hive, copy})
        if (std::filesystem::exists(f)) std::filesystem::create_symlink(f, own / f.filename(), ec);
}

CliRunner::CliRunner() { LinkSharedRegistration(config_.path()); }

CommandResult RunCliIn(const std::filesystem::path& config, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    // `env` is needed because the shell takes no fully quoted NAME=value word as a setting.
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
    // With && the program does not start when the folder cannot be entered.
    if (!workDir.empty()) line += "cd " + ShellQuote(workDir) + " && ";
    return RunCommand(line + Line(args) + " </dev/null");
}

}  // namespace zimra::test
