// The console program's conversion target option and the conversion section
// of its reports.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/file_report.h"
#include "app/cli/json_writer.h"
#include "app/cli/options.h"
#include "core/recording_sink.h"
#include "core/result_fields.h"
#include "presentation/aspect_presentation.h"
#include "support/cli_runner.h"
#include "support/json.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace std::literals;

// Target numbers follow the order vcd, svcd, cvd, dvd, avi from 0 to 4, and -1 means none was
// chosen. The rows cover both spellings of the option, its place before or after the file, and the
// failures: wrong case, unknown name, empty value and missing value.
TEST(CliTargetOption, NamesEachTarget) {
    const struct {
        std::vector<std::string> args;
        int target;
        bool error;
    } cases[] = {
        {{"a.mpg"}, -1, false},
        {{"--target", "vcd", "a.mpg"}, 0, false},
        {{"--target", "svcd", "a.mpg"}, 1, false},
        {{"--target=cvd", "a.mpg"}, 2, false},
        {{"a.mpg", "--target", "dvd"}, 3, false},
        {{"--target=avi", "a.mpg"}, 4, false},
        {{"--target", "DVD", "a.mpg"}, -1, true},
        {{"--target", "vhs", "a.mpg"}, -1, true},
        {{"--target=", "a.mpg"}, -1, true},
        {{"a.mpg", "--target"}, -1, true},
    };
    for (const auto& c : cases) {
        CliOptions o = ParseCliOptions(c.args);
        EXPECT_EQ(!o.error.empty(), c.error) << c.args.back() << ": " << o.error;
        // Rows that expect an error check only that a message exists. For the others the file list
        // must be exactly a.mpg, which shows that the option's value was not taken for a file.
        if (!c.error) {
            EXPECT_EQ(o.target, c.target);
            EXPECT_EQ(o.files, std::vector<std::string>{"a.mpg"});
        }
    }
    // After "--" a file may be called --target.
    CliOptions o = ParseCliOptions({"--", "--target", "dvd"});
    EXPECT_EQ(o.target, -1);
    EXPECT_EQ(o.files, (std::vector<std::string>{"--target", "dvd"}));
}

// A report of a PAL DVD source whose SVCD button was pressed.
FileReport PalDvdReport() {
    // The report writes through to sink and fields, which are read again after the calculation, so
    // both are declared before it and outlive it.
    RecordingSink sink;
    CResultFieldTable fields;
    Report report(sink, fields);
    AspectJob job;
    job.dPixelAspect = 1.094;
    job.dwPeriod = 40000;
    job.nWidth = 720;
    job.nHeight = 576;
    // The calculation has to come first, because it makes the target buttons available. Pressing
    // number 1, SVCD, then succeeds and fills the resize and crop boxes.
    RunAspectCalculator(job, report);
    EXPECT_TRUE(PressTargetButton(job, report, 1));
    FileReport r;
    r.path = "dvd.mpg";
    r.opened = true;
    // Copied only after the button press, so that the snapshot holds the selection as well as the
    // calculated texts.
    r.shown = sink;
    for (size_t i = 0; i < kResultTokens.size(); ++i) r.fields[i] = fields.Value(static_cast<int>(i));
    return r;
}

TEST(CliConversionReport, JsonHoldsEveryTarget) {
    // The output is parsed back and checked by key, so a change in spacing does not break the
    // test, but malformed JSON does.
    std::ostringstream out;
    JsonWriter w(out);
    WriteJsonReport(w, PalDvdReport());
    std::string error;
    std::optional<test::Json> j = test::ParseJson(out.str(), &error);
    ASSERT_TRUE(j) << error << "\n" << out.str();
    const test::Json& aspect = (*j)["aspect"];
    // Worked from 720 x 576: VCD halves both sides to 360 x 288, and trimming 4 from each side
    // leaves 352. SVCD takes two thirds of the width, 480. AVI widens by the pixel aspect: 720 *
    // 1.094 = 787.68, shown as 787.
    const struct {
        const char* key;
        const char* resize;
        const char* crop;
    } targets[] = {
        {"vcd", "Resize to 360 x 288  (w:[1/2] h:[1/2])", "Trim 4 from each side for 352 x 288"},
        {"svcd", "Resize to 480 x 576  (w:[2/3] h:[1/1])", "No cropping req'd"},
        {"cvd", "Resize to 360 x 576  (w:[1/2] h:[1/1])", "Trim 4 from each side for 352 x 576"},
        {"dvd", "No resize req'd", "No cropping req'd"},
        {"avi", "Resize to 787 x 576  (w:[128/117] h:[1/1])", "No cropping (unless 3:2 frame req'd for AVI)"},
    };
    for (const auto& t : targets) {
        EXPECT_EQ(aspect[t.key]["resize"].Str(), t.resize) << t.key;
        EXPECT_EQ(aspect[t.key]["crop"].Str(), t.crop) << t.key;
    }
    // Only the pressed target becomes selected and DVD stays available. The boxes must repeat the
    // texts of the svcd entry, while the aspect section goes on listing all five targets.
    EXPECT_EQ((*j)["target_buttons"]["SVCD"].Str(), "selected");
    EXPECT_EQ((*j)["target_buttons"]["DVD"].Str(), "available");
    EXPECT_EQ((*j)["boxes"]["resize"].Str(), "Resize to 480 x 576  (w:[2/3] h:[1/1])");
    EXPECT_EQ((*j)["boxes"]["crop"].Str(), "No cropping req'd");
    EXPECT_EQ((*j)["lamps"]["PAL"].number, 1);
    EXPECT_EQ((*j)["fields"]["VIDEO_ASPECT_SOURCE_MATCH"].Str(), "DVD");
}

TEST(CliConversionReport, ConsoleShowsTheChosenTarget) {
    std::ostringstream out;
    WriteConsoleReport(out, PalDvdReport());
    std::string text = out.str();
    // The newline in the searched text proves that the line ends there, with nothing appended to
    // the resize text.
    EXPECT_NE(text.find("Resize: Resize to 480 x 576  (w:[2/3] h:[1/1])\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Crop: No cropping req'd\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Targets: VCD=available SVCD=selected CVD=available DVD=available AVI=available"),
              std::string::npos)
        << text;
}

TEST(CliConversionReport, ProgramAcceptsTheOptionForAnyFile) {
    if (test::CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
    test::CliRunner cli;
    test::TempDir dir;
    // The eight signature bytes alone are enough for the program to accept the file and return
    // status 0, with no video to convert.
    std::string png = dir.Write("p.png", "\x89PNG\r\n\x1a\n"sv);
    test::CommandResult r = cli.Run({"--json", "--target", "dvd", png});
    ASSERT_EQ(r.status, 0) << r.err;
    std::optional<test::Json> j = test::ParseJson(r.out);
    ASSERT_TRUE(j);
    // No video: the section stays disabled and every target's texts are empty.
    const test::Json& f = (*j)[0];
    for (const char* key : {"vcd", "svcd", "cvd", "dvd", "avi"}) {
        EXPECT_EQ(f["aspect"][key]["resize"].Str(), "") << key;
        EXPECT_EQ(f["aspect"][key]["crop"].Str(), "") << key;
    }
    EXPECT_EQ(f["target_buttons"]["DVD"].Str(), "disabled");
    EXPECT_EQ(f["boxes"]["resize"].Str(), "");

    // A bad target is a usage error: status 2, with the rejected word named on the error stream,
    // even though the file itself can be read.
    test::CommandResult bad = cli.Run({"--target", "vhs", png});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown target: vhs"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace zimra
