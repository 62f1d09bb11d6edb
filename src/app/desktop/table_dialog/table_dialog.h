// The table dialog behind every tabular view: a resizable, sortable list with
// coloured rows, an optional colour legend, and copying of rows as
// tab-separated text.
#pragma once

#include <QDialog>
#include <vector>

#include "app/desktop/table_dialog/table_model.h"

class QTableWidget;
class QLabel;
class QFrame;
class QPushButton;
class QTimer;

namespace zimra {

class CTableDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kListId = 1016;
    static constexpr int kRefitTimerId = 107;
    static constexpr int kRefitIntervalMs = 100;
    static constexpr int kRefitCountdown = 5;

    CTableDialog(TableSpec spec, QWidget* owner);

    const TableSpec& Spec() const { return spec_; }
    QTableWidget* List() const { return list_; }
    // Row indexes as shown, top to bottom.
    const std::vector<int>& DisplayOrder() const { return order_; }
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return descending_; }
    // A click on a column header: the sort column again reverses the order,
    // another column sorts ascending.
    void HeaderClicked(int column);
    // The selected rows in display order.
    std::vector<int> SelectedRows() const;
    void CopySelectedRows();
    void CopyAllRows();
    // A command of the dialog or of its owner, for the first selected row.
    void RunCommand(int command);
    // New rows after the owner changed them: the title, texts, row colours
    // and highlighted row of `spec`. The columns, the legend and the owner's
    // callbacks stay (a callback may be what runs now), and so do the sort and
    // the selection of the same rows.
    void ReplaceRows(const TableSpec& spec);
    QFrame* Swatch(int place) const { return swatches_[static_cast<size_t>(place)]; }
    QLabel* KeyLabel(int place) const { return keyLabels_[static_cast<size_t>(place)]; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Sort(int column, bool descending);
    // The display position of the highlighted row, -1 for none.
    int HighlightedPosition() const;
    void FillRows();
    void RefitTick();

    TableSpec spec_;
    QTableWidget* list_ = nullptr;
    QPushButton* done_ = nullptr;
    std::array<QFrame*, kTableLegendPlaces> swatches_{};
    std::array<QLabel*, kTableLegendPlaces> keyLabels_{};
    std::vector<int> order_;
    int sortColumn_ = 1;
    bool descending_ = false;
    QTimer* refitTimer_ = nullptr;
    int refitCountdown_ = 0;
    bool shownOnce_ = false;
};

}  // namespace zimra
