// Whether the user's system can decode the video and the shown audio stream:
// no codec needed, installed, not installed, or not checked because codec
// interaction is switched off in the settings or the codec inventory could
// not be loaded.
#pragma once

#include <optional>
#include <string_view>

#include "core/report_sink.h"

namespace zimra {

struct PresentationState;
struct MediaStream;
struct PresentationContext;
struct CodecRow;

// Status values.
inline constexpr int kCodecStatusUndecided = 0;
inline constexpr int kCodecStatusDisabled = 1;
inline constexpr int kCodecStatusNotRequired = 2;
inline constexpr int kCodecStatusNotInstalled = 3;
// Codec interaction is on, but no complete inventory was there to check
// with: its load failed or has not ended. Not checked is no "not installed".
inline constexpr int kCodecStatusNotChecked = 4;
inline constexpr int kCodecStatusInstalled = 5;

// The codec inventory as the analysis needs it: the wait for its load before
// a file is presented, whether a complete one is there, and whether its chain
// search finds a chain of installed filters from the file's stream to the
// renderer of that kind of stream. With codec interaction on, a missing or
// incomplete inventory answers "not checked".
class CodecChainSearch {
public:
    virtual ~CodecChainSearch() = default;
    // Starts a load when none exists and waits for it, a bounded time; the
    // analysis calls it before it presents a file, with codec interaction on.
    virtual void WaitForInventory() {}
    // True when a load ran to its end and its inventory is there.
    virtual bool InventoryLoaded() const = 0;
    virtual bool VideoCodecInstalled(const PresentationState& state) = 0;
    virtual bool AudioCodecInstalled(const PresentationState& state, const MediaStream& stream) = 0;
};

// Sets nVideoCodecStatus. `codecEntry` is the video codec row the AVI lookup
// found (none for MPEG); a vendor text starting with "*" means no codec is
// needed.
void DecideVideoCodecStatus(PresentationContext& ctx, const CodecRow* codecEntry);

// Sets nAudioCodecStatus for presented stream k (0 to 3), shows it in the audio
// codec status box and writes AUDIO_CODEC_STATUS of stream number k.
void DecideAudioCodecStatus(PresentationContext& ctx, const MediaStream& stream, int k);

// Shows nVideoCodecStatus in the codec status box and VIDEO_CODEC_STATUS.
void ShowVideoCodecStatus(PresentationContext& ctx);

// The exported text of a status (also the video box's text); empty for 0.
std::string_view CodecStatusFieldText(int status);
// The shorter text of the audio status box; empty for 0.
std::string_view AudioStatusBoxText(int status);
// The box background of a status; none (the plain look) for 0.
std::optional<Rgb> CodecStatusColor(int status);

}  // namespace zimra
