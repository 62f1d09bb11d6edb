/*
 * Presents one audio stream in two steps that work on the same stream and number k: its ids, rate,
 * channels and bit rate first, then its codec name. Each step builds one line of text for a box
 * and writes AUDIO_* fields. The fields are indexed by k and the boxes are not, so the fields are
 * what keeps several streams apart. The codec step ends by handing the stream to
 * DecideAudioCodecStatus, which settles and shows the codec status.
 */
#include "presentation/audio_presentation.h"

#include <cstring>

#include "core/ascii_text.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/container/signatures.h"
#include "presentation/codec_status.h"
#include "presentation/format_text.h"
#include "presentation/presentation.h"
#include "records/stream_values.h"

namespace zimra {

namespace {

constexpr int kCbr = 1, kVbr = 2;
// Matched with its case as written; a name without this prefix keeps its own case.
constexpr std::string_view kWaveFormatPrefix = "WAVE_FORMAT_";

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = AsciiLower(ch);
    return out;
}

}  // namespace

// Looks the tag up as text. A row with the name "WAVE_FORMAT_MPEGLAYER3" and an empty column 3
// gives "(mpeglayer3)"; with "note" in column 3 it gives "(mpeglayer3, note)".
FormatTagNameResult FormatTagName(const CCodecDataFile& codecs, std::string_view tagText) {
    int row = codecs.FindAudioFormatRow(tagText);
    // Row 0 stands for "not found", so it has to be caught before the row's columns are read.
    if (row == 0) return {"(unknown)", 0};
    const CodecRow& r = codecs.AudioRow(row);
    std::string name(r.Column(2));
    if (name.starts_with(kWaveFormatPrefix)) name = ToLower(std::string_view(name).substr(kWaveFormatPrefix.size()));
    std::string text = "(" + name;
    if (!r.Column(3).empty()) text += ", " + std::string(r.Column(3));
    text += ")";
    return {text, row};
}

void PresentAudioInfo(PresentationContext& ctx, MediaStream& stream, int k) {
    CResultFieldTable& fields = ctx.report.fields;
    int rate = AudioValue(stream, &AudioSummary::nSampleFreq);
    std::string_view layout = AudioText(stream, &AudioSummary::MPEG_STEREO_TYPE);
    int channels = AudioValue(stream, &AudioSummary::Channels);
    int type = AudioValue(stream, &AudioSummary::BITRATE_TYPE);
    int bitrate = AudioBitrate(stream);

    std::string idText, subIdText;
    // An id of 0 or less counts as absent: it gets neither text nor field.
    if (stream.nStreamId > 0) {
        idText = FormatText("0x%02x", stream.nStreamId);
        fields.SetField("AUDIO_MPEG_STREAM_ID", k, idText);
    }
    if (stream.nSubstreamId > 0) {
        subIdText = FormatText("[0x%02x]", stream.nSubstreamId);
        fields.FormatField("AUDIO_MPEG_SUBSTREAM_ID", k, "0x%02x", stream.nSubstreamId);
    }
    // One colon closes whichever ids are there: stream 0xbd with substream 0x80 gives
    // "0xbd[0x80]:", stream 0xc0 alone gives "0xc0:".
    if (!idText.empty() || !subIdText.empty()) subIdText += ":";

    std::string line = idText + subIdText;
    // Tested after the id fields are written, so those are kept, while the rate, bit rate and
    // channel fields are not written for such a stream.
    if (IsDvdLpcm(stream)) {
        // The frames of DVD linear PCM are not read; only the ids are known.
        ctx.report.SetBox(Box::Audio, line + " PCM Audio(no details avail)");
        return;
    }
    if (rate > 0) {
        line += FormatText("%dHz ", rate);
        fields.FormatField("AUDIO_SAMPLE_RATE", k, "%d", rate);
    }
    std::string_view typeText = type == kCbr ? "CBR" : type == kVbr ? "VBR" : "";
    line += typeText;
    line += ' ';
    if (bitrate > 0) {
        line += FormatText("%d kb/s ", bitrate);
        // With several channels the rate covers them together, hence "total", as in "48000Hz CBR
        // 192 kb/s total (2 chnls) ".
        if (channels > 1) line += "total ";
    }
    if (channels == 1) line += "(1 chnl) ";
    else if (channels > 1) line += FormatText("(%d chnls) ", channels);
    if (!layout.empty()) line += ", " + std::string(layout) + " ";
    const char* tag = stream.Audio[kAudioMp3].szVbrTag;
    // The tag may fill its array without a closing zero, so the length is bounded by the array's
    // size.
    line.append(tag, strnlen(tag, sizeof stream.Audio[kAudioMp3].szVbrTag));

    ctx.report.SetBox(Box::Audio, line);
    // These three are written even when the value is unknown; the type is then an empty text.
    fields.SetField("AUDIO_BITRATE_TYPE", k, typeText);
    fields.FormatField("AUDIO_BITRATE", k, "%d", bitrate);
    fields.FormatField("AUDIO_CHANNEL_COUNT", k, "%d", channels);
}

void PresentAudioCodec(PresentationContext& ctx, MediaStream& stream, int k) {
    std::string line;
    if (FormatTag(stream) == kPcmFormatTag) {
        line = "PCM Audio";
        ctx.state.nAudioCodecStatus = kCodecStatusNotRequired;
    } else if (const int type = ctx.state.container.nContainerType; type == kContainerAvi || type == kContainerWave) {
        // A RIFF file's format tag, from the AVI stream format or the WAVE format chunk.
        const int source = type == kContainerAvi ? kAudioAvi : kAudioWav;
        // Four hex digits are the form FormatTagName looks up: tag 0x55 becomes "0x0055".
        std::string tagText = FormatText("0x%04x", stream.Audio[static_cast<size_t>(source)].wFormatTag);
        line = tagText + FormatTagName(ctx.codecs, tagText).text;
    }

    int kind = PrimaryAudioKind(stream);
    // The kind is used as an index into Audio on the next line, so a value past the last source
    // must be replaced first.
    if (kind >= kAudioSourceCount) kind = kAudioNone;
    const AudioSummary& primary = stream.Audio[static_cast<size_t>(kind)];
    std::string_view version = primary.MP3_VER != 0 ? NameAt(kVersionNames, primary.MP3_VER) : "";
    std::string_view layer = primary.MP3_LAYER != 0 ? NameAt(kLayerNames, primary.MP3_LAYER) : "";
    std::string_view kindText;
    // The source's own name is used only when neither an MPEG version nor a layer is known.
    if (kind > 0 && primary.MP3_VER == 0 && primary.MP3_LAYER == 0) kindText = NameAt(kAudioSourceNames, kind);
    else if (IsDvdLpcm(stream)) kindText = "DVD_LPCM_AUDIO";
    for (std::string_view part : {version, layer, kindText, primary.Profile}) {
        if (part.empty()) continue;
        line += ' ';
        line += part;
    }

    ctx.report.SetBox(Box::AudioCodec, line);
    ctx.report.fields.SetField("AUDIO_CODEC", k, line);
    DecideAudioCodecStatus(ctx, stream, k);
}

}  // namespace zimra
