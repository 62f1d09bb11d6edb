// A lamp: a labelled indicator in one of three states (reset, lit,
// explicitly unlit).
#pragma once

#include <QLabel>

namespace zimra {

class LampWidget : public QLabel {
    Q_OBJECT
public:
    LampWidget(const QString& label, QWidget* parent = nullptr);
    void SetState(int state);
    int State() const { return state_; }

private:
    int state_ = -1;
};

}  // namespace zimra
