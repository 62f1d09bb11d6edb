// The main window: start-up, the report drawn from the sink, the audio
// selector, tool tips, commands and their enabling rules, accelerators.
#include <QAction>
#include <QHelpEvent>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include "app/desktop/common/theme_color.h"
#include "app/desktop/main_window/commands.h"
#include "app/desktop/main_window/lamp_widget.h"
#include "core/recording_sink.h"
#include "desktop_fixture.h"
#include "session/app_title.h"
#include "session/file_queue.h"

namespace zimra::test {
namespace {

using namespace std::literals;

// The two bytes are the UTF-8 form of the sharp s. The literal is split after them because a hex
// escape takes in all hex digits that follow: "\x9F01" would be read as one oversized character.
constexpr std::string_view kTitle =
    "Zimra v2.51 \xC3\x9F"
    "01";

// An AVI with two MP3 streams of different rates.
std::string TwoAudioStreams() {
    // Without the explicit -map options ffmpeg would keep a single audio stream. Mapped in this
    // order, the 44100 Hz tone at 128k is the first audio stream and the 48000 Hz tone at 192k the
    // second, which lets a test tell them apart by rate.
    return CustomSample("two-audio.avi",
                        "-f lavfi -i testsrc=size=352x288:rate=25:duration=2 "
                        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                        "-f lavfi -i sine=frequency=660:sample_rate=48000:duration=2 "
                        "-map 0:v -map 1:a -map 2:a -c:v mpeg4 -c:a libmp3lame -b:a:0 128k -b:a:1 192k");
}

// Keyboard shortcuts work in the active window, so tests that send keys call this first. ASSERT
// needs a void function, and its failure leaves this helper, not the calling test.
void ShowActive(CMainWindow& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST(AppTitle, VersionWithBetaSignAndBuild) {
    EXPECT_EQ(ApplicationTitle(), kTitle);
    EXPECT_EQ(BuildText(), "Build 040819");
}

TEST_F(DesktopTest, StartsWithTheTitleEmptyBoxesAndFileCommandsDisabled) {
    CMainWindow& w = Window();
    EXPECT_EQ(Title(), kTitle);
    for (int b = 0; b < kBoxCount; ++b) EXPECT_TRUE(BoxText(static_cast<Box>(b)).isEmpty()) << b;
    for (int p = 0; p < kPaneCount; ++p) EXPECT_EQ(PaneOf(static_cast<Pane>(p))->count(), 0);
    // Both views of a command are checked, the menu action and CommandIsEnabled(), since the two
    // have to agree.
    for (int c : {kCmdClose, kCmdPlay, kCmdNextFile, kCmdBatchNonStop, kCmdBatchStopOnError, kCmdResetToFirst}) {
        EXPECT_FALSE(w.Action(c)->isEnabled()) << c;
        EXPECT_FALSE(w.CommandIsEnabled(c)) << c;
    }
    EXPECT_TRUE(w.Action(kCmdOpen)->isEnabled());
    // With no files queued the button shows dots in place of a position such as "  1/3  ".
    EXPECT_EQ(W().nextFile->text(), " ... ");
    EXPECT_FALSE(W().nextFile->isEnabled());
    for (LampWidget* l : W().lamps) EXPECT_EQ(l->State(), kLampReset);
}

// The window shows exactly what the analysis driver writes: the same file
// through a recording sink gives the same panes, tones, boxes, lamps and
// buttons.
TEST_F(DesktopTest, EveryElementShowsWhatTheSinkReceived) {
    for (const char* name : {"mpeg4-mp3.avi", "dvd.vob", "svcd.mpg", "pcm.wav", "surround.ac3"}) {
        SCOPED_TRACE(name);
        std::string path = Sample(name);
        ZIMRA_REQUIRE(path);
        // The reference run: a driver with its own sink, field table and messages analyses the
        // file apart from the window. Settings and codecs are shared with the window, so both runs
        // decide alike.
        RecordingSink recorded;
        CResultFieldTable fields;
        RecordingMessages m;
        CAnalysisDriver driver(recorded, fields, settings, ShippedCodecs(), m);
        // The recorded title starts with the application's title, so the driver needs it before
        // the analysis.
        driver.SetAppTitle(ApplicationTitle());
        ASSERT_TRUE(driver.AnalyseFile(path));

        // The window analyses the same file itself. It is the same window for all the samples, so
        // anything left over from the file before would show up as a difference.
        Window().LoadFromCommandLine({path});
        EXPECT_EQ(Title(), recorded.title);
        for (int b = 0; b < kBoxCount; ++b) {
            EXPECT_EQ(BoxText(static_cast<Box>(b)).toStdString(), recorded.boxes[static_cast<size_t>(b)]) << b;
            // A coloured box shows its colour.
            if (std::optional<Rgb> c = recorded.boxBackgrounds[static_cast<size_t>(b)]) {
                // Base is the palette role a line edit paints its background with.
                QColor shown = W().boxes[static_cast<size_t>(b)]->palette().color(QPalette::Base);
                EXPECT_EQ(shown, ToQColor(*c)) << b;
            }
        }
        for (int p = 0; p < kPaneCount; ++p) {
            const auto& lines = recorded.panes[static_cast<size_t>(p)];
            ReportPane* pane = PaneOf(static_cast<Pane>(p));
            // Must hold before the loop below, which uses the pane's count to index the recorded
            // lines.
            ASSERT_EQ(pane->count(), static_cast<int>(lines.size())) << p;
            for (int i = 0; i < pane->count(); ++i) {
                EXPECT_EQ(pane->LineText(i).toStdString(), lines[static_cast<size_t>(i)].text);
                Tone tone = lines[static_cast<size_t>(i)].tone;
                EXPECT_EQ(pane->LineTone(i), tone);
                // The tone is the index into the colour table. It sets the line's background; the
                // text stays black in every tone.
                const ToneColor& tc = kToneColors[static_cast<size_t>(tone)];
                EXPECT_EQ(pane->item(i)->background().color(), QColor(tc.r, tc.g, tc.b));
                EXPECT_EQ(pane->item(i)->foreground().color(), QColor(Qt::black));
            }
        }
        for (int l = 0; l < kLampCount; ++l)
            EXPECT_EQ(W().lamps[static_cast<size_t>(l)]->State(), recorded.lamps[static_cast<size_t>(l)]) << l;
        for (int k = 0; k < kAudioButtonCount; ++k) {
            // Three states map to two flags: Disabled is neither enabled nor checked, Selected is
            // both, and the remaining state is enabled but unchecked.
            ButtonState s = recorded.audioButtons[static_cast<size_t>(k)];
            QPushButton* b = W().audioButtons[static_cast<size_t>(k)];
            EXPECT_EQ(b->isEnabled(), s != ButtonState::Disabled) << k;
            EXPECT_EQ(b->isChecked(), s == ButtonState::Selected) << k;
        }
        for (int t = 0; t < kTargetButtonCount; ++t) {
            ButtonState s = recorded.targetButtonStates[static_cast<size_t>(t)];
            QPushButton* b = W().targetButtons[static_cast<size_t>(t)];
            EXPECT_EQ(b->isEnabled(), s != ButtonState::Disabled) << t;
            EXPECT_EQ(b->isChecked(), s == ButtonState::Selected) << t;
        }
        // A single file counts as 1 of 1, and with nothing after it the button is disabled.
        EXPECT_EQ(W().nextFile->text().toStdString(), "  1/1  ");
        EXPECT_FALSE(W().nextFile->isEnabled());
        // These are the window's messages; the reference driver reported to its own object.
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(DesktopTest, OneFileFromTheCommandLineIsAnalysedAtOnce) {
    std::string path = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(path);
    Window().LoadFromCommandLine({path});
    // The title gets the file's name without directory and extension, while the box below keeps
    // the whole path.
    EXPECT_EQ(Title(), std::string(kTitle) + ": mpeg4-mp3");
    EXPECT_EQ(BoxText(Box::FileName).toStdString(), path);
    EXPECT_EQ(BoxText(Box::CodecType), "XVID");
    EXPECT_TRUE(Window().Action(kCmdClose)->isEnabled());
    EXPECT_TRUE(Window().Action(kCmdPlay)->isEnabled());
    EXPECT_FALSE(Window().Action(kCmdNextFile)->isEnabled());
}

TEST_F(DesktopTest, AudioButtonTwoShowsTheSecondStream) {
    std::string path = TwoAudioStreams();
    ZIMRA_REQUIRE(path);
    Window().LoadFromCommandLine({path});
    QPushButton* one = W().audioButtons[0];
    QPushButton* two = W().audioButtons[1];
    // A click on a disabled button does nothing, so the checks after the click need this to hold
    // first.
    ASSERT_TRUE(two->isEnabled());
    EXPECT_TRUE(one->isChecked());
    QString first = BoxText(Box::Audio);
    // Stream indexes count from 0. The second stream's fields stay empty until its button is
    // pressed.
    EXPECT_TRUE(Field("AUDIO_CODEC", 1).empty());

    QTest::mouseClick(two, Qt::LeftButton);
    EXPECT_NE(BoxText(Box::Audio), first);
    // 48000 is the rate of the second tone alone, so the box cannot still be showing the first
    // stream.
    EXPECT_NE(BoxText(Box::Audio).indexOf("48000"), -1) << BoxText(Box::Audio).toStdString();
    EXPECT_FALSE(Field("AUDIO_CODEC", 1).empty());
    EXPECT_EQ(Field("AUDIO_SAMPLE_RATE", 1), "48000");
    EXPECT_TRUE(two->isChecked());
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(one->isEnabled());
    // The file has two audio streams, so the third button has nothing to select.
    EXPECT_FALSE(W().audioButtons[2]->isEnabled());

    QTest::mouseClick(one, Qt::LeftButton);
    // Going back has to give the first text unchanged, with nothing of the second stream left in
    // it.
    EXPECT_EQ(BoxText(Box::Audio), first);
}

// What the tool tip machinery shows when the pointer rests on a control.
std::string ShownTip(QWidget* w) {
    w->window()->show();
    QPoint at(w->width() / 2, w->height() / 2);
    // Sending the help event directly does what a resting pointer would cause, without the hover
    // delay. The point is given both in the control's own coordinates and in global ones.
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &help);
    // Read while the tip is up: QToolTip::text() is empty when no tip is visible.
    std::string text = QToolTip::text().toStdString();
    QToolTip::hideText();
    return text;
}

TEST_F(DesktopTest, ToolTipsCarryTheirTexts) {
    CMainWindow& w = Window();
    struct Case {
        int id;
        std::string_view tip;
    };
    const Case cases[] = {
        {28002, "Size of the file being examined"},
        {28001, "Name of the file being examined"},
        {28013, "Displays whether the codec(s) required to play the video are present"},
        {1006, "\"Next File\" (when multiple files have been loaded)"},
        {1132, "Selects audio stream #2 for display, if applicable"},
        {1142, "Target file is for a DVD with resolution 720 x 480 (NTSC) or 720 x 576 (PAL)"},
        {1511, "Indicates source compliant with \"NTSC\" standard (525 lines, etc.)  Target will also be NTSC"},
        {1518, "Player telecine: On playback, 24 FPS material in the file is converted to 30 FPS using 3:2 pulldown"},
        {1143, "[1] Display the series of filters DirectShow will use to play the audio and video, if any"},
        {1265, "Trackbar: Drag to seek forwards or backwords within the video"},
    };
    for (const Case& c : cases) {
        // Controls are looked up by number, and an unknown one gives null, hence the assertion
        // before it is used.
        QWidget* control = w.Control(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->toolTip().toStdString(), c.tip) << c.id;
    }
    // The loop compares the stored property; this one goes through the event to prove that the
    // text really appears.
    EXPECT_EQ(ShownTip(w.Control(28002)), "Size of the file being examined");
}

TEST_F(DesktopTest, MenusHoldTheCommandsInTheirPopUps) {
    std::vector<std::string> tops;
    for (QAction* a : Window().menuBar()->actions()) tops.push_back(a->text().toStdString());
    EXPECT_EQ(tops, (std::vector<std::string>{"&File", "&System", "&Options", "&Tables", "&Help"}));
    // The part after the tab is what the menu shows in its shortcut column.
    EXPECT_EQ(Window().Action(kCmdOpen)->text().toStdString(), "&Open...\tCtrl+O");
    EXPECT_EQ(Window().Action(kCmdNextFile)->text().toStdString(), "Process &Next File\t+");
    EXPECT_EQ(Window().Action(kCmdPlay)->text().toStdString(), "&Play (using associated player)\tCtrl+G");
    // Commands whose parts are not there yet stay disabled.
    for (int c : {kCmdListCodecs, kCmdListMediaTypes, kCmdReloadFilterData, kCmdSettings, kCmdExport})
        EXPECT_FALSE(Window().Action(c)->isEnabled()) << c;
    for (int c : {kCmdAudioCodes, kCmdVideoCodes, kCmdAbout, kCmdExit})
        EXPECT_TRUE(Window().Action(c)->isEnabled()) << c;
}

TEST_F(DesktopTest, EnablingFollowsTheQueue) {
    std::vector<std::string> files;
    // The files hold plain bytes, not media, which is enough for testing the queue.
    for (int i = 1; i <= 3; ++i) files.push_back(dir.Write("f" + std::to_string(i) + ".bin", "bytes"sv));
    CMainWindow& w = Window();
    // Several files are queued without opening the first; that waits for the next-file command.
    w.LoadDropped(files);
    EXPECT_EQ(PaneTexts(Pane::Container), (std::vector<std::string>{"3 files queued..."}));
    EXPECT_EQ(W().nextFile->text(), "next file");
    EXPECT_TRUE(W().nextFile->isEnabled());
    EXPECT_TRUE(W().nextFile->isChecked());
    for (int c : {kCmdNextFile, kCmdBatchNonStop, kCmdBatchStopOnError, kCmdResetToFirst})
        EXPECT_TRUE(w.Action(c)->isEnabled()) << c;
    // Files are waiting but none is open yet, so there is nothing to close.
    EXPECT_FALSE(w.Action(kCmdClose)->isEnabled());

    QTest::mouseClick(W().nextFile, Qt::LeftButton);
    // The first press moves from "queued" to file 1, not to file 2.
    EXPECT_EQ(Title(), std::string(kTitle) + ": f1");
    EXPECT_EQ(W().nextFile->text(), "  1/3  ");
    EXPECT_TRUE(w.Action(kCmdClose)->isEnabled());
    // An unrecognised file is not handed to a player.
    EXPECT_FALSE(w.Action(kCmdPlay)->isEnabled());

    // Two more steps lead from 1/3 to 3/3.
    w.RunCommand(kCmdNextFile);
    w.RunCommand(kCmdNextFile);
    EXPECT_EQ(W().nextFile->text(), "  3/3  ");
    // On the last file the commands that need a following file go off; going back to the first
    // stays possible.
    for (int c : {kCmdNextFile, kCmdBatchNonStop, kCmdBatchStopOnError}) EXPECT_FALSE(w.Action(c)->isEnabled()) << c;
    EXPECT_TRUE(w.Action(kCmdResetToFirst)->isEnabled());
    // The reset returns to the state right after queueing, with no file open, and does not show
    // file 1.
    w.RunCommand(kCmdResetToFirst);
    EXPECT_EQ(PaneTexts(Pane::Container), (std::vector<std::string>{"3 files queued..."}));
    EXPECT_EQ(W().nextFile->text(), "next file");
}

TEST_F(DesktopTest, AcceleratorsRunTheirCommands) {
    std::string avi = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(avi);
    std::string mpg = Sample("dvd.vob");
    ZIMRA_REQUIRE(mpg);
    CMainWindow& w = Window();
    std::vector<std::string> played;
    // The opener stands in for the associated player and notes the path. It refers to the local
    // list, so it must not be called once this test has returned; true reports a successful open.
    w.SetUrlOpener([&](const std::string& p) {
        played.push_back(p);
        return true;
    });
    ShowActive(w);
    // The first file is queued twice, so the queue has three places although there are two
    // different files.
    w.LoadDropped({avi, mpg, avi});

    QTest::keyClick(&w, Qt::Key_Plus);
    EXPECT_EQ(Title(), std::string(kTitle) + ": mpeg4-mp3");
    // The plus of the number pad carries its own modifier and has to run the same command as the
    // plain key.
    QTest::keyClick(&w, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Title(), std::string(kTitle) + ": dvd");

    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
    // Play takes the current file, by now the second in the queue, and runs once for the key.
    EXPECT_EQ(played, (std::vector<std::string>{mpg}));

    QTest::keyClick(&w, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(PaneTexts(Pane::Container), (std::vector<std::string>{"3 files queued..."}));

    // F5: every file, stopping on a problem (there is none).
    QTest::keyClick(&w, Qt::Key_F5);
    // The mode is set by the key itself; the files are then worked through from the event loop,
    // which the next line waits for.
    EXPECT_EQ(w.Queue().Queue().nBatchMode, kBatchStopOnProblem);
    // At the end of the batch the mode falls back to none. The cast gives both sides of the
    // comparison the type int.
    ZIMRA_WAIT_FOR_EQ(w.Queue().Queue().nBatchMode, static_cast<int>(kBatchNone), 20000);
    // nCurrent counts from 0, so 2 is the last of three files.
    EXPECT_EQ(w.Queue().Queue().nCurrent, 2);

    // Ctrl+F5: non-stop, from the first file again; Escape stops it and the
    // window stays.
    QTest::keyClick(&w, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(w.Queue().Queue().nBatchMode, kBatchNonStop);
    QTest::keyClick(&w, Qt::Key_Escape);
    // Checked without waiting, as Escape has to end the batch at once and not after the next file.
    EXPECT_EQ(w.Queue().Queue().nBatchMode, kBatchNone);
    EXPECT_TRUE(w.isVisible());
}

// The accelerators come before the control that has the keyboard: a box
// being read (and its text selected) does not take them.
TEST_F(DesktopTest, AcceleratorsWorkWhileABoxHasTheFocus) {
    std::vector<std::string> files;
    for (int i = 1; i <= 3; ++i) files.push_back(dir.Write("k" + std::to_string(i) + ".bin", "bytes"sv));
    CMainWindow& w = Window();
    ShowActive(w);
    w.LoadDropped(files);
    // A line edit handles keys such as Home itself, which makes it a good control to try the
    // accelerators against.
    QLineEdit* box = W().boxes[static_cast<size_t>(Box::FileSize)];
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    // The key goes to the box, not to the window as in the test before.
    QTest::keyClick(box, Qt::Key_Plus);
    EXPECT_EQ(Title(), std::string(kTitle) + ": k1");
    W().boxes[static_cast<size_t>(Box::FileName)]->setFocus();
    // Asks for the focus widget anew, so the key goes where the keyboard focus really is after
    // file k1 was shown.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(PaneTexts(Pane::Container), (std::vector<std::string>{"3 files queued..."}));
}

TEST_F(DesktopTest, EscapeWithNoBatchDoesNothing) {
    CMainWindow& w = Window();
    ShowActive(w);
    QTest::keyClick(&w, Qt::Key_Escape);
    // Escape closes a dialog by default in Qt; the main window has to stay open.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Title(), kTitle);
}

TEST_F(DesktopTest, CloseClearsTheReport) {
    std::string path = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(path);
    CMainWindow& w = Window();
    w.LoadFromCommandLine({path});
    // Makes sure there was a report to clear; otherwise the empty boxes below would prove nothing.
    ASSERT_FALSE(BoxText(Box::FileName).isEmpty());
    w.RunCommand(kCmdClose);
    EXPECT_EQ(Title(), kTitle);
    for (int b = 0; b < kBoxCount; ++b) EXPECT_TRUE(BoxText(static_cast<Box>(b)).isEmpty()) << b;
    EXPECT_EQ(PaneOf(Pane::Container)->count(), 0);
    EXPECT_FALSE(w.Action(kCmdClose)->isEnabled());
    EXPECT_FALSE(w.Action(kCmdPlay)->isEnabled());
}

TEST_F(DesktopTest, TargetButtonShowsItsConversion) {
    // A PAL Video CD with a 4:3 picture: standard material.
    std::string path = CustomSample("vcd-4x3.mpg",
                                    "-f lavfi -i testsrc=size=352x288:rate=25:duration=2 "
                                    "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                                    "-target pal-vcd -aspect 4:3");
    ZIMRA_REQUIRE(path);
    Window().LoadFromCommandLine({path});
    // Target buttons are indexed by format: 0 is the Video CD, 3 the DVD.
    QPushButton* vcd = W().targetButtons[0];
    QPushButton* dvd = W().targetButtons[3];
    ASSERT_TRUE(dvd->isEnabled());
    EXPECT_EQ(W().lamps[static_cast<size_t>(Lamp::Pal)]->State(), kLampLit);
    // The source already is a Video CD, so that target is selected without a click and needs no
    // resizing.
    EXPECT_TRUE(vcd->isChecked());
    EXPECT_EQ(BoxText(Box::Resize), "None, already VCD format");
    QTest::mouseClick(dvd, Qt::LeftButton);
    EXPECT_TRUE(dvd->isChecked());
    // Targets exclude each other: choosing the DVD releases the Video CD.
    EXPECT_FALSE(vcd->isChecked());
    // The conversion texts come from the field table: the field ending in 1 fills the resize box,
    // the one ending in 2 the crop box.
    EXPECT_EQ(BoxText(Box::Resize).toStdString(), Field("VIDEO_ASPECT_CONVERT_DVD_1"));
    EXPECT_EQ(BoxText(Box::Crop).toStdString(), Field("VIDEO_ASPECT_CONVERT_DVD_2"));
}

}  // namespace
}  // namespace zimra::test
