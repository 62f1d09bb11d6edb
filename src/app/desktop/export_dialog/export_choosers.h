// The choosers behind the export setup's two "..." buttons: the format file,
// the file every export is appended to, and the folder of the per-file
// exports.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace zimra {

enum class ExportChooser { FormatFile, AppendFile, Folder };

// The chooser set up but not shown, opening at `start` (a file or a folder).
std::unique_ptr<QFileDialog> MakeExportChooser(ExportChooser kind, const std::string& start, QWidget* owner);
// Shows it; the path chosen, none when the user cancels.
std::optional<std::string> RunExportChooser(QFileDialog& dialog);

// How the dialog asks for a path; tests put their own in.
using ExportChooserRunner =
    std::function<std::optional<std::string>(ExportChooser kind, const std::string& start, QWidget* owner)>;
// The real choosers.
ExportChooserRunner FileDialogChooser();

}  // namespace zimra
