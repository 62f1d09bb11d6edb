#include "app/desktop/open_dialog/open_dialog.h"

#include <filesystem>

#include <QFileDialog>
#include <QStringList>

#include "session/settings.h"

namespace zimra {

namespace {
QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A Qt name filter whose shown text is the filter's own: the patterns follow
// in a second pair of parentheses, which the dialog hides.
QString NameFilter(const FileFilter& f) {
    QStringList patterns;
    for (const std::string& p : f.patterns) patterns << Text(p);
    return Text(f.text) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}
}  // namespace

std::unique_ptr<QFileDialog> MakeOpenDialog(const CAppSettings& settings, const CCodecDataFile& codecs,
                                            QWidget* owner) {
    auto dialog = std::make_unique<QFileDialog>(owner, Text(std::string(kOpenDialogTitle)));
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
    const std::string& last = settings.LastMediaFile;
    std::error_code ec;
    if (!last.empty()) {
        if (std::filesystem::is_directory(last, ec)) {
            dialog->setDirectory(Text(last));
        } else {
            std::filesystem::path p(last);
            if (std::filesystem::is_directory(p.parent_path(), ec)) {
                dialog->setDirectory(Text(p.parent_path().string()));
                dialog->selectFile(Text(p.filename().string()));
            }
        }
    }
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
        if (filters[i] == chosen || filters[i].startsWith(chosen + QStringLiteral(" ("))) s.filterIndex = static_cast<int>(i) + 1;
    return s;
}

}  // namespace zimra
