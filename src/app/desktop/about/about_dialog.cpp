/*
 * Builds the About box once, in the constructor, as a single column of labels above an OK button.
 * After that only two signals matter: OK closes the dialog, and a click on the notice link goes
 * through the address checks to ShowLegalTip, which shows the text through the dialog's tip owner.
 */
#include "app/desktop/about/about_dialog.h"

#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/desktop/info_tip/help_texts.h"
#include "app/desktop/info_tip/info_tip.h"
#include "app/desktop/info_tip/link_address.h"
#include "session/app_title.h"

namespace zimra {

CAboutDialog::CAboutDialog(QWidget* owner) : QDialog(owner), tips_(new TipOwner(this)) {
    setWindowTitle(QStringLiteral("About Zimra"));
    auto* v = new QVBoxLayout(this);
    v->setSpacing(8);
    v->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(QString::fromStdString(ApplicationTitle()), this);
    QFont f = title->font();
    // Scales the label's inherited size, so a 10 point font gives a 16 point title.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    v->addWidget(title);
    v->addWidget(new QLabel(QString::fromStdString(BuildText()), this));
    v->addWidget(new QLabel(QStringLiteral("A media file inspector: containers, codecs, frame sizes, aspect,\n"
                                           "rates, duration, interleave and integrity."),
                            this));
    auto* legal = new QLabel(QStringLiteral("<a href=\"zimra://local.legal\">Notice</a>"), this);
    legal->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // QLabel leaves external link opening off by default, so a click only emits this signal. Both
    // checks must pass; any other address does nothing.
    connect(legal, &QLabel::linkActivated, this, [this](const QString& address) {
        if (ClassifyLink(address.toStdString()) == LinkKind::LocalTip &&
            AddressHasTopic(address.toStdString(), "legal"))
            ShowLegalTip(QCursor::pos());
    });
    v->addWidget(legal);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(ok, 0, Qt::AlignRight);
}

void CAboutDialog::ShowLegalTip(QPoint at) { tips_->ShowTip({std::string(LegalNoticeText()), kTipWideWidth, {}}, at); }

}  // namespace zimra
