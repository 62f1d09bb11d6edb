// The per-window analysis state: the current file's records and streams, and
// what the session keeps across files.
#pragma once

#include <string>

#include "presentation/presentation_state.h"
#include "session/file_queue.h"

namespace zimra {

// Render test states.
enum RenderState : int {
    kRenderIdle = 0,
    kRenderStarting = 1,
    kRenderRunning = 2,
    kRenderCrashed = 6,
    kRenderFailed = 7,
    kRenderSucceeded = 8,
};

struct AnalysisState : PresentationState {
    std::string ansiPath;  // the current file's path
    bool bFileOpened = false;

    int renderState = kRenderIdle;
    int renderErrorCode = 0;
    bool bExportPending = false;

    // The files to analyse and the batch state; they outlive every file.
    FileQueue queue;
};

}  // namespace zimra
