// A push button of a dialog: its text with room on both sides, and never the
// default button that Enter presses (that is OK's).
#pragma once

#include <string_view>

class QPushButton;
class QWidget;

namespace zimra {

QPushButton* MakeDialogButton(std::string_view text, int controlId, QWidget* parent);

}  // namespace zimra
