#include "app/desktop/open_dialog/open_dialog.h"

#include <QFileDialog>
#include <QStringList>

#include "app/desktop/common/file_dialog_start.h"
#include "app/desktop/common/qt_text.h"
#include "session/settings.h"

namespace zimra {

namespace {

// A Qt name filter whose shown text is the filter's own: the patterns follow
// in a second pair of parentheses, which the dialog hides.
QString NameFilter(const FileFilter& f) {
    QStringList patterns;
    for (const std::string& p : f.patterns) patterns << QtText(p);
    return QtText(f.text) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}
}  // namespace

std::unique_ptr<QFileDialog> MakeOpenDialog(const CAppSettings& settings, const CCodecDataFile& codecs,
                                            QWidget* owner) {
    auto dialog = std::make_unique<QFileDialog>(owner, QtText(std::string(kOpenDialogTitle)));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    std::vector<FileFilter> filters = OpenDialogFilters(codecs);
    QStringList names;
    for (const FileFilter& f : filters) names << NameFilter(f);
    dialog->setNameFilters(names);
    int index = InitialFilterIndex(settings, filters.size());
    dialog->selectNameFilter(names[index - 1]);

    // The remembered place: a folder, or a file whose folder opens with it
    // selected.
    StartFileDialogAt(*dialog, settings.LastMediaFile);
    return dialog;
}

std::optional<OpenSelection> RunOpenDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    OpenSelection s;
    for (const QString& f : dialog.selectedFiles()) s.files.push_back(f.toStdString());
    // With the patterns hidden the dialog names the chosen filter by its
    // shown text alone.
    const QString chosen = dialog.selectedNameFilter();
    const QStringList filters = dialog.nameFilters();
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (filters[i] == chosen || filters[i].startsWith(chosen + QStringLiteral(" (")))
            s.filterIndex = static_cast<int>(i) + 1;
    return s;
}

}  // namespace zimra
