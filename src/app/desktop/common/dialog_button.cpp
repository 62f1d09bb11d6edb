#include "app/desktop/common/dialog_button.h"

#include <QPushButton>

#include "app/desktop/common/control_id.h"
#include "app/desktop/common/qt_text.h"

namespace zimra {

namespace {
constexpr int kTextRoom = 24;  // pixels beside the text, both sides together
}  // namespace

QPushButton* MakeDialogButton(std::string_view text, int controlId, QWidget* parent) {
    auto* b = new QPushButton(QtText(text), parent);
    SetControlId(b, controlId);
    b->setAutoDefault(false);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + kTextRoom);
    return b;
}

}  // namespace zimra
