// The table dialog and the known-codes tables: columns, sorting, colours,
// legend, copying, the owner's commands.
#include "app/desktop/table_dialog/table_dialog.h"

#include <QClipboard>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/desktop/common/theme_color.h"
#include "app/desktop/known_codes/known_codes_dialog.h"
#include "app/desktop/main_window/commands.h"
#include "desktop_fixture.h"
#include "parsers/codecdb/known_codes.h"

namespace zimra::test {
namespace {

// A small table owned by the test: three columns, six rows.
struct Table {
    // The cells lie row after row, so column c of row r is texts[r * 3 + c]. Row numbers count
    // from 0 while the ids count from 1. "Alpha" and "alpha" are equal when case is ignored, which
    // lets the tests see whether sorting keeps rows 1 and 4 in their order.
    std::vector<std::string> texts = {
        "1", "delta",   "x",  //
        "2", "Alpha",   "y",  //
        "3", "charlie", "z",  //
        "4", "bravo",   "w",  //
        "5", "alpha",   "v",  //
        "6", "Echo",    "u",
    };
    TableSpec Spec() const {
        TableSpec s;
        s.title = "Test table";
        s.columns = 3;
        s.widths = {120, 440, 440};
        s.headers = {"Id", "Name", "Other"};
        for (const std::string& t : texts) s.rows.push_back(t);
        return s;
    }
};

// Reads the cells from top to bottom as displayed, so the result shows the sort order and not the
// order of the rows in the spec.
std::vector<std::string> Column(const CTableDialog& d, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < d.List()->rowCount(); ++r) out.push_back(d.List()->item(r, column)->text().toStdString());
    return out;
}

// Takes a display position, not a row number of the spec; the first cell stands for the whole row.
QColor Background(const CTableDialog& d, int displayRow) { return d.List()->item(displayRow, 0)->background().color(); }

TEST(TableModel, WidthsAreThousandthsOfTheUsableWidth) {
    // Twenty pixels come off the width before it is shared out: 1020 leaves 1000 and the widths
    // come out unchanged, 520 leaves 500 and gives 60, 220 and 220.
    EXPECT_EQ(ColumnPixels({120, 440, 440}, 1020), (std::vector<int>{120, 440, 440}));
    EXPECT_EQ(ColumnPixels({120, 440, 440}, 520), (std::vector<int>{60, 220, 220}));
    // Refitting keeps the proportions the columns have now: 100 and 300 add up to 400, so a width
    // of 800 doubles both. Columns that add up to 0 stay 0, as there is no proportion to divide
    // by.
    EXPECT_EQ(RefitColumns({100, 300}, 800), (std::vector<int>{200, 600}));
    EXPECT_EQ(RefitColumns({0, 0}, 800), (std::vector<int>{0, 0}));
}

TEST(TableModel, ThemeColourDarkensPaleBackgrounds) {
    EXPECT_EQ(ThemeColor({224, 255, 224}, false), (Rgb{224, 255, 224}));
    // The dark results fit inverting each channel, then doubling it with a limit of 255: 224
    // becomes 31 and then 62, and 255 becomes 0. In the next case 10 becomes 245, whose double is
    // cut to 255.
    EXPECT_EQ(ThemeColor({224, 255, 224}, true), (Rgb{62, 0, 62}));
    EXPECT_EQ(ThemeColor({0, 10, 255}, true), (Rgb{255, 255, 0}));
    EXPECT_EQ(ContrastTextColor({62, 0, 62}), (Rgb{255, 255, 255}));
    // Text stays white while no channel is above 128; a single channel of 129 is enough to make it
    // black.
    EXPECT_EQ(ContrastTextColor({128, 128, 128}), (Rgb{255, 255, 255}));
    EXPECT_EQ(ContrastTextColor({129, 0, 0}), (Rgb{0, 0, 0}));
}

TEST(TableDialog, OpensSortedByTheSecondColumnIgnoringCaseAndStable) {
    Table t;
    CTableDialog d(t.Spec(), nullptr);
    EXPECT_EQ(d.windowTitle(), "Test table");
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Alpha", "alpha", "bravo", "charlie", "delta", "Echo"}));
    EXPECT_EQ(d.List()->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(d.List()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    // A real click on the header of the column already sorted reverses the direction. The
    // section's viewport position plus 5 pixels lands inside that header.
    QTest::mouseClick(d.List()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(d.List()->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    EXPECT_TRUE(d.SortDescending());
    // Equal names keep their spec order in this direction as well, "Alpha" before "alpha", so a
    // descending sort is not simply the ascending list read backwards.
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Echo", "delta", "charlie", "bravo", "Alpha", "alpha"}));
    // Choosing another column starts ascending again, whatever the direction was before.
    d.HeaderClicked(0);
    EXPECT_FALSE(d.SortDescending());
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST(TableDialog, NewRowsKeepTheSortTheSelectionAndTheOwnersCallbacks) {
    Table t;
    TableSpec spec = t.Spec();
    int calls = 0;
    spec.commandHandler = [&](int, int) { ++calls; };
    CTableDialog d(spec, nullptr);
    d.HeaderClicked(1);      // descending by name
    // selectRow takes a display position. Under the descending sort position 0 holds row 5 of the
    // spec, and it is this row number that has to survive the replacement.
    d.List()->selectRow(0);  // Echo, row 5
    Table changed;
    changed.texts[5 * 3 + 1] = "Zulu";  // row 5 renamed
    changed.texts[1 * 3 + 1] = "aardvark";
    TableSpec next = changed.Spec();
    next.title = "Changed table";
    // The new spec brings its own title and texts but no command handler. The earlier handler must
    // stay in place, or the count below would remain 0. The new names are sorted again under the
    // direction in force, which moves "aardvark" to the end.
    d.ReplaceRows(next);
    EXPECT_EQ(d.windowTitle(), "Changed table");
    EXPECT_TRUE(d.SortDescending());
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Zulu", "delta", "charlie", "bravo", "alpha", "aardvark"}));
    EXPECT_EQ(d.SelectedRows(), (std::vector<int>{5}));
    d.RunCommand(35001);
    EXPECT_EQ(calls, 1);
}

TEST(TableDialog, ColumnsTakeTheirShareOfTheWidth) {
    Table t;
    CTableDialog d(t.Spec(), nullptr);
    d.show();
    QTest::qWait(700);  // the refit after the dialog's first resize
    int usable = d.List()->viewport()->width();
    int w0 = d.List()->columnWidth(0), w1 = d.List()->columnWidth(1), w2 = d.List()->columnWidth(2);
    // Widths are whole pixels, so the sum and the shares are compared with a small tolerance. A
    // share of 120 in 1000 means 12 percent of the columns' total.
    EXPECT_NEAR(w0 + w1 + w2, usable, 3);
    EXPECT_NEAR(w0 * 1000.0 / (w0 + w1 + w2), 120, 3);
    EXPECT_NEAR(w1 * 1000.0 / (w0 + w1 + w2), 440, 3);
}

TEST(TableDialog, BandsFollowTheDisplayPositionAndTheHighlightIsYellow) {
    Table t;
    TableSpec spec = t.Spec();
    // The highlighted row is a row number of the spec, so the yellow moves with "bravo" when the
    // sort changes. The bands belong to the positions: the first three are green and the next
    // three white, whichever rows stand there. The highlight goes over the band, which is why
    // position 2 is green once "bravo" has left it.
    spec.highlightedRow = 3;  // "bravo"
    CTableDialog d(spec, nullptr);
    const QColor green(224, 255, 224), white(255, 255, 255), yellow(255, 255, 0);
    // bravo is shown third: yellow; the rest banded by position.
    EXPECT_EQ(Column(d, 1)[2], "bravo");
    EXPECT_EQ(Background(d, 0), green);
    EXPECT_EQ(Background(d, 1), green);
    EXPECT_EQ(Background(d, 2), yellow);
    EXPECT_EQ(Background(d, 3), white);
    EXPECT_EQ(Background(d, 5), white);
    d.HeaderClicked(1);  // descending: bravo is now fourth
    EXPECT_EQ(Column(d, 1)[3], "bravo");
    EXPECT_EQ(Background(d, 3), yellow);
    EXPECT_EQ(Background(d, 2), green);
    EXPECT_EQ(Background(d, 4), white);
}

TEST(TableDialog, TheHighlightedRowIsInViewWhenTheDialogOpens) {
    TableSpec spec = KnownCodesSpec(KnownAudioCodes(ShippedCodecs()));
    ASSERT_GT(spec.RowCount(), 100);
    // The row whose name sorts last: at the bottom of the list.
    std::vector<int> order = SortedRows(spec, 1, false);
    // SortedRows gives spec row numbers in display order, so its last element is the row shown at
    // the bottom. With more than a hundred rows the dialog has to scroll to bring it into view.
    spec.highlightedRow = order.back();
    CTableDialog d(spec, nullptr);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTableWidgetItem* item = d.List()->item(static_cast<int>(order.size()) - 1, 0);
    EXPECT_EQ(item->background().color(), QColor(255, 255, 0));
    // The centre of the item is tested, not its whole rectangle, so the row may be cut at the edge
    // of the viewport.
    QRect shown = d.List()->visualItemRect(item);
    EXPECT_TRUE(d.List()->viewport()->rect().contains(shown.center())) << shown.y();
}

TEST(TableDialog, RowColoursAndTheDarkTheme) {
    Table t;
    TableSpec spec = t.Spec();
    // Colours in the spec have red in the lowest byte, so 0x0000FF is pure red. The value -1 gives
    // a row no colour of its own and leaves it its band, white at position 3.
    spec.rowColours = std::vector<int>{0x0000FF, -1, -1, -1, -1, -1};  // "delta" red
    CTableDialog d(spec, nullptr);
    EXPECT_EQ(Column(d, 1)[4], "delta");
    EXPECT_EQ(Background(d, 4), QColor(255, 0, 0));
    EXPECT_EQ(Background(d, 3), QColor(255, 255, 255));

    QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Button, Qt::black);
    // The dialog takes its theme from the application palette while it is being built. The palette
    // is put back straight after that, before the checks, so later tests see the usual one and the
    // dialog must keep the colours it chose. The green band 224, 255, 224 turns into 62, 0, 62
    // with white text.
    QApplication::setPalette(dark);
    CTableDialog darkDialog(t.Spec(), nullptr);
    QApplication::setPalette(saved);
    EXPECT_EQ(Background(darkDialog, 0), QColor(62, 0, 62));
    EXPECT_EQ(darkDialog.List()->item(0, 0)->foreground().color(), QColor(255, 255, 255));
}

TEST(TableDialog, CopyingGivesTabSeparatedLinesWithCrLf) {
    Table t;
    CTableDialog d(t.Spec(), nullptr);
    QApplication::clipboard()->setText("untouched");
    d.CopySelectedRows();  // nothing selected: nothing copied
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
    d.List()->selectRow(4);  // delta
    // In this mode a second selectRow adds to the selection instead of replacing it.
    d.List()->setSelectionMode(QAbstractItemView::MultiSelection);
    d.List()->selectRow(0);  // Alpha
    d.show();
    d.activateWindow();
    // Key events reach the dialog's shortcut only when its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, Qt::Key_C, Qt::ControlModifier);
    // The lines follow the display order and not the order of selecting: "Alpha" comes first
    // although "delta" was selected before it. The last line ends with CR LF too.
    EXPECT_EQ(QApplication::clipboard()->text(), "2\tAlpha\ty\r\n1\tdelta\tx\r\n");
    // Copying all rows ignores the selection, so six line ends are expected while two rows are
    // still selected.
    d.RunCommand(kTableCopyAll);
    EXPECT_EQ(QApplication::clipboard()->text().count("\r\n"), 6);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("2\tAlpha\ty\r\n5\talpha\tv\r\n"));
}

TEST(TableDialog, LegendShowsItsKeysInTheirPlaces) {
    Table t;
    TableSpec spec = t.Spec();
    spec.legend = {{0xE0FFE0, "installed"}, {0xE1E1FF, "missing"}, {0x00FFFF, "renderer"}};
    CTableDialog d(spec, nullptr);
    // isVisible is true only for widgets whose window is shown. Both dialogs are therefore shown
    // first, so that a hidden swatch really means an unused place.
    d.show();
    for (int k = 0; k < kTableLegendPlaces; ++k) {
        EXPECT_EQ(d.Swatch(k)->isVisible(), k < 3) << k;
        EXPECT_EQ(d.KeyLabel(k)->isVisible(), k < 3) << k;
    }
    EXPECT_EQ(d.KeyLabel(1)->text(), "missing");
    // Legend colours have the same byte order as row colours: 0xE1E1FF has FF in the lowest byte,
    // which gives red 255 and green and blue 225.
    EXPECT_EQ(d.Swatch(1)->palette().color(QPalette::Window), QColor(255, 225, 225));
    CTableDialog plain(t.Spec(), nullptr);
    plain.show();
    for (int k = 0; k < kTableLegendPlaces; ++k) EXPECT_FALSE(plain.Swatch(k)->isVisible());
}

TEST(TableDialog, OwnerCommandsGetTheFirstSelectedRow) {
    Table t;
    TableSpec spec = t.Spec();
    std::vector<std::pair<int, int>> calls;
    spec.commandHandler = [&](int command, int row) { calls.emplace_back(command, row); };
    CTableDialog d(spec, nullptr);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.RunCommand(35001);  // no selection: ignored
    EXPECT_TRUE(calls.empty());
    // The handler receives the row number of the spec. Position 2 holds "bravo" in the ascending
    // sort, so the handler must see 3.
    d.List()->selectRow(2);  // bravo, row 3
    d.RunCommand(35001);
    d.RunCommand(36000);  // not an owner command
    const QPoint bravo = d.List()->visualItemRect(d.List()->item(2, 1)).center();
    QTest::mousePress(d.List()->viewport(), Qt::LeftButton, {}, bravo);
    QTest::mouseRelease(d.List()->viewport(), Qt::LeftButton, {}, bravo);
    QTest::mouseDClick(d.List()->viewport(), Qt::LeftButton, {}, bravo);
    // The two calls are the owner command and the double click. The command sent without a
    // selection and 36000 have added nothing.
    ASSERT_EQ(calls.size(), 2u);
    d.List()->setFocus();
    // Return on the list has the same effect as a double click: the open command with the selected
    // row.
    QTest::keyClick(d.List(), Qt::Key_Return);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(35001, 3));
    EXPECT_EQ(calls[1], std::make_pair(kTableOpenRow, 3));
    EXPECT_EQ(calls[2], std::make_pair(kTableOpenRow, 3));
}

TEST(KnownCodes, VideoTableShowsTheDataFileSortedByCodecName) {
    KnownCodesTable table = KnownVideoCodes(ShippedCodecs());
    ASSERT_FALSE(table.rows.empty());
    CTableDialog d(KnownCodesSpec(table), nullptr);
    EXPECT_EQ(d.windowTitle(), "VIDEO: Known Compression Formats");
    EXPECT_EQ(d.List()->horizontalHeaderItem(0)->text(), "FourCC");
    EXPECT_EQ(d.List()->horizontalHeaderItem(1)->text(), "Codec");
    EXPECT_EQ(d.List()->horizontalHeaderItem(2)->text(), "Vendor");
    EXPECT_EQ(d.List()->rowCount(), static_cast<int>(table.rows.size()));
    // The order worked out from the table alone must agree with the one the dialog reaches through
    // its own sorting.
    std::vector<int> expected = InitialDisplayOrder(table);
    EXPECT_EQ(d.DisplayOrder(), expected);
    // No row comes before one whose name sorts earlier.
    std::vector<std::string> names = Column(d, 1);
    for (size_t i = 1; i < names.size(); ++i) {
        QString a = QString::fromStdString(names[i - 1]), b = QString::fromStdString(names[i]);
        EXPECT_LE(QString::compare(a, b, Qt::CaseInsensitive), 0) << names[i - 1] << " / " << names[i];
    }
}

TEST(KnownCodes, CopyAllOfTheAudioTableGivesOneLinePerFormat) {
    KnownCodesTable table = KnownAudioCodes(ShippedCodecs());
    CTableDialog d(KnownCodesSpec(table), nullptr);
    EXPECT_EQ(d.windowTitle(), "AUDIO: Known Compression Formats");
    EXPECT_EQ(d.List()->horizontalHeaderItem(1)->text(), "wFormatTag");
    d.RunCommand(kTableCopyAll);
    QStringList lines = QApplication::clipboard()->text().split("\r\n");
    // Every line ends with CR LF, so splitting leaves one empty string after the last row; hence
    // one part more than there are rows.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(table.rows.size()) + 1);
    EXPECT_TRUE(lines.back().isEmpty());
    // table.rows keeps its own order while the copy follows the display, so the first line is
    // looked up through the display order.
    int first = d.DisplayOrder().front();
    const auto& row = table.rows[static_cast<size_t>(first)];
    EXPECT_EQ(lines.front().toStdString(),
              std::string(row[0]) + "\t" + std::string(row[1]) + "\t" + std::string(row[2]));
}

TEST_F(DesktopTest, TablesMenuOpensTheKnownCodes) {
    CMainWindow& w = Window();
    w.show();
    QString title;
    // The command returns only after the table dialog is closed, so the timer has to be set before
    // it. The timer fires inside the dialog's event loop, finds the visible table dialog among the
    // top level widgets, notes its title while it is open and accepts it, which lets RunCommand
    // return.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CTableDialog*>(top); d && d->isVisible()) {
                title = d->windowTitle();
                d->accept();
            }
    });
    w.RunCommand(kCmdVideoCodes);
    EXPECT_EQ(title, "VIDEO: Known Compression Formats");
}

}  // namespace
}  // namespace zimra::test
