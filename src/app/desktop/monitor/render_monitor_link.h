// Joins the window's render tests to its test monitor: the video renderer's
// frames go to the screen, the monitor shows while a test graph plays, and
// its controls drive that graph's playback.
#pragma once

#include <memory>

namespace zimra {

class CMainWindow;
class DesktopRenderTests;
class GraphMonitorPlayback;

class RenderMonitorLink {
public:
    // Both must outlive the link.
    RenderMonitorLink(DesktopRenderTests& tests, CMainWindow& window);
    ~RenderMonitorLink();
    RenderMonitorLink(const RenderMonitorLink&) = delete;
    RenderMonitorLink& operator=(const RenderMonitorLink&) = delete;

private:
    // A test graph started (kind 1 video, 2 audio, 3 the framework's own
    // test) or went.
    void Show(bool playing, int kind);

    DesktopRenderTests& tests_;
    CMainWindow& window_;
    std::unique_ptr<GraphMonitorPlayback> playback_;
};

}  // namespace zimra
