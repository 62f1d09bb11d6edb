// The Open dialog: several existing files, starting in the folder and with
// the filter the settings remember.
#pragma once

#include <memory>
#include <optional>

#include "app/desktop/open_dialog/open_dialog_model.h"

class QFileDialog;
class QWidget;

namespace zimra {

// The dialog, set up but not shown.
std::unique_ptr<QFileDialog> MakeOpenDialog(const CAppSettings& settings, const CCodecDataFile& codecs, QWidget* owner);
// Shows it; none when the user cancels.
std::optional<OpenSelection> RunOpenDialog(QFileDialog& dialog);

}  // namespace zimra
