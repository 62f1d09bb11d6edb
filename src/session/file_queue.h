// The file queue: the files opened, dropped or named on the command line,
// stepped through one at a time or run as a batch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zimra {

class CAnalysisDriver;
class CAppSettings;

inline constexpr int kMaxQueuedFiles = 1000;
inline constexpr int kBatchTimerId = 103;
inline constexpr int kBatchIntervalMs = 100;

enum BatchMode : int { kBatchNone = 0, kBatchNonStop = 1, kBatchStopOnProblem = 2 };

inline constexpr std::string_view kNextFileCaption = "next file";

// The queue and the batch state, kept in the analysis state.
struct FileQueue {
    std::vector<std::string> entries;
    int nCurrent = 0;  // index of the file analysed last; -1 before the first
    int nBatchMode = kBatchNone;
    bool bExitAfterBatch = false;
    std::string nextFileCaption;  // the next-file button's caption
    // Counts the changes of the entries, so that what is derived from them
    // (the identities of the queued files) is made again only after a change.
    unsigned revision = 0;

    void Clear() {
        entries.clear();
        nCurrent = 0;
        ++revision;
    }
    // Appends a path; false (and nothing stored) once the queue is full.
    bool Append(std::string path) {
        if (Count() >= kMaxQueuedFiles) return false;
        entries.push_back(std::move(path));
        ++revision;
        return true;
    }
    int Count() const { return static_cast<int>(entries.size()); }
    bool CanAdvance() const { return nCurrent < Count() - 1; }
    bool HasSeveral() const { return Count() > 1; }
    // The entry at the current index, or none.
    const std::string* Current() const {
        return nCurrent >= 0 && nCurrent < Count() ? &entries[static_cast<size_t>(nCurrent)] : nullptr;
    }
};

// What the queue needs of the window it works for: the batch timer, closing
// the window when a command-line batch is done, and closing the pop-ups that
// a new file makes stale.
class QueueHost {
public:
    virtual ~QueueHost() = default;
    virtual void StartBatchTimer(int intervalMs) = 0;
    virtual void StopBatchTimer() = 0;
    virtual void CloseMainWindow() = 0;
    // Closes a pinned information tip and the test monitor pane.
    virtual void ClosePopups() {}
};

// The queue commands: loading, stepping, and the batch timer's tick.
class CFileQueueController {
public:
    CFileQueueController(CAnalysisDriver& driver, CAppSettings& settings, QueueHost& host);

    // Clears the queue and takes the first 1,000 paths, in order; gives how
    // many were queued.
    int Load(const std::vector<std::string>& paths);
    // Dropped files or the Open dialog's selection: load and start.
    void LoadAndStart(const std::vector<std::string>& paths);
    // The program's arguments (without its name): "-x" (any letter case)
    // runs every file with export on and closes the window afterwards; other
    // options are ignored; an argument beginning with "/" is a path. Does
    // nothing when no file is named.
    void LoadFromCommandLine(const std::vector<std::string>& args);

    // One file: analyse it; several: wait for the user at the first.
    void QueueLoaded();
    void ResetToFirstFile();
    void NextFile();
    // Runs the rest of the queue on the batch timer (mode 1 or 2).
    void ProcessAll(int mode);
    // Runs the whole queue non-stop from its first file.
    void StartNonStopBatch();
    void StopBatch();
    void OnBatchTimer();

    FileQueue& Queue();

private:
    CAnalysisDriver& driver_;
    CAppSettings& settings_;
    QueueHost& host_;
};

}  // namespace zimra
