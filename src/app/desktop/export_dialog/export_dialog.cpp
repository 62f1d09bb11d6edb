/*
 * Builds the export setup dialog and keeps its controls in step with the settings. Clicks on the
 * choices change the settings object at once, and Refresh then recomputes every checked and
 * enabled state from it. The two paths work differently: a chosen path stays in its field until OK
 * passes both fields to ConfirmExportSetup. Cancel undoes the direct changes by having the
 * settings reloaded.
 */
#include "app/desktop/export_dialog/export_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/desktop/common/control_id.h"
#include "app/desktop/common/dialog_button.h"
#include "app/desktop/common/link_label.h"
#include "app/desktop/common/qt_text.h"
#include "app/desktop/common/theme_color.h"
#include "app/desktop/export_dialog/export_dialog_model.h"
#include "app/desktop/info_tip/info_tip.h"
#include "app/desktop/info_tip/link_address.h"
#include "session/export/export_files.h"
#include "session/export/export_setup.h"
#include "session/settings.h"

namespace zimra {

namespace {

// Returns the widget with its own type, so a control can be created, tagged and stored in one
// expression.
template <typename W>
W* Tagged(W* widget, int id) {
    SetControlId(widget, id);
    return widget;
}

// A path field: chosen only through its "..." button, on the pale
// background of read-only fields while it can be used.
QLineEdit* PathField(int id, QWidget* parent) {
    auto* field = Tagged(new QLineEdit(parent), id);
    field->setReadOnly(true);
    field->setMinimumWidth(360);
    QPalette p = field->palette();
    // The text colour below is derived from the themed colour, not the stored one: a channel of
    // 240 becomes 30 under a black button face, which calls for white text.
    const Rgb pale = ThemeColor(RgbFromColorRef(kReadOnlyFieldColorRef), ButtonFaceBlack(p));
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, ToQColor(pale));
        p.setColor(g, QPalette::Text, ToQColor(ContrastTextColor(pale)));
    }
    field->setPalette(p);
    return field;
}

QPushButton* BrowseButton(int id, QWidget* parent) {
    QPushButton* b = MakeDialogButton(ExportControlText(id), id, parent);
    // The minimum width was set from the text by MakeDialogButton; fixing it there keeps the
    // layout from stretching the button.
    b->setFixedWidth(b->minimumWidth());
    return b;
}

// A path field with its "..." button, in line with the choices' texts.
QHBoxLayout* PathRow(QLineEdit* field, QPushButton* browse) {
    auto* row = new QHBoxLayout;
    row->addSpacing(20);
    row->addWidget(field, 1);
    row->addWidget(browse);
    return row;
}

QButtonGroup* Choices(std::span<const ChoiceButton> buttons, QWidget* parent, QVBoxLayout* into) {
    auto* group = new QButtonGroup(parent);
    for (const ChoiceButton& c : buttons) {
        auto* radio = Tagged(new QRadioButton(QtText(c.text), parent), c.id);
        // Two numbers are in play: the control identifier finds the widget, while the group id is
        // the setting's value, which idClicked reports and CheckChoice compares.
        group->addButton(radio, c.value);
        into->addWidget(radio);
    }
    return group;
}

// Checks the button of `value`, or none when no button has it.
void CheckChoice(QButtonGroup* group, int value) {
    // An exclusive group won't let its checked button be unchecked, so exclusivity is lifted while
    // the buttons are set; otherwise a value without a button would leave the old choice showing.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(group->id(b) == value);
    group->setExclusive(true);
}

void EnableAll(QButtonGroup* group, bool enabled) {
    for (QAbstractButton* b : group->buttons()) b->setEnabled(enabled);
}

}  // namespace

CExportSetupDialog::CExportSetupDialog(CAppSettings& settings, MessageSink& messages,
                                       std::function<void()> reloadSettings, QWidget* owner)
    : QDialog(owner),
      settings_(settings),
      messages_(messages),
      reloadSettings_(std::move(reloadSettings)),
      chooser_(FileDialogChooser()),
      tips_(new TipOwner(this)) {
    setWindowTitle(QtText(kExportSetupTitle));
    BuildControls();
    // Set once here because Refresh does not write this field; later changes come from
    // ChooseFormatFile.
    formatFile_->setText(QtText(settings_.ExportNameOfFileForFormat));
    // Nothing has changed yet; a click on the enable box makes the button available.
    saveAsDefault_->setEnabled(false);
    Refresh();
}

void CExportSetupDialog::BuildControls() {
    // The controls made below belong to their Qt parents, so the members keep plain pointers that
    // stay valid as long as the dialog does.
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    outer->setContentsMargins(14, 14, 14, 12);

    auto* general = new QGroupBox(QtText(kGeneralGroupTitle), this);
    auto* g = new QHBoxLayout(general);
    enable_ = Tagged(new QCheckBox(QtText(ExportControlText(kEnableExportingBox)), general), kEnableExportingBox);
    saveAsDefault_ = MakeDialogButton(ExportControlText(kSaveAsDefaultButton), kSaveAsDefaultButton, general);
    g->addWidget(enable_);
    g->addSpacing(16);
    g->addWidget(saveAsDefault_);
    g->addStretch(1);
    g->addWidget(Link(kBatchLink, general));
    outer->addWidget(general);

    auto* format = new QGroupBox(QtText(kFormatGroupTitle), this);
    auto* f = new QVBoxLayout(format);
    formats_ = Choices(FormatButtons(), format, f);
    formatFile_ = PathField(kFormatFileField, format);
    formatBrowse_ = BrowseButton(kFormatFileBrowse, format);
    f->addLayout(PathRow(formatFile_, formatBrowse_));
    outer->addWidget(format);

    auto* files = new QGroupBox(QtText(kOutputGroupTitle), this);
    auto* o = new QVBoxLayout(files);
    modes_ = Choices(ModeButtons(), files, o);
    overwrite_ = Tagged(new QCheckBox(QtText(ExportControlText(kAllowOverwriteBox)), files), kAllowOverwriteBox);
    auto* overwriteRow = new QHBoxLayout;
    overwriteRow->addWidget(overwrite_);
    overwriteRow->addStretch(1);
    overwriteRow->addWidget(Link(kModesLink, files));
    o->addLayout(overwriteRow);
    output_ = PathField(kOutputField, files);
    outputBrowse_ = BrowseButton(kOutputBrowse, files);
    o->addLayout(PathRow(output_, outputBrowse_));
    outer->addWidget(files);

    // The field designations a format file may use, beside OK and Cancel.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(14);
    bottom->addWidget(new QLabel(QtText(kFieldDesignationsLabel) + QStringLiteral(":"), this));
    for (int id : {kFileFieldsLink, kVideoFieldsLink, kAudioFieldsLink}) bottom->addWidget(Link(id, this));
    bottom->addStretch(1);
    QDialogButtonBox* buttons = MakeOkCancel(this);
    bottom->addWidget(buttons);
    outer->addLayout(bottom);

    // The handlers use clicked and idClicked, which programmatic setChecked calls don't emit, so
    // Refresh can set the buttons without starting the handlers again.
    connect(enable_, &QCheckBox::clicked, this, [this] {
        // The new value comes from the setting, not the box: 1 becomes 0 and any other value
        // becomes 1. Refresh then makes the box agree.
        settings_.ExportEnabled = settings_.ExportEnabled == 1 ? 0 : 1;
        saveAsDefault_->setEnabled(true);
        Refresh();
    });
    connect(overwrite_, &QCheckBox::clicked, this, [this] {
        settings_.ExportOverwriteOk = settings_.ExportOverwriteOk == 1 ? 0 : 1;
        Refresh();
    });
    connect(formats_, &QButtonGroup::idClicked, this, [this](int value) {
        // The group id is stored directly, so the values in the button table must be the ones the
        // setting uses.
        settings_.ExportFormatSrc = value;
        Refresh();
    });
    connect(modes_, &QButtonGroup::idClicked, this, [this](int value) {
        settings_.ExportMode = value;
        Refresh();
    });
    connect(saveAsDefault_, &QPushButton::clicked, this, [this] {
        SaveExportAsDefault(settings_, enable_->isChecked());
        // Disabled again until the enable box is next clicked; changes to the other choices don't
        // bring it back.
        saveAsDefault_->setEnabled(false);
    });
    connect(formatBrowse_, &QPushButton::clicked, this, &CExportSetupDialog::ChooseFormatFile);
    connect(outputBrowse_, &QPushButton::clicked, this, &CExportSetupDialog::ChooseOutput);
}

QLabel* CExportSetupDialog::Link(int id, QWidget* parent) {
    // An id absent from the table gives null, which a layout can't take, so each id BuildControls
    // asks for needs an entry there.
    for (const HelpLink& l : ExportHelpLinks()) {
        if (l.id != id) continue;
        QLabel* link = Tagged(MakeLinkLabel(l.text, l.address, parent), id);
        connect(link, &QLabel::linkActivated, this, [this](const QString& a) { OpenLink(a, QCursor::pos()); });
        return link;
    }
    return nullptr;
}

void CExportSetupDialog::Refresh() {
    // All states are computed together because one choice can affect other controls; call this
    // after any change to the export settings.
    const ExportSetupControls c = ExportSetupState(settings_);
    CheckChoice(modes_, c.modeChecked);
    CheckChoice(formats_, c.formatChecked);
    overwrite_->setChecked(c.overwriteChecked);
    enable_->setChecked(c.enableChecked);
    // Without a text from the model the field keeps what it shows, including a path just chosen.
    if (c.outputText) output_->setText(QtText(*c.outputText));
    EnableAll(modes_, c.modeButtonsEnabled);
    EnableAll(formats_, c.formatButtonsEnabled);
    overwrite_->setEnabled(c.overwriteEnabled);
    output_->setEnabled(c.outputEnabled);
    outputBrowse_->setEnabled(c.outputEnabled);
    formatFile_->setEnabled(c.formatFileEnabled);
    formatBrowse_->setEnabled(c.formatFileEnabled);
}

void CExportSetupDialog::ChooseFormatFile() {
    // A cancelled chooser leaves the field alone, and a chosen path does not reach the settings
    // here.
    if (std::optional<std::string> path =
            chooser_(ExportChooser::FormatFile, settings_.ExportNameOfFileForFormat, this))
        formatFile_->setText(QtText(*path));
}

void CExportSetupDialog::ChooseOutput() {
    // Append mode needs one file; every other mode is asked for a folder. The same field shows
    // either, so its meaning depends on the mode.
    std::optional<std::string> path = settings_.ExportMode == kExportAppend
                                          ? chooser_(ExportChooser::AppendFile, settings_.ExportFile, this)
                                          : chooser_(ExportChooser::Folder, settings_.ExportPath, this);
    if (path) output_->setText(QtText(*path));
}

void CExportSetupDialog::OpenLink(const QString& address, QPoint at) {
    const std::string a = address.toStdString();
    // Only addresses classed as local tips are handled; other kinds do nothing when clicked.
    if (ClassifyLink(a) != LinkKind::LocalTip) return;
    tips_->ShowTip({ExportTipText(a), kTipDefaultWidth, {}}, at);
}

void CExportSetupDialog::accept() {
    // A false result keeps the dialog open with its fields intact, so the user can correct the
    // setup or cancel.
    if (!ConfirmExportSetup(settings_, formatFile_->text().toStdString(), output_->text().toStdString(), messages_))
        return;
    QDialog::accept();
}

// Escape and the window's close button also arrive here through QDialog, so they discard changes
// just as Cancel does.
void CExportSetupDialog::reject() {
    // Every change not saved goes, this dialog's and any other of the run.
    if (reloadSettings_) reloadSettings_();
    QDialog::reject();
}

// The cast is needed because FindControl takes and returns non-const widgets; the lookup itself
// changes nothing.
QWidget* CExportSetupDialog::Control(int id) const { return FindControl(const_cast<CExportSetupDialog*>(this), id); }

}  // namespace zimra
