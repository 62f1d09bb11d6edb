/*
 * Shows a table given as a TableSpec in a modeless-agnostic Qt dialog, with sorting, copying, a
 * legend and row commands. The spec's rows are never reordered: order_ maps each shown position to
 * a row index of the spec, and Sort rebuilds it before FillRows writes the cells. Selection,
 * copying and commands translate positions back through order_, so what leaves the dialog is a
 * spec row index. Double click, Enter and the context menu meet in RunCommand, which copies or
 * calls the owner's handler. Resizing only arms a countdown; a timer refits the columns once it
 * runs out.
 */
#include "app/desktop/table_dialog/table_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/desktop/common/qt_text.h"
#include "app/desktop/common/theme_color.h"

namespace zimra {

namespace {

constexpr int kRowRole = Qt::UserRole;
// The smallest size: the empty dialog of 174 by 102 dialog units.
constexpr int kMinWidthUnits = 174;
constexpr int kMinHeightUnits = 102;

}  // namespace

CTableDialog::CTableDialog(TableSpec spec, QWidget* owner) : QDialog(owner), spec_(std::move(spec)) {
    setWindowTitle(QtText(spec_.title));
    setSizeGripEnabled(true);
    QFontMetrics fm(font());
    // A horizontal dialog unit is a quarter of the average character width, a vertical one an
    // eighth of the character height. With a font 7 wide and 16 high this gives 7 * 174 / 4 = 304
    // by 16 * 102 / 8 = 204 pixels. Multiplying before dividing keeps the integer rounding small.
    setMinimumSize(fm.averageCharWidth() * kMinWidthUnits / 4, fm.height() * kMinHeightUnits / 8);

    auto* root = new QVBoxLayout(this);
    list_ = new QTableWidget(this);
    list_->setProperty("zimraControlId", kListId);
    list_->setColumnCount(spec_.columns);
    QStringList headers;
    for (const std::string& h : spec_.headers) headers << QtText(h);
    list_->setHorizontalHeaderLabels(headers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    list_->setWordWrap(false);
    // Only the arrow is switched on, not Qt's own sorting: that would move rows while FillRows
    // sets items and part the table from order_.
    list_->horizontalHeader()->setSortIndicatorShown(true);
    list_->horizontalHeader()->setSectionsClickable(true);
    list_->horizontalHeader()->setHighlightSections(false);
    // The table opens no menu itself, so the request comes to eventFilter, which hands it to the
    // dialog's contextMenuEvent.
    list_->setContextMenuPolicy(Qt::NoContextMenu);
    list_->installEventFilter(this);
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &CTableDialog::HeaderClicked);
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { RunCommand(kTableOpenRow); });
    root->addWidget(list_, 1);

    // The legend: six places at 0, 20, ... 100 per cent of the width.
    auto* legend = new QGridLayout;
    int keys = static_cast<int>(spec_.legend.size());
    // Every place gets its widgets, used or not, so swatches_ and keyLabels_ hold no null
    // afterwards. Legend entries past the last place are ignored.
    for (int k = 0; k < kTableLegendPlaces; ++k) {
        auto* swatch = new QFrame(this);
        swatch->setProperty("zimraControlId", 1301 + k);
        swatch->setFixedSize(fm.height(), fm.height());
        swatch->setFrameShape(QFrame::Box);
        auto* label = new QLabel(this);
        label->setProperty("zimraControlId", 1401 + k);
        swatches_[static_cast<size_t>(k)] = swatch;
        keyLabels_[static_cast<size_t>(k)] = label;
        // An entry with an empty label leaves its place hidden without moving the later ones:
        // labels "A", "" and "B" show in places 0 and 2.
        bool shown = k < keys && !spec_.legend[static_cast<size_t>(k)].label.empty();
        if (shown) {
            const TableKey& key = spec_.legend[static_cast<size_t>(k)];
            label->setText(QtText(std::string_view(key.label).substr(0, kTableKeyLabelMax)));
            swatch->setAutoFillBackground(true);
            QPalette p = swatch->palette();
            p.setColor(QPalette::Window, ThemedColor(RgbFromColorRef(key.colour)));
            swatch->setPalette(p);
        }
        swatch->setVisible(shown);
        label->setVisible(shown);
        auto* place = new QHBoxLayout;
        place->addWidget(swatch);
        place->addWidget(label, 1);
        legend->addLayout(place, 0, k);
        legend->setColumnStretch(k, 1);
    }
    // Without a legend the list reaches down to the buttons.
    if (keys > 0) root->addLayout(legend);
    else delete legend;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done_);
    root->addLayout(buttons);

    // Shortcuts are matched before the table gets the key, so whole rows are copied instead of the
    // current cell's text, which Qt's item views copy on Ctrl+C.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}) {
        auto* s = new QShortcut(key, this);
        connect(s, &QShortcut::activated, this, &CTableDialog::CopySelectedRows);
    }

    resize(std::max(minimumWidth(), 640), std::max(minimumHeight(), 440));
    // Before the dialog is laid out the viewport can still have a tiny placeholder width; 620 then
    // stands in, a little under the 640 asked for above.
    std::vector<int> px =
        ColumnPixels(spec_.widths, list_->viewport()->width() > 100 ? list_->viewport()->width() : 620);
    // Columns without a width in px keep Qt's default.
    for (int c = 0; c < spec_.columns && c < static_cast<int>(px.size()); ++c)
        list_->setColumnWidth(c, px[static_cast<size_t>(c)]);

    Sort(spec_.columns > 1 ? 1 : 0, false);

    refitTimer_ = new QTimer(this);
    refitTimer_->setInterval(kRefitIntervalMs);
    connect(refitTimer_, &QTimer::timeout, this, &CTableDialog::RefitTick);
    refitTimer_->start();
}

// A click on the sorted column flips the direction; another column starts ascending.
void CTableDialog::HeaderClicked(int column) { Sort(column, column == sortColumn_ ? !descending_ : false); }

void CTableDialog::Sort(int column, bool descending) {
    // Must be read before order_ changes, because SelectedRows turns positions into rows through
    // the order that the table still shows.
    std::vector<int> selected = SelectedRows();
    sortColumn_ = column;
    descending_ = descending;
    order_ = SortedRows(spec_, column, descending);
    FillRows();
    list_->horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The same rows stay selected.
    list_->clearSelection();
    for (size_t i = 0; i < order_.size(); ++i)
        if (std::find(selected.begin(), selected.end(), order_[i]) != selected.end())
            list_->selectRow(static_cast<int>(i));
}

void CTableDialog::FillRows() {
    const int n = static_cast<int>(order_.size());
    list_->setRowCount(n);
    for (int pos = 0; pos < n; ++pos) {
        int row = order_[static_cast<size_t>(pos)];
        // The colour depends on the row and on its position, so the cells are coloured anew after
        // each sort. The text colour is then chosen against the themed background.
        Rgb back = ThemeColor(RgbFromColorRef(RowColour(spec_, row, pos)), ButtonFaceBlack(palette()));
        for (int c = 0; c < spec_.columns; ++c) {
            auto* item = new QTableWidgetItem(QtText(spec_.Cell(row, c)));
            item->setData(kRowRole, row);
            item->setBackground(ToQColor(back));
            item->setForeground(ToQColor(ContrastTextColor(back)));
            // The table owns the item and deletes the one it replaces.
            list_->setItem(pos, c, item);
        }
    }
}

// Returns spec row indices from top to bottom as shown. With order_ {4, 1, 7} and positions 1 and
// 2 selected the result is {1, 7}. Testing column 0 is enough, since selection works by whole
// rows.
std::vector<int> CTableDialog::SelectedRows() const {
    std::vector<int> rows;
    if (!list_) return rows;
    for (int pos = 0; pos < list_->rowCount() && static_cast<size_t>(pos) < order_.size(); ++pos) {
        QTableWidgetItem* item = list_->item(pos, 0);
        if (item && item->isSelected()) rows.push_back(order_[static_cast<size_t>(pos)]);
    }
    return rows;
}

void CTableDialog::CopySelectedRows() {
    std::vector<int> rows = SelectedRows();
    // Without a selection the clipboard keeps its content.
    if (rows.empty()) return;
    QApplication::clipboard()->setText(QtText(CopyRowsText(spec_, rows)));
}

void CTableDialog::CopyAllRows() {
    if (order_.empty()) return;
    // Passing order_ copies the lines in the order shown, not in the spec's.
    QApplication::clipboard()->setText(QtText(CopyRowsText(spec_, order_)));
}

void CTableDialog::RunCommand(int command) {
    if (command == kTableCopyLine) return CopySelectedRows();
    if (command == kTableCopyAll) return CopyAllRows();
    // Other commands reach the owner only within its range and when it gave a handler.
    if (command < kTableOwnerFirst || command > kTableOwnerLast || !spec_.commandHandler) return;
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    // The handler gets the topmost selected row alone, even when several are selected.
    spec_.commandHandler(command, rows.front());
}

// Takes over the title, rows, colours and highlight only. Columns, headers, legend and handlers
// stay as constructed, so the new rows must fit the same columns. The current sort is applied
// again, and the selection is matched by row index, not by content.
void CTableDialog::ReplaceRows(const TableSpec& spec) {
    spec_.title = spec.title;
    spec_.rows = spec.rows;
    spec_.rowColours = spec.rowColours;
    spec_.highlightedRow = spec.highlightedRow;
    setWindowTitle(QtText(spec_.title));
    Sort(sortColumn_, descending_);
}

// Gives the shown position of the highlighted row, or -1 when no row in order_ matches.
int CTableDialog::HighlightedPosition() const {
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i] == spec_.highlightedRow) return static_cast<int>(i);
    return -1;
}

void CTableDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The highlighted row is in view when the dialog opens (the list knows
    // its height only once shown).
    if (!shownOnce_ && HighlightedPosition() >= 0)
        list_->scrollToItem(list_->item(HighlightedPosition(), 0), QAbstractItemView::PositionAtCenter);
    // Later shows leave the scroll position where the user put it.
    shownOnce_ = true;
}

void CTableDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Each resize starts the count again, so dragging the window's edge causes one refit after it
    // stops. The resize event of the first show arms it too, which fits the constructor's widths
    // to the real viewport.
    refitCountdown_ = kRefitCountdown;
}

void CTableDialog::RefitTick() {
    if (refitCountdown_ <= 0) return;
    // The refit runs on the tick that brings the count from 1 to 0; at 0 the ticks do nothing
    // until the next resize.
    if (--refitCountdown_ > 0) return;
    std::vector<int> current;
    current.reserve(static_cast<size_t>(std::max(0, spec_.columns)));
    // The present widths are the starting point, so columns the user dragged enter the refit as
    // they are.
    for (int c = 0; c < spec_.columns; ++c) current.push_back(list_->columnWidth(c));
    std::vector<int> fitted = RefitColumns(current, list_->viewport()->width());
    for (int c = 0; c < spec_.columns; ++c) list_->setColumnWidth(c, fitted[static_cast<size_t>(c)]);
}

void CTableDialog::contextMenuEvent(QContextMenuEvent* event) {
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    QMenu menu(this);
    if (spec_.menuBuilder) {
        // The owner's builder replaces the standard entries and can return false to open no menu.
        // Its actions must carry their command number as data, which is what RunCommand receives.
        if (!spec_.menuBuilder(rows.front(), menu)) return;
    } else {
        menu.addAction(QStringLiteral("Copy &Line to Clipboard as Text"))->setData(kTableCopyLine);
        menu.addAction(QStringLiteral("Copy &All Lines to Clipboard as Text"))->setData(kTableCopyAll);
    }
    if (QAction* chosen = menu.exec(event->globalPos())) RunCommand(chosen->data().toInt());
}

bool CTableDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(kTableOpenRow);
            // Consuming the key keeps it from the dialog, where Enter would press "Done" and close
            // it.
            return true;
        }
    }
    if (watched == list_ && event->type() == QEvent::ContextMenu) {
        contextMenuEvent(static_cast<QContextMenuEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zimra
