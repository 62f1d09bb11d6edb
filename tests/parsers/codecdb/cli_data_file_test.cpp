// The console program needs the data file: without one it reports the error
// and the fatal message on standard error and ends with status 3.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "parsers/codecdb/data_file_builder.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;
using test::TempDir;

constexpr const char* kFatalLine = "Fatal Error: Error processing codec data base file.";

// The program and its input live in two separate folders, so a test chooses which search place
// holds the data file by the folder it writes to.
class CliDataFile : public ::testing::Test {
protected:
    void SetUp() override {
        const char* cli = std::getenv("ZIMRA_CLI");
        // A skip in SetUp also keeps the test body from running, so DataFile can read the variable
        // again without a null check.
        if (!cli) GTEST_SKIP() << "ZIMRA_CLI is not set (run through ctest)";
        // The program alone in a folder of its own: its directory has no data file.
        program = programDir.path() / "zimra-cli";
        fs::copy_file(cli, program);
        input = work.Write("empty.bin", std::string());
    }
    // The shell enters the work folder first, which makes it the program's working directory,
    // while the program's own directory stays programDir. With "&&" a failed cd would give its
    // status instead of the program's.
    test::CommandResult Run() const {
        return test::RunCommand("cd " + ShellQuote(work.path().string()) + " && " + ShellQuote(program.string()) + " " +
                                ShellQuote(input));
    }
    // The build puts the data file beside the programs.
    static std::string DataFile() {
        return (fs::path(std::getenv("ZIMRA_CLI")).parent_path() / "Zimra25.dat").string();
    }
    TempDir programDir, work;
    fs::path program;
    std::string input;
};

TEST_F(CliDataFile, MissingFileEndsWithStatus3) {
    test::CommandResult r = Run();
    EXPECT_EQ(r.status, 3);
    // The caption, a colon and the text share one line, and the line break after the file name
    // comes out as a blank. The search is for a part of the output because the system's error text
    // follows.
    std::string expected = "Load Data: Error opening Data file " + programDir.path().string() +
                           "/Zimra25.dat: This file must be available in the current working dir or the .exe dir.";
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(kFatalLine), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing is analysed";
}

TEST_F(CliDataFile, ParseErrorGivesOnlyTheFatalMessage) {
    test::DataFileSections s;
    // This row has two TABs where three are needed to separate four columns.
    s.video += "MP42\tonly two TABs\t\r\n";
    work.Write("Zimra25.dat", s.Text());
    test::CommandResult r = Run();
    EXPECT_EQ(r.status, 3);
    // Comparing the whole of standard error also proves that no "Load Data" line came before the
    // fatal one.
    EXPECT_EQ(r.err, std::string(kFatalLine) + "\n");
}

TEST_F(CliDataFile, EmptyFileIsInvalid) {
    work.Write("Zimra25.dat", std::string());
    test::CommandResult r = Run();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "Load Data: Invalid Data file: Zimra25.dat\n" + std::string(kFatalLine) + "\n");
}

TEST_F(CliDataFile, StartsWithTheShippedFileBesideIt) {
    fs::copy_file(DataFile(), programDir.path() / "Zimra25.dat");
    test::CommandResult r = Run();
    EXPECT_EQ(r.status, 0) << r.err;
    // Standard error is searched for the two captions and need not be empty.
    EXPECT_EQ(r.err.find("Load Data"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Fatal Error"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(input), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zimra
