// What the window keeps in the settings: its placement, the Open dialog's
// folder and filter, and the save when it closes.
#include <QComboBox>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/desktop/main_window/commands.h"
#include "app/desktop/main_window/window_placement.h"
#include "app/desktop/open_dialog/open_dialog.h"
#include "desktop_fixture.h"

namespace zimra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// The stored text holds left, top, right, bottom, the show state and a sixth number. The third and
// fourth values are edges, not sizes: 810 - 10 gives the width 800 and 620 - 20 the height 600. A
// show state of 1 leaves the window unmaximised.
TEST_F(DesktopTest, PlacementIsRestoredFromTheSettings) {
    ASSERT_TRUE(store.WriteString("WindowPlacement", "10,20,810,620,1,0"));
    CMainWindow& w = Window();
    w.RestorePlacement();
    EXPECT_EQ(w.geometry(), QRect(10, 20, 800, 600));
    EXPECT_FALSE(w.isMaximized());
}

// Five numbers, seven numbers, words, and a right edge of 5 that lies left of the left edge 10
// must all be refused as a whole, so that no part of a bad text moves the window.
TEST_F(DesktopTest, PlacementThatIsNotSixIntegersChangesNothing) {
    for (const char* text : {"10,20,810,620,1", "10,20,810,620,1,0,7", "a,b,c,d,e,f", "10,20,5,620,1,0"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(store.WriteString("WindowPlacement", text));
        // Each text gets its own window, so the geometry compared is the one a new window starts
        // with. Saving on close is switched off because these windows share the fixture's
        // settings.
        CMainWindow w(settings, ShippedCodecs(), messages);
        w.SetSaveOnClose(false);
        QRect before = w.geometry();
        w.RestorePlacement();
        EXPECT_EQ(w.geometry(), before);
    }
}

// Changes made in memory reach the store when the window closes. The rectangle is written as edges
// again: 40 + 1000 gives the right edge 1040 and 50 + 800 the bottom edge 850.
TEST_F(DesktopTest, ClosingSavesTheSettingsAndThePlacement) {
    CMainWindow& w = Window();
    w.show();
    w.setGeometry(40, 50, 1000, 800);
    settings.FileMaskIndex = 2;
    w.close();
    EXPECT_EQ(store.GetString("WindowPlacement"), "40,50,1040,850,1,0");
    EXPECT_EQ(store.GetInt("FileMaskIndex"), 2u);
    EXPECT_EQ(store.GetInt("AppVersion"), kAppVersionStamp);
    // Exporting is never part of the save at the end.
    EXPECT_FALSE(store.GetInt("ExportEnabled").has_value());

    // Placement restored by the next window.
    CMainWindow next(settings, ShippedCodecs(), messages);
    next.SetSaveOnClose(false);
    next.RestorePlacement();
    EXPECT_EQ(next.geometry(), QRect(40, 50, 1000, 800));
}

// SaveWindowSize set to 0 has to stop both directions. The stored text is a valid one, so an
// unchanged geometry proves that the setting was obeyed and not that parsing failed, and closing
// must not overwrite the text.
TEST_F(DesktopTest, PlacementIsLeftAloneWhenTheSettingsSaySo) {
    settings.SaveWindowSize = 0;
    ASSERT_TRUE(store.WriteString("WindowPlacement", "10,20,810,620,1,0"));
    CMainWindow& w = Window();
    QRect before = w.geometry();
    w.RestorePlacement();
    EXPECT_EQ(w.geometry(), before);
    w.close();
    EXPECT_EQ(store.GetString("WindowPlacement"), "10,20,810,620,1,0");
}

// An ordinary close writes the placement and the other values. After the registry was cleared this
// would bring back what had just been removed, so both maps of the store must stay empty.
TEST_F(DesktopTest, NothingIsWrittenOnceTheRegistryWasCleared) {
    settings.bRegistryCleared = 1;
    Window().close();
    EXPECT_TRUE(store.ints.empty());
    EXPECT_TRUE(store.texts.empty());
}

TEST_F(DesktopTest, MaximisedWindowKeepsItsNormalRectangle) {
    CMainWindow& w = Window();
    w.show();
    CAppSettings::WindowPlacement p{30, 40, 1030, 840, kShowMaximized, 0};
    ApplyWindowPlacement(w, p);
    EXPECT_TRUE(w.isMaximized());
    // Reading the placement of a maximised window has to give the rectangle it returns to, 1030 -
    // 30 = 1000 wide, and not the size it fills on the screen. Otherwise a save while maximised
    // would lose the normal size.
    CAppSettings::WindowPlacement back = CurrentWindowPlacement(w);
    EXPECT_EQ(back.showState, kShowMaximized);
    EXPECT_EQ(back.right - back.left, 1000);
    EXPECT_EQ(back.left, 30);
}

TEST_F(DesktopTest, OpenDialogSelectionIsQueuedAndRemembered) {
    std::string src = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(src);
    std::string a = (dir.path() / "a.avi").string(), b = (dir.path() / "b.avi").string();
    fs::copy_file(src, a);
    fs::copy_file(src, b);
    CMainWindow& w = Window();
    OpenSelection chosen{{a, b}, 2};
    int shown = 0;
    // The runner stands in for the modal dialog, which would wait for a user. It captures the
    // selection by reference, so assigning to it later changes what the next Open command
    // receives.
    w.SetOpenDialogRunner([&](CMainWindow&) {
        ++shown;
        return std::optional<OpenSelection>(chosen);
    });
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(shown, 1);
    // With several files the folder they came from is remembered, not one of the files, and they
    // wait in the queue.
    EXPECT_EQ(settings.FileMaskIndex, 2);
    EXPECT_EQ(settings.LastMediaFile, dir.path().string());
    EXPECT_EQ(w.Queue().Queue().Count(), 2);
    EXPECT_EQ(PaneTexts(Pane::Container), (std::vector<std::string>{"2 files queued..."}));

    // One file: analysed at once, and remembered as itself.
    chosen = {{b}, 1};
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(settings.LastMediaFile, b);
    EXPECT_EQ(Title(), std::string(w.Driver().AppTitle()) + ": b");

    // Cancel leaves everything as it was.
    w.SetOpenDialogRunner([](CMainWindow&) { return std::optional<OpenSelection>(); });
    // An empty optional means the dialog was cancelled. The filter index 1 and the title still
    // come from the single file before it.
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(Title(), std::string(w.Driver().AppTitle()) + ": b");
    EXPECT_EQ(settings.FileMaskIndex, 1);
}

TEST_F(DesktopTest, OpenDialogStartsWhereTheSettingsSay) {
    // Only the path of this file matters: the dialog has to turn a remembered file into the folder
    // it opens in. The filter index counts from 1, so the stored 2 selects filters[1].
    std::string file = dir.Write("clip.avi", "x"sv);
    settings.LastMediaFile = file;
    settings.FileMaskIndex = 2;
    auto dialog = MakeOpenDialog(settings, ShippedCodecs(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Select file(s) to be checked..");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), dir.path());
    QStringList filters = dialog->nameFilters();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith("Supported Media (*.avi, *.divx, *.wav, *.mpg, *.mpeg"))
        << filters[0].toStdString();
    // The patterns carry upper case forms too, so that names such as CLIP.AVI match where file
    // names are case sensitive.
    EXPECT_TRUE(filters[0].contains("*.vob") && filters[0].contains("*.AVI")) << filters[0].toStdString();
    EXPECT_TRUE(filters[1].startsWith("ALL Files (*.*)"));
    EXPECT_EQ(dialog->selectedNameFilter(), "ALL Files (*.*)");
    // What the user sees of the filters is their text alone.
    auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->itemText(0).toStdString().rfind("Supported Media (*.avi, *.divx", 0), 0u);
    EXPECT_EQ(combo->itemText(1), "ALL Files (*.*)");
}

TEST_F(DesktopTest, OpenDialogGivesTheFilesAndTheFilterChosen) {
    std::string file = dir.Write("clip.avi", "x"sv);
    auto dialog = MakeOpenDialog(settings, ShippedCodecs(), nullptr);
    // The zero timer is set before the dialog runs, because RunOpenDialog returns only when the
    // dialog is finished; the lambda then runs inside the dialog's event loop. The folder is set
    // first since the file is selected by its bare name. accept is protected in QFileDialog, so it
    // is called through the meta object.
    QTimer::singleShot(0, dialog.get(), [&] {
        dialog->setDirectory(QString::fromStdString(dir.path().string()));
        dialog->selectNameFilter(dialog->nameFilters()[1]);
        dialog->selectFile(QStringLiteral("clip.avi"));
        QMetaObject::invokeMethod(dialog.get(), "accept");
    });
    std::optional<OpenSelection> chosen = RunOpenDialog(*dialog);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->files, (std::vector<std::string>{file}));
    EXPECT_EQ(chosen->filterIndex, 2);

    QTimer::singleShot(0, dialog.get(), [&] { dialog->reject(); });
    EXPECT_FALSE(RunOpenDialog(*dialog).has_value());
}

TEST(OpenDialogModel, FiltersFallBackToTheClassicFourAndIndexesAreChecked) {
    CCodecDataFile empty;
    std::vector<FileFilter> filters = OpenDialogFilters(empty);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].text, "Supported Media (*.avi, *.mpg, *.mpeg, *.vob)");
    EXPECT_EQ(filters[1].text, "ALL Files (*.*)");
    CAppSettings s;
    // With two filters only 1 and 2 are valid. The stored values 0, 3 and -4 fall back to 1, the
    // supported media.
    for (auto [stored, expected] : {std::pair{0, 1}, {1, 1}, {2, 2}, {3, 1}, {-4, 1}}) {
        s.FileMaskIndex = stored;
        EXPECT_EQ(InitialFilterIndex(s, filters.size()), expected) << stored;
    }
}

TEST(OpenDialogModel, AtMostAThousandFilesAreTaken) {
    CAppSettings s;
    OpenSelection many;
    // The paths are plain text and need no files behind them. Of f0 to f1199 the first thousand
    // are kept in order, which makes f999 the last, and the remembered place is their common
    // folder.
    for (int i = 0; i < 1200; ++i) many.files.push_back("/media/f" + std::to_string(i) + ".avi");
    std::vector<std::string> taken = AcceptOpenSelection(many, s);
    EXPECT_EQ(taken.size(), 1000u);
    EXPECT_EQ(taken.back(), "/media/f999.avi");
    EXPECT_EQ(s.LastMediaFile, "/media");
}

}  // namespace
}  // namespace zimra::test
