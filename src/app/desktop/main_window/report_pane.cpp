/*
 * Shows report lines as a coloured list of bounded length. AddLine removes the oldest lines once
 * the capacity is reached, then appends and scrolls to the new one, while ReplaceLine changes a
 * line in place. Both use SetLook, which stores the tone with the colours for LineTone to read
 * back.
 */
#include "app/desktop/main_window/report_pane.h"

#include "app/desktop/common/theme_color.h"

namespace zimra {

namespace {
constexpr int kToneRole = Qt::UserRole + 1;

Rgb ToneRgb(Tone tone) {
    const ToneColor& c = kToneColors[static_cast<size_t>(tone)];
    return {c.r, c.g, c.b};
}
}  // namespace

ReportPane::ReportPane(QWidget* parent, int capacity) : QListWidget(parent), capacity_(capacity > 1 ? capacity : 2) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The empty part of the pane shows the normal tone too.
    QPalette p = palette();
    Rgb normal = ThemeColor(ToneRgb(Tone::Normal), ButtonFaceBlack(p));
    p.setColor(QPalette::Base, ToQColor(normal));
    p.setColor(QPalette::Text, ToQColor(ContrastTextColor(normal)));
    setPalette(p);
}

void ReportPane::AddLine(std::string_view text, Tone tone) {
    if (count() >= capacity_) {
        // With 3 lines and a kDropCount above 3, 2 go and 1 stays. A capacity of 1 would give a
        // drop of 0 and let the pane outgrow it, hence the constructor's minimum of 2.
        int drop = count() >= kDropCount ? kDropCount : count() - 1;
        for (int i = 0; i < drop; ++i) delete takeItem(0);
    }
    auto* item = new QListWidgetItem;
    SetLook(item, text, tone);
    addItem(item);
    scrollToItem(item);
}

// A row outside the list is ignored. Rows move up when AddLine trims, so an index kept from before
// may name another line.
void ReportPane::ReplaceLine(int i, std::string_view text, Tone tone) {
    if (QListWidgetItem* it = item(i)) SetLook(it, text, tone);
}

void ReportPane::SetLook(QListWidgetItem* item, std::string_view text, Tone tone) {
    item->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    Rgb back = ThemeColor(ToneRgb(tone), ButtonFaceBlack(palette()));
    item->setBackground(ToQColor(back));
    item->setForeground(ToQColor(ContrastTextColor(back)));
    item->setData(kToneRole, static_cast<int>(tone));
}

QString ReportPane::LineText(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? it->text() : QString();
}

Tone ReportPane::LineTone(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? static_cast<Tone>(it->data(kToneRole).toInt()) : Tone::Normal;
}

}  // namespace zimra
