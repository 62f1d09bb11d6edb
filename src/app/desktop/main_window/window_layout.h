// Builds the main window's display elements and arranges them: the file row,
// the video, audio and conversion boxes on the left, the three report panes
// with the render test buttons on the right, the inventory state below.
#pragma once

#include "app/desktop/main_window/window_widgets.h"

class QMainWindow;

namespace zimra {

// Fills `w` with the widgets made inside `window` (which becomes their owner).
// Every control carries its identifier and tool tip.
void BuildWindowLayout(QMainWindow* window, WindowWidgets& w);

}  // namespace zimra
