// Where a file or folder chooser opens: in a remembered folder, or in the
// folder of a remembered file with that file selected.
#pragma once

#include <string>

class QFileDialog;

namespace zimra {

// A path that names no existing folder, and whose folder does not exist
// either, leaves the dialog where it would open anyway.
void StartFileDialogAt(QFileDialog& dialog, const std::string& path);

}  // namespace zimra
