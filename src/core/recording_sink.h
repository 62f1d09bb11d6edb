// A report sink that keeps everything shown, as the window would hold it.
// The console and JSON reports print one; the tests inspect one.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/report_sink.h"

namespace zimra {

// Owns a copy of the text, since the view passed to AddLine need not outlive the call. Two lines
// are equal when both text and tone match.
struct ReportLine {
    std::string text;
    Tone tone = Tone::Normal;
    bool operator==(const ReportLine&) const = default;
};

// Enum values serve directly as array indexes, so the pane, box and lamp counts must cover their
// enums. Pane lines accumulate until ClearPane, while the other setters overwrite, leaving just
// the latest value to read.
class RecordingSink : public ReportSink {
public:
    void AddLine(Pane pane, std::string_view text, Tone tone) override {
        panes[static_cast<size_t>(pane)].push_back({std::string(text), tone});
    }
    void ClearPane(Pane pane) override { panes[static_cast<size_t>(pane)].clear(); }
    void SetBox(Box box, std::string_view text) override { boxes[static_cast<size_t>(box)] = text; }
    void SetLamp(Lamp lamp, int state) override { lamps[static_cast<size_t>(lamp)] = state; }
    void SetAudioButton(int index, ButtonState state) override {
        // An index outside the row is ignored without notice, as in the other button setters.
        if (index >= 0 && index < kAudioButtonCount) audioButtons[static_cast<size_t>(index)] = state;
    }
    void SetRenderButton(int index, bool enabled) override {
        if (index >= 0 && index < kRenderButtonCount) renderButtons[static_cast<size_t>(index)] = enabled;
    }
    void SetTargetButton(int index, bool enabled) override {
        // Goes through the full-state setter so that both target arrays change together. The base
        // class forwards the opposite way, so removing the override below would make the two call
        // each other without end.
        SetTargetButtonState(index, enabled ? ButtonState::Available : ButtonState::Disabled);
    }
    void SetTargetButtonState(int index, ButtonState state) override {
        if (index < 0 || index >= kTargetButtonCount) return;
        // Selected counts as enabled here; the array below keeps the difference between Selected
        // and Available.
        targetButtons[static_cast<size_t>(index)] = state != ButtonState::Disabled;
        targetButtonStates[static_cast<size_t>(index)] = state;
    }
    void SetBoxBackground(Box box, std::optional<Rgb> color) override {
        // An empty optional is stored too, which takes back an earlier colour.
        boxBackgrounds[static_cast<size_t>(box)] = color;
    }
    void SetTitle(std::string_view text) override { title = text; }
    void SetNextFileButton(bool enabled, bool pressed, std::string_view caption) override {
        nextFileEnabled = enabled;
        nextFilePressed = pressed;
        nextFileCaption = caption;
    }

    // Refers to the live vector: later lines show up in it, but adding one may move the elements,
    // so references to single lines do not last.
    const std::vector<ReportLine>& Lines(Pane pane) const { return panes[static_cast<size_t>(pane)]; }
    const std::string& BoxText(Box box) const { return boxes[static_cast<size_t>(box)]; }
    int LampState(Lamp lamp) const { return lamps[static_cast<size_t>(lamp)]; }
    std::optional<Rgb> BoxBackground(Box box) const { return boxBackgrounds[static_cast<size_t>(box)]; }

    std::array<std::vector<ReportLine>, kPaneCount> panes;
    std::array<std::string, kBoxCount> boxes;
    // Value-initialised to 0, which is kLampReset, so a lamp never set differs from one set to
    // kLampUnlit.
    std::array<int, kLampCount> lamps{};
    std::array<ButtonState, kAudioButtonCount> audioButtons{};
    std::array<bool, kRenderButtonCount> renderButtons{};
    std::array<bool, kTargetButtonCount> targetButtons{};
    // Starts as Disabled, the enum's zero value, in agreement with the false entries of
    // targetButtons.
    std::array<ButtonState, kTargetButtonCount> targetButtonStates{};
    std::array<std::optional<Rgb>, kBoxCount> boxBackgrounds{};
    std::string title;
    bool nextFileEnabled = false;
    bool nextFilePressed = false;
    std::string nextFileCaption;
};

}  // namespace zimra
