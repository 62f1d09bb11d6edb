// Controls carry the identifier their window knows them by (a widget
// property): tool tips, tests and the windows' own code find them by it.
#pragma once

class QWidget;

namespace zimra {

inline constexpr const char* kControlIdProperty = "zimraControlId";

void SetControlId(QWidget* control, int controlId);
// The control of `window` (itself or a child) with that identifier, or none.
QWidget* FindControl(QWidget* window, int controlId);

}  // namespace zimra
