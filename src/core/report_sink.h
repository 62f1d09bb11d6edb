// Where the analysis shows what it found: three report panes of toned lines,
// the display boxes, the lamps, the audio selector and a few buttons. The
// console program, the desktop window and the tests each implement it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zimra {

enum class Tone { Normal, Good, Bad };

// Palette entries and colours of the three tones.
struct ToneColor {
    int paletteIndex;
    int r, g, b;
};
inline constexpr std::array<ToneColor, 3> kToneColors = {{
    {6, 249, 248, 231},  // normal
    {4, 224, 255, 224},  // good
    {5, 255, 225, 225},  // bad
}};

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

enum class Pane { Container, Tags, Render };
inline constexpr int kPaneCount = 3;

enum class Box {
    FileName,
    FileSize,
    CodecType,
    CodecName,
    CodecStatus,
    PlayTime,
    FrameSize,
    FrameRate,
    BitRate,
    Sar,
    Dar,
    QualityFactor,
    Resize,
    Crop,
    Audio,
    AudioCodec,
    AudioCodecStatus,
};
inline constexpr int kBoxCount = 17;
// Machine names of the boxes, in enum order (used by the JSON report).
inline constexpr std::array<std::string_view, kBoxCount> kBoxKeys = {
    "file_name",   "file_size",         "codec_type", "codec_name", "codec_status",
    "play_time",   "frame_size",        "frame_rate", "bit_rate",   "sar",
    "dar",         "quality_factor",    "resize",     "crop",       "audio",
    "audio_codec", "audio_codec_status"};

enum class Lamp { Mpg4, Bvop, Qpel, Gmc, Mpg2, Interlaced, Progressive, Tff, Bff, Ppf, Pulldown32, Pal, Ntsc };
inline constexpr int kLampCount = 13;
inline constexpr std::array<std::string_view, kLampCount> kLampLabels = {
    "MPG4", "BVOP", "QPEL", "GMC", "MPG2", "I/L", "PROG", "TFF", "BFF", "PPF", "3:2", "PAL", "NTSC"};
// Lamp states.
inline constexpr int kLampReset = 0, kLampLit = 1, kLampUnlit = 2;

enum class ButtonState { Disabled, Available, Selected };
inline constexpr int kAudioButtonCount = 4;
inline constexpr int kRenderButtonCount = 8;
inline constexpr int kTargetButtonCount = 5;  // VCD, SVCD, CVD, DVD, AVI

class ReportSink {
public:
    virtual ~ReportSink() = default;
    // `text` never holds a carriage return or line feed.
    virtual void AddLine(Pane pane, std::string_view text, Tone tone) = 0;
    virtual void ClearPane(Pane pane) = 0;
    virtual void SetBox(Box box, std::string_view text) = 0;
    virtual void SetLamp(Lamp lamp, int state) = 0;
    virtual void SetAudioButton(int index, ButtonState state) = 0;
    virtual void SetRenderButton(int index, bool enabled) = 0;
    virtual void SetTargetButton(int index, bool enabled) = 0;
    // A target button's full state: Selected is the highlighted target,
    // Available a plain enabled one.
    virtual void SetTargetButtonState(int index, ButtonState state) {
        SetTargetButton(index, state != ButtonState::Disabled);
    }
    // A box's background colour; none gives the box its plain look.
    virtual void SetBoxBackground(Box, std::optional<Rgb>) {}
    virtual void SetTitle(std::string_view title) = 0;
    virtual void SetNextFileButton(bool enabled, bool pressed, std::string_view caption) = 0;
};

}  // namespace zimra
