/*
 * Checks the logic behind the export setup as plain functions on a CAppSettings, with no window
 * involved. ExportSetupState turns settings into the state of the controls, and the Store
 * functions take entered values back into the settings. FormatFileQuestion gives the text to ask
 * when a custom format file cannot be used, or nothing. FieldDesignationTip, which needs no
 * settings, is checked by taking its token list apart again.
 */
#include "session/export/export_setup.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "session/settings.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// The tokens a tip lists, in order.
std::vector<std::string> TipTokens(const std::string& tip) {
    std::vector<std::string> tokens;
    // A token starts at the percent sign two characters after the tilde and runs to the next
    // tilde. In "~ %A%~ %B%~" the first match is at 0 and the end at 5, which gives "%A%". The
    // search resumes on that end tilde, not after it, because the same tilde opens the next token.
    // The last token is closed by the tilde that begins the list of escapes.
    for (size_t p = 0; (p = tip.find("~ %", p)) != std::string::npos;) {
        size_t end = tip.find('~', p + 2);
        tokens.push_back(tip.substr(p + 2, end - p - 2));
        p = end;
    }
    return tokens;
}

TEST(FieldDesignationTip, ListsTheGroupsTokensBetweenHeadAndEscapes) {
    const struct {
        FieldTipGroup group;
        size_t count;
        const char* first;
        const char* last;
    } cases[] = {
        {FieldTipGroup::FileAndContainer, 11, "%FILE_NAME%", "%CONT_AUDIO_STREAM_COUNT%"},
        {FieldTipGroup::Video, 38, "%VIDEO_CODEC_TYPE%", "%VIDEO_ASPECT_CONVERT_AVI_2%"},
        {FieldTipGroup::Audio, 32, "%AUDIO_MPEG_STREAM_ID%", "%AUDIO_CHANNEL_COUNT_4%"},
    };
    for (const auto& c : cases) {
        std::string tip = FieldDesignationTip(c.group);
        EXPECT_TRUE(
            tip.starts_with("Tip: Right click and \"pin\" to move this tooltip around.~~ Field designations:~~ "))
            << tip;
        EXPECT_TRUE(
            tip.ends_with("~~ \\r\\n   newline~ \\n      newline (unix text)~ \\t        tab~ #        "
                          "comment in format file"));
        std::vector<std::string> tokens = TipTokens(tip);
        // Must stop the test on a wrong count, since front and back may not be called on an empty
        // list.
        ASSERT_EQ(tokens.size(), c.count) << c.first;
        EXPECT_EQ(tokens.front(), c.first);
        EXPECT_EQ(tokens.back(), c.last);
    }
}

TEST(ExportSetupState, EnablingFollowsTheValues) {
    const struct {
        const char* what;
        int enabled, mode, format;
        bool modeButtons, overwrite, output, formatFile;
        // nullopt means that the mode has no output value to show, as in mode 1. It does not
        // depend on the field being enabled: with exporting off, mode 2 still shows "/out".
        std::optional<std::string> outputText;
    } cases[] = {
        {"exporting off disables everything", 0, 2, 2, false, false, false, false, "/out"},
        {"mode 1: no output field", 1, 1, 0, true, true, false, false, std::nullopt},
        {"mode 2 shows the folder", 1, 2, 0, true, true, true, false, "/out"},
        {"mode 3 never overwrites and shows the file", 1, 3, 1, true, false, true, false, "/o/all.txt"},
        {"custom format enables its file", 1, 1, 2, true, true, false, true, std::nullopt},
    };
    for (const auto& c : cases) {
        CAppSettings s;
        s.ExportEnabled = c.enabled;
        s.ExportMode = c.mode;
        s.ExportFormatSrc = c.format;
        // Both values are filled in each row, so a text taken from the wrong one is noticed.
        s.ExportPath = "/out";
        s.ExportFile = "/o/all.txt";
        ExportSetupControls ctl = ExportSetupState(s);
        EXPECT_EQ(ctl.enableChecked, c.enabled == 1) << c.what;
        // The choice stays checked even when its buttons are disabled: the first row expects mode
        // 2 and format 2 with exporting off.
        EXPECT_EQ(ctl.modeChecked, c.mode) << c.what;
        EXPECT_EQ(ctl.formatChecked, c.format) << c.what;
        EXPECT_EQ(ctl.modeButtonsEnabled, c.modeButtons) << c.what;
        // The format buttons follow the same expected value as the mode buttons; both depend only
        // on exporting being on.
        EXPECT_EQ(ctl.formatButtonsEnabled, c.modeButtons) << c.what;
        EXPECT_EQ(ctl.overwriteEnabled, c.overwrite) << c.what;
        EXPECT_EQ(ctl.outputEnabled, c.output) << c.what;
        EXPECT_EQ(ctl.formatFileEnabled, c.formatFile) << c.what;
        EXPECT_EQ(ctl.outputText, c.outputText) << c.what;
    }
}

TEST(ExportSetupOk, AnotherFormatFileNameDropsTheLoadedText) {
    CAppSettings s;
    s.ExportNameOfFileForFormat = "/f/Format.txt";
    s.FormatText = "loaded";
    // The loaded text belongs to the stored name. Storing the same name again keeps it; any change
    // of name resets it, so that text read from one file is not used under the name of another.
    StoreFormatFileName(s, "/f/Format.txt");
    EXPECT_EQ(s.FormatText, "loaded");
    // Another letter case is another file here.
    StoreFormatFileName(s, "/f/format.txt");
    EXPECT_EQ(s.ExportNameOfFileForFormat, "/f/format.txt");
    EXPECT_FALSE(s.FormatText);
}

TEST(ExportSetupOk, OutputFieldGoesToTheModesValue) {
    // The mode already in the settings decides where the text goes: 2 changes ExportPath, 3
    // changes ExportFile and 1 changes neither. It must therefore be set before StoreOutputField
    // is called.
    const struct {
        int mode;
        const char* path;
        const char* file;
    } cases[] = {
        {1, "/old", "/old.txt"},
        {2, "/new", "/old.txt"},
        {3, "/old", "/new"},
    };
    for (const auto& c : cases) {
        CAppSettings s;
        s.ExportMode = c.mode;
        s.ExportPath = "/old";
        s.ExportFile = "/old.txt";
        StoreOutputField(s, "/new");
        EXPECT_EQ(s.ExportPath, c.path) << c.mode;
        EXPECT_EQ(s.ExportFile, c.file) << c.mode;
    }
}

TEST(ExportSetupOk, AsksAboutAMissingOrFolderFormatFile) {
    test::TempDir dir;
    const std::string tail = "\r\nExporting will be disabled (or hit Cancel to correct it).";
    std::string file = dir.Write("format.txt", "x"sv);
    std::string missing = (dir.path() / "missing.txt").string();
    const struct {
        int enabled, format;
        std::string path;
        // nullopt means there is nothing to ask. The file matters only with exporting on and
        // format 2, so the last two rows name a missing file and still expect no question.
        std::optional<std::string> question;
    } cases[] = {
        {1, 2, missing, missing + ": File Not Found." + tail},
        {1, 2, dir.path().string(), dir.path().string() + " is a folder, not a file." + tail},
        {1, 2, file, std::nullopt},
        {0, 2, missing, std::nullopt},
        {1, 0, missing, std::nullopt},
    };
    for (const auto& c : cases) {
        CAppSettings s;
        s.ExportEnabled = c.enabled;
        s.ExportFormatSrc = c.format;
        s.ExportNameOfFileForFormat = c.path;
        EXPECT_EQ(FormatFileQuestion(s), c.question) << c.path;
    }
}

}  // namespace
}  // namespace zimra
