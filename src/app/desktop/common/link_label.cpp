#include "app/desktop/common/link_label.h"

#include <QLabel>

#include "app/desktop/common/qt_text.h"

namespace zimra {

QLabel* MakeLinkLabel(std::string_view text, std::string_view address, QWidget* parent) {
    // "&&" is reduced before escaping, so "A && B" becomes "A & B" and then "A &amp;amp; B";
    // escaping first would leave no "&&" to find.
    QString shown = QtText(text).replace(QStringLiteral("&&"), QStringLiteral("&")).toHtmlEscaped();
    auto* label =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(QtText(address).toHtmlEscaped(), shown), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setFocusPolicy(Qt::TabFocus);
    return label;
}

}  // namespace zimra
