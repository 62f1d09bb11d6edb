/*
 * Tries a file in two ways: chains proposed for its video or audio and built one at a time, and
 * the framework's own rendering, run as a job that Tick polls. Step 1 proposes chains or starts
 * the job, step 2 builds the chains or plays the job's graph, and step 3 plays the first chain
 * that built. Each step begins with PrepareRenderStep, which drops what that step cannot reuse.
 * Both ways share testGraph_, whose playback the monitor drives through monitorPlayback_; that
 * link must be cut before the graph goes.
 */
#include "app/desktop/render_tests/desktop_render_tests.h"

#include "app/desktop/main_window/report_pane.h"
#include "app/desktop/monitor/graph_playback.h"
#include "app/desktop/monitor/test_monitor.h"
#include "core/message_sink.h"
#include "core/report_sink.h"
#include "platform/media/gst_session.h"
#include "platform/media/playback.h"
#include "platform/media/user_ranks.h"
#include "records/stream_values.h"
#include "rendertest/chain_inventory.h"
#include "rendertest/chain_text.h"
#include "rendertest/inventory_chain_search.h"
#include "rendertest/render_job.h"
#include "rendertest/render_texts.h"
#include "session/analysis_state.h"
#include "session/settings.h"

namespace zimra {

namespace {

// The kind tells PrepareRenderStep whose later buttons to leave alone; kKindNone belongs to no
// test, so it disables step 2 and step 3 throughout.
constexpr int kKindNone = 0, kKindVideo = 1, kKindAudio = 2, kKindSystem = 3;

int KindNumber(ChainKind kind) { return kind == ChainKind::Video ? kKindVideo : kKindAudio; }
int Step2Button(ChainKind kind) { return kind == ChainKind::Video ? kVideoStep2 : kAudioStep2; }
int Step3Button(ChainKind kind) { return kind == ChainKind::Video ? kVideoStep3 : kAudioStep3; }

bool Running(int renderState) { return renderState == kRenderStarting || renderState == kRenderRunning; }

// A graph whose streaming crashed is never shut down: what the crashed
// thread held stays as it is.
void LetGo(std::unique_ptr<CTestGraph>& graph) {
    // release() drops the pointer without running the destructor, so the graph stays in memory on
    // purpose. Other graphs are destroyed normally.
    if (graph && graph->pGraph && graph->pGraph->Crashed()) {
        (void)graph.release();
        return;
    }
    graph.reset();
}

}  // namespace

// The render pane as the chain texts write it: each chain's status line is
// remembered, to be replaced when the chain is rendered.
class DesktopRenderTests::ChainLines : public ChainPane {
public:
    ChainLines(DesktopRenderTests& tests, Chains& chains) : tests_(tests), chains_(chains) {}
    int AddChainLine(const ChainLine& line) override {
        // A status line does not say which chain it belongs to, so it is matched to the chain line
        // that came before it.
        lastChain_ = line.chainNumber;
        const int index = tests_.window_.renderPane ? tests_.window_.renderPane->count() : 0;
        tests_.AddLine(line.left + "\t" + line.right, Tone::Normal);
        return index;
    }
    void AddLine(std::string_view text, Tone tone) override {
        if (text == kChainNotRenderedYet && lastChain_ >= 0 && lastChain_ < 3 && tests_.window_.renderPane)
            chains_.statusLines[static_cast<size_t>(lastChain_)] = tests_.window_.renderPane->count();
        tests_.AddLine(text, tone);
    }

private:
    DesktopRenderTests& tests_;
    Chains& chains_;
    int lastChain_ = -1;
};

// `search` and `registry` may be null: without the first no chains are proposed, without the
// second no ranks are applied.
DesktopRenderTests::DesktopRenderTests(const CAppSettings& settings, const CCodecDataFile& codecs,
                                       InventoryChainSearch* search, Registry* registry)
    : settings_(settings), codecs_(codecs), search_(search), registry_(registry) {}

DesktopRenderTests::~DesktopRenderTests() {
    // The monitor lets go first, then the wrapper is destroyed, then the graph it plays. An
    // attached monitor must therefore still exist when this destructor runs.
    if (window_.monitor) window_.monitor->SetPlayback(nullptr);
    monitorPlayback_.reset();
    if (job_) job_->Abandon();
    if (testGraph_ && testGraph_->playback) (void)testGraph_->playback->StopPlayback();
    LetGo(testGraph_);
}

// The state is the one part the tests cannot do without: while it is null, the buttons, the tick
// and the resets return at once. A missing sink, monitor or pane just leaves its output out.
void DesktopRenderTests::AttachWindow(const RenderWindow& window) { window_ = window; }

// ---------------------------------------------------------------- the driver

void DesktopRenderTests::ResetRenderTests(AnalysisState&) { PrepareRenderStep(kKindNone, 0); }

void DesktopRenderTests::ReleaseRenderObjects() {
    if (!window_.state) return;
    AnalysisState& state = *window_.state;
    StopTests(true, true, true);
    SetMonitorMode(false, false, false);
    // An export that waited for the last file's render test is not written
    // with this file's fields.
    if (state.bExportPending) {
        state.bExportPending = 0;
        AddLine(kPendingExportDropped, Tone::Bad);
    }
}

void DesktopRenderTests::RestartTests() {
    if (!window_.state) return;
    if (settings_.UseCodecInfo) {
        PrepareRenderStep(kKindNone, 0);
    } else {
        StopTests(true, true, true);
        SetMonitorMode(false, false, false);
        AddLine(kRenderingDisabled, Tone::Normal);
    }
}

void DesktopRenderTests::CloseMonitor() {
    if (!window_.state) return;
    StopTests(true, true, true);
    SetMonitorMode(false, false, false);
    ClearPane();
    // Puts the step 1 buttons back according to the file's streams, after the pane has been
    // cleared of the closed test's lines.
    PrepareRenderStep(kKindNone, 0);
}

// ---------------------------------------------------------------- buttons

void DesktopRenderTests::OnRenderButton(int index) {
    if (!window_.state) return;
    switch (index) {
    case kVideoStep1: ProposeChains(ChainKind::Video); break;
    case kAudioStep1: ProposeChains(ChainKind::Audio); break;
    case kVideoStep2: RenderChains(ChainKind::Video); break;
    case kAudioStep2: RenderChains(ChainKind::Audio); break;
    case kVideoStep3: PlayFirstRendered(ChainKind::Video); break;
    case kAudioStep3: PlayFirstRendered(ChainKind::Audio); break;
    case kSystemStep1: SystemStep1(); break;
    case kSystemStep2: SystemStep2(); break;
    default: break;
    }
}

// Brings the buttons and the held objects to the state in which a step may begin. The step 1
// buttons follow the file; the later buttons of the other kinds are disabled, since their results
// are about to be dropped or replaced.
void DesktopRenderTests::PrepareRenderStep(int kind, int step) {
    if (!window_.state) return;
    const AnalysisState& state = *window_.state;
    SetButton(kSystemStep1, state.bFileOpened != 0);
    SetButton(kAudioStep1, state.container.nAudioCount >= 1);
    SetButton(kVideoStep1, state.container.nVideoCount >= 1);
    if (kind != kKindVideo) {
        SetButton(kVideoStep2, false);
        SetButton(kVideoStep3, false);
    }
    if (kind != kKindAudio) {
        SetButton(kAudioStep2, false);
        SetButton(kAudioStep3, false);
    }
    if (kind == kKindSystem) {
        // Step 1 drops the old job because it starts a new one. Step 2 must keep it, since the job
        // holds the graph to be played.
        StopTests(step < 2, true, true);
        return;
    }
    SetButton(kSystemStep2, false);
    // Steps 0 and 1 drop everything; step 2 keeps the chains it is about to build; step 3 also
    // keeps the built graph, which is only rewound.
    StopTests(true, step < 3, step < 2);
}

// Needs window_.state, which the callers have checked. The three flags are independent, and the
// monitor is detached from a held graph whichever of them are set.
void DesktopRenderTests::StopTests(bool deleteRenderJob, bool stopPlayback, bool deleteChains) {
    AnalysisState& state = *window_.state;
    if (deleteRenderJob && job_) {
        // A test still running is given up: its thread ends on its own and
        // its late report is never read. Whatever waited for it goes on.
        job_->Abandon();
        job_.reset();
        // A test that already reported has had its EndOfSystemTest, so this runs only for one cut
        // short. The state becomes idle first, so that what runs there no longer sees a test in
        // progress.
        if (Running(state.renderState)) {
            state.renderState = kRenderIdle;
            EndOfSystemTest();
        }
    }
    if (testGraph_) {
        if (window_.monitor) window_.monitor->SetPlayback(nullptr);
        monitorPlayback_.reset();
        if (stopPlayback) {
            // A crashed graph is not asked to stop; LetGo abandons it instead.
            if (testGraph_->pGraph && testGraph_->pGraph->Crashed()) {
                LetGo(testGraph_);
            } else if (!testGraph_->playback || testGraph_->playback->StopPlayback()) {
                testGraph_.reset();
            } else if (window_.messages) {
                // The graph would not stop, so testGraph_ keeps it and the user is told.
                window_.messages->Show(kShutdownProblemCaption, kShutdownProblem, MessageIcon::Warning);
            }
        } else if (testGraph_->playback) {
            // The Stop command: back to the first frame, paused.
            testGraph_->playback->StopAndRewind();
        }
    }
    if (deleteChains) {
        // Both kinds go together, with their states and remembered status lines.
        video_ = Chains{};
        audio_ = Chains{};
    }
}

void DesktopRenderTests::SetMonitorMode(bool monitor, bool video, bool audio) {
    if (!window_.monitor || !window_.state) return;
    const VideoStream& v = *window_.state->video;
    window_.monitor->SetMonitorMode(monitor, video, audio, VideoValue(v, &VideoSummary::dwWidth),
                                    VideoValue(v, &VideoSummary::dwHeight));
}

void DesktopRenderTests::ProposeChains(ChainKind kind) {
    AnalysisState& state = *window_.state;
    ClearPane();
    PrepareRenderStep(KindNumber(kind), 1);
    SetMonitorMode(false, false, false);
    Chains& c = Of(kind);
    c = Chains{};
    // `pane` writes status line numbers into `c` while the search fills c.chains, so `c` has to be
    // emptied before this point.
    ChainLines pane(*this, c);
    if (search_) {
        search_->WaitForInventory();
        if (kind == ChainKind::Video) {
            c.shown = search_->ProposeVideoChains(state, state.ansiPath, codecs_, c.chains, pane);
        } else if (const MediaStream* stream = state.PresentedAudio(state.selectedAudio)) {
            c.shown = search_->ProposeAudioChains(state, *stream, state.ansiPath, codecs_, c.chains, pane);
        }
    }
    const int lines = window_.renderPane ? window_.renderPane->count() : 0;
    // The general failure line is for an empty pane only. When the search has already written
    // lines, those stand alone.
    if (c.shown == 0 && lines == 0)
        AddLine(kind == ChainKind::Video ? kUnableToRenderVideo : kUnableToRenderAudio, Tone::Bad);
    if (c.shown > 0) SetButton(Step2Button(kind), true);
}

void DesktopRenderTests::RenderChains(ChainKind kind) {
    PrepareRenderStep(KindNumber(kind), 2);
    // Each build replaces the graph of the one before. If three chains all build, the states end
    // as earlier, earlier, current, and only the third still has its graph.
    for (int i = 0; i < Of(kind).shown; ++i) RenderChain(kind, i);
}

void DesktopRenderTests::PlayFirstRendered(ChainKind kind) {
    PrepareRenderStep(KindNumber(kind), 3);
    const Chains& c = Of(kind);
    for (int i = 0; i < c.shown; ++i) {
        const int s = c.states[static_cast<size_t>(i)];
        // The lowest numbered chain that built wins, even if its graph is gone, because PlayChain
        // builds it again.
        if (s == kChainRenderedCurrent || s == kChainRenderedEarlier) {
            PlayChain(kind, i);
            return;
        }
    }
}

// Builds chain `i` as the new test graph and writes the outcome over its status line. The previous
// graph is stopped and dropped before the build, so a failure leaves no graph to play.
bool DesktopRenderTests::RenderChain(ChainKind kind, int i) {
    AnalysisState& state = *window_.state;
    SetMonitorMode(false, false, false);
    // Keeps the job and the chains; `c` and its states are still needed below.
    StopTests(false, true, false);
    Chains& c = Of(kind);
    auto graph = std::make_unique<CTestGraph>();
    graph->pszTitle = kind == ChainKind::Video ? kVideoTestTitle : kAudioTestTitle;
    ApplyRanksOnce();
    std::string error;
    media::HResult hr = media::kSOk;
    const bool built = BuildChainGraph(*graph, kind, state.ansiPath, c.chains[static_cast<size_t>(i)], codecs_,
                                       WindowRendering(), error, hr);
    // At most one chain may be current, because testGraph_ holds one graph. If chain 0 was current
    // and chain 1 is built, chain 0 becomes earlier even when chain 1 fails.
    for (int k = 0; k < c.shown; ++k)
        if (k != i && c.states[static_cast<size_t>(k)] == kChainRenderedCurrent)
            c.states[static_cast<size_t>(k)] = kChainRenderedEarlier;
    c.states[static_cast<size_t>(i)] = built ? kChainRenderedCurrent : kChainFailed;
    const int line = c.statusLines[static_cast<size_t>(i)];
    // A negative line means that no status line was recorded for this chain, and nothing is
    // replaced.
    if (window_.renderPane && line >= 0) {
        if (built)
            window_.renderPane->ReplaceLine(line, kind == ChainKind::Video ? kVideoRenderOk : kAudioRenderOk,
                                            Tone::Good);
        else window_.renderPane->ReplaceLine(line, error, Tone::Bad);
    }
    if (built) {
        SetButton(Step3Button(kind), true);
        testGraph_ = std::move(graph);
    } else {
        // The failed build may have crashed while streaming, and such a graph must not be
        // destroyed.
        LetGo(graph);
    }
    return built;
}

void DesktopRenderTests::PlayChain(ChainKind kind, int i) {
    // A current chain with its graph still held is played as it is. Otherwise it is built again,
    // and a failed build ends here with the monitor hidden.
    if (Of(kind).states[static_cast<size_t>(i)] != kChainRenderedCurrent || !testGraph_)
        if (!RenderChain(kind, i)) return;
    const bool video = kind == ChainKind::Video;
    SetMonitorMode(true, video, !video);
    (void)StartPlayback(video);
}

bool DesktopRenderTests::StartPlayback(bool video) {
    if (!testGraph_ || !testGraph_->pGraph) return false;
    // The wrapper below is made from this playback object, so the two are created in this order
    // and StopTests takes them down in reverse.
    testGraph_->playback = std::make_unique<media::TestPlayback>(testGraph_->pGraph);
    const bool ran = testGraph_->playback->StartPlayback();
    monitorPlayback_ = std::make_unique<GraphMonitorPlayback>(*testGraph_->playback);
    // The controls are attached even when the start failed; the result goes to the caller alone.
    if (window_.monitor) window_.monitor->SetPlayback(monitorPlayback_.get());
    (void)video;
    return ran;
}

// ---------------------------------------------------------------- the framework's own test

void DesktopRenderTests::SystemStep1() {
    AnalysisState& state = *window_.state;
    ClearPane();
    PrepareRenderStep(kKindSystem, 1);
    SetMonitorMode(false, false, false);
    if (!state.bFileOpened) return;
    state.renderState = kRenderStarting;
    if (search_) search_->WaitForInventory();
    ApplyRanksOnce();
    std::shared_ptr<const CCodecInventory> inventory;
    // The inventory is passed on as a shared pointer, so it stays alive for as long as the job
    // holds it.
    if (search_)
        if (const ChainInventory* current = search_->Current()) inventory = current->Shared();
    // SystemStep2 chooses between screen and volume from these lists, so those of an earlier test
    // must not remain.
    videoFilters_.clear();
    audioFilters_.clear();
    if (job_) job_->Abandon();
    job_ = RenderJob::Start(state.ansiPath, WindowRendering(), inventory);
}

void DesktopRenderTests::SystemStep2() {
    PrepareRenderStep(kKindSystem, 2);
    if (!job_) return;
    std::shared_ptr<media::MediaGraph> graph = job_->Graph();
    // A job without a graph leaves nothing to play, and the monitor is not shown.
    if (!graph) return;
    testGraph_ = std::make_unique<CTestGraph>();
    testGraph_->pGraph = graph;
    // The graph came from the job and is shared with it, so the test graph is marked as not its
    // owner.
    testGraph_->bOwnsGraph = false;
    testGraph_->pszTitle = kMicrosoftTestTitle;
    // The screen for a file whose rendering has video, the volume for one
    // with audio.
    const bool video = !videoFilters_.empty() || audioFilters_.empty();
    // Video filters alone show the screen, audio filters alone show the volume, and both show
    // both. When neither list has an entry both are shown too, since nothing tells them apart.
    SetMonitorMode(true, video, !audioFilters_.empty() || videoFilters_.empty());
    (void)StartPlayback(video);
}

void DesktopRenderTests::Tick() {
    if (!window_.state) return;
    TickRenderState();
}

// Moves the test from starting to running to its result, one stage per tick. The first tick only
// locks the next-file button; polling begins with the second.
void DesktopRenderTests::TickRenderState() {
    AnalysisState& state = *window_.state;
    if (state.renderState == kRenderStarting) {
        state.renderState = kRenderRunning;
        if (window_.sink) window_.sink->SetNextFileButton(false, false, state.queue.nextFileCaption);
        return;
    }
    if (state.renderState != kRenderRunning || !job_) return;
    const RenderJobReport report = job_->Poll();
    // Any other state means that the job has nothing final to report, so the next tick asks again.
    if (report.state != kRenderCrashedSeen && report.state != kRenderFailedSeen && report.state != kRenderSucceededSeen)
        return;
    for (const PaneLine& l :
         SystemRenderLines(report.state, report.hr, report.videoFilters, report.audioFilters, report.timedOut, codecs_))
        AddLine(l.text, l.tone);
    if (report.state == kRenderSucceededSeen) {
        // The result is stored before EndOfSystemTest is called, so that a waiting export finds
        // the finished state and the error code in place.
        state.renderState = kRenderSucceeded;
        videoFilters_ = report.videoFilters;
        audioFilters_ = report.audioFilters;
        SetButton(kSystemStep2, true);
    } else {
        state.renderState = report.state == kRenderCrashedSeen ? kRenderCrashed : kRenderFailed;
    }
    state.renderErrorCode = static_cast<int>(report.hr);
    EndOfSystemTest();
}

// Releases what waited for the test, whether it reported or was given up: first a pending export,
// then the next-file button, which comes back only if the queue can advance.
void DesktopRenderTests::EndOfSystemTest() {
    AnalysisState& state = *window_.state;
    if (state.bExportPending) {
        // Cleared before the call, so that the export cannot be started a second time from within
        // itself.
        state.bExportPending = 0;
        if (window_.runPendingExport) window_.runPendingExport();
    }
    if (!window_.sink) return;
    const bool more = state.queue.CanAdvance();
    window_.sink->SetNextFileButton(more, more, state.queue.nextFileCaption);
}

// ---------------------------------------------------------------- helpers

ChainRendering DesktopRenderTests::WindowRendering() {
    ChainRendering r;
    r.video.clock = media::RenderClock::Clocked;
    r.audio.clock = media::RenderClock::Clocked;
    // Without a monitor no frame callback is set, and the graph is still built.
    if (window_.monitor) r.video.onFrame = PaintOnScreen(window_.monitor->Screen());
    return r;
}

void DesktopRenderTests::ApplyRanksOnce() {
    // The flag is set only once the framework has started. A failed start is tried again before
    // the next build, while a successful one is not repeated.
    if (ranksApplied_ || !registry_ || !media::StartMediaFramework().ok) return;
    (void)media::ApplyUserRanks(*registry_);
    ranksApplied_ = true;
}

// This and the two helpers below do nothing without a sink, so callers need not check for one.
void DesktopRenderTests::SetButton(int index, bool enabled) {
    if (window_.sink) window_.sink->SetRenderButton(index, enabled);
}

void DesktopRenderTests::AddLine(std::string_view text, Tone tone) {
    if (window_.sink) window_.sink->AddLine(Pane::Render, text, tone);
}

void DesktopRenderTests::ClearPane() {
    if (window_.sink) window_.sink->ClearPane(Pane::Render);
}

int DesktopRenderTests::ChainState(ChainKind kind, int i) const {
    // An index outside 0 to 2 reads as a chain that was proposed and not built yet.
    return i >= 0 && i < 3 ? Of(kind).states[static_cast<size_t>(i)] : kChainProposed;
}

int DesktopRenderTests::ShownChains(ChainKind kind) const { return Of(kind).shown; }

// Empty when no test graph is held.
std::string DesktopRenderTests::TestTitle() const { return testGraph_ ? testGraph_->pszTitle : std::string(); }

}  // namespace zimra
