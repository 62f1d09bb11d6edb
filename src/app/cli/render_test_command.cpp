/*
 * Runs one render test on an analysed file and gathers the pane lines, the frame count and the
 * verdict. Run makes sure that GStreamer has started and the inventory is there, then goes one of
 * two ways: SystemTest plays a graph GStreamer put together, ChainTest builds the proposed chains
 * and plays the first that connects. Both report through RenderTestOutcome. The crash state is
 * looked at between the steps and again at the end, where a crash overrules the result.
 */
#include "app/cli/render_test_command.h"

#include <array>

#include "inventory/codec_inventory.h"
#include "platform/crash/crash_record.h"
#include "platform/crash/module_lookup.h"
#include "platform/media/gst_session.h"
#include "platform/media/user_ranks.h"
#include "rendertest/chain_graph.h"
#include "rendertest/chain_inventory.h"
#include "rendertest/crash_report.h"
#include "rendertest/inventory_chain_search.h"
#include "rendertest/render_job.h"
#include "rendertest/render_texts.h"
#include "session/analysis_driver.h"
#include "session/analysis_state.h"
#include "session/settings.h"

namespace zimra {

namespace {

constexpr std::chrono::seconds kPlayBound{kPlayBoundSeconds};

// The render pane as the console keeps it: every line in order, and where
// each proposed chain's status line is.
class PaneLines : public ChainPane {
public:
    // Returns the line's index in `lines`. The chain number is remembered because the status line
    // that follows arrives through AddLine, which is not told its chain.
    int AddChainLine(const ChainLine& line) override {
        lastChain_ = line.chainNumber;
        lines.push_back({line.left + "\t" + line.right, Tone::Normal});
        return static_cast<int>(lines.size()) - 1;
    }
    void AddLine(std::string_view text, Tone tone) override {
        // The index is taken before the line is added, so it is the place the line is about to
        // get: with the chain's line at 0, its status line is noted as 1.
        if (text == kChainNotRenderedYet && lastChain_ >= 0 && lastChain_ < 3)
            statusLine[static_cast<size_t>(lastChain_)] = static_cast<int>(lines.size());
        lines.push_back({std::string(text), tone});
    }
    std::vector<ReportLine> lines;
    // -1 where a chain has had no status line; ChainTest then has nothing to overwrite.
    std::array<int, 3> statusLine{-1, -1, -1};

private:
    int lastChain_ = -1;
};

ChainRendering Unclocked() {
    ChainRendering r;
    r.video.clock = media::RenderClock::Unclocked;
    r.audio.clock = media::RenderClock::Unclocked;
    return r;
}

// The crash report of the record, its lines ending in line feeds.
std::string CrashReportText() {
    std::string text = ComposeCrashReport(ReadCrashRecord(), OwnProgramFile());
    std::string out;
    // Drops a carriage return only in front of a line feed: "a\r\nb" becomes "a\nb", and a lone
    // one stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

RenderTestOutcome SystemTest(const AnalysisState& state, InventoryChainSearch& search, const CCodecDataFile& codecs) {
    RenderTestOutcome outcome;
    std::shared_ptr<const CCodecInventory> inventory;
    // Stays null when the search holds no inventory; the job is started all the same.
    if (const ChainInventory* current = search.Current()) inventory = current->Shared();
    std::shared_ptr<RenderJob> job = RenderJob::Start(state.ansiPath, Unclocked(), inventory);
    // Waits a second past the deadline, so that a job ending right on it can still be reported.
    RenderJobReport report = job->Wait(kRenderTestDeadline + std::chrono::seconds(1));
    for (PaneLine& l :
         SystemRenderLines(report.state, report.hr, report.videoFilters, report.audioFilters, report.timedOut, codecs))
        outcome.report.lines.push_back({std::move(l.text), l.tone});
    if (report.state == kRenderSucceededSeen) {
        std::shared_ptr<media::MediaGraph> graph = job->Graph();
        const bool ran = graph && media::Succeeded(graph->Run());
        // A missing graph or one that will not run counts as an error at once, without waiting.
        const media::GraphEnd end = ran ? graph->WaitForEnd(kPlayBound) : media::GraphEnd::Error;
        const bool video = !report.videoFilters.empty();
        outcome.report.frames = graph ? graph->RenderedBuffers(video) : 0;
        // Another success code than kSOk is not enough, and neither is reaching the end with
        // nothing rendered.
        outcome.report.ok =
            report.hr == media::kSOk && end == media::GraphEnd::EndOfStream && outcome.report.frames > 0;
        if (end == media::GraphEnd::Error && graph) outcome.report.lines.push_back({graph->ErrorText(), Tone::Bad});
    }
    return outcome;
}

// Builds every shown chain even after one has connected, so that each gets its own status line,
// but plays only the first that did.
RenderTestOutcome ChainTest(ChainKind kind, const AnalysisState& state, int audioStream, InventoryChainSearch& search,
                            const CCodecDataFile& codecs) {
    RenderTestOutcome outcome;
    PaneLines pane;
    std::array<CFilterChain, 3> chains;
    int shown = 0;
    if (kind == ChainKind::Video) {
        shown = search.ProposeVideoChains(state, state.ansiPath, codecs, chains, pane);
    } else if (const MediaStream* stream = audioStream >= 1 && audioStream <= state.presentedAudioCount
                                               ? state.PresentedAudio(audioStream - 1)
                                               : nullptr) {
        // The option counts from 1 and PresentedAudio from 0, so 2 asks for index 1. A number
        // beyond the file's streams proposes nothing, and `shown` stays 0.
        shown = search.ProposeAudioChains(state, *stream, state.ansiPath, codecs, chains, pane);
    }
    // Speaks up only when the search left the pane empty, so its own explanation is not doubled.
    if (shown == 0 && pane.lines.empty())
        pane.AddLine(kind == ChainKind::Video ? kUnableToRenderVideo : kUnableToRenderAudio, Tone::Bad);
    // [2]: each shown chain built in turn; [3] plays the first that built.
    std::unique_ptr<CTestGraph> played;
    for (int i = 0; i < shown; ++i) {
        auto graph = std::make_unique<CTestGraph>();
        graph->pszTitle = kind == ChainKind::Video ? kVideoTestTitle : kAudioTestTitle;
        std::string error;
        media::HResult hr = media::kSOk;
        const bool built = BuildChainGraph(*graph, kind, state.ansiPath, chains[static_cast<size_t>(i)], codecs,
                                           Unclocked(), error, hr);
        const int line = pane.statusLine[static_cast<size_t>(i)];
        // The status line is replaced in place; inserting or removing lines would shift the
        // indices noted for the later chains.
        if (line >= 0) {
            pane.lines[static_cast<size_t>(line)] =
                built ? ReportLine{std::string(kind == ChainKind::Video ? kVideoRenderOk : kAudioRenderOk), Tone::Good}
                      : ReportLine{error, Tone::Bad};
        }
        // Later graphs that connect are destroyed at the end of their turn.
        if (built && !played) played = std::move(graph);
        if (CrashState() >= kCrashCollecting) break;
    }
    if (played && CrashState() == kCrashNone) {
        const bool ran = media::Succeeded(played->pGraph->Run());
        const media::GraphEnd end = ran ? played->pGraph->WaitForEnd(kPlayBound) : media::GraphEnd::Error;
        outcome.report.frames = media::RenderedBuffers(played->renderer);
        outcome.report.ok = end == media::GraphEnd::EndOfStream && outcome.report.frames > 0;
        if (end == media::GraphEnd::Error) pane.lines.push_back({played->pGraph->ErrorText(), Tone::Bad});
        if (played->pGraph->Crashed()) (void)played.release();  // a crashed graph is never shut down
    }
    // Moved last, because playing can still add an error line.
    outcome.report.lines = std::move(pane.lines);
    return outcome;
}

}  // namespace

GStreamerRenderTests::GStreamerRenderTests(Registry& registry) : registry_(registry) {}

RenderTestOutcome GStreamerRenderTests::Run(const std::string& test, const AnalysisState& state, int audioStream,
                                            InventoryChainSearch& search, const CCodecDataFile& codecs,
                                            const CAppSettings& settings) {
    RenderTestOutcome outcome;
    // Returns before GStreamer is touched; `ok` stays false and the frames stay 0.
    if (settings.UseCodecInfo == 0) {
        outcome.report.test = test;
        outcome.report.lines.push_back({std::string(kRenderingDisabled), Tone::Normal});
        return outcome;
    }
    if (!ranksApplied_ && media::StartMediaFramework().ok) {
        (void)media::ApplyUserRanks(registry_);
        // Set only after a successful start, so a failed start is tried again with the next file.
        ranksApplied_ = true;
    }
    // Has to come before either test, as both take their filters from the search.
    search.WaitForInventory();
    if (test == "system") outcome = SystemTest(state, search, codecs);
    else outcome = ChainTest(test == "video" ? ChainKind::Video : ChainKind::Audio, state, audioStream, search, codecs);
    outcome.report.test = test;
    // The lines and frames gathered before the crash are kept; only the verdict is overruled.
    if (CrashState() >= kCrashCollecting) {
        outcome.crashed = true;
        outcome.report.ok = false;
        outcome.crashReport = CrashReportText();
    }
    return outcome;
}

}  // namespace zimra
