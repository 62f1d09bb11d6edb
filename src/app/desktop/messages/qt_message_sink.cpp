#include "app/desktop/messages/qt_message_sink.h"

#include <QMessageBox>
#include <QString>

namespace zimra {

void QtMessageSink::Show(std::string_view caption, std::string_view text, MessageIcon icon) {
    QMessageBox::Icon qtIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Stop) qtIcon = QMessageBox::Critical;
    if (icon == MessageIcon::Information) qtIcon = QMessageBox::Information;
    QMessageBox box(qtIcon, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok,
                    owner_.data());
    box.exec();
}

}  // namespace zimra
