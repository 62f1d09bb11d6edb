// The video codec: its type text from the stream's codes, its name from the
// codec data file, and its status.
#include <array>
#include <string>
#include <string_view>

#include "core/ascii_text.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/container/signatures.h"
#include "presentation/codec_status.h"
#include "presentation/presentation.h"

namespace zimra {

namespace {

// Keys for the uncompressed AVI compression codes 0 to 5.
constexpr std::array<std::string_view, 6> kUncompressedKeys = {"_RGB", "_RL8", "_RL4", "_BIT", "_JPG", "_PNG"};

// A four-character code as text, cut at its first zero byte.
std::string FourCcText(const char (&code)[4]) {
    size_t n = 0;
    while (n < 4 && code[n] != '\0') ++n;
    return std::string(code, n);
}

// The code read as a little-endian number, as the AVI format stores it.
uint32_t FourCcNumber(const char (&code)[4]) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<uint8_t>(code[i]);
    return n;
}

}  // namespace

void PresentVideoCodec(PresentationContext& ctx) {
    const VideoStream& v = *ctx.state.video;
    const ContainerRecord& c = ctx.state.container;
    Report& report = ctx.report;

    std::string type;
    std::string name;
    const CodecRow* entry = nullptr;
    if (c.nContainerType == kContainerMpeg) {
        const VideoSummary& mpeg = v.summary[kVideoMpeg];
        int version = mpeg.nMpegVer;
        std::string code = FourCcText(mpeg.fourCC);
        if (version == 0 && !code.empty()) {
            // Video of another kind inside the multiplex, named by its code.
            type = code;
            int row = ctx.codecs.FindVideoCodecRow(code);
            name = row != 0 ? std::string(ctx.codecs.VideoRow(row).Column(2)) : code;
        } else {
            if (version == kVersionMpeg1) type = c.nMpegType == kMpegElementaryVideo ? "MPEG1_Video" : "MPEG1_Payload";
            else if (version == kVersionMpeg2) type = "MPEG2_Video";
            name = NameAt(kVersionNames, version);
        }
    } else if (c.nContainerType == kContainerAvi) {
        // The stream header's handler and the format's compression code.
        std::string handler = FourCcText(v.summary[kVideoAviStream].fourCC);
        uint32_t compression = FourCcNumber(v.summary[kVideoAviMain].fourCC);
        std::string key;
        if (compression < kUncompressedKeys.size()) {
            key = kUncompressedKeys[compression];
            type = handler + "(" + key + ")";
        } else {
            key = FourCcText(v.summary[kVideoAviMain].fourCC);
            type = EqualsIgnoreCase(handler, key) ? handler : key + "/" + handler;
        }

        bool loaded = ctx.chains && ctx.chains->InventoryLoaded();
        report.SetBox(Box::CodecStatus, loaded ? "checking..." : CodecStatusFieldText(kCodecStatusDisabled));

        // DivX 3 files written as DIV4 are named by their handler.
        bool div4 = EqualsIgnoreCase(handler, "DIV4") && EqualsIgnoreCase(key, "DIV3");
        int row = ctx.codecs.FindVideoCodecRow(div4 ? handler : key);
        if (row == 0) row = ctx.codecs.FindVideoCodecRow(handler);
        entry = &ctx.codecs.VideoRow(row);
        name = entry->Column(2);
    }

    report.SetBox(Box::CodecType, type);
    report.fields.SetField("VIDEO_CODEC_TYPE", 0, type);
    report.SetBox(Box::CodecName, name);
    report.fields.SetField("VIDEO_CODEC_NAME", 0, name);

    DecideVideoCodecStatus(ctx, entry);
    ShowVideoCodecStatus(ctx);
}

}  // namespace zimra
