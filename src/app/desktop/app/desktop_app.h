// The desktop program's start-up: its options, the settings, the codec data
// file, the main window, and the screenshot run.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace zimra {

struct DesktopOptions {
    bool help = false;
    std::string screenshot;          // --screenshot OUT.png: draw the window into OUT.png and end
    std::vector<std::string> args;   // files and "-x", for the file queue
    std::string error;               // a usage error
};

DesktopOptions ParseDesktopOptions(const std::vector<std::string>& args);
std::string DesktopUsage();

// Draws the widget as it looks now and writes it as a PNG; false when the
// file cannot be written.
bool WriteScreenshot(QWidget& widget, const std::string& path);

// The program: gives its exit status.
int RunDesktop(int argc, char** argv);

}  // namespace zimra
