// Parts every dialog of the program has: its buttons, with their text and
// room on both sides, and OK and Cancel (identifiers 1 and 2), which end it.
#pragma once

#include <string_view>

class QDialog;
class QDialogButtonBox;
class QPushButton;
class QWidget;

namespace zimra {

// A push button that is never the default button Enter presses (OK is).
QPushButton* MakeDialogButton(std::string_view text, int controlId, QWidget* parent);
// OK (the default button) and Cancel, accepting and rejecting `dialog`.
QDialogButtonBox* MakeOkCancel(QDialog* dialog);

}  // namespace zimra
