// The information tip: a small bordered window of help text next to the
// mouse. A click closes it unless it is pinned; pinned, it has a title bar
// and stays beside the window. Its text can be copied.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "app/desktop/info_tip/info_tip_layout.h"

namespace zimra {

struct TipContent {
    std::string text;  // "~" line breaks, "{...}" links
    int width = kTipDefaultWidth;
    std::vector<std::string> links;  // the link segments' addresses, in order
};

class CInfoTip : public QWidget {
    Q_OBJECT
public:
    CInfoTip(const TipContent& content, QWidget* owner);

    bool Pinned() const { return pinned_; }
    void SetPinned(bool pinned);
    void CopyText();
    const TipLayout& Layout() const { return layout_; }
    const TipContent& Content() const { return content_; }
    // The address of link i ("dummy" when none was given).
    std::string LinkAddress(int i) const;

Q_SIGNALS:
    // A left click on an unpinned tip.
    void closeRequested();
    void linkClicked(const QString& address);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyWindowFlags();

    TipContent content_;
    TipLayout layout_;
    bool pinned_ = false;
};

// The one tip a window keeps: opening another closes it, a click in the
// window closes it unless pinned, and the window's end closes it.
class TipOwner : public QObject {
    Q_OBJECT
public:
    explicit TipOwner(QWidget* owner);
    ~TipOwner() override;

    // Opens a tip at the global position `at` (placed within the owner).
    CInfoTip* ShowTip(const TipContent& content, QPoint at);
    // Closes the tip; a pinned one only when `evenPinned`.
    void CloseTip(bool evenPinned);
    CInfoTip* Tip() const { return tip_.data(); }

Q_SIGNALS:
    void linkClicked(const QString& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    QPointer<CInfoTip> tip_;
};

}  // namespace zimra
