// The main window's placement as the settings keep it: the normal (restored)
// rectangle, left, top, right and bottom with right and bottom just outside
// it, then the show state (1 normal, 2 minimised, 3 maximised) and flags.
#pragma once

#include "session/settings.h"

class QWidget;

namespace zimra {

inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;

CAppSettings::WindowPlacement CurrentWindowPlacement(const QWidget& window);
// Takes the rectangle and show state; a rectangle without area changes
// nothing.
void ApplyWindowPlacement(QWidget& window, const CAppSettings::WindowPlacement& placement);

}  // namespace zimra
