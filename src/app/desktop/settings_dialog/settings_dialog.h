// The settings dialog: codec interaction ("safe mode" when off), preloading,
// expert mode, the window placement, the desktop's shell items, the logo and
// backgrounds, and the registry's "Force Update" and "Clear Entries...".
// Preference boxes change the settings at once; OK saves them and applies
// the shell items; Cancel leaves the changes made for the run.
#pragma once

#include <QDialog>

#include "app/desktop/settings_dialog/settings_dialog_model.h"
#include "platform/shell/settings_shell_items.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zimra {

class CAppSettings;
class MessageSink;
class Registry;
class ShellIntegration;
class TipOwner;

class CSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `codecInteraction`: whether this run has codecs to interact with.
    CSettingsDialog(CAppSettings& settings, ShellIntegration& shell, Registry& registry, MessageSink& messages,
                    bool codecInteraction, QWidget* owner);

    // A control by its identifier.
    QWidget* Control(int id) const;
    TipOwner& Tips() { return *tips_; }
    // A help link was clicked, with the mouse at `at` (global position).
    void OpenLink(const QString& address, QPoint at);

    void accept() override;

private:
    void BuildControls();
    QCheckBox* Box(int id, QWidget* parent);
    QLabel* Note(std::string_view text, QWidget* parent, int id = 0);
    QLabel* InfoLink(int id, QWidget* parent);
    void Refresh();
    ShellItemBoxes Boxes() const;
    void ForceUpdate();
    void ClearEntries();

    CAppSettings& settings_;
    ShellIntegration& shell_;
    Registry& registry_;
    MessageSink& messages_;
    SettingsDialogContext context_;
    ShellItemsState shellItems_;
    TipOwner* tips_;
};

}  // namespace zimra
