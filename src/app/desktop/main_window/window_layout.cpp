/*
 * Builds the whole widget tree of the main window in one pass and records in WindowWidgets the
 * widgets that are written to or read later. Small helpers make a box, button or lamp, and Tag
 * gives it its identifier and tip; the section builders store it in the array slot of its enum
 * value or index and place it in a grid or row. BuildWindowLayout joins the sections. Qt parents
 * own the widgets, so the pointers in WindowWidgets are plain references that last no longer than
 * the window.
 */
#include "app/desktop/main_window/window_layout.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/desktop/common/qt_text.h"
#include "app/desktop/main_window/control_ids.h"
#include "app/desktop/main_window/lamp_widget.h"
#include "app/desktop/main_window/report_pane.h"
#include "app/desktop/main_window/tool_tips.h"
#include "app/desktop/monitor/audio_picture.h"
#include "app/desktop/monitor/video_screen.h"
#include "session/app_title.h"

namespace zimra {

namespace {

// Returns the widget with its own type, so the call can wrap a new expression inside an
// assignment. Unlike Tag it sets no tool tip, which suits the audio picture.
template <typename W>
W* SetId(W* widget, int id) {
    SetControlId(widget, id);
    return widget;
}

// A tipId of 0 means that the control's own identifier also selects its tip. The Open button
// passes a second identifier because its tip is filed under another number. An empty tip leaves
// the widget without one, so a tip set on its parent can show instead.
template <typename W>
W* Tag(W* widget, int id, int tipId = 0) {
    SetControlId(widget, id);
    std::string_view tip = ToolTipFor(tipId ? tipId : id);
    if (!tip.empty()) widget->setToolTip(QtText(tip));
    return widget;
}

// The Box value indexes both kBoxIds and w.boxes, so the enum and the identifier table must keep
// the same order. Make each box once: a second call for the same value would overwrite the slot
// and leave the first widget in the window with nothing pointing to it.
QLineEdit* MakeBox(WindowWidgets& w, Box box, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    // A click gives focus, so the text can be selected and copied, while the Tab key passes over
    // these read-only boxes.
    e->setFocusPolicy(Qt::ClickFocus);
    e->setMinimumWidth(40);
    Tag(e, kBoxIds[static_cast<size_t>(box)]);
    w.boxes[static_cast<size_t>(box)] = e;
    return e;
}

// Right alignment puts the text against the box in the next column; PaneTitle keeps the default
// left alignment because it stands above its pane.
QLabel* Caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* PaneTitle(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// Gives a button that starts disabled and takes no keyboard focus, neither by click nor by Tab. It
// stays grey until something enables it through the pointer its caller stores.
QPushButton* SmallButton(const QString& text, QWidget* parent, bool checkable) {
    auto* b = new QPushButton(text, parent);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    // The size follows the font: a font height of 16 gives a side of 26, so the button is at least
    // 30 wide and 26 high, and at most 28 high.
    int side = b->fontMetrics().height() + 10;
    b->setMinimumSize(side + 4, side);
    b->setMaximumHeight(side + 2);
    b->setEnabled(false);
    return b;
}

// A titled group with a grid of captions and boxes.
QGridLayout* GroupGrid(QGroupBox* g) {
    // Passing the group to the constructor installs the grid as its layout, so the group owns the
    // grid and no setLayout call is needed.
    auto* grid = new QGridLayout(g);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    return grid;
}

// A caption in column 0 and a box across columns 1 and 2.
void WideRow(QGridLayout* grid, int row, const QString& caption, QWidget* box, QGroupBox* g) {
    grid->addWidget(Caption(caption, g), row, 0);
    grid->addWidget(box, row, 1, 1, 2);
}

// One index picks the label, the identifier and the slot in w.lamps, so the three must follow the
// order of the Lamp enum. The row is returned without a parent; the caller has to add it to a
// layout, which then owns it.
QHBoxLayout* LampRow(WindowWidgets& w, std::initializer_list<Lamp> lamps, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (Lamp lamp : lamps) {
        auto i = static_cast<size_t>(lamp);
        auto* l = Tag(new LampWidget(QtText(kLampLabels[i]), parent), kLampIds[i]);
        // The width is measured from one sample text and not from the lamp's own label, so lamps
        // line up from row to row whatever they say.
        l->setFixedWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("MPG4")) + 18);
        w.lamps[i] = l;
        row->addWidget(l);
    }
    // The stretch takes the spare width, which keeps the lamps together at the left.
    row->addStretch(1);
    return row;
}

// Uses five grid columns: captions stand in columns 0 and 3, and boxes fill columns 1 to 2 and
// column 4. The codec name is the exception, as it has no caption and starts in column 3.
QGroupBox* VideoGroup(WindowWidgets& w, QWidget* parent) {
    auto* g = new QGroupBox(QStringLiteral("Video"), parent);
    QGridLayout* grid = GroupGrid(g);
    grid->addWidget(Caption(QStringLiteral("Codec"), g), 0, 0);
    grid->addWidget(MakeBox(w, Box::CodecType, g), 0, 1, 1, 2);
    grid->addWidget(MakeBox(w, Box::CodecName, g), 0, 3, 1, 2);
    grid->addWidget(Caption(QStringLiteral("Status"), g), 1, 0);
    grid->addWidget(MakeBox(w, Box::CodecStatus, g), 1, 1, 1, 4);
    grid->addWidget(Caption(QStringLiteral("Play time"), g), 2, 0);
    grid->addWidget(MakeBox(w, Box::PlayTime, g), 2, 1, 1, 2);
    grid->addWidget(Caption(QStringLiteral("Frame rate"), g), 2, 3);
    grid->addWidget(MakeBox(w, Box::FrameRate, g), 2, 4);
    grid->addWidget(Caption(QStringLiteral("Frame size"), g), 3, 0);
    grid->addWidget(MakeBox(w, Box::FrameSize, g), 3, 1, 1, 2);
    grid->addWidget(Caption(QStringLiteral("Bit rate"), g), 3, 3);
    grid->addWidget(MakeBox(w, Box::BitRate, g), 3, 4);
    grid->addWidget(Caption(QStringLiteral("SAR"), g), 4, 0);
    grid->addWidget(MakeBox(w, Box::Sar, g), 4, 1, 1, 2);
    grid->addWidget(Caption(QStringLiteral("DAR"), g), 4, 3);
    grid->addWidget(MakeBox(w, Box::Dar, g), 4, 4);
    grid->addWidget(Caption(QStringLiteral("Quality"), g), 5, 0);
    grid->addWidget(MakeBox(w, Box::QualityFactor, g), 5, 1, 1, 2);
    // The left boxes hold the longer texts (play time with frames, frame
    // size with its ratios).
    grid->setColumnStretch(2, 4);
    // Only columns 2 and 4 stretch, sharing spare width about 4 to 3: of 70 extra pixels the left
    // boxes get around 40 and the right ones 30. The caption columns keep their natural width.
    grid->setColumnStretch(4, 3);

    auto* lamps = new QVBoxLayout;
    lamps->setSpacing(4);
    lamps->addLayout(LampRow(w, {Lamp::Mpg4, Lamp::Bvop, Lamp::Qpel, Lamp::Gmc}, g));
    lamps->addLayout(LampRow(
        w, {Lamp::Mpg2, Lamp::Interlaced, Lamp::Progressive, Lamp::Tff, Lamp::Bff, Lamp::Ppf, Lamp::Pulldown32}, g));
    // Starting in column 1 aligns the lamps with the boxes above them, not with the captions.
    grid->addLayout(lamps, 6, 1, 1, 4);
    return g;
}

// Stream buttons are labelled from 1 but stored from 0, so the button showing 1 is
// w.audioButtons[0].
QGroupBox* AudioGroup(WindowWidgets& w, QWidget* parent) {
    auto* g = new QGroupBox(QStringLiteral("Audio"), parent);
    QGridLayout* grid = GroupGrid(g);
    grid->addWidget(Caption(QStringLiteral("Stream"), g), 0, 0);
    auto* streams = new QHBoxLayout;
    streams->setSpacing(4);
    for (int k = 0; k < kAudioButtonCount; ++k) {
        auto* b = Tag(SmallButton(QString::number(k + 1), g, true), kAudioButtonIds[static_cast<size_t>(k)]);
        // minimumWidth() is the value SmallButton has just set, so this must come after it. With a
        // font height of 16 that is 30, and the button becomes 40 wide.
        b->setFixedWidth(b->minimumWidth() + 10);
        w.audioButtons[static_cast<size_t>(k)] = b;
        streams->addWidget(b);
    }
    streams->addStretch(1);
    grid->addLayout(streams, 0, 1, 1, 2);
    WideRow(grid, 1, QStringLiteral("Codec"), MakeBox(w, Box::AudioCodec, g), g);
    WideRow(grid, 2, QStringLiteral("Format"), MakeBox(w, Box::Audio, g), g);
    WideRow(grid, 3, QStringLiteral("Status"), MakeBox(w, Box::AudioCodecStatus, g), g);
    grid->setColumnStretch(2, 1);
    return g;
}

QGroupBox* ConversionGroup(WindowWidgets& w, QWidget* parent) {
    auto* g = new QGroupBox(QStringLiteral("Conversion"), parent);
    QGridLayout* grid = GroupGrid(g);
    // The section's heading line is a help link.
    w.aspectLink = new QLabel(
        QStringLiteral("<a href=\"zimra://local.aspect\">Aspect conversion: how to resize and crop for a target</a>"),
        g);
    w.aspectLink->setTextFormat(Qt::RichText);
    // A click emits linkActivated with the address. The label does not open it itself, because
    // opening external links is off by default in a QLabel.
    w.aspectLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    grid->addWidget(w.aspectLink, 0, 0, 1, 3);
    grid->addWidget(Caption(QStringLiteral("Target"), g), 1, 0);
    auto* targets = new QHBoxLayout;
    targets->setSpacing(4);
    // The order must match kTargetButtonIds and the indexes used with w.targetButtons. A name too
    // many does not compile, but one too few would leave a null entry and a button without text.
    constexpr const char* kNames[kTargetButtonCount] = {"VCD", "SVCD", "CVD", "DVD", "AVI"};
    for (int i = 0; i < kTargetButtonCount; ++i) {
        auto* b = Tag(SmallButton(QString::fromLatin1(kNames[i]), g, true), kTargetButtonIds[static_cast<size_t>(i)]);
        // Replaces the minimum width from SmallButton by one measured from a single sample, so the
        // five buttons share the same minimum; the height limits stay.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("SVCD")) + 18);
        w.targetButtons[static_cast<size_t>(i)] = b;
        targets->addWidget(b);
    }
    targets->addSpacing(12);
    targets->addLayout(LampRow(w, {Lamp::Pal, Lamp::Ntsc}, g));
    targets->addStretch(1);
    grid->addLayout(targets, 1, 1, 1, 2);
    WideRow(grid, 2, QStringLiteral("Resize"), MakeBox(w, Box::Resize, g), g);
    WideRow(grid, 3, QStringLiteral("Crop"), MakeBox(w, Box::Crop, g), g);
    grid->setColumnStretch(2, 1);
    return g;
}

// The test monitor: transport buttons, the seek and volume sliders and the
// test screen. It takes the container pane's place while a test plays.
QWidget* MonitorPage(WindowWidgets& w, QWidget* parent) {
    MonitorWidgets& m = w.monitor;
    m.page = new QWidget(parent);
    auto* v = new QVBoxLayout(m.page);
    v->setContentsMargins(0, 0, 0, 0);
    // The frame area has no layout: the monitor places the screen in it.
    m.frameArea = new QWidget(m.page);
    m.frameArea->setObjectName(QStringLiteral("monitorFrameArea"));
    m.frameArea->setMinimumHeight(120);
    // A plain child widget does not paint its own background unless this is set; the dark Window
    // colour below would otherwise not show.
    m.frameArea->setAutoFillBackground(true);
    QPalette dark = m.frameArea->palette();
    dark.setColor(QPalette::Window, QColor(48, 48, 52));
    m.frameArea->setPalette(dark);
    m.screen = Tag(new VideoScreen(m.frameArea), kMonitorScreenId);
    m.audioPicture = SetId(new AudioPicture(m.frameArea), kMonitorAudioPictureId);
    // The frame area alone stretches, so extra height goes to the picture and the button row keeps
    // its height.
    v->addWidget(m.frameArea, 1);
    auto* row = new QHBoxLayout;
    m.play = Tag(new QPushButton(QStringLiteral("Play"), m.page), kMonitorPlayId);
    m.stop = Tag(new QPushButton(QStringLiteral("Stop"), m.page), kMonitorStopId);
    m.pause = Tag(new QPushButton(QStringLiteral("Pause"), m.page), kMonitorPauseId);
    m.close = Tag(new QPushButton(QStringLiteral("Close"), m.page), kMonitorCloseId);
    // Play and pause are lit while the graph runs or is paused.
    for (QPushButton* b : {m.play, m.pause}) b->setCheckable(true);
    for (QPushButton* b : {m.play, m.stop, m.pause, m.close}) b->setFocusPolicy(Qt::NoFocus);
    m.seekLabel = new QLabel(QStringLiteral("Cue"), m.page);
    m.seek = Tag(new QSlider(Qt::Horizontal, m.page), kMonitorSeekId);
    m.seek->setRange(0, kSeekRange);
    // Page Up and Page Down move the slider by a sixteenth of the whole range.
    m.seek->setPageStep(kSeekRange / 16);
    m.volumeLabel = new QLabel(QStringLiteral("Volume"), m.page);
    m.volume = Tag(new QSlider(Qt::Horizontal, m.page), kMonitorVolumeId);
    m.volume->setRange(0, kVolumeRange);
    // The range has to be set first, because a slider clamps its value to the range in force,
    // which is 0 to 99 on a new one.
    m.volume->setValue(kVolumeRange / 2);
    m.seek->setMinimumWidth(120);
    m.volume->setMinimumWidth(90);
    for (QWidget* b : {static_cast<QWidget*>(m.play), static_cast<QWidget*>(m.stop), static_cast<QWidget*>(m.pause),
                       static_cast<QWidget*>(m.close)})
        row->addWidget(b);
    row->addWidget(m.seekLabel);
    row->addWidget(m.seek, 2);
    row->addWidget(m.volumeLabel);
    row->addWidget(m.volume, 1);
    v->addLayout(row);
    return m.page;
}

QGroupBox* RenderButtons(WindowWidgets& w, QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Render tests"), parent);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    column->addLayout(row);
    // The button starts as a child of the group box. When its row is later added to the layout of
    // a holder widget, Qt moves the button to that holder.
    auto add = [&](QHBoxLayout* into, int index) {
        auto i = static_cast<size_t>(index);
        auto* b = Tag(SmallButton(QString::fromLatin1(kRenderButtonLabels[i]), box, false), kRenderButtonIds[i]);
        w.renderButtons[i] = b;
        into->addWidget(b);
    };
    // The button indexes run through the kinds in turn: the remainder by 3 is 0 for video, 1 for
    // audio and 2 for system. Index 4, for example, is the second audio button.
    auto group = [&](const QString& caption, std::initializer_list<int> indexes) {
        auto* l = new QHBoxLayout;
        l->setSpacing(3);
        l->addWidget(new QLabel(caption, box));
        for (int i : indexes) add(l, i);
        return l;
    };
    // A holder widget is needed because a layout cannot carry a tool tip. The tip shows over the
    // captions and gaps, and over a button that has no tip of its own.
    auto* proposed = new QWidget(box);
    proposed->setToolTip(QtText(kProposedTestsTip));
    auto* pl = new QHBoxLayout(proposed);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addLayout(group(QStringLiteral("Video"), {0, 3, 6}));
    pl->addSpacing(10);
    pl->addLayout(group(QStringLiteral("Audio"), {1, 4, 7}));
    auto* system = new QWidget(box);
    system->setToolTip(QtText(kSystemTestsTip));
    auto* sl = new QHBoxLayout(system);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addLayout(group(QStringLiteral("System"), {2, 5}));
    row->addWidget(proposed);
    row->addSpacing(16);
    row->addWidget(system);
    row->addStretch(1);
    // Under the buttons: the progress of the framework's own test.
    w.renderProgress = Tag(new QProgressBar(box), kRenderProgressId);
    w.renderProgress->setRange(0, 100);
    w.renderProgress->setValue(0);
    // The bar is only about half a text line high, 12 pixels for a font height of 16, so a
    // percentage would not fit in it.
    w.renderProgress->setTextVisible(false);
    w.renderProgress->setMaximumHeight(w.renderProgress->fontMetrics().height() / 2 + 4);
    column->addWidget(w.renderProgress);
    return box;
}

}  // namespace

// Call it once per window. A second call would replace the central widget, yet add a second set of
// labels and a second progress bar to the status bar.
void BuildWindowLayout(QMainWindow* window, WindowWidgets& w) {
    w.window = window;
    auto* central = new QWidget(window);
    window->setCentralWidget(central);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(8, 8, 8, 4);
    root->setSpacing(8);

    // The file row.
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(6);
    w.open = Tag(new QPushButton(QStringLiteral("Open..."), central), kOpenButtonId, kOpenTipId);
    w.open->setFocusPolicy(Qt::NoFocus);
    fileRow->addWidget(w.open);
    fileRow->addWidget(Caption(QStringLiteral("File"), central));
    // The file name and size boxes share the row's spare width 3 to 2.
    fileRow->addWidget(MakeBox(w, Box::FileName, central), 3);
    fileRow->addWidget(Caption(QStringLiteral("Size"), central));
    fileRow->addWidget(MakeBox(w, Box::FileSize, central), 2);
    w.nextFile = Tag(new QPushButton(QString::fromLatin1(kNextFileInitialCaption), central), kNextFileButtonId);
    w.nextFile->setCheckable(true);
    w.nextFile->setEnabled(false);
    w.nextFile->setFocusPolicy(Qt::NoFocus);
    // A right click emits customContextMenuRequested, so the menu can be supplied by whoever
    // connects to that signal.
    w.nextFile->setContextMenuPolicy(Qt::CustomContextMenu);
    // Reserves room for a long counter, so that captions up to this width do not shift the row as
    // they change.
    w.nextFile->setMinimumWidth(w.nextFile->fontMetrics().horizontalAdvance(QStringLiteral("1000/1000")) + 24);
    fileRow->addWidget(w.nextFile);
    root->addLayout(fileRow);

    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(VideoGroup(w, central));
    left->addWidget(AudioGroup(w, central));
    left->addWidget(ConversionGroup(w, central));
    left->addWidget(RenderButtons(w, central));
    left->addStretch(1);
    auto* leftHolder = new QWidget(central);
    // The groups were created as children of the central widget; setting the layout moves them
    // into this holder, whose width limits then hold for the whole column.
    leftHolder->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    leftHolder->setMinimumWidth(470);
    leftHolder->setMaximumWidth(520);
    body->addWidget(leftHolder, 0);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    w.monitorPlaceTitle = PaneTitle(QStringLiteral("Container"), central);
    right->addWidget(w.monitorPlaceTitle);
    w.monitorPlace = new QStackedWidget(central);
    // Added first, so it is page 0 of the stack and the page shown at the start; the monitor page
    // becomes page 1.
    auto* container = Tag(new ReportPane(w.monitorPlace), kContainerPaneId);
    w.panes[static_cast<size_t>(Pane::Container)] = container;
    w.monitorPlace->addWidget(container);
    w.monitorPlace->addWidget(MonitorPage(w, w.monitorPlace));
    // The three panes share spare height 5 to 2 to 2, so 900 extra pixels give about 500 to the
    // container and 200 to each of the others.
    right->addWidget(w.monitorPlace, 5);
    right->addSpacing(4);
    right->addWidget(PaneTitle(QStringLiteral("Tags"), central));
    auto* tags = Tag(new ReportPane(central), kTagPaneId);
    w.panes[static_cast<size_t>(Pane::Tags)] = tags;
    right->addWidget(tags, 2);
    right->addSpacing(4);
    right->addWidget(PaneTitle(QStringLiteral("Render"), central));
    auto* render = Tag(new ReportPane(central), kRenderPaneId);
    w.panes[static_cast<size_t>(Pane::Render)] = render;
    right->addWidget(render, 2);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    // The inventory's state: a status text, or a progress bar while it loads.
    QStatusBar* status = window->statusBar();
    w.inventoryStatus = new QLabel(status);
    status->addWidget(w.inventoryStatus, 1);
    w.inventoryProgress = Tag(new QProgressBar(status), kInventoryProgressId);
    w.inventoryProgress->setMaximumWidth(240);
    w.inventoryProgress->setTextVisible(false);
    w.inventoryProgress->hide();
    status->addWidget(w.inventoryProgress);
    // A permanent widget sits at the right end and is not covered by temporary status bar
    // messages, unlike the two added before it.
    status->addPermanentWidget(new QLabel(QtText(BuildText()), status));

    // Checked buttons (the audio stream shown, the conversion target chosen,
    // the next-file button while files wait) stand out from plain ones.
    window->setStyleSheet(
        QStringLiteral("QPushButton:checked { background: %1; color: %2; border: 1px solid %3; border-radius: 3px;"
                       " font-weight: bold; padding: 3px 6px; }")
            .arg(window->palette().color(QPalette::Highlight).lighter(170).name(),
                 window->palette().color(QPalette::Text).name(), window->palette().color(QPalette::Highlight).name()));
}

}  // namespace zimra
