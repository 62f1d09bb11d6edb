/*
 * Configures one file dialog per kind of path, places it at the remembered path and turns its
 * outcome into an optional string. The runner joins these steps, and its dialog lives for a single
 * question.
 */
#include "app/desktop/export_dialog/export_choosers.h"

#include <QFileDialog>
#include <QStringList>

#include "app/desktop/common/file_dialog_start.h"
#include "app/desktop/common/qt_text.h"
#include "app/desktop/export_dialog/export_dialog_model.h"

namespace zimra {

std::unique_ptr<QFileDialog> MakeExportChooser(ExportChooser kind, const std::string& start, QWidget* owner) {
    // The dialog has both a unique_ptr and a Qt parent, so the caller must release it before the
    // owner is destroyed.
    auto dialog = std::make_unique<QFileDialog>(owner);
    const QString textFiles = QtText(kTextFilesFilter);
    switch (kind) {
    case ExportChooser::FormatFile:
        dialog->setWindowTitle(QtText(kFormatFileChooserTitle));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(textFiles);
        break;
    case ExportChooser::AppendFile:
        dialog->setWindowTitle(QtText(kOutputFileChooserTitle));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(textFiles);
        // A name typed without an extension gets this one: "log" becomes "log.txt".
        dialog->setDefaultSuffix(QStringLiteral("txt"));
        // An existing file is chosen only after the user says so.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
        break;
    case ExportChooser::Folder:
        dialog->setWindowTitle(QtText(kOutputFolderChooserTitle));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    StartFileDialogAt(*dialog, start);
    return dialog;
}

std::optional<std::string> RunExportChooser(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // Callers can take a returned path as really chosen, since an accepted dialog with no
    // selection counts as a cancel.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

ExportChooserRunner FileDialogChooser() {
    // Captures nothing, so the returned runner can be kept and called for as long as needed.
    return [](ExportChooser kind, const std::string& start, QWidget* owner) {
        std::unique_ptr<QFileDialog> dialog = MakeExportChooser(kind, start, owner);
        return RunExportChooser(*dialog);
    };
}

}  // namespace zimra
