#include "app/desktop/messages/qt_message_sink.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "app/desktop/common/qt_text.h"

namespace zimra {

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Stop: return QMessageBox::Critical;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: break;
    }
    return QMessageBox::Warning;
}

// The system's texts break lines with CR LF; a box breaks them at LF.
QString BoxText(std::string_view text) {
    QString body = QtText(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return body;
}

}  // namespace

// A box asked for while a dialog is open belongs to that dialog, so that it
// comes up over it.
QWidget* QtMessageSink::Owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return owner_.data();
}

void QtMessageSink::Show(std::string_view caption, std::string_view text, MessageIcon icon) {
    QMessageBox box(BoxIcon(icon), QtText(caption), BoxText(text), QMessageBox::Ok, Owner());
    box.exec();
}

bool QtMessageSink::Ask(std::string_view caption, std::string_view text, MessageIcon icon) {
    QMessageBox box(BoxIcon(icon), QtText(caption), BoxText(text), QMessageBox::Ok | QMessageBox::Cancel, Owner());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace zimra
