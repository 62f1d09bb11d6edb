// A report pane: an append-only list of one-line texts, each on the
// background of its tone.
#pragma once

#include <QListWidget>

#include "core/report_sink.h"

namespace zimra {

class ReportPane : public QListWidget {
    Q_OBJECT
public:
    // Lines a pane holds; a line added to a full pane first removes the
    // oldest ones.
    static constexpr int kCapacity = 32767;
    // How many of the oldest lines a full pane drops at once.
    static constexpr int kDropCount = 20;

    explicit ReportPane(QWidget* parent = nullptr, int capacity = kCapacity);
    void AddLine(std::string_view text, Tone tone);
    // Gives line i a new text and tone (a render test's status line); no
    // such line: nothing.
    void ReplaceLine(int i, std::string_view text, Tone tone);
    // The text and tone of line i, for tests and the end-to-end run.
    QString LineText(int i) const;
    Tone LineTone(int i) const;

private:
    void SetLook(QListWidgetItem* item, std::string_view text, Tone tone);
    int capacity_;
};

}  // namespace zimra
