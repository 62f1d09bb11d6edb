/*
 * Builds the buttons dialogs share, giving each the identifier FindControl looks for and leaving
 * ownership with the Qt parent.
 */
#include "app/desktop/common/dialog_button.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "app/desktop/common/control_id.h"
#include "app/desktop/common/qt_text.h"

namespace zimra {

namespace {
constexpr int kTextRoom = 24;  // pixels beside the text, both sides together
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
}  // namespace

QPushButton* MakeDialogButton(std::string_view text, int controlId, QWidget* parent) {
    auto* b = new QPushButton(QtText(text), parent);
    SetControlId(b, controlId);
    b->setAutoDefault(false);
    // Measured with the button's own font, so longer text widens the button: a text 40 pixels wide
    // gives a minimum of 64.
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + kTextRoom);
    return b;
}

QDialogButtonBox* MakeOkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    SetControlId(buttons->button(QDialogButtonBox::Ok), kOkId);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), kCancelId);
    // QDialog's accept and reject are virtual, so these connections also reach the overrides of a
    // derived dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace zimra
