// The About box: the program's title and build, and its notice behind a help
// link.
#pragma once

#include <QDialog>

namespace zimra {

class TipOwner;

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* owner);
    TipOwner& Tips() { return *tips_; }
    // The "legal" link was clicked at `at` (global position).
    void ShowLegalTip(QPoint at);

private:
    TipOwner* tips_;
};

}  // namespace zimra
