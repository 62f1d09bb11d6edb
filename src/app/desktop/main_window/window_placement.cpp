/*
 * Converts between a window's geometry and its saved placement. The far edges are computed as
 * position plus size, so subtracting them on the way back gives the same width and height.
 */
#include "app/desktop/main_window/window_placement.h"

#include <QWidget>

namespace zimra {

CAppSettings::WindowPlacement CurrentWindowPlacement(const QWidget& window) {
    const bool restoredElsewhere = window.isMaximized() || window.isMinimized() || window.isFullScreen();
    QRect r = restoredElsewhere ? window.normalGeometry() : window.geometry();
    int show = window.isMinimized() ? kShowMinimized : window.isMaximized() ? kShowMaximized : kShowNormal;
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), show, 0};
}

void ApplyWindowPlacement(QWidget& window, const CAppSettings::WindowPlacement& p) {
    int width = p.right - p.left, height = p.bottom - p.top;
    if (width <= 0 || height <= 0) return;
    // The rectangle is set before the state, so that leaving the maximised or minimised state
    // returns to it.
    window.setGeometry(p.left, p.top, width, height);
    if (p.showState == kShowMaximized) window.setWindowState(Qt::WindowMaximized);
    else if (p.showState == kShowMinimized) window.setWindowState(Qt::WindowMinimized);
}

}  // namespace zimra
