/*
 * Runs the render tests behind the window's buttons and writes their outcome into the render pane.
 * A chain test goes through three steps, propose, render and play; the system test starts a
 * RenderJob in one step and plays its graph in a second, with Tick polling the job in between.
 * Both kinds share one test graph, the pane's lines and the relay that carries video frames to the
 * window, so preparing one kind stops what the other left. Attach and ResetRenderTests must come
 * first, because the buttons do nothing without a sink and a state.
 */
#include "app/desktop/services/desktop_render_tests.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <unistd.h>

#include "app/desktop/services/desktop_inventory.h"
#include "platform/crash/crash_record.h"
#include "platform/crash/module_lookup.h"
#include "rendertest/chain_inventory.h"
#include "rendertest/crash_report.h"
#include "rendertest/inventory_chain_search.h"
#include "rendertest/render_job.h"
#include "rendertest/render_texts.h"
#include "session/analysis_state.h"
#include "session/settings.h"

namespace zimra {

namespace {

// A chain pane that keeps the lines for the window's render pane.
class LinePane : public ChainPane {
public:
    LinePane(std::vector<ReportLine>& lines, std::vector<std::pair<int, ChainLine>>& chainLines,
             std::array<int, 3>& status)
        : lines_(lines), chainLines_(chainLines), status_(status) {}
    // Returns the line's index in lines_ and files the chain data under it, which is how a pane
    // line is later traced back to its chain. With 4 lines present, the new one gets index 4.
    int AddChainLine(const ChainLine& line) override {
        last_ = line.chainNumber;
        lines_.push_back({line.left + "\t" + line.right, Tone::Normal});
        const int index = static_cast<int>(lines_.size()) - 1;
        chainLines_.emplace_back(index, line);
        return index;
    }
    // The "not rendered yet" text belongs to the chain whose line came last, so its index is noted
    // as that chain's status line. The size is read before the push: with 6 lines present, the
    // status line is 6. RenderChain later overwrites that entry with the result.
    void AddLine(std::string_view text, Tone tone) override {
        if (text == kChainNotRenderedYet && last_ >= 0 && last_ < 3)
            status_[static_cast<size_t>(last_)] = static_cast<int>(lines_.size());
        lines_.push_back({std::string(text), tone});
    }

private:
    std::vector<ReportLine>& lines_;
    std::vector<std::pair<int, ChainLine>>& chainLines_;
    std::array<int, 3>& status_;
    int last_ = -1;
};

// Passes the length along, since a string_view need not end in a null character.
QString QtStr(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// Stands between the graphs and the window's frame callback. Graphs hold it by shared pointer, so
// one that outlives this object still finds a valid relay, merely with an empty callback.
struct DesktopRenderTests::FrameRelay {
    std::mutex mutex;
    media::VideoFrameCallback onFrame;
};

DesktopRenderTests::DesktopRenderTests(CAppSettings& settings, const CCodecDataFile& codecs,
                                       DesktopInventory& inventory)
    : settings_(settings), codecs_(codecs), inventory_(inventory) {
    NewRelay();
}

// Cuts off the graphs built so far: they keep the old relay, whose callback is emptied, while
// graphs built from now on get a fresh one. Frames are delivered under the same mutex, so once the
// lock is taken here no old frame is still being delivered.
void DesktopRenderTests::NewRelay() {
    if (relay_) {
        std::lock_guard lock(relay_->mutex);
        relay_->onFrame = {};
    }
    relay_ = std::make_shared<FrameRelay>();
    relay_->onFrame = onFrame_;
}

void DesktopRenderTests::SetFrameCallback(media::VideoFrameCallback onFrame) {
    // onFrame_ keeps the callback so that NewRelay can hand it to later relays; the current relay
    // is updated in place, which also reaches graphs already running. The callback itself must not
    // call this method, because it runs with the relay's mutex held.
    onFrame_ = std::move(onFrame);
    std::lock_guard lock(relay_->mutex);
    relay_->onFrame = onFrame_;
}

DesktopRenderTests::~DesktopRenderTests() {
    {
        // Emptied before the job and the graph are dealt with, so that neither can call into the
        // window while it is being torn down.
        std::lock_guard lock(relay_->mutex);
        relay_->onFrame = {};
    }
    // Whatever still runs ends on its own; a graph that would not stop stays.
    if (job_) job_->Abandon();
    // StopPlayback failing means the graph is still busy; releasing the pointer leaves it
    // allocated instead of destroying it under its own feet.
    if (testGraph_ && testGraph_->playback && !testGraph_->playback->StopPlayback()) (void)testGraph_.release();
}

void DesktopRenderTests::Attach(ReportSink& sink, std::function<void()> runPendingExport, QWidget* owner) {
    // Kept as a plain pointer, so the sink must outlive its use here.
    sink_ = &sink;
    runPendingExport_ = std::move(runPendingExport);
    owner_ = owner;
}

// The pointer stays owned by testGraph_ and is valid until that graph is stopped or replaced; null
// when nothing has been set up to play.
media::TestPlayback* DesktopRenderTests::CurrentPlayback() {
    return testGraph_ && testGraph_->playback ? testGraph_->playback.get() : nullptr;
}

ChainRendering DesktopRenderTests::Rendering() const {
    ChainRendering r;
    r.video.clock = media::RenderClock::Clocked;
    // Captures the relay by value and not `this`: frames may arrive from a graph that was
    // abandoned, or released because it would not stop.
    r.video.onFrame = [relay = relay_](std::shared_ptr<const media::VideoFrame> frame) {
        std::lock_guard lock(relay->mutex);
        if (relay->onFrame) relay->onFrame(std::move(frame));
    };
    r.audio.clock = media::RenderClock::Clocked;
    return r;
}

void DesktopRenderTests::AddLine(std::string text, Tone tone) {
    // lines_ is the master copy of the pane; the sink only mirrors it. Lines added before a sink
    // is attached are kept and appear at the next Redraw.
    lines_.push_back({std::move(text), tone});
    if (sink_) sink_->AddLine(Pane::Render, lines_.back().text, tone);
}

// Rewrites the whole pane from lines_, needed after an entry was replaced in place or pushed
// without going through AddLine.
void DesktopRenderTests::Redraw() {
    if (!sink_) return;
    sink_->ClearPane(Pane::Render);
    for (const ReportLine& l : lines_) sink_->AddLine(Pane::Render, l.text, l.tone);
}

void DesktopRenderTests::ResetRenderTests(AnalysisState& state) {
    state_ = &state;
    PrepareRenderStep(0, 0);
}

void DesktopRenderTests::EndTestsForNewFile() {
    givenUpLine_ = {};
    // While the crash report is open nothing may be ended or exported.
    if (!state_ || reporting_) return;
    if (state_->renderState != kRenderStarting && state_->renderState != kRenderRunning) return;
    // The test belongs to the file that goes: given up as a failed test, and
    // its ending (the export that waited for it, with this file's path and
    // fields, which the next analysis has not touched yet) runs now.
    StopTests(true, false, false);
    state_->renderState = kRenderFailed;
    // Chosen before EndOfRenderTest, which clears bExportPending; afterwards the two cases could
    // no longer be told apart.
    givenUpLine_ = state_->bExportPending ? kPreviousTestGivenUpExported : kPreviousTestGivenUp;
    AddLine(std::string(kRenderGivenUp), Tone::Bad);
    if (sink_) EndOfRenderTest();
}

void DesktopRenderTests::ReleaseRenderObjects() {
    // Whatever still runs belongs to the file that goes (its ending ran in
    // EndTestsForNewFile): abandoned.
    if (state_) state_->bExportPending = 0;
    StopTests(true, true, true);
    ClearLines();
    if (state_) state_->renderState = kRenderIdle;
    // ClearLines has just dropped the line that EndTestsForNewFile added, so the note travels in
    // givenUpLine_ and is written into the emptied pane.
    if (!givenUpLine_.empty()) AddLine(std::string(givenUpLine_), Tone::Bad);
    givenUpLine_ = {};
}

void DesktopRenderTests::RestartTests() {
    // The same file's tests begin again: a running one ends first.
    EndTestsForNewFile();
    // The note speaks of a previous file's test; here the file stays the same, so it is dropped
    // before ReleaseRenderObjects would print it.
    givenUpLine_ = {};
    ReleaseRenderObjects();
    if (state_ && settings_.UseCodecInfo) PrepareRenderStep(0, 0);
}

// Sets the buttons and clears away what the coming step must not find. `kind` is 1 for video, 2
// for audio, 3 for the system test and 0 for none; callers cast ChainKind to it, so its values
// must match. The later steps of the other kinds are disabled, since their chains or job are about
// to go.
void DesktopRenderTests::PrepareRenderStep(int kind, int step) {
    if (!sink_ || !state_) return;
    const bool opened = state_->bFileOpened != 0;
    sink_->SetRenderButton(kSystemStep1, opened && settings_.UseCodecInfo);
    sink_->SetRenderButton(kAudioStep1, opened && settings_.UseCodecInfo && state_->container.nAudioCount >= 1);
    sink_->SetRenderButton(kVideoStep1, opened && settings_.UseCodecInfo && state_->container.nVideoCount >= 1);
    if (kind != 1) {
        sink_->SetRenderButton(kVideoStep2, false);
        sink_->SetRenderButton(kVideoStep3, false);
    }
    if (kind != 2) {
        sink_->SetRenderButton(kAudioStep2, false);
        sink_->SetRenderButton(kAudioStep3, false);
    }
    if (kind == 3) {
        // Step 1 drops the old job, step 2 keeps it because its graph is what will be played.
        // Either way the playback stops and the proposed chains go.
        StopTests(step < 2, true, true);
    } else {
        sink_->SetRenderButton(kSystemStep2, false);
        // Step 1 removes everything, step 2 keeps the chains it is to render, and step 3 also
        // keeps the test graph it is to play. Step 0 clears like step 1.
        StopTests(true, step < 3, step < 2);
    }
}

// The three flags are independent, but the order counts: the job goes first, so that the playback
// part can see whether one is still there.
void DesktopRenderTests::StopTests(bool deleteJob, bool stopPlayback, bool deleteChains) {
    if (deleteJob && job_) {
        job_->Abandon();
        job_.reset();
        NewRelay();
    }
    if (stopPlayback && testGraph_) {
        // The monitor is told to close before the graph that feeds it stops.
        if (onMonitor_) onMonitor_(false, 0);
        if (testGraph_->playback && !testGraph_->playback->StopPlayback()) {
            // Kept alive: the graph would not stop.
            (void)testGraph_.release();
            QMessageBox::warning(owner_, QtStr(kShutdownProblemCaption), QtStr(kShutdownProblem));
        }
        testGraph_.reset();
        // A remaining job was started with the current relay, and its graph may be played next; a
        // new relay would cut off its frames.
        if (!job_) NewRelay();
    }
    if (deleteChains) {
        video_ = {};
        audio_ = {};
    }
}

void DesktopRenderTests::ProposeChains(ChainKind kind) {
    Chains& c = kind == ChainKind::Video ? video_ : audio_;
    // Resets states and status lines as well, so a result of an earlier proposal cannot be taken
    // for one of this round.
    c = {};
    auto* search = dynamic_cast<InventoryChainSearch*>(inventory_.Chains());
    if (!search || !state_) return;
    // The search answers from the inventory, so it must be loaded before chains are proposed.
    search->WaitForInventory();
    LinePane pane(lines_, chainLines_, c.statusLine);
    if (kind == ChainKind::Video) {
        c.shown = search->ProposeVideoChains(*state_, state_->ansiPath, codecs_, c.chains, pane);
    } else {
        // A negative selection means none was made and falls back to the first audio stream. If
        // there is no such stream, `shown` stays 0 and step 2 stays disabled.
        const int k = state_->selectedAudio >= 0 ? state_->selectedAudio : 0;
        if (const MediaStream* stream = state_->PresentedAudio(k))
            c.shown = search->ProposeAudioChains(*state_, *stream, state_->ansiPath, codecs_, c.chains, pane);
    }
    // The general message is added only if the search wrote no lines of its own.
    if (c.shown == 0 && lines_.empty())
        lines_.push_back(
            {std::string(kind == ChainKind::Video ? kUnableToRenderVideo : kUnableToRenderAudio), Tone::Bad});
    Redraw();
    sink_->SetRenderButton(kind == ChainKind::Video ? kVideoStep2 : kAudioStep2, c.shown > 0);
}

// Builds chain `i` as the one test graph and returns whether that worked. State 3 marks the chain
// whose graph is in testGraph_, 2 one that was built earlier but has since lost its graph, and 1 a
// failed one. state_ and sink_ are used unchecked: a chain can exist only after ProposeChains,
// which is reached through a button that checked both.
bool DesktopRenderTests::RenderChain(ChainKind kind, int i) {
    Chains& c = kind == ChainKind::Video ? video_ : audio_;
    StopTests(false, true, false);
    testGraph_ = std::make_unique<CTestGraph>();
    testGraph_->pszTitle = kind == ChainKind::Video ? kVideoTestTitle : kAudioTestTitle;
    std::string error;
    media::HResult hr = media::kSOk;
    const bool built = BuildChainGraph(*testGraph_, kind, state_->ansiPath, c.chains[static_cast<size_t>(i)], codecs_,
                                       Rendering(), error, hr);
    // The former graph was dropped above, so its chain goes from 3 to 2 even if this build fails.
    // Three good builds in a row give 3,0,0, then 2,3,0, then 2,2,3.
    for (int& s : c.states)
        if (s == 3) s = 2;
    c.states[static_cast<size_t>(i)] = built ? 3 : 1;
    const int line = c.statusLine[static_cast<size_t>(i)];
    // Replaced in place and not appended, so the indices kept in chainLines_ and statusLine stay
    // right.
    if (line >= 0 && static_cast<size_t>(line) < lines_.size())
        lines_[static_cast<size_t>(line)] =
            built ? ReportLine{std::string(kind == ChainKind::Video ? kVideoRenderOk : kAudioRenderOk), Tone::Good}
                  : ReportLine{error, Tone::Bad};
    Redraw();
    if (built) sink_->SetRenderButton(kind == ChainKind::Video ? kVideoStep3 : kAudioStep3, true);
    else testGraph_.reset();
    return built;
}

// Both go together, because chainLines_ refers to lines_ by index.
void DesktopRenderTests::ClearLines() {
    lines_.clear();
    chainLines_.clear();
}

void DesktopRenderTests::PlayChain(ChainKind kind, int chosen) {
    Chains& c = kind == ChainKind::Video ? video_ : audio_;
    if (chosen < 0 || chosen >= c.shown) return;
    // A chain in state 3 is played from the graph at hand; any other is built again first, which
    // also makes it the current one.
    if (c.states[static_cast<size_t>(chosen)] != 3 && !RenderChain(kind, chosen)) return;
    if (!testGraph_) return;
    testGraph_->playback = std::make_unique<media::TestPlayback>(testGraph_->pGraph);
    // The monitor opens only once playback has started. Its second argument is 1 for video, 2 for
    // audio and 3 for the system test.
    if (testGraph_->playback->StartPlayback() && onMonitor_) onMonitor_(true, kind == ChainKind::Video ? 1 : 2);
}

void DesktopRenderTests::StartSystemTest() {
    if (!state_ || !state_->bFileOpened) return;
    // Set before the job exists; Tick leaves this state alone until job_ is filled, even if it
    // runs during the wait below.
    state_->renderState = kRenderStarting;
    std::shared_ptr<const CCodecInventory> inventory;
    if (auto* search = dynamic_cast<InventoryChainSearch*>(inventory_.Chains())) {
        search->WaitForInventory();
        // Without a current inventory the job is started with a null one.
        if (const ChainInventory* current = search->Current()) inventory = current->Shared();
    }
    job_ = RenderJob::Start(state_->ansiPath, Rendering(), inventory);
}

void DesktopRenderTests::PlaySystemTest() {
    if (!job_) return;
    // A local shared pointer holds the graph across the StopTests call, which keeps job_ but drops
    // the previous test graph.
    std::shared_ptr<media::MediaGraph> graph = job_->Graph();
    if (!graph) return;
    StopTests(false, true, false);
    testGraph_ = std::make_unique<CTestGraph>();
    testGraph_->pszTitle = kMicrosoftTestTitle;
    testGraph_->pGraph = graph;
    // The graph belongs to the job, so the test graph must not treat it as its own.
    testGraph_->bOwnsGraph = false;
    testGraph_->playback = std::make_unique<media::TestPlayback>(graph);
    if (testGraph_->playback->StartPlayback() && onMonitor_) onMonitor_(true, 3);
}

void DesktopRenderTests::OnRenderButton(int index) {
    if (!state_ || !sink_) return;
    switch (index) {
    case kVideoStep1:
    case kAudioStep1: {
        const ChainKind kind = index == kVideoStep1 ? ChainKind::Video : ChainKind::Audio;
        ClearLines();
        Redraw();
        PrepareRenderStep(static_cast<int>(kind), 1);
        ProposeChains(kind);
        break;
    }
    case kVideoStep2:
    case kAudioStep2: {
        const ChainKind kind = index == kVideoStep2 ? ChainKind::Video : ChainKind::Audio;
        PrepareRenderStep(static_cast<int>(kind), 2);
        Chains& c = kind == ChainKind::Video ? video_ : audio_;
        // Each build replaces the graph before it, so all chains get a result but at most the last
        // one is left ready to play.
        for (int i = 0; i < c.shown; ++i) (void)RenderChain(kind, i);
        break;
    }
    case kVideoStep3:
    case kAudioStep3: {
        const ChainKind kind = index == kVideoStep3 ? ChainKind::Video : ChainKind::Audio;
        PrepareRenderStep(static_cast<int>(kind), 3);
        const Chains& c = kind == ChainKind::Video ? video_ : audio_;
        int chosen = -1;
        // Takes the first chain that was ever built, not the one whose graph is ready. After
        // states 2,2,3 that is chain 0, which PlayChain builds again, leaving 3,2,2.
        for (int i = 0; i < c.shown && chosen < 0; ++i)
            if (c.states[static_cast<size_t>(i)] == 3 || c.states[static_cast<size_t>(i)] == 2) chosen = i;
        PlayChain(kind, chosen);
        break;
    }
    case kSystemStep1:
        ClearLines();
        Redraw();
        PrepareRenderStep(3, 1);
        StartSystemTest();
        break;
    case kSystemStep2:
        PrepareRenderStep(3, 2);
        PlaySystemTest();
        break;
    default: break;
    }
}

void DesktopRenderTests::Tick() {
    // The report's dialogs run their own event loops, so ticks can arrive while it is open;
    // without this a second report could start.
    if (reporting_) return;
    // A crash inside a test ends in the crash report (which does not return).
    const int crash = CrashState();
    // The state check lets the report start once per crash.
    if (crash == kCrashRendering && state_ && state_->renderState != kRenderCrashed) {
        state_->renderState = kRenderCrashed;
        progress_ = 0;
        lines_.push_back({std::string(kRenderCrashedText), Tone::Bad});
        Redraw();
        ShowCrashReport();
        return;
    }
    if (!state_ || !job_) return;
    if (state_->renderState == kRenderStarting) {
        state_->renderState = kRenderRunning;
        progress_ = 0;
        // Moving on to the next file is blocked while the test runs; EndOfRenderTest sets the
        // button again.
        sink_->SetNextFileButton(false, false, state_->queue.nextFileCaption);
    } else if (state_->renderState == kRenderRunning && progress_ < kRenderProgressEnd) {
        ++progress_;
    }
    // A test that has starting state falls through to the first poll within the same tick; a
    // finished one stops here, though its job is kept.
    if (state_->renderState != kRenderRunning) return;
    const RenderJobReport report = job_->Poll();
    if (report.state == kJobRunning) return;
    if (report.state == kRenderCrashedSeen) return;  // the crash record says it on the next tick
    progress_ = 0;
    for (const PaneLine& l :
         SystemRenderLines(report.state, report.hr, report.videoFilters, report.audioFilters, report.timedOut, codecs_))
        lines_.push_back({l.text, l.tone});
    Redraw();
    if (report.state == kRenderSucceededSeen) {
        state_->renderState = kRenderSucceeded;
        // job_ is kept on success, because the second step plays its graph.
        sink_->SetRenderButton(kSystemStep2, true);
    } else {
        state_->renderState = kRenderFailed;
        if (report.timedOut) job_.reset();
    }
    EndOfRenderTest();
}

int DesktopRenderTests::RenderProgress() const {
    // A test abandoned by a new file or a closed monitor shows no progress.
    return state_ && state_->renderState == kRenderRunning ? progress_ : 0;
}

// Needs state_ and sink_, which both callers have checked.
void DesktopRenderTests::EndOfRenderTest() {
    if (state_->bExportPending) {
        // Cleared before the callback, so a nested call cannot run the same export twice.
        state_->bExportPending = 0;
        if (runPendingExport_) runPendingExport_();
    }
    // nCurrent counts from 0: with 3 files, file 2 is the last, since 2 + 1 >= 3, and the
    // next-file button is disabled.
    const bool last = state_->queue.nCurrent + 1 >= state_->queue.Count();
    sink_->SetNextFileButton(!last, !last, state_->queue.nextFileCaption);
}

void DesktopRenderTests::CloseMonitor() {
    StopTests(true, true, true);
    // StopTests closes the monitor only if there was a test graph; this covers the case without
    // one.
    if (onMonitor_) onMonitor_(false, 0);
    ClearLines();
    Redraw();
    PrepareRenderStep(0, 0);
}

// Returns a pointer into chainLines_, which ClearLines or a new proposal can invalidate; null for
// a line that is not part of a chain.
const ChainLine* DesktopRenderTests::ChainLineAt(int line) const {
    for (const auto& [index, chainLine] : chainLines_)
        if (index == line) return &chainLine;
    return nullptr;
}

bool DesktopRenderTests::PaneCommandEnabled(int command, int line) const {
    const ChainLine* l = ChainLineAt(line);
    const Chains* c = !l ? nullptr : l->kind == ChainKind::Video ? &video_ : &audio_;
    // The chain number is checked against `shown` before it is used as an index below, since a
    // line may refer to a chain that is gone.
    const bool shown = c && l->chainNumber >= 0 && l->chainNumber < c->shown;
    switch (command) {
    case kCmdFilterDetails:
    case kCmdRenderGraph: return shown;
    case kCmdPlayGraph: {
        if (!shown) return false;
        const int state = c->states[static_cast<size_t>(l->chainNumber)];
        return state == 2 || state == 3;
    }
    case kCmdClearGraphs: return true;
    default: return false;
    }
}

void DesktopRenderTests::RunPaneCommand(int command, int line) {
    // Checked again here, which also ensures that ChainLineAt finds a line for every command
    // except clearing; that one is valid on any line and is therefore handled before the
    // dereference.
    if (!PaneCommandEnabled(command, line)) return;
    if (command == kCmdClearGraphs) {
        CloseMonitor();
        return;
    }
    const ChainLine l = *ChainLineAt(line);  // a copy: the commands may clear the lines
    switch (command) {
    case kCmdFilterDetails:
        // Details need an inventory record of at least 1 or a media type; on other chain lines the
        // command does nothing.
        if ((l.lineType == kChainLineFilter || l.lineType == kChainLineRenderer) && l.record >= 1)
            inventory_.ShowFilterDetails(owner_, l.record);
        else if (l.lineType == kChainLineMediaType && l.mediaType) inventory_.ShowMediaType(owner_, *l.mediaType);
        break;
    case kCmdPlayGraph: PlayChain(l.kind, l.chainNumber); break;
    case kCmdRenderGraph: (void)RenderChain(l.kind, l.chainNumber); break;
    default: break;
    }
}

void DesktopRenderTests::ShowPaneMenu(int line, const QPoint& globalPos) {
    QMenu menu(owner_);
    menu.setObjectName(QStringLiteral("renderPaneMenu"));
    static constexpr std::pair<int, const char*> kEntries[] = {
        {kCmdFilterDetails, "&Details of This Filter"},
        {kCmdPlayGraph, "&Play This Graph"},
        {kCmdRenderGraph, "&Render This Graph"},
        {kCmdClearGraphs, "&Clear All Graphs"},
    };
    // 0 stands for a menu closed without a choice, so no command may have that number.
    int chosen = 0;
    for (const auto& [command, text] : kEntries) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setData(command);
        action->setEnabled(PaneCommandEnabled(command, line));
        QObject::connect(action, &QAction::triggered, &menu, [&chosen, &menu, c = command] {
            chosen = c;
            menu.close();
        });
    }
    (void)menu.exec(globalPos);
    // Run once the menu is closed: a command may open a dialog.
    if (chosen != 0) RunPaneCommand(chosen, line);
}

void DesktopRenderTests::ShowCrashReport() {
    // Never set back, because this method ends the process.
    reporting_ = true;
    // Codec interaction off for the next start, stored before anything else.
    // The switch is written even after the registry entries were cleared
    // (which otherwise stops every write), and the report says whether it
    // was stored.
    settings_.UseCodecInfo = 0;
    // The flag is lifted just for this one write and then put back.
    const int cleared = settings_.bRegistryCleared;
    settings_.bRegistryCleared = 0;
    const bool saved = settings_.SaveSettings(false);
    settings_.bRegistryCleared = cleared;
    CrashRecord record = ReadCrashRecord();
    std::string message = ComposeCrashReport(record, OwnProgramFile());
    // Cuts the text by bytes, to at most kCrashMessageShown.
    if (message.size() > kCrashMessageShown) message.resize(kCrashMessageShown);

    QDialog recorder(owner_);
    recorder.setWindowTitle(QtStr(kCrashRecorderTitle));
    auto* layout = new QVBoxLayout(&recorder);
    auto* text = new QPlainTextEdit(&recorder);
    text->setReadOnly(true);
    text->setPlainText(QtStr(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    recorder.resize(560, 360);
    recorder.exec();

    QMessageBox post(owner_);
    post.setWindowTitle(QStringLiteral("Post Crash Info"));
    post.setText(QtStr(PostCrashText(saved)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    post.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* abort = post.addButton(QStringLiteral("Abort / Exit"), QMessageBox::RejectRole);
    post.exec();
    // Qt takes the single reject-role button as the escape button, so closing the box counts as
    // Abort; only OK starts the program again, with the current file if there is one.
    if (post.clickedButton() != abort) RestartProgram(state_ ? state_->ansiPath : std::string());
    ::_exit(1);
}

}  // namespace zimra
