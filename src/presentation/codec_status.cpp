/*
 * Decides whether a codec is needed and installed, keeps the answer as a status number in the
 * presentation state and turns that number into texts and a box colour. Video is split in two, so
 * DecideVideoCodecStatus has to run before ShowVideoCodecStatus; the audio function decides and
 * shows in one call. Both ask the chain search through CheckedStatus, and only after the cases
 * that need no search are ruled out.
 */
#include "presentation/codec_status.h"

#include "parsers/codecdb/codec_data_file.h"
#include "parsers/container/signatures.h"
#include "presentation/presentation.h"
#include "records/stream_values.h"

namespace zimra {

namespace {

// Yellow goes with a status that gives no answer, green with one where nothing is missing, red
// with a codec that is not installed.
constexpr Rgb kLightYellow{255, 255, 192};
constexpr Rgb kLightGreen{224, 255, 224};
constexpr Rgb kLightRed{255, 192, 192};

// The codec data file marks formats that need no codec with a vendor text
// beginning with this.
constexpr char kNoCodecMark = '*';

// With codec interaction on: the chain search's answer, when there is a
// complete inventory to ask.
template <typename Ask>
int CheckedStatus(const PresentationContext& ctx, Ask ask) {
    // The search is asked only with a loaded inventory; otherwise a codec that is present could be
    // reported as not installed.
    if (!ctx.chains || !ctx.chains->InventoryLoaded()) return kCodecStatusNotChecked;
    return ask(*ctx.chains) ? kCodecStatusInstalled : kCodecStatusNotInstalled;
}

}  // namespace

// Used for the exported fields of both video and audio, so a change of wording here changes the
// exported report.
std::string_view CodecStatusFieldText(int status) {
    switch (status) {
    case kCodecStatusDisabled: return "n.a. (disabled in Zimra settings)";
    case kCodecStatusNotRequired: return "No Codec Required";
    case kCodecStatusNotInstalled: return "Codec(s) are NOT Installed";
    case kCodecStatusNotChecked: return "n.a. (codec info not loaded)";
    case kCodecStatusInstalled: return "Codec(s) are Installed";
    default: return {};
    }
}

std::string_view AudioStatusBoxText(int status) {
    switch (status) {
    case kCodecStatusDisabled: return "(disabled in settings)";
    case kCodecStatusNotRequired: return "No Codec Required";
    case kCodecStatusNotInstalled: return "Codec NOT Installed";
    case kCodecStatusNotChecked: return "(codec info not loaded)";
    case kCodecStatusInstalled: return "Codec(s) Installed";
    default: return {};
    }
}

std::optional<Rgb> CodecStatusColor(int status) {
    switch (status) {
    case kCodecStatusDisabled:
    case kCodecStatusNotChecked: return kLightYellow;
    case kCodecStatusNotRequired:
    case kCodecStatusInstalled: return kLightGreen;
    case kCodecStatusNotInstalled: return kLightRed;
    // Covers the undecided status 0: no colour, matching the empty texts above.
    default: return std::nullopt;
    }
}

// The order of the tests matters: the data file's "no codec" mark comes before the settings
// switch, so such a format reads "No Codec Required" even with codec interaction off.
void DecideVideoCodecStatus(PresentationContext& ctx, const CodecRow* codecEntry) {
    PresentationState& state = ctx.state;
    int type = state.container.nContainerType;
    // For other containers the status stays as it was, and ShowVideoCodecStatus shows that value.
    if (type != kContainerMpeg && type != kContainerAvi) return;
    if (type == kContainerAvi && codecEntry) {
        std::string_view vendor = codecEntry->Column(3);
        // The vendor text may be empty, and front() on an empty view is undefined, so the
        // emptiness test must come first.
        if (!vendor.empty() && vendor.front() == kNoCodecMark) {
            state.nVideoCodecStatus = kCodecStatusNotRequired;
            return;
        }
    }
    if (!ctx.useCodecInfo) {
        state.nVideoCodecStatus = kCodecStatusDisabled;
        return;
    }
    state.nVideoCodecStatus =
        CheckedStatus(ctx, [&](CodecChainSearch& chains) { return chains.VideoCodecInstalled(state); });
}

void ShowVideoCodecStatus(PresentationContext& ctx) {
    int status = ctx.state.nVideoCodecStatus;
    ctx.report.SetBox(Box::CodecStatus, CodecStatusFieldText(status));
    ctx.report.sink.SetBoxBackground(Box::CodecStatus, CodecStatusColor(status));
    ctx.report.fields.SetField("VIDEO_CODEC_STATUS", 0, CodecStatusFieldText(status));
}

void DecideAudioCodecStatus(PresentationContext& ctx, const MediaStream& stream, int k) {
    PresentationState& state = ctx.state;
    // PCM is settled before the settings switch is looked at, so it never depends on the
    // inventory.
    if (FormatTag(stream) == kPcmFormatTag) state.nAudioCodecStatus = kCodecStatusNotRequired;
    else if (!ctx.useCodecInfo) state.nAudioCodecStatus = kCodecStatusDisabled;
    else
        state.nAudioCodecStatus =
            CheckedStatus(ctx, [&](CodecChainSearch& chains) { return chains.AudioCodecInstalled(state, stream); });

    // The state holds one audio status, that of the last call; the status of each k is kept in its
    // field.
    int status = state.nAudioCodecStatus;
    ctx.report.SetBox(Box::AudioCodecStatus, AudioStatusBoxText(status));
    ctx.report.sink.SetBoxBackground(Box::AudioCodecStatus, CodecStatusColor(status));
    // The field takes the longer text, not the one shown in the box.
    ctx.report.fields.SetField("AUDIO_CODEC_STATUS", k, CodecStatusFieldText(status));
}

}  // namespace zimra
