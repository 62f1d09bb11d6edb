// The system's video and audio renderers as GStreamer bins, each with one
// input pad "Input":
//
//   video: queue ! videoconvert ! videoscale ! appsink
//   audio: queue ! audioconvert ! audioresample ! volume ! autoaudiosink
//
// The video renderer hands every frame to a callback (on the streaming
// thread) for the window to paint. Without a callback it takes any raw video
// as it comes, so nothing is converted (the console's test). The audio
// renderer plays to the machine's audio device; where there is none it
// falls back to a sink that keeps the clock, so a test without sound plays
// in real time as well. Unclocked renderers take data as fast as it comes
// (the console's tests run a file to its end without waiting).
//
// Each renderer counts the buffers (video frames, audio buffers) that reached
// its input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

typedef struct _GstElement GstElement;

namespace zimra::media {

// One decoded picture, converted for painting: 4 bytes per pixel in the
// order B, G, R, unused (QImage::Format_RGB32 on a little-endian machine);
// row r starts at pixels[r * stride].
struct VideoFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    // Pixel aspect ratio (width of a pixel : its height); 1:1 when unknown.
    int pixelAspectNum = 1;
    int pixelAspectDen = 1;
    // Presentation time in 100 ns units, -1 when unknown.
    int64_t time = -1;
    std::vector<uint8_t> pixels;
};

// Called on a streaming thread, for every frame and for the frame a paused
// graph shows; it must not block for long, and may keep the frame.
using VideoFrameCallback = std::function<void(std::shared_ptr<const VideoFrame>)>;

enum class RenderClock {
    Clocked,    // playback: frames at their time, audio at its rate
    Unclocked,  // as fast as the data comes
};

struct VideoRendererOptions {
    RenderClock clock = RenderClock::Clocked;
    VideoFrameCallback onFrame;  // none: frames are counted only
};

struct AudioRendererOptions {
    RenderClock clock = RenderClock::Clocked;
};

// New renderer bins (floating references, as gst_element_factory_make
// gives); null when GStreamer lacks an element they need. Need a started
// media framework.
GstElement* MakeVideoRenderer(const VideoRendererOptions& options);
GstElement* MakeAudioRenderer(const AudioRendererOptions& options);

// True for a bin made by the functions above.
bool IsVideoRenderer(GstElement* element);
bool IsAudioRenderer(GstElement* element);

// Buffers that reached the renderer's input so far (0 for another element).
int64_t RenderedBuffers(GstElement* renderer);

// True when the audio renderer plays to a device; false when it fell back
// to the clocked silent sink (or is unclocked).
bool AudioRendererHasDevice(GstElement* renderer);

// The level of an audio renderer, as the framework's volume: hundredths of
// a decibel from -10000 (silence) to 0 (full), the gain 10^(v/2000).
void SetRendererVolume(GstElement* renderer, long volume);

}  // namespace zimra::media
