// The export setup over real widgets and a registry file in a temporary
// home: its controls and the settings, the enabling rules, the choosers, OK
// with its question, Cancel, "Save as Default" and the field designation
// tips; and the console exporting as the dialog set it up.
#include "app/desktop/export_dialog/export_dialog.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/desktop/common/theme_color.h"
#include "app/desktop/export_dialog/export_choosers.h"
#include "app/desktop/export_dialog/export_dialog_model.h"
#include "core/result_fields.h"
#include "options_fixture.h"
#include "session/export/export_setup.h"

namespace zimra::test {
namespace {

namespace fs = std::filesystem;

// What the dialog asked its chooser, and what the chooser answers.
struct ChooserCall {
    ExportChooser kind;
    std::string start;
    // Compares both members, so a test can check the whole list of calls, its order included, with
    // one EXPECT_EQ.
    friend bool operator==(const ChooserCall&, const ChooserCall&) = default;
};

// Runs the dialog over the fixture's settings with a scripted chooser: a test sets chosen, clicks
// a browse button, then reads the field, the settings or calls. Settings that the dialog must show
// when it opens have to be set before the first call of Dialog().
class ExportDialogTest : public OptionsTest {
protected:
    // Makes the dialog on the first call and returns the same one afterwards. After dialog.reset()
    // the next call builds a new one from the current settings, and references taken earlier are
    // dangling.
    CExportSetupDialog& Dialog() {
        if (!dialog) {
            dialog = std::make_unique<CExportSetupDialog>(
                settings, messages,
                [this] {
                    // Handed to the dialog as its way back to the stored values; the count lets
                    // the Cancel test see that it ran exactly once.
                    ++reloads;
                    settings.LoadSettings(store, kProgramDir);
                },
                nullptr);
            // Takes the place of the file dialogs, so no modal window waits for input. It notes
            // the kind and start path it was given and answers with chosen, which stays set for
            // later clicks until a test changes it.
            dialog->SetChooser([this](ExportChooser kind, const std::string& start, QWidget*) {
                calls.push_back({kind, start});
                return chosen;
            });
            dialog->show();
        }
        return *dialog;
    }
    std::string FieldText(int id) { return Get<QLineEdit>(Dialog(), id)->text().toStdString(); }
    // Stored values as a start would find them, and this run's settings.
    void StoreAll(const CAppSettings& s) { ASSERT_TRUE(CAppSettings(s).SaveSettings(store, true)); }

    std::unique_ptr<CExportSetupDialog> dialog;
    std::vector<ChooserCall> calls;
    // The answer to the next browse click; without a value it stands for a cancelled chooser.
    std::optional<std::string> chosen;
    int reloads = 0;
};

// The buttons that the exporting box enables and disables as one group. The overwrite box and the
// path fields are left out because they also depend on the chosen mode or format.
constexpr int kFormatAndModeButtons[] = {kSpreadsheetFormatButton, kNfoFormatButton,  kCustomFormatButton,
                                         kBesideModeButton,        kFolderModeButton, kAppendModeButton};

TEST_F(ExportDialogTest, EveryControlCarriesItsText) {
    CExportSetupDialog& d = Dialog();
    EXPECT_EQ(d.windowTitle(), "Export Setup");
    const std::pair<int, const char*> texts[] = {
        {kEnableExportingBox, "Enable Exporting"},
        {kSaveAsDefaultButton, "Save as Default"},
        {kSpreadsheetFormatButton, "Generic default for spreadsheet import"},
        {kNfoFormatButton, "Generic default for readable NFO"},
        {kCustomFormatButton, "Custom, using the format file below"},
        {kFormatFileBrowse, "..."},
        {kBesideModeButton, "One file per AVI ( auto-name and location)"},
        {kFolderModeButton, "One file per AVI ( auto-name; specify folder )"},
        {kAppendModeButton, "Always append to same file ( specify filename )"},
        {kAllowOverwriteBox, "Allow Overwrite"},
        {kOutputBrowse, "..."},
        {1, "OK"},
        {2, "Cancel"},
    };
    // Looking the buttons up as QAbstractButton covers check boxes, radio buttons and push buttons
    // in one table. The ids 1 and 2 are the OK and Cancel buttons that the other tests click.
    for (auto [id, text] : texts) EXPECT_EQ(Get<QAbstractButton>(d, id)->text().toStdString(), text) << id;
    std::vector<std::string> titles;
    for (QGroupBox* g : d.findChildren<QGroupBox*>()) titles.push_back(g->title().toStdString());
    // The vectors are compared in order, so the group boxes must also come in this order among the
    // dialog's children.
    EXPECT_EQ(titles, (std::vector<std::string>{"General", "Format", "Output Files"}));
    const std::tuple<int, const char*, const char*> links[] = {
        {kFileFieldsLink, "zimra://local.key_file", ">File &amp; Container</a>"},
        {kVideoFieldsLink, "zimra://local.key_video", ">Video</a>"},
        {kAudioFieldsLink, "zimra://local.key_audio", ">Audio</a>"},
        {kBatchLink, "zimra://local.batch", ">Batch Processing</a>"},
        {kModesLink, "zimra://local.modes", ">Export File Modes</a>"},
    };
    for (auto [id, address, text] : links) {
        // The label holds rich text, so an ampersand appears escaped in the markup and the address
        // can be found inside the link.
        QString html = Get<QLabel>(d, id)->text();
        EXPECT_TRUE(html.contains(QString::fromLatin1(address)) && html.contains(QString::fromLatin1(text)))
            << id << ": " << html.toStdString();
    }
    bool label = false;
    // This label is found by the start of its text, and |= keeps an earlier match when later
    // labels differ.
    for (QLabel* l : d.findChildren<QLabel*>()) label |= l->text().startsWith("Field Designations");
    EXPECT_TRUE(label);
}

TEST_F(ExportDialogTest, WithExportingOffEveryFormatAndModeControlIsDisabled) {
    // Set before the dialog exists, so that the disabled field can be checked for a path it took
    // over when it was built.
    settings.ExportNameOfFileForFormat = "/home/u/templates/row.txt";
    CExportSetupDialog& d = Dialog();
    EXPECT_FALSE(Checked(d, kEnableExportingBox));
    for (int id : kFormatAndModeButtons) EXPECT_FALSE(Enabled(d, id)) << id;
    for (int id :
         {kAllowOverwriteBox, kOutputField, kOutputBrowse, kFormatFileField, kFormatFileBrowse, kSaveAsDefaultButton})
        EXPECT_FALSE(Enabled(d, id)) << id;
    // The stored choices show all the same.
    EXPECT_TRUE(Checked(d, kSpreadsheetFormatButton));
    EXPECT_TRUE(Checked(d, kBesideModeButton));
    EXPECT_EQ(FieldText(kFormatFileField), "/home/u/templates/row.txt");
}

TEST_F(ExportDialogTest, ButtonsChangeTheSettingsAtOnceAndTheRulesFollow) {
    CExportSetupDialog& d = Dialog();
    Click(d, kEnableExportingBox);
    EXPECT_EQ(settings.ExportEnabled, 1);
    EXPECT_TRUE(Enabled(d, kSaveAsDefaultButton));
    for (int id : kFormatAndModeButtons) EXPECT_TRUE(Enabled(d, id)) << id;

    struct Case {
        int button;
        // A pointer to member lets one loop read a different setting for each button.
        int CAppSettings::*value;
        int expected;
    };
    // The order makes each click change something: the format starts at 0 and goes 1, 2, 0, and
    // the mode starts at 1 and goes 2, 3, 1. It also ends on format 0 and mode 1, which the checks
    // after the loop expect.
    const Case cases[] = {
        {kNfoFormatButton, &CAppSettings::ExportFormatSrc, 1},
        {kCustomFormatButton, &CAppSettings::ExportFormatSrc, 2},
        {kSpreadsheetFormatButton, &CAppSettings::ExportFormatSrc, 0},
        {kFolderModeButton, &CAppSettings::ExportMode, 2},
        {kAppendModeButton, &CAppSettings::ExportMode, 3},
        {kBesideModeButton, &CAppSettings::ExportMode, 1},
    };
    for (const Case& c : cases) {
        Click(d, c.button);
        // Read straight after the click, with no OK in between: the buttons write into settings at
        // once, unlike the path fields.
        EXPECT_EQ(settings.*c.value, c.expected) << c.button;
        EXPECT_TRUE(Checked(d, c.button)) << c.button;
    }
    // Mode 1: no output field; the format file only for a custom format.
    EXPECT_FALSE(Enabled(d, kOutputField));
    EXPECT_FALSE(Enabled(d, kOutputBrowse));
    EXPECT_TRUE(Enabled(d, kAllowOverwriteBox));
    EXPECT_FALSE(Enabled(d, kFormatFileField));
    Click(d, kCustomFormatButton);
    EXPECT_TRUE(Enabled(d, kFormatFileField));
    EXPECT_TRUE(Enabled(d, kFormatFileBrowse));
    // Mode 3 appends and never overwrites.
    Click(d, kAppendModeButton);
    EXPECT_FALSE(Enabled(d, kAllowOverwriteBox));
    EXPECT_TRUE(Enabled(d, kOutputField));
    Click(d, kFolderModeButton);
    // Folder mode has to be chosen first, because append mode has just disabled this box and a
    // disabled box ignores clicks.
    Click(d, kAllowOverwriteBox);
    EXPECT_EQ(settings.ExportOverwriteOk, 1);
    Click(d, kAllowOverwriteBox);
    EXPECT_EQ(settings.ExportOverwriteOk, 0);

    // The path fields are chosen, never typed, and drawn on the pale
    // background while they can be used.
    for (int id : {kOutputField, kFormatFileField}) {
        auto* field = Get<QLineEdit>(d, id);
        EXPECT_TRUE(field->isReadOnly()) << id;
        // The Active group is named because a palette holds separate colours for active, inactive
        // and disabled widgets.
        EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Base), ThemedColor({249, 248, 231})) << id;
    }
    // Switching off disables them all again.
    Click(d, kEnableExportingBox);
    EXPECT_EQ(settings.ExportEnabled, 0);
    for (int id : kFormatAndModeButtons) EXPECT_FALSE(Enabled(d, id)) << id;
    EXPECT_FALSE(Enabled(d, kOutputField));
    EXPECT_FALSE(Enabled(d, kFormatFileField));
}

TEST_F(ExportDialogTest, TheOutputFieldShowsTheFolderOrTheFileOfTheMode) {
    settings.ExportPath = "/data/reports";
    settings.ExportFile = "/data/all.txt";
    settings.ExportEnabled = 1;
    // Starting in mode 3 makes the field show ExportFile first, so the switch to mode 2 has to
    // replace it with ExportPath, and mode 1 then has a text to keep.
    settings.ExportMode = 3;
    CExportSetupDialog& d = Dialog();
    EXPECT_EQ(FieldText(kOutputField), "/data/all.txt");
    Click(d, kFolderModeButton);
    EXPECT_EQ(FieldText(kOutputField), "/data/reports");
    // Mode 1 keeps what the field showed.
    Click(d, kBesideModeButton);
    EXPECT_EQ(FieldText(kOutputField), "/data/reports");
}

TEST_F(ExportDialogTest, ChoosersStartAtTheStoredPathsAndFillTheFields) {
    settings.ExportEnabled = 1;
    settings.ExportFormatSrc = 2;
    settings.ExportMode = 2;
    settings.ExportPath = "/data/reports";
    settings.ExportFile = "/data/all.txt";
    settings.ExportNameOfFileForFormat = "/t/format.txt";
    CExportSetupDialog& d = Dialog();
    // A path longer than the old 259-byte buffers, with a character of
    // more than one byte, is taken whole.
    const std::string longFolder = "/data/" + std::string(300, 'f') + "/\xC3\xA9t\xC3\xA9";
    // The path is 6 + 300 + 1 + 5 = 312 bytes long; its last name has three characters in five
    // bytes, so a cut by bytes or a wrong conversion would show in the field.
    chosen = longFolder;
    Click(d, kOutputBrowse);
    EXPECT_EQ(FieldText(kOutputField), longFolder);
    chosen = "/t/other.txt";
    Click(d, kFormatFileBrowse);
    EXPECT_EQ(FieldText(kFormatFileField), "/t/other.txt");
    // The mode decides what the output button asks for: a folder in mode 2, a file to append to in
    // mode 3.
    Click(d, kAppendModeButton);
    chosen = "/data/new.txt";
    Click(d, kOutputBrowse);
    EXPECT_EQ(FieldText(kOutputField), "/data/new.txt");
    // A cancelled chooser changes nothing.
    chosen.reset();
    Click(d, kOutputBrowse);
    Click(d, kFormatFileBrowse);
    EXPECT_EQ(FieldText(kOutputField), "/data/new.txt");
    EXPECT_EQ(FieldText(kFormatFileField), "/t/other.txt");
    // Each start path comes from the settings, not from the field: the second AppendFile call
    // starts at /data/all.txt again although the field already shows /data/new.txt. The two
    // cancelled calls are listed as well.
    EXPECT_EQ(calls, (std::vector<ChooserCall>{{ExportChooser::Folder, "/data/reports"},
                                               {ExportChooser::FormatFile, "/t/format.txt"},
                                               {ExportChooser::AppendFile, "/data/all.txt"},
                                               {ExportChooser::AppendFile, "/data/all.txt"},
                                               {ExportChooser::FormatFile, "/t/format.txt"}}));
    // The settings change only at OK.
    EXPECT_EQ(settings.ExportPath, "/data/reports");
    EXPECT_EQ(settings.ExportNameOfFileForFormat, "/t/format.txt");
}

TEST_F(ExportDialogTest, OkStoresTheFieldsOfTheModeAndSavesWithoutExporting) {
    // A single name of 300 characters is longer than the 255 bytes common Linux file systems
    // allow, so this folder does not exist. OK still has to store it whole and without a message.
    const std::string longFolder = (dir.path() / std::string(300, 'r')).string();
    settings.ExportEnabled = 1;
    CExportSetupDialog& d = Dialog();
    Click(d, kFolderModeButton);
    chosen = longFolder;
    Click(d, kOutputBrowse);
    Click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(settings.ExportPath, longFolder);
    // Mode 2 takes the output field as a folder, so the append file stays empty.
    EXPECT_EQ(settings.ExportFile, "");
    EXPECT_EQ(settings.ExportEnabled, 1);
    CAppSettings next = StoredSettings();
    EXPECT_EQ(next.ExportMode, 2);
    EXPECT_EQ(next.ExportPath, longFolder);
    // Exporting switched on with OK alone lasts for this run only.
    EXPECT_FALSE(StoredValue("ExportEnabled").has_value());
    // A flag that is not stored loads as 0, so the next start has exporting off although this run
    // has it on.
    EXPECT_EQ(next.ExportEnabled, 0);
}

TEST_F(ExportDialogTest, SaveAsDefaultKeepsExportingOnForTheNextStart) {
    CExportSetupDialog& d = Dialog();
    Click(d, kEnableExportingBox);
    // Writes the flag at once, before OK, and then disables its own button until the exporting box
    // is changed again.
    Click(d, kSaveAsDefaultButton);
    EXPECT_FALSE(Enabled(d, kSaveAsDefaultButton));
    EXPECT_EQ(StoredValue("ExportEnabled"), RegValue::Dword(1));
    Click(d, 1);
    EXPECT_EQ(StoredSettings().ExportEnabled, 1);

    // And off again the same way.
    dialog.reset();
    // The settings still have exporting on from the first dialog, so the new one opens with the
    // box checked and the click below switches it off.
    CExportSetupDialog& again = Dialog();
    EXPECT_TRUE(Checked(again, kEnableExportingBox));
    Click(again, kEnableExportingBox);
    // The button is enabled here with exporting off, while a dialog that opens with exporting off
    // has it disabled. It therefore does not simply follow the box; otherwise switching off could
    // not be saved as the default.
    EXPECT_TRUE(Enabled(again, kSaveAsDefaultButton));
    Click(again, kSaveAsDefaultButton);
    EXPECT_EQ(StoredValue("ExportEnabled"), RegValue::Dword(0));
}

TEST_F(ExportDialogTest, AMissingOrFolderFormatFileAsksBeforeOk) {
    const std::string folder = dir.path().string();
    const std::string missing = (dir.path() / "gone.txt").string();
    struct Case {
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        {missing, missing + ": File Not Found."},
        {folder, folder + " is a folder, not a file."},
    };
    for (const Case& c : cases) {
        // Both answers are tried on each path: false keeps the dialog open for a correction, true
        // closes it with exporting off.
        for (bool answerOk : {false, true}) {
            SCOPED_TRACE(c.path + (answerOk ? " OK" : " Cancel"));
            messages.shown.clear();
            messages.answers = {answerOk};
            // Set anew on each pass, since answering OK leaves ExportEnabled at 0, and with
            // exporting off the question is not asked.
            settings.ExportEnabled = 1;
            settings.ExportFormatSrc = 2;
            settings.ExportMode = 2;
            dialog.reset();
            CExportSetupDialog& d = Dialog();
            chosen = c.path;
            Click(d, kFormatFileBrowse);
            // Changed between the two clicks, as each click takes the value chosen has at that
            // moment.
            chosen = "/out";
            Click(d, kOutputBrowse);
            Click(d, 1);
            // An ASSERT stops the test here, because the next line would otherwise index an empty
            // list.
            ASSERT_EQ(messages.shown.size(), 1u);
            const RecordingMessages::Message& m = messages.shown[0];
            EXPECT_TRUE(m.question);
            EXPECT_EQ(m.caption, "Export Options");
            EXPECT_EQ(m.icon, MessageIcon::Warning);
            EXPECT_EQ(m.text, c.text + "\r\nExporting will be disabled (or hit Cancel to correct it).");
            // What was stored before the question stays stored either way.
            EXPECT_EQ(settings.ExportNameOfFileForFormat, c.path);
            EXPECT_EQ(settings.ExportPath, "/out");
            if (answerOk) {
                EXPECT_EQ(d.result(), QDialog::Accepted);
                EXPECT_FALSE(d.isVisible());
                EXPECT_EQ(settings.ExportEnabled, 0);
                // Accepting the question still saves the path, so the next start finds the same
                // file name again.
                EXPECT_EQ(StoredSettings().ExportNameOfFileForFormat, c.path);
            } else {
                // Cancel in the question returns to the open dialog and leaves exporting on, so
                // the user can pick another file and press OK again.
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(settings.ExportEnabled, 1);
            }
        }
    }
}

TEST_F(ExportDialogTest, NoQuestionWhenThereIsNothingToAsk) {
    // The doubled backslashes put the characters \r\n into the file as typed text, the form in
    // which a format file writes a newline.
    const std::string present = dir.Write("format.txt", "Name: %FILE_NAME%\\r\\n");
    struct Case {
        const char* what;
        int enabled, format;
        std::string path;
    };
    // The question takes exporting on, format 2 and a path that is not a file. Each case breaks
    // one of these: the first has a real file, the second has exporting off, the third uses format
    // 1, where the path does not matter.
    const Case cases[] = {
        {"the format file exists", 1, 2, present},
        {"exporting is off", 0, 2, "/no/such/format.txt"},
        {"a built-in template", 1, 1, "/no/such/format.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.ExportEnabled = c.enabled;
        settings.ExportFormatSrc = c.format;
        settings.ExportNameOfFileForFormat = c.path;
        dialog.reset();
        Click(Dialog(), 1);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(messages.shown.empty());
        // Without a question, OK leaves the switch as it was, be it 1 or 0.
        EXPECT_EQ(settings.ExportEnabled, c.enabled);
    }
}

TEST_F(ExportDialogTest, AnotherFormatFileIsReadAgainAndTheSameOneIsKept) {
    settings.ExportEnabled = 1;
    settings.ExportFormatSrc = 2;
    settings.ExportNameOfFileForFormat = dir.Write("a.txt", "%FILE_NAME%");
    // Stands for the text already read from a.txt; OK with an unchanged path has to leave it in
    // place.
    settings.FormatText = "%FILE_NAME%";
    Click(Dialog(), 1);
    EXPECT_EQ(settings.FormatText, "%FILE_NAME%");

    // Names differing in letter case are two files here.
    const std::string upper = dir.Write("A.txt", "%FILE_SIZE%");
    dialog.reset();
    chosen = upper;
    Click(Dialog(), kFormatFileBrowse);
    // The line above has built the new dialog through Dialog(), so the pointer can be used
    // directly.
    Click(*dialog, 1);
    EXPECT_EQ(settings.ExportNameOfFileForFormat, upper);
    // A new path empties the optional. If the text were kept, the settings would pair the name of
    // the new file with the contents of the old one.
    EXPECT_FALSE(settings.FormatText.has_value());
}

TEST_F(ExportDialogTest, CancelBringsBackWhatIsStored) {
    CAppSettings stored;
    stored.LoadSettings(store, kProgramDir);
    stored.ExportMode = 2;
    stored.ExportPath = "/stored/folder";
    stored.ExportOverwriteOk = 1;
    // Puts mode 2, the folder and the overwrite flag into the store, next to the values left as
    // loaded, such as format 0. These are what Cancel must bring back.
    StoreAll(stored);
    settings.LoadSettings(store, kProgramDir);
    // Switched on for the run (a command-line batch) and never stored.
    settings.ExportEnabled = 1;
    CExportSetupDialog& d = Dialog();
    Click(d, kAppendModeButton);
    Click(d, kCustomFormatButton);
    // Append mode is on, so this path goes into the field as the append file. ExportFile must
    // still be empty after Cancel, because field texts reach the settings only at OK.
    chosen = "/elsewhere/x.txt";
    Click(d, kOutputBrowse);
    // Exporting is on at this point, so the click switches it off.
    Click(d, kEnableExportingBox);
    Click(d, 2);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The buttons have already written into the settings, so Cancel needs the reload to undo them;
    // one call restores mode, format and flags together.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(settings.ExportEnabled, 0);
    EXPECT_EQ(settings.ExportMode, 2);
    EXPECT_EQ(settings.ExportFormatSrc, 0);
    EXPECT_EQ(settings.ExportOverwriteOk, 1);
    EXPECT_EQ(settings.ExportPath, "/stored/folder");
    EXPECT_EQ(settings.ExportFile, "");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExportDialogTest, FieldDesignationTipsListTheirTokensAndTheEscapes) {
    CExportSetupDialog& d = Dialog();
    struct Case {
        int link;
        // A token belongs to the tip when it starts with one of these; first and last name the two
        // ends of the resulting list.
        std::vector<std::string_view> prefixes;
        std::string_view first, last;
    };
    const Case cases[] = {
        {kFileFieldsLink, {"%FILE", "%CONT"}, "%FILE_NAME%", "%CONT_AUDIO_STREAM_COUNT%"},
        {kVideoFieldsLink, {"%VIDEO"}, "%VIDEO_CODEC_TYPE%", "%VIDEO_ASPECT_CONVERT_AVI_2%"},
        {kAudioFieldsLink, {"%AUDIO"}, "%AUDIO_MPEG_STREAM_ID%", "%AUDIO_CHANNEL_COUNT_4%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ClickLink(d, c.link);
        std::string expected = "Tip: Right click and \"pin\" to move this tooltip around.~~ Field designations:~";
        // The token table is the outer loop, so the list keeps the table's order even where two
        // prefixes apply, as with %FILE and %CONT. The prefixes of a case exclude each other, so
        // no token is added twice for matching both.
        for (std::string_view token : kResultTokens)
            for (std::string_view p : c.prefixes)
                if (token.starts_with(p)) expected += "~ " + std::string(token);
        // Each ~ ends a line, and two in a row leave an empty one before the escapes. The doubled
        // backslashes make the tip show \r\n as characters instead of breaking the line.
        expected +=
            "~~ \\r\\n   newline~ \\n      newline (unix text)~ \\t        tab~ #        comment in format file";
        EXPECT_EQ(OpenTip(d.Tips()), expected);
        // The marks on both sides make this a match of a whole line, not of a part of a longer
        // one.
        EXPECT_NE(expected.find("~ " + std::string(c.first) + "~"), std::string::npos);
        // Two marks after the token show that it closes the list, with the empty line right behind
        // it.
        EXPECT_NE(expected.find("~ " + std::string(c.last) + "~~"), std::string::npos);
        // Every line is laid out, one token a line, the last escape line too.
        const TipLayout& layout = d.Tips().Tip()->Layout();
        std::vector<std::string> lines;
        for (const TipPiece& p : layout.pieces) lines.push_back(p.text);
        // A piece holds the text between the marks with its leading space, so the token is looked
        // up with that space in front.
        EXPECT_NE(std::find(lines.begin(), lines.end(), " " + std::string(c.last)), lines.end());
        EXPECT_EQ(lines.back(), " #        comment in format file");
        EXPECT_NE(std::find(lines.begin(), lines.end(), " \\r\\n   newline"), lines.end());
    }
    ClickLink(d, kBatchLink);
    EXPECT_EQ(OpenTip(d.Tips()), kBatchTip);
    ClickLink(d, kModesLink);
    EXPECT_EQ(OpenTip(d.Tips()), kExportModesTip);
    // An address that has no tip text gives a question mark.
    EXPECT_EQ(ExportTipText("zimra://local.os"), "?");
    // A click in the dialog closes the tip.
    QTest::mouseClick(d.findChildren<QGroupBox*>().back(), Qt::LeftButton);
    EXPECT_TRUE(OpenTip(d.Tips()).empty());
}

TEST_F(ExportDialogTest, TheConsoleExportsAsTheDialogSetItUp) {
    std::string media = Sample("pcm.wav");
    ZIMRA_REQUIRE(media);
    const fs::path out = dir.path() / "reports";
    fs::create_directories(out);
    CExportSetupDialog& d = Dialog();
    Click(d, kEnableExportingBox);
    Click(d, kNfoFormatButton);
    Click(d, kFolderModeButton);
    chosen = out.string();
    Click(d, kOutputBrowse);
    // Needed for the console run: OK alone keeps the exporting flag for this process, and the
    // console is another process that sees only what is stored.
    Click(d, kSaveAsDefaultButton);
    Click(d, 1);
    ASSERT_EQ(d.result(), QDialog::Accepted);

    // The console reads the same settings from the same registry file.
    CommandResult r =
        RunCommand("env HOME=" + ShellQuote(Home().string()) + " XDG_CONFIG_HOME=" + ShellQuote(ConfigHome().string()) +
                   " " + ShellQuote(ProgramDirectory() + "zimra-cli") + " " + ShellQuote(media));
    ASSERT_EQ(r.status, 0) << r.err;
    // Folder mode names the report after the media file: pcm.wav gives pcm.txt in the chosen
    // folder.
    const std::string report = Read(out / "pcm.txt");
    // The readable NFO block: a name and its value on each line.
    EXPECT_TRUE(report.starts_with("FILE_NAME                      pcm.wav\r\n")) << report;
}

TEST_F(ExportDialogTest, TheChoosersAreSetUpAsAsked) {
    const std::string file = dir.Write("old.txt", "x");
    struct Case {
        ExportChooser kind;
        const char* title;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
    };
    const Case cases[] = {
        {ExportChooser::FormatFile, "Select file to use as the formatting template", QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile},
        {ExportChooser::AppendFile, "Export data as text to...", QFileDialog::AcceptSave, QFileDialog::AnyFile},
        {ExportChooser::Folder, "Select Target Folder", QFileDialog::AcceptOpen, QFileDialog::Directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<QFileDialog> chooser = MakeExportChooser(c.kind, file, nullptr);
        EXPECT_EQ(chooser->windowTitle(), c.title);
        EXPECT_EQ(chooser->acceptMode(), c.accept);
        EXPECT_EQ(chooser->fileMode(), c.mode);
        // A start path that names a file opens the folder it lies in, for the folder chooser too.
        EXPECT_EQ(fs::path(chooser->directory().absolutePath().toStdString()), dir.path());
        if (c.kind == ExportChooser::Folder) {
            EXPECT_TRUE(chooser->testOption(QFileDialog::ShowDirsOnly));
        } else {
            EXPECT_EQ(chooser->nameFilters(), QStringList{"Text Files (*.txt)"});
        }
        if (c.kind == ExportChooser::AppendFile) {
            EXPECT_EQ(chooser->defaultSuffix(), "txt");
            // The save dialog keeps its own question about an existing file, although this mode
            // adds to the file.
            EXPECT_FALSE(chooser->testOption(QFileDialog::DontConfirmOverwrite));
        }
    }
    // Run: the chosen path, or none when cancelled.
    std::unique_ptr<QFileDialog> chooser = MakeExportChooser(ExportChooser::FormatFile, file, nullptr);
    // RunExportChooser blocks until the dialog closes, so the answer is queued beforehand; a timer
    // of 0 fires once the event loop runs.
    QTimer::singleShot(0, chooser.get(), [&] {
        chooser->selectFile(QString::fromStdString(file));
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(chooser.get(), "accept");
    });
    EXPECT_EQ(RunExportChooser(*chooser), file);
    // The same chooser runs a second time; rejecting it has to give no value, not the path
    // accepted before.
    QTimer::singleShot(0, chooser.get(), [&] { chooser->reject(); });
    EXPECT_EQ(RunExportChooser(*chooser), std::nullopt);
}

}  // namespace
}  // namespace zimra::test
