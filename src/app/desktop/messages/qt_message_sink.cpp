#include "app/desktop/messages/qt_message_sink.h"

#include <QMessageBox>
#include <QString>

namespace zimra {

void QtMessageSink::Show(std::string_view caption, std::string_view text, MessageIcon icon) {
    QMessageBox::Icon qtIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Stop) qtIcon = QMessageBox::Critical;
    if (icon == MessageIcon::Information) qtIcon = QMessageBox::Information;
    // The system's texts break lines with CR LF; a box breaks them at LF.
    QString body = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(qtIcon, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), body,
                    QMessageBox::Ok, owner_.data());
    box.exec();
}

}  // namespace zimra
