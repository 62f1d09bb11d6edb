/*
 * Opens each options dialog modally over the references held in parts_, which must outlive this
 * object.
 */
#include "app/desktop/app/options_dialogs.h"

#include "app/desktop/export_dialog/export_dialog.h"
#include "app/desktop/settings_dialog/settings_dialog.h"

namespace zimra {

bool SessionOptionsDialogs::ShowSettings(QWidget* owner) {
    // An empty codecInteraction counts as no codecs to interact with, so it is tested before the
    // call.
    CSettingsDialog dialog(parts_.settings, parts_.shell, parts_.registry, parts_.messages,
                           parts_.codecInteraction && parts_.codecInteraction(), owner);
    return dialog.exec() == QDialog::Accepted;
}

void SessionOptionsDialogs::ShowExportSetup(QWidget* owner) {
    CExportSetupDialog dialog(parts_.settings, parts_.messages, parts_.reloadSettings, owner);
    dialog.exec();
}

}  // namespace zimra
