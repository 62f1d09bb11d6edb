// The report sink of the main window: every line, box, lamp and button the
// analysis writes goes straight to its widget.
#pragma once

#include "app/desktop/main_window/window_widgets.h"
#include "core/report_sink.h"

namespace zimra {

class WindowSink : public ReportSink {
public:
    explicit WindowSink(WindowWidgets& widgets) : w_(widgets) {}

    void AddLine(Pane pane, std::string_view text, Tone tone) override;
    void ClearPane(Pane pane) override;
    void SetBox(Box box, std::string_view text) override;
    void SetLamp(Lamp lamp, int state) override;
    void SetAudioButton(int index, ButtonState state) override;
    void SetRenderButton(int index, bool enabled) override;
    void SetTargetButton(int index, bool enabled) override;
    void SetTargetButtonState(int index, ButtonState state) override;
    void SetBoxBackground(Box box, std::optional<Rgb> color) override;
    void SetTitle(std::string_view title) override;
    void SetNextFileButton(bool enabled, bool pressed, std::string_view caption) override;

private:
    WindowWidgets& w_;
};

}  // namespace zimra
