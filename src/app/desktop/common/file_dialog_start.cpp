/*
 * Tries the path as a folder first, then its parent folder; the error_code overloads make a failed
 * check count as "no folder" instead of throwing.
 */
#include "app/desktop/common/file_dialog_start.h"

#include <QFileDialog>
#include <filesystem>

#include "app/desktop/common/qt_text.h"

namespace zimra {

void StartFileDialogAt(QFileDialog& dialog, const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        dialog.setDirectory(QtText(path));
        return;
    }
    std::filesystem::path p(path);
    if (std::filesystem::is_directory(p.parent_path(), ec)) {
        dialog.setDirectory(QtText(p.parent_path().string()));
        dialog.selectFile(QtText(p.filename().string()));
    }
}

}  // namespace zimra
