/*
 * Builds the settings window and keeps its controls in step with the settings object it was given.
 * A click on a preference box changes the setting straight away, and Refresh then reads every
 * preference back, so those boxes show the settings and hold no state of their own. The shell item
 * boxes and the window size box are different: their ticks live in the widgets until OK or "Force
 * Update" collects them. Controls are found by identifier, so BuildControls has to run before
 * anything looks one up.
 */
#include "app/desktop/settings_dialog/settings_dialog.h"

#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/desktop/common/control_id.h"
#include "app/desktop/common/dialog_button.h"
#include "app/desktop/common/link_label.h"
#include "app/desktop/common/qt_text.h"
#include "app/desktop/info_tip/info_tip.h"
#include "app/desktop/info_tip/link_address.h"
#include "core/message_sink.h"
#include "platform/shell/registry_cleanup.h"
#include "platform/shell/shell_integration.h"
#include "session/settings.h"

namespace zimra {

namespace {

// Explanations stand under the box they explain, in line with its text.
constexpr int kNoteIndent = 24;

// qobject_cast gives null when the identifier belongs to no check box. Refresh tests for that, but
// the other callers dereference the result directly, so each identifier they pass must be one that
// BuildControls creates.
QCheckBox* CheckBoxOf(const QWidget* dialog, int id) {
    return qobject_cast<QCheckBox*>(FindControl(const_cast<QWidget*>(dialog), id));
}

}  // namespace

CSettingsDialog::CSettingsDialog(CAppSettings& settings, ShellIntegration& shell, Registry& registry,
                                 MessageSink& messages, bool codecInteraction, QWidget* owner)
    : QDialog(owner),
      settings_(settings),
      shell_(shell),
      registry_(registry),
      messages_(messages),
      tips_(new TipOwner(this)) {
    setWindowTitle(QtText(kSettingsTitle));
    // Refresh hands context_ to the enabling rules, so it has to be filled in before the first
    // Refresh at the end of the constructor.
    context_.codecInteraction = codecInteraction;
    BuildControls();
    // Which shell items exist now; their boxes start as found.
    shellItems_ = ReadShellItems(shell_);
    // When the shell items are not available, Refresh greys the three boxes set below, whatever
    // their ticks.
    context_.shellItems = shellItems_.available;
    CheckBoxOf(this, kDesktopShortcutBox)->setChecked(shellItems_.existed.desktop);
    CheckBoxOf(this, kStartMenuBox)->setChecked(shellItems_.existed.startMenu);
    CheckBoxOf(this, kSendToBox)->setChecked(shellItems_.existed.sendTo);
    // This setting has no entry among the preference boxes, so neither a click nor Refresh touches
    // it. The tick is set once here and read again by accept and ForceUpdate.
    CheckBoxOf(this, kSaveWindowSizeBox)->setChecked(settings_.SaveWindowSize == 1);
    Refresh();
}

QCheckBox* CSettingsDialog::Box(int id, QWidget* parent) {
    auto* box = new QCheckBox(QtText(SettingsControlText(id)), parent);
    SetControlId(box, id);
    // The entry lives in a static table, so the lambda may keep the pointer for as long as the box
    // exists. A box without an entry gets no click handler.
    if (const PreferenceBox* pref = FindPreferenceBox(id)) {
        // QCheckBox emits clicked for the user's action but not for setChecked, so the setChecked
        // calls in Refresh cannot flip the setting again.
        connect(box, &QCheckBox::clicked, this, [this, pref] {
            int& value = settings_.*(pref->value);
            // Only 1 counts as on. A stored 2, say, shows as unticked, and a click turns it into
            // 1; the next click gives 0.
            value = value == 1 ? 0 : 1;
            Refresh();
        });
    }
    return box;
}

QLabel* CSettingsDialog::Note(std::string_view text, QWidget* parent, int id) {
    auto* note = new QLabel(QtText(text), parent);
    note->setContentsMargins(kNoteIndent, 0, 0, 4);
    // An identifier of 0 means the note is never looked up. Notes that Refresh must grey, such as
    // kPreloadText, need a real one.
    if (id) SetControlId(note, id);
    return note;
}

QLabel* CSettingsDialog::InfoLink(int id, QWidget* parent) {
    QLabel* link = MakeLinkLabel(kInfoLinkText, SettingsLinkAddress(id), parent);
    SetControlId(link, id);
    // linkActivated carries just the address, so the mouse position is read here, in global
    // coordinates as OpenLink expects.
    connect(link, &QLabel::linkActivated, this, [this](const QString& a) { OpenLink(a, QCursor::pos()); });
    return link;
}

void CSettingsDialog::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    outer->setContentsMargins(14, 14, 14, 12);

    // Each box with its explanation below it and its "Info" link beside it.
    auto* system = new QGroupBox(QtText(kSystemGroupTitle), this);
    auto* s = new QGridLayout(system);
    s->setVerticalSpacing(2);
    // The text column takes all spare width, which keeps the "Info" links at the right edge.
    s->setColumnStretch(0, 1);
    s->addWidget(Box(kUseCodecInfoBox, system), 0, 0);
    s->addWidget(InfoLink(kOsInfoLink, system), 0, 1, Qt::AlignRight);
    s->addWidget(Note(kSafeModeText, system), 1, 0);
    s->addWidget(Box(kPreloadBox, system), 2, 0);
    s->addWidget(InfoLink(kPreloadInfoLink, system), 2, 1, Qt::AlignRight);
    s->addWidget(Note(SettingsControlText(kPreloadText), system, kPreloadText), 3, 0);
    s->addWidget(Box(kExpertModeBox, system), 4, 0);
    s->addWidget(InfoLink(kExpertInfoLink, system), 4, 1, Qt::AlignRight);
    s->addWidget(Note(SettingsControlText(kExpertModeText), system, kExpertModeText), 5, 0);
    outer->addWidget(system);

    // Created without a parent; addLayout below hands it to the outer layout.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* desktop = new QGroupBox(QtText(kDesktopGroupTitle), this);
    auto* d = new QVBoxLayout(desktop);
    d->setSpacing(4);
    for (int id : {kSaveWindowSizeBox, kDesktopShortcutBox, kStartMenuBox, kSendToBox, kOpenWithBox})
        d->addWidget(Box(id, desktop));
    d->addWidget(Note(kOpenWithNote, desktop));
    for (int id : {kStaticLogoBox, kMonochromeBox}) d->addWidget(Box(id, desktop));
    d->addStretch(1);
    row->addWidget(desktop, 1);

    auto* registry = new QGroupBox(QtText(kRegistryGroupTitle), this);
    auto* r = new QVBoxLayout(registry);
    for (int id : {kForceUpdateButton, kClearEntriesButton})
        r->addWidget(MakeDialogButton(SettingsControlText(id), id, registry));
    r->addWidget(InfoLink(kRegistryInfoLink, registry), 0, Qt::AlignHCenter);
    r->addStretch(1);
    row->addWidget(registry);
    outer->addLayout(row);

    QDialogButtonBox* buttons = MakeOkCancel(this);
    outer->addWidget(buttons);

    // These lookups work only after both buttons have been built and given their identifiers. The
    // static_cast checks nothing, so the identifiers must stay on push buttons.
    connect(static_cast<QPushButton*>(Control(kForceUpdateButton)), &QPushButton::clicked, this,
            &CSettingsDialog::ForceUpdate);
    connect(static_cast<QPushButton*>(Control(kClearEntriesButton)), &QPushButton::clicked, this,
            &CSettingsDialog::ClearEntries);
}

void CSettingsDialog::Refresh() {
    for (const PreferenceBox& b : PreferenceBoxes())
        if (QCheckBox* box = CheckBoxOf(this, b.id)) box->setChecked(settings_.*(b.value) == 1);
    // These are the identifiers with a rule of their own in SettingsControlEnabled. A control
    // given a new rule there must be added here too, or its state will never be updated.
    for (int id : {kUseCodecInfoBox, kPreloadBox, kPreloadText, kDesktopShortcutBox, kStartMenuBox, kSendToBox,
                   kForceUpdateButton, kClearEntriesButton})
        Control(id)->setEnabled(SettingsControlEnabled(id, settings_, context_));
}

ShellItemBoxes CSettingsDialog::Boxes() const {
    // The values are matched by position: desktop, Start menu, "Send To". A change in the member
    // order of ShellItemBoxes must be followed here.
    return {CheckBoxOf(this, kDesktopShortcutBox)->isChecked(), CheckBoxOf(this, kStartMenuBox)->isChecked(),
            CheckBoxOf(this, kSendToBox)->isChecked()};
}

void CSettingsDialog::accept() {
    // Runs before QDialog::accept closes the dialog, while the boxes still hold the user's
    // choices.
    ApplySettingsOk(settings_, shell_, shellItems_, Boxes(), CheckBoxOf(this, kSaveWindowSizeBox)->isChecked());
    QDialog::accept();
}

void CSettingsDialog::ForceUpdate() {
    ForceUpdateShellItems(settings_, shell_, shellItems_, Boxes(), CheckBoxOf(this, kSaveWindowSizeBox)->isChecked());
    // Nothing resets this flag, so the button stays grey until the dialog is created anew.
    context_.forceUpdated = true;
    Refresh();
}

void CSettingsDialog::ClearEntries() {
    if (!AskOkCancel(messages_, kClearEntriesCaption, kClearEntriesQuestion, MessageIcon::Information)) return;
    ClearRegistryEntries(registry_, shell_, settings_);
    // Reads the preferences again after the clean-up, and greys the button once bRegistryCleared
    // is no longer 0.
    Refresh();
}

void CSettingsDialog::OpenLink(const QString& address, QPoint at) {
    const std::string a = address.toStdString();
    // Links of any other kind are ignored here. A local address with an unknown topic still opens
    // a tip, showing "?".
    if (ClassifyLink(a) != LinkKind::LocalTip) return;
    tips_->ShowTip({SettingsTipText(a), kTipDefaultWidth, {}}, at);
}

QWidget* CSettingsDialog::Control(int id) const { return FindControl(const_cast<CSettingsDialog*>(this), id); }

}  // namespace zimra
