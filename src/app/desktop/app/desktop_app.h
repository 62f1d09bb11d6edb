// The desktop program's start-up: its options, the settings, the codec data
// file, the main window, and the screenshot run.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace zimra {

class CMainWindow;
class RenderMonitorLink;

struct DesktopOptions {
    bool help = false;
    std::string screenshot;         // --screenshot OUT.png: draw the window into OUT.png and end
    double monitorSeconds = 0;      // --monitor SECONDS: with --screenshot, play the system render test first
    bool noCodecs = false;          // --no-codecs: codec interaction off for this run
    std::vector<std::string> args;  // files and "-x", for the file queue
    std::string error;              // a usage error
};

// The longest playback "--monitor" may ask for.
inline constexpr double kMaxMonitorSeconds = 3600;

DesktopOptions ParseDesktopOptions(const std::vector<std::string>& args);
std::string DesktopUsage();

// Draws the widget as it looks now and writes it as a PNG; false when the
// file cannot be written.
bool WriteScreenshot(QWidget& widget, const std::string& path);

// One run of the program inside a QApplication: the settings from the
// registry, the codec data file, the main window and the files to queue.
class DesktopSession {
public:
    explicit DesktopSession(std::vector<std::string> queueArgs);
    ~DesktopSession();
    // Loads the codec data file (a failure shows the fatal message and gives
    // false), makes and shows the window and queues the files once it is up.
    bool Start();
    // Codec interaction off for this run (not saved): the start after a crash.
    void SetCodecsOff(bool off);
    CMainWindow* Window() { return window_.get(); }

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<CMainWindow> window_;
    std::unique_ptr<RenderMonitorLink> monitorLink_;
    std::vector<std::string> queueArgs_;
};

// The program: gives its exit status.
int RunDesktop(int argc, char** argv);

}  // namespace zimra
