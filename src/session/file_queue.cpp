/*
 * Fills the queue from a list of paths and steps the analysis through it by moving nCurrent and
 * then calling the driver. A single file is analysed at once; several wait at index -1 for the
 * next-file button or a batch. In a batch each timer tick stops the timer, advances at most one
 * file and starts the timer again while the mode stays set. The queue lives in the driver's state,
 * so the controller itself holds only references.
 */
#include "session/file_queue.h"

#include "session/analysis_driver.h"
#include "session/settings.h"

namespace zimra {

namespace {

bool IsRunOption(std::string_view arg) { return arg == "-x" || arg == "-X"; }

}  // namespace

CFileQueueController::CFileQueueController(CAnalysisDriver& driver, CAppSettings& settings, QueueHost& host)
    : driver_(driver), settings_(settings), host_(host) {}

FileQueue& CFileQueueController::Queue() { return driver_.State().queue; }

int CFileQueueController::Load(const std::vector<std::string>& paths) {
    FileQueue& q = Queue();
    q.Clear();
    // Append refuses only when the queue is full, so the first refusal ends the loop and the
    // remaining paths are dropped.
    for (const std::string& p : paths)
        if (!q.Append(p)) break;
    return q.Count();
}

void CFileQueueController::LoadAndStart(const std::vector<std::string>& paths) {
    host_.ClosePopups();
    Load(paths);
    QueueLoaded();
}

void CFileQueueController::LoadFromCommandLine(const std::vector<std::string>& args) {
    bool exitAfterBatch = false;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (a.empty()) continue;
        if (a[0] == '-') {
            if (IsRunOption(a)) exitAfterBatch = true;
            continue;
        }
        // Paths beyond the limit are skipped but the scan goes on, so a run option that follows
        // them still counts.
        if (static_cast<int>(files.size()) < kMaxQueuedFiles) files.push_back(a);
    }
    if (files.empty()) return;

    Load(files);
    if (exitAfterBatch) {
        Queue().bExitAfterBatch = 1;
        settings_.ExportEnabled = 1;  // for this run only; not saved
        StartNonStopBatch();
    } else {
        QueueLoaded();
    }
}

void CFileQueueController::QueueLoaded() {
    FileQueue& q = Queue();
    if (q.Count() == 1) {
        q.nCurrent = 0;
        driver_.AnalyseCurrentFile();
    } else if (q.Count() > 1) {
        ResetToFirstFile();
    }
}

void CFileQueueController::ResetToFirstFile() {
    FileQueue& q = Queue();
    driver_.ResetReport(true);
    driver_.GetReport().AddLine(Pane::Container, std::to_string(q.Count()) + " files queued...");
    q.nextFileCaption = kNextFileCaption;
    driver_.GetReport().sink.SetNextFileButton(true, true, q.nextFileCaption);
    // From -1 the first step lands on entry 0. With three files CanAdvance then allows indexes 0,
    // 1 and 2 and refuses at 2.
    q.nCurrent = -1;
}

void CFileQueueController::NextFile() {
    FileQueue& q = Queue();
    host_.ClosePopups();
    driver_.GetReport().sink.SetNextFileButton(false, false, q.nextFileCaption);
    if (q.CanAdvance()) {
        ++q.nCurrent;
        driver_.AnalyseCurrentFile();
    }
}

void CFileQueueController::ProcessAll(int mode) {
    if (mode != kBatchNonStop && mode != kBatchStopOnProblem) return;
    FileQueue& q = Queue();
    if (!q.CanAdvance()) return;
    host_.StartBatchTimer(kBatchIntervalMs);
    driver_.State().bBatchStop = 0;
    q.nBatchMode = mode;
}

void CFileQueueController::StartNonStopBatch() {
    FileQueue& q = Queue();
    // The first tick advances to entry 0.
    q.nCurrent = -1;
    driver_.State().bBatchStop = 0;
    q.nBatchMode = kBatchNonStop;
    host_.StartBatchTimer(kBatchIntervalMs);
}

void CFileQueueController::StopBatch() {
    host_.StopBatchTimer();
    Queue().nBatchMode = kBatchNone;
}

void CFileQueueController::OnBatchTimer() {
    FileQueue& q = Queue();
    host_.StopBatchTimer();
    // A batch ended by a problem file (or by Escape) stays ended.
    if (q.nBatchMode == kBatchNone) return;

    if (q.CanAdvance()) {
        int rs = driver_.State().renderState;
        // Each file waits until the previous file's render tests are done.
        if (rs == kRenderIdle || rs == kRenderFailed || rs == kRenderSucceeded) {
            ++q.nCurrent;
            driver_.AnalyseCurrentFile();
        }
        // The mode is read again because it may have been reset during the analysis. The timer
        // also restarts after the last file: that further tick finds nothing to advance to and
        // ends the batch below.
        if (q.nBatchMode != kBatchNone) host_.StartBatchTimer(kBatchIntervalMs);
        return;
    }
    q.nBatchMode = kBatchNone;
    if (q.bExitAfterBatch) host_.CloseMainWindow();
}

}  // namespace zimra
