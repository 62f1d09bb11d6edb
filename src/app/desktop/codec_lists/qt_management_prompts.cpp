#include "app/desktop/codec_lists/qt_management_prompts.h"

#include <QMessageBox>

#include "app/desktop/set_merit_dialog/set_merit_dialog.h"

namespace zimra {

namespace {
QString BoxText(std::string_view s) {
    QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
}  // namespace

bool QtManagementPrompts::Confirm(std::string_view caption, std::string_view text, MessageIcon icon) {
    QMessageBox::Icon qtIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Stop) qtIcon = QMessageBox::Critical;
    if (icon == MessageIcon::Information) qtIcon = QMessageBox::Information;
    QMessageBox box(qtIcon, BoxText(caption), BoxText(text), QMessageBox::Ok | QMessageBox::Cancel, owner_.data());
    return box.exec() == QMessageBox::Ok;
}

std::optional<uint32_t> QtManagementPrompts::AskMerit(uint32_t current) {
    CSetMeritDialog dialog(current, owner_.data());
    dialog.exec();
    return dialog.Result();
}

}  // namespace zimra
