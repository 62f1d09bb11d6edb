// The console program's export options, and batches run through it.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/cli/export_options.h"
#include "app/cli/options.h"
#include "core/result_fields.h"
#include "session/export/export_engine.h"
#include "session/file_queue.h"
#include "session/settings.h"
#include "support/cli_runner.h"
#include "support/json.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using test::CliRunner;
using test::Json;
using test::TempDir;

// The bytes are copied unchanged, so a "\r\n" stays two characters and the tests can check the
// exact line ends an export wrote.
std::string ReadText(const fs::path& path) {
    std::vector<uint8_t> b = test::ReadFileBytes(path.string());
    return std::string(b.begin(), b.end());
}

// Gives one part more than there are separators: "a\r\nb\r\n" split at "\r\n" becomes "a", "b" and
// "". The row counts in the tests below rely on that last empty part. The separator must not be
// empty, because an empty one is found at the start position again and again and the loop would
// not end.
std::vector<std::string> Split(const std::string& text, const std::string& sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t p; (p = text.find(sep, start)) != std::string::npos; start = p + sep.size())
        parts.push_back(text.substr(start, p - start));
    parts.push_back(text.substr(start));
    return parts;
}

// One command line and the settings it must lead to. The four numbers stand for ExportEnabled,
// ExportFormatSrc, ExportMode and ExportOverwriteOk, in that order. Rows are filled by position,
// so changing the order of the members changes the meaning of the table without a compile error.
struct OptionCase {
    std::vector<std::string> args;
    int enabled, format, mode, overwrite;
    std::string path, file, formatFile;
};

TEST(CliExportOptions, SetTheExportValuesForTheRun) {
    CAppSettings stored;
    // Taken from untouched settings, so the rows that name no format file check that the default
    // name is left as it was.
    const std::string fmtName = stored.ExportNameOfFileForFormat;
    // The rows also fix what is implied: --export-path alone selects mode 2 and --export-file
    // alone mode 3, and an export option switches exporting on, while --save-settings does not. A
    // format that is neither spreadsheet nor nfo is taken as a format file (2). When both
    // overwrite options are given the later one counts, and after "--" the argument "-x" is a file
    // name.
    const std::vector<OptionCase> cases = {
        {{"f.avi"}, 0, 0, 1, 0, "", "", fmtName},
        {{"-x", "f.avi"}, 1, 0, 1, 0, "", "", fmtName},
        {{"-X", "f.avi"}, 1, 0, 1, 0, "", "", fmtName},
        {{"--export-format", "nfo", "f.avi"}, 1, 1, 1, 0, "", "", fmtName},
        {{"--export-format=spreadsheet", "f.avi"}, 1, 0, 1, 0, "", "", fmtName},
        {{"--export-format", "/fmt/row.txt", "f.avi"}, 1, 2, 1, 0, "", "", "/fmt/row.txt"},
        {{"--export-mode", "folder", "--export-path", "/out", "f.avi"}, 1, 0, 2, 0, "/out", "", fmtName},
        {{"--export-path", "/out", "f.avi"}, 1, 0, 2, 0, "/out", "", fmtName},
        {{"--export-file=/o/all.txt", "f.avi"}, 1, 0, 3, 0, "", "/o/all.txt", fmtName},
        {{"--export-mode", "beside", "--overwrite", "f.avi"}, 1, 0, 1, 1, "", "", fmtName},
        {{"--overwrite", "--no-overwrite", "f.avi"}, 1, 0, 1, 0, "", "", fmtName},
        {{"--export-stdout", "f.avi"}, 1, 0, 1, 0, "", "", fmtName},
        {{"--save-settings", "f.avi"}, 0, 0, 1, 0, "", "", fmtName},
        {{"--", "-x"}, 0, 0, 1, 0, "", "", fmtName},
    };
    for (const OptionCase& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        CliOptions o = ParseCliOptions(c.args);
        ASSERT_EQ(o.error, "") << line;
        // New settings for each row, so that a value set by one command line cannot make the next
        // row pass.
        CAppSettings s;
        ApplyExportOptions(o.exportOptions, s);
        EXPECT_EQ(s.ExportEnabled, c.enabled) << line;
        EXPECT_EQ(s.ExportFormatSrc, c.format) << line;
        EXPECT_EQ(s.ExportMode, c.mode) << line;
        EXPECT_EQ(s.ExportOverwriteOk, c.overwrite) << line;
        EXPECT_EQ(s.ExportPath, c.path) << line;
        EXPECT_EQ(s.ExportFile, c.file) << line;
        EXPECT_EQ(s.ExportNameOfFileForFormat, c.formatFile) << line;
    }
}

// The comparison is between strings, so the path must be made absolute and its ".." folded away:
// "out/../rows" has to come out as the working directory plus "rows". No folder "out" is created
// for this.
TEST(CliExportOptions, RelativePathsAreTakenFromTheWorkingDirectory) {
    CliOptions o = ParseCliOptions({"--export-path", "out/../rows", "--export-format", "fmt.txt", "f.avi"});
    ASSERT_EQ(o.error, "");
    CAppSettings s;
    ApplyExportOptions(o.exportOptions, s);
    EXPECT_EQ(s.ExportPath, (fs::current_path() / "rows").string());
    EXPECT_EQ(s.ExportNameOfFileForFormat, (fs::current_path() / "fmt.txt").string());
}

// The path has 306 characters (1 + 300 + 5) and must reach the settings without being cut, also
// when the run is asked to save them.
TEST(CliExportOptions, SavedPathsAreTakenWhole) {
    const std::string longPath = "/" + std::string(300, 'p') + "/rows";
    CliOptions o = ParseCliOptions({"--save-settings", "--export-path", longPath, "f.avi"});
    ASSERT_EQ(o.error, "");
    CAppSettings s;
    ApplyExportOptions(o.exportOptions, s);
    EXPECT_EQ(s.ExportPath, longPath);
}

// Each message is searched for inside the error, so the parser may put more text around it. Among
// the cases are pairs of options that are valid alone but contradict each other, such as append
// mode with a folder.
TEST(CliExportOptions, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--export-mode", "sideways", "f.avi"}, "--export-mode must be beside, folder or append"},
        {{"f.avi", "--export-mode"}, "--export-mode needs a value"},
        {{"--export-format=", "f.avi"}, "--export-format needs spreadsheet, nfo or a format file"},
        {{"--export-file", "", "f.avi"}, "--export-file needs a file name"},
        {{"--json", "--export-stdout", "f.avi"}, "--json and --export-stdout both write to standard output"},
        {{"--export-mode", "append", "--export-path", "/out", "f.avi"}, "append mode writes to --export-file"},
        {{"--export-mode", "folder", "--export-file", "/o.txt", "f.avi"}, "folder mode writes into --export-path"},
        {{"-x"}, "no files given"},
    };
    for (const auto& c : cases) {
        CliOptions o = ParseCliOptions(c.args);
        EXPECT_NE(o.error.find(c.message), std::string::npos) << c.message << " / " << o.error;
    }
}

// Follows the order a run needs: hold back the names the options set, load the settings through
// the wrapping store, then apply the options. Saving then goes through the same wrapper, which
// passes on ExportEnabled but not the held names.
TEST(CliExportOptions, WithoutSaveTheRunsValuesAreNotStored) {
    CliOptions o = ParseCliOptions({"--export-mode", "folder", "--export-path", "/out", "--overwrite", "f.avi"});
    ASSERT_EQ(o.error, "");
    MemoryProfileStore saved;
    // A value stored beforehand shows the difference between a write that was held back and one
    // that replaced it: "/kept" must survive although the run used "/out".
    ASSERT_TRUE(saved.WriteString("ExportPath", "/kept"));
    RunProfileStore store(saved);
    // Moving the names out is fine here, because the returned list is a temporary that lives until
    // the loop ends and nobody reads it afterwards.
    for (std::string& name : ExportValueNames(o.exportOptions)) store.HoldBack(std::move(name));
    CAppSettings s;
    s.LoadSettings(store, "/prog/");
    ApplyExportOptions(o.exportOptions, s);
    // A failed export saves the settings with exporting switched off.
    s.ExportEnabled = 0;
    ASSERT_TRUE(s.SaveSettings(true));
    EXPECT_EQ(saved.GetString("ExportPath"), "/kept");
    // No value at all is expected, not a default: the held names must not appear in the underlying
    // store.
    EXPECT_EQ(saved.GetInt("ExportMode"), std::nullopt);
    EXPECT_EQ(saved.GetInt("ExportOverwriteOk"), std::nullopt);
    EXPECT_EQ(saved.GetInt("ExportEnabled"), 0u);
}

// Looks at the usage text directly, without starting the program, so it also runs where the
// fixture below skips. The fixture's test of the same name then compares the program's output with
// this text.
TEST(CliExportOptions, HelpListsEveryOption) {
    std::string usage = CliUsage();
    for (const char* option : {"--json", "--help", "-x ", "--export-format spreadsheet|nfo|FILE",
                               "--export-mode beside|folder|append", "--export-path DIR", "--export-file FILE",
                               "--overwrite", "--no-overwrite", "--export-stdout", "--save-settings"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// Runs the real console program. GoogleTest builds a new fixture object for each test, so every
// test starts with its own runner and temporary folder.
class CliExport : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip inside SetUp keeps the test body from running, so the tests can use the runner
        // without checking the path themselves.
        if (test::CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
    }
    Json ParseOut(const test::CommandResult& r) { return test::JsonOutput(r); }
    // The runner's configuration folder stays the same through one test. A later Run therefore
    // sees the settings an earlier one saved, which the tests on saved values depend on.
    CliRunner cli;
    TempDir dir;
};

TEST_F(CliExport, HelpListsEveryOption) {
    test::CommandResult r = cli.Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, CliUsage());
}

TEST_F(CliExport, RunOptionWithOnePathExportsIt) {
    // The PNG signature alone, 8 bytes, is enough for the type to be recognised. It is also where
    // the "8" in the size cell of the expected row comes from.
    std::string media = dir.Write("clip.png", "\x89PNG\r\n\x1a\n"sv);
    test::CommandResult r = cli.Run({"-x", media});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string row = ReadText(dir.path() / "clip.txt");
    EXPECT_TRUE(row.starts_with("clip.png\t" + media + "\t8\tPNG image (.PNG)\t")) << row;
    EXPECT_TRUE(row.ends_with("\t\r\n"));
}

TEST_F(CliExport, WithoutAnExportOptionNothingIsExported) {
    std::string media = dir.Write("clip.png", "\x89PNG\r\n\x1a\n"sv);
    test::CommandResult r = cli.Run({media});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "clip.txt"));
}

TEST_F(CliExport, CustomFormatToStandardOutput) {
    // The "\\n" at the end puts a backslash and an n into the format file, and the exporter turns
    // these into a line end. The first line starts with "#" and leaves no trace in the output.
    std::string format = dir.Write("format.txt", "# one line per file\n%FILE_NAME% is %CONT_BASETYPE%\\n"sv);
    std::string a = dir.Write("a.png", "\x89PNG\r\n\x1a\n"sv);
    // The sv suffix matters here: the data contains zero bytes, and the view keeps all 8 of them,
    // while a plain C string would end after the fifth.
    std::string b = dir.Write("b.zip", "PK\x03\x04\x14\0\0\0"sv);
    test::CommandResult r = cli.Run({"--export-format", format, "--export-stdout", a, b});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a.png is PNG image (.PNG)\nb.zip is ZIP file (.ZIP)\n");
}

TEST_F(CliExport, FailedExportSwitchesExportingOff) {
    std::string a = dir.Write("a.png", "\x89PNG\r\n\x1a\n"sv);
    std::string b = dir.Write("b.png", "\x89PNG\r\n\x1a\n"sv);
    // Puts a file where the export of a.png has to go, so that the first of the two exports fails
    // with "File exists".
    dir.Write("a.txt", "an earlier export"sv);
    test::CommandResult r = cli.Run({"--export-mode", "beside", "--no-overwrite", a, b});
    EXPECT_EQ(r.status, 4);
    std::string target = (dir.path() / "a.txt").string();
    // On the console the reason follows the path on the same line, although the engine's own
    // message has an empty line between them.
    EXPECT_NE(r.err.find("Export Error: Error writing to export file " + target + ": File exists"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("FYI: Export mode is now set back to \"Disabled\"."), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(target), "an earlier export");
    // Nothing stood in the way of b.txt. It is missing because the failure on the first file
    // switched exporting off for the rest of the run.
    EXPECT_FALSE(fs::exists(dir.path() / "b.txt"));
}

TEST_F(CliExport, RefusesToExportOntoTheAnalysedFile) {
    const std::string content = "notes that happen to be analysed";
    std::string notes = dir.Write("notes.txt", content);
    // Beside mode changes the extension to .txt, so for notes.txt the export file would be the
    // input itself. --overwrite must not lift this protection.
    test::CommandResult r = cli.Run({"--export-mode", "beside", "--overwrite", notes});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find(std::string(kReasonIsMediaFile)), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(notes), content);
}

TEST_F(CliExport, ANameOfDotsIsExportedBesideItself) {
    for (const char* name : {"..wav", "...wav"}) {
        std::string media = dir.Write(name, "\x89PNG\r\n\x1a\n"sv);
        test::CommandResult r = cli.Run({"--export-mode", "beside", media});
        EXPECT_EQ(r.status, 0) << name << r.err;
        // Replaces the last three characters: "..wav" gives "..txt" and "...wav" gives "...txt".
        // The leading dots belong to the name and must be kept.
        std::string txt = std::string(name, std::strlen(name) - 3) + "txt";
        EXPECT_TRUE(ReadText(dir.path() / txt).starts_with(std::string(name) + "\t")) << txt;
    }
}

TEST_F(CliExport, AppendingNeverWritesIntoAFileOfALaterLoad) {
    // A full first load, then the export file itself as a media file.
    std::string victim = dir.Write("victim.avi", "RIFF media bytes"sv);
    std::string names;
    // Fills one complete load of the queue. The name added after the loop is number
    // kMaxQueuedFiles + 1 and so belongs to a later load, which the queue does not hold while the
    // first files are exported.
    for (int i = 0; i < kMaxQueuedFiles; ++i)
        names += dir.Write("f" + std::to_string(i) + ".png", "\x89PNG\r\n\x1a\n"sv) + "\n";
    // The "/./" makes this spelling differ from the one given to --export-file, so comparing path
    // strings would not reveal that both are the same file.
    names += dir.path().string() + "/./victim.avi\n";
    std::string list = dir.Write("list.txt", names);
    test::CommandResult fromFile = cli.Run({"--json", "--export-file", victim, "--files-from", list});
    // The same list through a pipe, which is read only once.
    test::CommandResult fromPipe = test::RunCommand("cat " + test::ShellQuote(list) + " | " +
                                                    cli.Line({"--json", "--export-file", victim, "--files-from", "-"}));
    // Both ways of reading the list must end alike: the export is refused, the victim keeps its
    // bytes, and the analysis goes on to the last file, since a failed export stops exporting and
    // not the batch.
    for (const test::CommandResult* r : {&fromFile, &fromPipe}) {
        EXPECT_EQ(r->status, 4) << r->err;
        EXPECT_NE(r->err.find(std::string(kReasonIsQueuedFile)), std::string::npos) << r->err;
        EXPECT_EQ(ReadText(victim), "RIFF media bytes");
        // Every file was still analysed.
        Json j = ParseOut(*r);
        // An ASSERT, because the next line reads the last element and would have nothing to read
        // if reports were missing.
        ASSERT_EQ(j.array.size(), static_cast<size_t>(kMaxQueuedFiles + 1));
        EXPECT_EQ(j[kMaxQueuedFiles]["path"].Str(), dir.path().string() + "/./victim.avi");
    }

    // With another export file every file is exported, the piped list read
    // to its end.
    std::string all = (dir.path() / "all.txt").string();
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // written and the file closed before the program opens it.
    std::ofstream(all) << "earlier\r\n";
    test::CommandResult ok = test::RunCommand("cat " + test::ShellQuote(list) + " | " +
                                              cli.Line({"--export-file", all, "--files-from", "-"}));
    EXPECT_EQ(ok.status, 0) << ok.err;
    std::vector<std::string> rows = Split(ReadText(all), "\r\n");
    ASSERT_EQ(rows.size(), static_cast<size_t>(kMaxQueuedFiles + 3));  // earlier, the files, ""
    EXPECT_TRUE(rows[1].starts_with("f0.png\t")) << rows[1];
    // The earlier line is row 0 and f0.png row 1, so the last numbered file is row kMaxQueuedFiles
    // and the victim, here an ordinary input, comes right after it.
    EXPECT_TRUE(rows[kMaxQueuedFiles + 1].starts_with("victim.avi\t")) << rows[kMaxQueuedFiles + 1];
}

// Two processes append 200 rows each to one file at the same time. Neither may fail because the
// other has the file locked, and no row may be lost, doubled or broken by a row of the other.
TEST_F(CliExport, TwoRunsAppendingToOneFileKeepEveryRow) {
    const int perRun = 200;
    std::string names[2];
    for (int run = 0; run < 2; ++run)
        for (int i = 0; i < perRun; ++i)
            names[run] +=
                dir.Write("r" + std::to_string(run) + "-" + std::to_string(i) + ".png", "\x89PNG\r\n\x1a\n"sv) + "\n";
    std::string lists[2] = {dir.Write("a.list", names[0]), dir.Write("b.list", names[1])};
    std::string all = (dir.path() / "all.txt").string();
    // The file must exist before the shell commands start, and it is empty so that it adds no row
    // to the count.
    std::ofstream(all) << "";
    const std::string status0 = (dir.path() / "s0").string(), status1 = (dir.path() / "s1").string();
    // Builds a subshell that writes the program's exit status to a file. Both runs go into the
    // background and a plain wait does not report their results, so the status is read from these
    // files afterwards.
    auto run = [&](int k, const std::string& statusFile) {
        return "(" + cli.Line({"--export-file", all, "--files-from", lists[k]}) + " >/dev/null; echo $? >" +
               test::ShellQuote(statusFile) + ")";
    };
    // While a third process holds the file for a moment, both runs start.
    test::CommandResult r = test::RunCommand("flock " + test::ShellQuote(all) +
                                             " sleep 1 & "
                                             "while flock -n " +
                                             test::ShellQuote(all) + " true; do sleep 0.01; done; " + run(0, status0) +
                                             " & " + run(1, status1) + " & wait");
    EXPECT_EQ(ReadText(status0), "0\n") << r.err;
    EXPECT_EQ(ReadText(status1), "0\n") << r.err;
    EXPECT_EQ(r.err.find("Export Error"), std::string::npos) << r.err;
    std::vector<std::string> rows = Split(ReadText(all), "\r\n");
    // 200 rows from each run and the empty part after the last line end make 401.
    ASSERT_EQ(rows.size(), static_cast<size_t>(2 * perRun + 1));
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < perRun; ++i) {
            // The ".png\t" closes the number, so "r0-1" does not also match the rows of r0-10 or
            // r0-100.
            std::string start = "r" + std::to_string(k) + "-" + std::to_string(i) + ".png\t";
            EXPECT_EQ(
                std::count_if(rows.begin(), rows.end(), [&](const std::string& row) { return row.starts_with(start); }),
                1)
                << start;
        }
}

TEST_F(CliExport, ASaveThatFailsFailsTheRun) {
    // The settings folder cannot be made: a file stands in its place (the
    // runner's folder, with its links to the shared codec registrations, gone).
    std::filesystem::remove_all(cli.config().path() / "zimra");
    std::ofstream(cli.config().path() / "zimra") << "not a folder";
    std::string media = dir.Write("clip.png", "\x89PNG\r\n\x1a\n"sv);
    // The first command names no file and does nothing but save, the second also exports to
    // standard output. Status 5 must come out either way, so a successful export does not hide the
    // failed save.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--export-mode", "folder", "--save-settings"},
          {"--export-mode", "folder", "--save-settings", "--export-stdout", media}}) {
        test::CommandResult r = cli.Run(args);
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_NE(r.err.find("zimra-cli: the settings could not be saved: Not a directory"), std::string::npos)
            << r.err;
    }
    // What went wrong with the files comes first.
    test::CommandResult both = cli.Run({"--save-settings", "--export-stdout", (dir.path() / "missing").string()});
    // Here the input file is missing and the save fails as well. Status 1 for the file wins over
    // status 5 for the settings.
    EXPECT_EQ(both.status, 1) << both.err;
}

TEST_F(CliExport, SavedExportValuesServeLaterRuns) {
    fs::path out = dir.path() / "out";
    fs::create_directory(out);
    // No file is named, which is accepted because there are settings to save; -x without a file is
    // a usage error.
    test::CommandResult save =
        cli.Run({"--export-mode", "folder", "--export-path", out.string(), "--overwrite", "--save-settings"});
    ASSERT_EQ(save.status, 0) << save.err;
    std::string reg = ReadText(cli.config().path() / "zimra" / "registry.reg");
    EXPECT_NE(reg.find("[HKEY_CURRENT_USER\\Software\\Zimra Labs\\zimra\\v2.5 Settings]"), std::string::npos) << reg;
    // The value is written with eight hexadecimal digits; 2 is folder mode.
    EXPECT_NE(reg.find("\"ExportMode\"=dword:00000002"), std::string::npos) << reg;
    // Exporting itself, and what the console program changes for itself, are not kept.
    EXPECT_EQ(reg.find("\"ExportEnabled\""), std::string::npos) << reg;
    EXPECT_EQ(reg.find("\"UseCodecInfo\""), std::string::npos) << reg;

    std::string media = dir.Write("clip.png", "\x89PNG\r\n\x1a\n"sv);
    // The stored mode and folder alone must not start an export. Because ExportEnabled was not
    // saved, a run without an export option writes nothing.
    test::CommandResult plain = cli.Run({media});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_FALSE(fs::exists(out / "clip.txt"));
    test::CommandResult run = cli.Run({"-x", media});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadText(out / "clip.txt").starts_with("clip.png\t"));
    // Replaces the export just made with other text. The next run then has to overwrite an
    // existing file, which it may do only through the saved setting, as its command line has no
    // --overwrite.
    dir.Write("out/clip.txt", "older"sv);
    EXPECT_EQ(cli.Run({"-x", media}).status, 0);  // overwrite was kept too
    EXPECT_TRUE(ReadText(out / "clip.txt").starts_with("clip.png\t"));
}

TEST_F(CliExport, ValuesOfOneRunAreNotKeptByAFailure) {
    fs::path out = dir.path() / "out";
    fs::create_directory(out);
    std::string media = dir.Write("clip.png", "\x89PNG\r\n\x1a\n"sv);
    dir.Write("out/clip.txt", "older"sv);
    // --export-path also selects folder mode, so the target is out/clip.txt. That file already
    // exists and may not be overwritten, which makes the export fail.
    test::CommandResult failed = cli.Run({"--export-path", out.string(), "--no-overwrite", media});
    EXPECT_EQ(failed.status, 4);
    // The failure stored exporting as off, and nothing of the run's own values.
    std::string reg = ReadText(cli.config().path() / "zimra" / "registry.reg");
    EXPECT_NE(reg.find("\"ExportEnabled\"=dword:00000000"), std::string::npos) << reg;
    EXPECT_EQ(reg.find(out.string()), std::string::npos) << reg;
    EXPECT_EQ(reg.find("\"ExportMode\""), std::string::npos) << reg;
    EXPECT_EQ(reg.find("\"ExportOverwriteOk\""), std::string::npos) << reg;

    // The next -x run exports with the stored values: beside the media file.
    EXPECT_EQ(cli.Run({"-x", media}).status, 0);
    // The row appears next to the media file and not in "out", so the failed run's folder and mode
    // are forgotten. -x switches exporting on again although it was stored as off.
    EXPECT_TRUE(ReadText(dir.path() / "clip.txt").starts_with("clip.png\t"));
}

// Real AVI and MPEG files made by ffmpeg.
class CliBatch : public CliExport {
protected:
    void SetUp() override {
        // The base class may have skipped already, but its GTEST_SKIP returns from its own SetUp
        // only. Without the check on the next line the media files would still be made for a test
        // that will not run.
        CliExport::SetUp();
        if (IsSkipped()) return;
        if (test::RunCommand("ffmpeg -version").status != 0) GTEST_SKIP() << "ffmpeg is not installed";
        const struct {
            const char* name;
            const char* args;
        } files[] = {
            {"one.avi",
             "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 "
             "-t 0.5 -c:v mpeg4 -c:a libmp3lame"},
            {"two.avi", "-f lavfi -i testsrc=size=176x144:rate=15 -t 0.5 -c:v mjpeg -an"},
            {"three.mpg",
             "-f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine -t 0.5 "
             "-c:v mpeg1video -c:a mp2 -f mpeg"},
            {"four.vob",
             "-f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine -t 0.5 "
             "-c:v mpeg2video -c:a ac3 -f vob"},
        };
        for (const auto& f : files) {
            std::string path = (dir.path() / f.name).string();
            // -nostdin keeps ffmpeg from reading the terminal, and -v error limits its output to
            // what is worth showing if the command fails.
            test::CommandResult r =
                test::RunCommand("ffmpeg -nostdin -v error -y " + std::string(f.args) + " " + test::ShellQuote(path));
            // A fatal failure in SetUp keeps the test body from running, so the tests can count on
            // all four files being there.
            ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
            media.push_back(path);
        }
    }
    // In the order of the table above: 0 and 1 are the AVI files, 2 is the MPEG file and 3 the VOB
    // file. Tests use these positions.
    std::vector<std::string> media;
};

TEST_F(CliBatch, SpreadsheetRowsMatchTheAnalysis) {
    std::string all = (dir.path() / "all.txt").string();
    // The missing file is placed second, between two good ones, so the test sees that the batch
    // continues after it. Printing JSON and exporting work together here because the rows go to a
    // file.
    std::vector<std::string> args = {"-x",     "--json", "--export-file",
                                     all,      media[0], (dir.path() / "missing.avi").string(),
                                     media[1], media[2], media[3]};
    test::CommandResult r = cli.Run(args);
    // The unopenable file is told about and the batch goes on.
    EXPECT_EQ(r.status, 1) << r.err;
    Json reports = ParseOut(r);
    ASSERT_EQ(reports.array.size(), 5u);

    std::vector<std::string> rows = Split(ReadText(all), "\r\n");
    ASSERT_EQ(rows.size(), 5u);  // four rows and what follows the last line end
    EXPECT_EQ(rows.back(), "");
    // The missing file has a report but no row, so the two lists do not run in step: row 1 belongs
    // to report 2 and row 3 to report 4.
    const size_t opened[] = {0, 2, 3, 4};
    for (size_t k = 0; k < 4; ++k) {
        const Json& report = reports[opened[k]];
        ASSERT_TRUE(report["opened"].boolean) << k;
        std::vector<std::string> cells = Split(rows[k], "\t");
        ASSERT_EQ(cells.size(), 35u) << rows[k];  // 34 fields, each followed by a tab
        EXPECT_EQ(cells.back(), "");
        // The columns follow the order of kResultTokens, and each token's name is also its key in
        // the JSON report. This way the row is checked against the analysis itself, without fixed
        // values.
        for (size_t i = 0; i < 34; ++i) {
            std::string name(TokenName(kResultTokens[i]));
            EXPECT_EQ(cells[i], report["fields"][name].Str()) << name << " of " << rows[k];
        }
        EXPECT_EQ(cells[0], fs::path(media[k]).filename().string());
        EXPECT_EQ(cells[1], media[k]);
        EXPECT_EQ(cells[2], report["fields"]["FILE_SIZE"].Str());
        EXPECT_FALSE(cells[2].empty());
    }
    EXPECT_EQ(Split(rows[0], "\t")[3], "AVI(.AVI)");
    EXPECT_EQ(Split(rows[1], "\t")[3], "AVI(.AVI)");
}

TEST_F(CliBatch, NfoGivesOneReadableBlockPerFile) {
    std::vector<std::string> args = {"--json", "--export-format", "nfo", "--export-mode", "beside"};
    args.insert(args.end(), media.begin(), media.end());
    test::CommandResult r = cli.Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    Json reports = ParseOut(r);
    ASSERT_EQ(reports.array.size(), media.size());
    for (size_t k = 0; k < media.size(); ++k) {
        // Beside mode keeps the folder and name and changes only the extension, so one.avi is
        // exported to one.txt.
        fs::path txt = fs::path(media[k]).replace_extension(".txt");
        std::vector<std::string> lines = Split(ReadText(txt), "\r\n");
        ASSERT_EQ(lines.size(), 36u) << txt;  // 34 lines, the empty line, and after the last line end
        EXPECT_EQ(lines[34], "");
        for (size_t i = 0; i < 34; ++i) {
            std::string name(TokenName(kResultTokens[i]));
            // Values start at column 31: FILE_NAME has 9 letters and is followed by 22 spaces. A
            // token name longer than 31 letters would make this unsigned subtraction wrap around
            // to a huge count, so the width must grow with the names.
            std::string expected = name + std::string(31 - name.size(), ' ') + reports[k]["fields"][name].Str();
            EXPECT_EQ(lines[i], expected) << txt;
        }
    }
}

}  // namespace
}  // namespace zimra
