/*
 * Passes report output on to the window's widgets, choosing a slot of the shared structure by
 * enumerator or index. A null slot is skipped, and so is a button index out of range. Pane, box
 * and lamp values index their arrays directly, so they must be real enumerators.
 */
#include "app/desktop/main_window/window_sink.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/desktop/common/qt_text.h"
#include "app/desktop/common/theme_color.h"
#include "app/desktop/main_window/lamp_widget.h"
#include "app/desktop/main_window/report_pane.h"

namespace zimra {

namespace {

// Three states become two flags: Disabled is off and unchecked, Available on and unchecked,
// Selected on and checked.
void SetButton(QPushButton* b, ButtonState state) {
    if (!b) return;
    b->setEnabled(state != ButtonState::Disabled);
    b->setChecked(state == ButtonState::Selected);
}
}  // namespace

void WindowSink::AddLine(Pane pane, std::string_view text, Tone tone) {
    if (ReportPane* p = w_.panes[static_cast<size_t>(pane)]) p->AddLine(text, tone);
}

void WindowSink::ClearPane(Pane pane) {
    if (ReportPane* p = w_.panes[static_cast<size_t>(pane)]) p->clear();
}

void WindowSink::SetBox(Box box, std::string_view text) {
    if (QLineEdit* e = w_.boxes[static_cast<size_t>(box)]) {
        e->setText(QtText(text));
        // Long texts show from their start.
        e->setCursorPosition(0);
    }
}

void WindowSink::SetLamp(Lamp lamp, int state) {
    if (LampWidget* l = w_.lamps[static_cast<size_t>(lamp)]) l->SetState(state);
}

void WindowSink::SetAudioButton(int index, ButtonState state) {
    if (index >= 0 && index < kAudioButtonCount) SetButton(w_.audioButtons[static_cast<size_t>(index)], state);
}

void WindowSink::SetRenderButton(int index, bool enabled) {
    if (index >= 0 && index < kRenderButtonCount)
        if (QPushButton* b = w_.renderButtons[static_cast<size_t>(index)]) b->setEnabled(enabled);
}

void WindowSink::SetTargetButton(int index, bool enabled) {
    // Enabling a target this way also clears its selection, since Available is unchecked; use
    // SetTargetButtonState to keep one chosen.
    SetTargetButtonState(index, enabled ? ButtonState::Available : ButtonState::Disabled);
}

void WindowSink::SetTargetButtonState(int index, ButtonState state) {
    if (index >= 0 && index < kTargetButtonCount) SetButton(w_.targetButtons[static_cast<size_t>(index)], state);
}

void WindowSink::SetBoxBackground(Box box, std::optional<Rgb> color) {
    QLineEdit* e = w_.boxes[static_cast<size_t>(box)];
    if (!e) return;
    // The application's palette, with the colour on top.
    QPalette p;
    // Without a colour the fresh palette is applied unchanged, which removes a background set by
    // an earlier call.
    if (color) {
        Rgb back = ThemeColor(*color, ButtonFaceBlack(p));
        p.setColor(QPalette::Base, ToQColor(back));
        p.setColor(QPalette::Text, ToQColor(ContrastTextColor(back)));
    }
    e->setPalette(p);
}

void WindowSink::SetTitle(std::string_view title) {
    if (w_.window) w_.window->setWindowTitle(QtText(title));
}

void WindowSink::SetNextFileButton(bool enabled, bool pressed, std::string_view caption) {
    if (!w_.nextFile) return;
    w_.nextFile->setEnabled(enabled);
    // setChecked emits toggled but not clicked, so updating the state here does not look like a
    // user's click.
    w_.nextFile->setChecked(pressed);
    w_.nextFile->setText(QtText(caption));
}

}  // namespace zimra
