// The export setup: exporting on or off, the template, how export files are
// named, overwriting, and the field designations a format file may use. It
// changes the settings in place; OK saves them (without switching exporting
// on for good, which "Save as Default" does), Cancel brings back the stored
// ones.
#pragma once

#include <QDialog>
#include <functional>

#include "app/desktop/export_dialog/export_choosers.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zimra {

class CAppSettings;
class MessageSink;
class TipOwner;

class CExportSetupDialog : public QDialog {
    Q_OBJECT
public:
    // `reloadSettings` reads the stored settings back (Cancel).
    CExportSetupDialog(CAppSettings& settings, MessageSink& messages, std::function<void()> reloadSettings,
                       QWidget* owner);

    // The choosers of the "..." buttons; by default the file dialogs.
    void SetChooser(ExportChooserRunner chooser) { chooser_ = std::move(chooser); }
    // A control by its identifier.
    QWidget* Control(int id) const;
    TipOwner& Tips() { return *tips_; }
    // A help link was clicked, with the mouse at `at` (global position).
    void OpenLink(const QString& address, QPoint at);

    void accept() override;
    void reject() override;

private:
    void BuildControls();
    QLabel* Link(int id, QWidget* parent);
    void Refresh();
    void ChooseFormatFile();
    void ChooseOutput();

    CAppSettings& settings_;
    MessageSink& messages_;
    std::function<void()> reloadSettings_;
    ExportChooserRunner chooser_;
    TipOwner* tips_;
    QCheckBox* enable_ = nullptr;
    QPushButton* saveAsDefault_ = nullptr;
    QButtonGroup* formats_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QCheckBox* overwrite_ = nullptr;
    QLineEdit* formatFile_ = nullptr;
    QPushButton* formatBrowse_ = nullptr;
    QLineEdit* output_ = nullptr;
    QPushButton* outputBrowse_ = nullptr;
};

}  // namespace zimra
