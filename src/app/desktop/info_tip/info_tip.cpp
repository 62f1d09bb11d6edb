/*
 * Builds the tip window from its laid-out text and governs when it goes away. CInfoTip places one
 * child label per layout piece and, when clicked, only emits signals; TipOwner receives them,
 * passes link addresses on and does the closing. TipOwner also watches the whole application's
 * mouse presses for clicks in its window. Its pointer to the tip clears itself when the tip is
 * destroyed by its own close button.
 */
#include "app/desktop/info_tip/info_tip.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

#include "app/desktop/common/qt_text.h"
#include "app/desktop/common/theme_color.h"

namespace zimra {

namespace {

constexpr Rgb kTipBackground{249, 248, 231};
constexpr const char* kCopyText = "Copy Text To Clipboard\tCtrl+C";
constexpr const char* kPinText = "\"Pin\" This InfoTip";
constexpr const char* kDummyLink = "dummy";

// A link piece: underlined, in the palette's link colour; a click sends the
// address.
class TipLink : public QLabel {
public:
    TipLink(const QString& text, QString address, CInfoTip* tip)
        : QLabel(text, tip), address_(std::move(address)), tip_(tip) {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Link));
        setPalette(p);
        setCursor(Qt::PointingHandCursor);
        // The piece's extra room is shared on both sides of the link.
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

protected:
    // The accepted press stops here and doesn't reach the tip's own handler, so following a link
    // leaves an unpinned tip open. The colour change after the signal relies on CloseTip deferring
    // deletion, as a receiver may close the tip.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            Q_EMIT tip_->linkClicked(address_);
            // Drawn as visited afterwards.
            QPalette p = palette();
            p.setColor(QPalette::WindowText, p.color(QPalette::LinkVisited));
            setPalette(p);
            e->accept();
            return;
        }
        QLabel::mousePressEvent(e);
    }

private:
    QString address_;
    CInfoTip* tip_;
};

}  // namespace

CInfoTip::CInfoTip(const TipContent& content, QWidget* owner) : QWidget(owner), content_(content) {
    setAttribute(Qt::WA_DeleteOnClose);
    ApplyWindowFlags();
    QPalette p = palette();
    QColor back = ThemedColor(kTipBackground);
    p.setColor(QPalette::Window, back);
    // The text colour follows the background actually shown. Normally 249, 248, 231 gives black
    // text; under a black button face it becomes 12, 14, 48, all at most 128, and the text turns
    // white.
    p.setColor(QPalette::WindowText, ToQColor(ContrastTextColor(ThemeColor(kTipBackground, ButtonFaceBlack(p)))));
    setPalette(p);
    setAutoFillBackground(true);

    QFontMetrics fm(font());
    layout_ =
        LayoutTip(content_.text, content_.width, [&fm](std::string_view s) { return fm.horizontalAdvance(QtText(s)); });
    for (const TipPiece& piece : layout_.pieces) {
        QLabel* label = piece.link >= 0 ? new TipLink(QtText(piece.text), QtText(LinkAddress(piece.link)), this)
                                        : new QLabel(QtText(piece.text), this);
        label->setGeometry(piece.x, piece.y, piece.width, kTipLineHeight);
        // Presses on plain text fall through to the tip, which closes on them; link labels keep
        // theirs.
        label->setAttribute(Qt::WA_TransparentForMouseEvents, piece.link < 0);
    }
    setFixedSize(layout_.windowWidth, layout_.windowHeight);

    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}) {
        auto* s = new QShortcut(key, this);
        connect(s, &QShortcut::activated, this, &CInfoTip::CopyText);
    }
}

std::string CInfoTip::LinkAddress(int i) const {
    // With two addresses stored, index 2 gives the dummy address, as do a negative index and an
    // empty entry.
    if (i >= 0 && static_cast<size_t>(i) < content_.links.size() && !content_.links[static_cast<size_t>(i)].empty())
        return content_.links[static_cast<size_t>(i)];
    return kDummyLink;
}

void CInfoTip::ApplyWindowFlags() {
    Qt::WindowFlags flags = Qt::Tool;
    if (pinned_) flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    else flags |= Qt::FramelessWindowHint;
    // Qt hides a window whose flags change, so the visibility is read first and restored below.
    // During construction the tip is not visible yet and stays hidden until ShowTip.
    const bool visible = isVisible();
    setWindowFlags(flags);
    if (!pinned_) setStyleSheet(QString());
    if (visible) show();
}

void CInfoTip::SetPinned(bool pinned) {
    if (pinned == pinned_) return;
    pinned_ = pinned;
    // The title bar comes from the window's frame: the text keeps its place.
    ApplyWindowFlags();
}

void CInfoTip::CopyText() { QApplication::clipboard()->setText(QtText(TipCopyText(content_.text))); }

void CInfoTip::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (pinned_) return;  // the frame has its title bar and border then
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // A one-pixel pen draws the right and bottom lines just outside the rectangle given, so it is
    // shrunk by one to keep the border inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CInfoTip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !pinned_) Q_EMIT closeRequested();
    QWidget::mousePressEvent(event);
}

void CInfoTip::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QString::fromLatin1(kCopyText));
    QAction* pin = menu.addAction(QString::fromLatin1(kPinText));
    pin->setCheckable(true);
    pin->setChecked(pinned_);
    // Dismissing the menu returns null, which matches neither action. Ticking the pin entry
    // changes only the menu's own mark; SetPinned changes the state.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy) CopyText();
    else if (chosen == pin) SetPinned(!pinned_);
}

void CInfoTip::closeEvent(QCloseEvent* event) {
    // Closing a pinned tip unpins and destroys it.
    pinned_ = false;
    QWidget::closeEvent(event);
}

// Clicks anywhere in the owner window reach the filter, whichever child
// takes them.
TipOwner::TipOwner(QWidget* owner) : QObject(owner), owner_(owner) { qApp->installEventFilter(this); }

TipOwner::~TipOwner() { CloseTip(true); }

CInfoTip* TipOwner::ShowTip(const TipContent& content, QPoint at) {
    // A new tip replaces even a pinned one, so `tip_` never has to track two.
    CloseTip(true);
    auto* tip = new CInfoTip(content, owner_);
    tip_ = tip;
    connect(tip, &CInfoTip::closeRequested, this, [this] { CloseTip(false); });
    connect(tip, &CInfoTip::linkClicked, this, &TipOwner::linkClicked);
    // Frame geometry is in global coordinates, like `at`, so both can go to PlaceTip together.
    QRect r = owner_->window()->frameGeometry();
    TipPoint p = PlaceTip({at.x(), at.y()}, tip->width(), tip->height(), {r.left(), r.top(), r.right(), r.bottom()});
    tip->move(p.x, p.y);
    tip->show();
    return tip;
}

// The pointer is cleared before hiding, so a nested call finds no tip and returns. Deletion waits
// for the event loop because the call can come from the tip's own mouse handler, which still uses
// the object afterwards.
void TipOwner::CloseTip(bool evenPinned) {
    if (!tip_) return;
    if (tip_->Pinned() && !evenPinned) return;
    CInfoTip* tip = tip_.data();
    tip_.clear();
    tip->hide();
    tip->deleteLater();
}

bool TipOwner::eventFilter(QObject* watched, QEvent* event) {
    if (tip_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // The tip is a child of the owner but a window of its own, and isAncestorOf counts only
        // widgets within the same window, so clicks inside the tip don't close it here. The event
        // is not consumed, and the clicked control still gets its press.
        if (w == owner_ || owner_->isAncestorOf(w)) CloseTip(false);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zimra
