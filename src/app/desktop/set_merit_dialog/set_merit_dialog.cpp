/*
 * Lets the user choose a merit by thumb or by typing and keeps the two in step. A thumb move
 * rewrites the "New" field through ThumbMoved, and typing moves the thumb through NewEdited. The
 * field is what counts: accept reads the merit from its text, and a refused text keeps the dialog
 * open. The labels and markers beside the trackbar have no layout of their own, so PlaceScale
 * positions them by hand from the trackbar's geometry.
 */
#include "app/desktop/set_merit_dialog/set_merit_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "app/desktop/common/control_id.h"
#include "app/desktop/common/dialog_button.h"
#include "app/desktop/common/qt_text.h"
#include "app/desktop/set_merit_dialog/set_merit_model.h"
#include "inventory/codec_management.h"

namespace zimra {

namespace {

// The scale's height for the nine labels and the thumb between them.
constexpr int kScaleHeight = 300;

}  // namespace

CSetMeritDialog::CSetMeritDialog(uint32_t current, QWidget* owner) : QDialog(owner), current_(current) {
    setWindowTitle(QStringLiteral("Set Merit"));
    auto* root = new QHBoxLayout(this);

    trackbar_ = new QSlider(Qt::Vertical, this);
    SetControlId(trackbar_, kTrackbarId);
    // The range must be set before the value, which Qt would otherwise clamp to the slider's
    // default range of 0 to 99.
    trackbar_->setRange(0, kMeritPositions);
    trackbar_->setPageStep(kMeritPage);
    trackbar_->setSingleStep(1);
    trackbar_->setTickPosition(QSlider::TicksRight);
    trackbar_->setTickInterval(4);
    trackbar_->setMinimumHeight(kScaleHeight);
    // A current merit above the scale puts the thumb at the top without a beep, while the fields
    // still show the exact number.
    trackbar_->setValue(ThumbForMerit(current).position);
    // actionTriggered comes from the user's moves and not from setValue, so NewEdited can place
    // the thumb without its text being overwritten.
    connect(trackbar_, &QAbstractSlider::actionTriggered, this, [this](int) { ThumbMoved(); });
    root->addWidget(trackbar_);

    scale_ = new QWidget(this);
    QFontMetrics fm(font());
    int widest = 0;
    for (const MeritLabel& l : kMeritLabels) {
        auto* label = new QLabel(QtText(l.text), scale_);
        // No layout sizes these labels, so they must take their own size before their width is
        // measured.
        label->adjustSize();
        widest = std::max(widest, label->width());
        labels_.push_back(label);
    }
    marker_ = new QLabel(QString::fromUtf8("\xE2\x97\x80 current"), scale_);  // ◀
    SetControlId(marker_, kMarkerId);
    marker_->adjustSize();
    topMarker_ = new QLabel(QString::fromUtf8("\xE2\x96\xB2 current: above 0x1000000"), scale_);  // ▲
    SetControlId(topMarker_, kTopMarkerId);
    topMarker_->adjustSize();
    // Room for the widest label, the wider of the two markers, and the two gaps PlaceScale leaves,
    // before the labels and before the marker.
    scale_->setMinimumWidth(widest + std::max(marker_->width(), topMarker_->width()) + fm.averageCharWidth() * 2);
    root->addWidget(scale_, 1);
    root->addSpacing(fm.averageCharWidth() * 4);

    auto* side = new QVBoxLayout;
    auto* form = new QFormLayout;
    new_ = new QLineEdit(this);
    SetControlId(new_, kNewId);
    new_->setText(QtText(MeritFieldText(current)));
    new_->installEventFilter(this);
    // textEdited is not sent for setText, so the text ThumbMoved writes does not come back here.
    connect(new_, &QLineEdit::textEdited, this, [this](const QString&) { NewEdited(); });
    previous_ = new QLineEdit(this);
    SetControlId(previous_, kPreviousId);
    previous_->setReadOnly(true);
    previous_->setText(QtText(MeritFieldText(current)));
    form->addRow(QStringLiteral("New:"), new_);
    form->addRow(QStringLiteral("Previous:"), previous_);
    side->addLayout(form);
    side->addStretch(1);
    side->addWidget(MakeOkCancel(this));
    root->addLayout(side);
    new_->setFocus();
    PlaceScale();
}

void CSetMeritDialog::Beep() {
    ++beeps_;
    QApplication::beep();
}

void CSetMeritDialog::NewEdited() {
    const ThumbPlace place = ThumbForMerit(ParseHexText(new_->text().toStdString()));
    if (place.clamped) Beep();
    // The thumb takes the nearest position below the typed merit, but the text stays as typed, so
    // merits between two positions can be entered.
    trackbar_->setValue(place.position);
}

// While actionTriggered is being sent, sliderPosition already holds the new place and value still
// the old one.
void CSetMeritDialog::ThumbMoved() { new_->setText(QtText(TextForThumb(trackbar_->sliderPosition()))); }

void CSetMeritDialog::Ok() { accept(); }

void CSetMeritDialog::accept() {
    std::optional<uint32_t> merit = MeritOnOk(new_->text().toStdString());
    if (!merit) {
        Beep();
        return;
    }
    // Stored before the base class closes the dialog, so that whoever is told of the closing can
    // already read Result.
    result_ = merit;
    QDialog::accept();
}

// Checks keys before the "New" field sees them; returning true swallows the key. Keys without
// text, such as the arrows, pass through.
bool CSetMeritDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == new_ && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        for (QChar c : typed) {
            // The range is tested before the cast to char, which could turn a foreign letter into
            // a permitted one: U+0161 would be cut to 0x61, an "a".
            if (c.unicode() > 0x7F || !MeritKeyAllowed(static_cast<char>(c.unicode()))) {
                Beep();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The middle of the thumb travels the trackbar's height less one handle, starting half a handle
// from the top. With a height of 300 and a handle of 20, the highest position gives 10, the middle
// 150 and the lowest 290. The two tops then convert from the dialog's coordinates to those of
// scale_.
int CSetMeritDialog::ScaleY(double position) const {
    const int handle = trackbar_->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, trackbar_);
    const int span = std::max(1, trackbar_->height() - handle);
    const double fromTop = (1.0 - position / kMeritPositions) * span + handle / 2.0;
    return trackbar_->geometry().top() + static_cast<int>(fromTop) - scale_->geometry().top();
}

// The labels go first, because the markers stand to the right of the widest one. labels_ was
// filled from kMeritLabels in the same order, so one index serves both.
void CSetMeritDialog::PlaceScale() {
    const int gap = QFontMetrics(font()).averageCharWidth();
    int right = 0;
    for (size_t i = 0; i < labels_.size(); ++i) {
        QLabel* label = labels_[i];
        // Divided as a double, so a label whose merit lies between two positions gets its exact
        // height.
        const double position = static_cast<double>(kMeritLabels[i].merit) / kMeritPerPosition;
        label->move(gap, ScaleY(position) - label->height() / 2);
        right = std::max(right, label->geometry().right());
    }
    std::optional<double> height = MarkerHeight(current_);
    marker_->setVisible(height.has_value());
    topMarker_->setVisible(!height.has_value());
    // The marker uses the exact merit, so it can stand slightly above the thumb, which is rounded
    // down.
    if (height) marker_->move(right + gap, ScaleY(*height * kMeritPositions) - marker_->height() / 2);
    topMarker_->move(right + gap, ScaleY(kMeritPositions) - topMarker_->height() / 2);
}

void CSetMeritDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The heights depend on the trackbar's size, so they are worked out again after a resize.
    PlaceScale();
}

void CSetMeritDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The call in the constructor ran before the layout had settled the trackbar's geometry.
    PlaceScale();
}

}  // namespace zimra
