/*
 * Works out what the report says about the video: rate, size, shape, play time, frame count, bit
 * rate, quality factor and the MPEG lamps. PresentVideo is one chain whose order matters: the
 * frame period gives the rate, rate and play time give a missing frame count, play time and the
 * audio rates give a missing bit rate, and these together give the quality factor. The pixel
 * aspect found on the way goes into the kept AspectJob for the conversion advice at the end. Zero
 * means "unknown" for the values passed along, and the steps that need such a value are skipped.
 * PresentVideo and PresentVideoFlags both dereference the state's video pointer, so it must be set
 * before either is called.
 */
#include "presentation/video_presentation.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/media_file_reader.h"
#include "core/number_format.h"
#include "presentation/aspect_presentation.h"
#include "presentation/aspect_text.h"
#include "presentation/format_text.h"
#include "presentation/presentation.h"
#include "records/container_record.h"
#include "records/stream_values.h"

namespace zimra {

namespace {

// Frames per second in fields per second shown for 3:2 material: four of
// every five frames are film frames.
constexpr double kPulldownFilmShare = 0.8;
// Bytes per second in one kb/s.
constexpr uint64_t kBytesPerKbps = 125;

// True when at least one source has a non-zero value in the given field; zero counts as not given.
template <typename T>
bool AnySource(const VideoStream& v, T VideoSummary::*field) {
    return std::any_of(v.summary.begin(), v.summary.end(), [field](const VideoSummary& s) { return s.*field != 0; });
}

// Caps at 2,147,483,647, so a large unsigned value cannot turn negative in a signed field.
int32_t ToInt32(uint64_t n) { return static_cast<int32_t>(std::min<uint64_t>(n, std::numeric_limits<int32_t>::max())); }

// The frame-rate box: frames per second, and for interlaced material the
// fields per second (and the film rate under 3:2 pull-down).
std::string FrameRateText(double fps, const Mpeg2Flags& mpeg2) {
    // Pull-down is looked at only for interlaced material; otherwise the plain rate is shown.
    if (!mpeg2.bInterlaced) return FormatText("%.3f", fps);
    double fieldsPerSecond = 2.0 * fps;
    // At 29.97 frames per second this gives "29.970 (59.940 fd/s, 23.976 p/s)".
    if (mpeg2.b32Pulldown)
        return FormatText("%.3f (%.3f fd/s, %.3f p/s)", fps, fieldsPerSecond, kPulldownFilmShare * fps);
    return FormatText("%.3f (%.3f fields/s)", fps, fieldsPerSecond);
}

struct AspectTexts {
    std::string pixel;
    std::string display;
    double pixelAspect = 0.0;  // for the conversion advice; 0.0 when unknown
};

// Pixel and display aspect from whichever of the two the sources give; the
// other is derived from the frame size. A zero denominator gives no text.
AspectTexts Aspects(const VideoStream& v, uint32_t width, uint32_t height) {
    AspectTexts out;
    // The horizontal part alone decides whether a pair counts as given. A value is derived only
    // when its own pair is absent, so a stated aspect is never replaced by a computed one.
    bool hasSar = AnySource(v, &VideoSummary::dwSarX);
    bool hasDar = AnySource(v, &VideoSummary::dwDarX);
    bool sized = width != 0 && height != 0;
    if (hasSar) {
        double sx = VideoValue(v, &VideoSummary::dwSarX);
        double sy = VideoValue(v, &VideoSummary::dwSarY);
        if (sy != 0) {
            out.pixelAspect = sx / sy;
            out.pixel = PixelAspectText(out.pixelAspect);
            // 704x480 with a pixel aspect of 10:11 gives 7040 / 5280 = 1.333, shown as "4:3". The
            // operands are doubles, so the products cannot wrap as 32-bit integers would.
            if (sized && !hasDar) out.display = DisplayAspectText((width * sx) / (height * sy));
        }
    }
    if (hasDar) {
        double dx = VideoValue(v, &VideoSummary::dwDarX);
        double dy = VideoValue(v, &VideoSummary::dwDarY);
        if (dy != 0) {
            out.display = DisplayAspectText(dx / dy);
            if (sized && !hasSar) {
                // The reverse step: 720x576 shown at 16:9 gives 9216 / 6480 = 1.422, which is also
                // what the conversion advice gets.
                out.pixelAspect = (height * dx) / (width * dy);
                out.pixel = PixelAspectText(out.pixelAspect);
            }
        }
    }
    return out;
}

}  // namespace

// Estimates the video rate in kb/s as what the audio leaves over, first of the multiplex's system
// rate, then of the bytes spread over the play time. Returns 0 when neither gives a usable figure.
uint32_t EstimateVideoBitrate(const PresentationContext& ctx, uint32_t seconds) {
    const ContainerRecord& c = ctx.state.container;
    int64_t audio = 0;
    for (int k = 0; k < kAudioButtonCount; ++k) {
        const MediaStream* s = ctx.state.PresentedAudio(k);
        // Stops at the first number without a stream, so the presented streams must be numbered
        // without gaps.
        if (!s) break;
        audio += StatedAudioBitrate(*s);
    }
    // A negative audio rate is no rate to subtract.
    if (audio < 0) return 0;
    // This way needs no play time, which is why the test for zero seconds comes later.
    if (c.nSysBitrate > audio) return static_cast<uint32_t>(c.nSysBitrate - audio);

    uint64_t size = c.nPayloadBytes;
    // Without a payload count the whole file stands in for it; the size comes from the record once
    // the reader is gone.
    if (size == 0) size = ctx.reader ? ctx.reader->FileSize() : c.qwFileSize;
    if (seconds == 0) return 0;
    // Bytes that 1 kb/s fills in the play time. 10,000,000 bytes over 60 s with 128 kb/s of audio:
    // span 7,500, audio 960,000 bytes, leaving 9,040,000 / 7,500 = 1,205 kb/s.
    uint64_t span = static_cast<uint64_t>(seconds) * kBytesPerKbps;
    uint64_t audioBytes = static_cast<uint64_t>(audio) * span;
    // The sizes are unsigned, so subtracting a larger audio share would wrap to a huge rate.
    if (audioBytes > size) return 0;
    return static_cast<uint32_t>(ToInt32((size - audioBytes) / span));
}

// Mean rate from the video bytes counted in the multiplex: 45,000,000 bytes in 60,000 ms give
// 6,000 kb/s. A result of 0 sends PresentVideo on to EstimateVideoBitrate.
uint32_t MultiplexVideoBitrate(const ContainerRecord& c, uint32_t runTimeMs) {
    if (c.qwVideoPayloadBytes == 0 || runTimeMs == 0) return 0;
    // Bytes per millisecond times eight are kilobits per second.
    return static_cast<uint32_t>(ToInt32(c.qwVideoPayloadBytes * 8 / runTimeMs));
}

void PresentVideo(PresentationContext& ctx) {
    const VideoStream& v = *ctx.state.video;
    const ContainerRecord& c = ctx.state.container;
    Report& report = ctx.report;
    CResultFieldTable& fields = report.fields;

    uint32_t period = VideoValue(v, &VideoSummary::dwFramePeriod);
    double fps = 0.0;
    // Without a period fps stays 0, which later switches off the frame estimate and the quality
    // factor.
    if (period != 0) {
        // Where the period is the AVI stream header's, its rate and scale
        // give the rate exactly: 30000/1001 rather than 1 / 33,366 us.
        const VideoSummary& header = v.summary[kVideoAviStream];
        if (header.dwFramePeriod != 0 && header.dwRate != 0 && header.dwScale != 0)
            fps = static_cast<double>(header.dwRate) / header.dwScale;
        else fps = 1.0 / (period * 1e-6);
        report.SetBox(Box::FrameRate, FrameRateText(fps, v.mpeg2));
        fields.FormatField("VIDEO_FPS", 0, "%.3f", fps);
    }

    uint32_t width = VideoValue(v, &VideoSummary::dwWidth);
    uint32_t height = VideoValue(v, &VideoSummary::dwHeight);
    fields.FormatField("VIDEO_SIZE_X", 0, "%u", width);
    fields.FormatField("VIDEO_SIZE_Y", 0, "%u", height);
    // Both sides must be non-zero for the divisions and for the fraction text, which is empty
    // otherwise and would make substr(1) below throw.
    if (width != 0 && height != 0) {
        std::string fraction = AspectFractionText(width, height);
        double ratio = static_cast<double>(width) / height;
        // The larger side is set against 1: 720x576 reads "720x576 (1.25:1) [=5:4]" and 576x720
        // reads "576x720 (1:1.25) [=4:5]". The decimal field is width over height in both cases,
        // so 0.80 for the second.
        if (width >= height)
            report.SetBox(Box::FrameSize, FormatText("%ux%u (%4.2f:1) [%s]", width, height, ratio, fraction.c_str()));
        else
            report.SetBox(Box::FrameSize, FormatText("%ux%u (1:%4.2f) [%s]", width, height,
                                                     static_cast<double>(height) / width, fraction.c_str()));
        fields.FormatField("VIDEO_ASPECT_DECIMAL", 0, "%4.2f", ratio);
        // Drops the leading "=" or "~"; the field carries the bare fraction.
        fields.SetField("VIDEO_ASPECT_FRAC", 0, fraction.substr(1));
    }

    AspectTexts aspect = Aspects(v, width, height);
    if (!aspect.pixel.empty()) {
        report.SetBox(Box::Sar, aspect.pixel);
        fields.SetField("VIDEO_SAR", 0, aspect.pixel);
    }
    if (!aspect.display.empty()) {
        report.SetBox(Box::Dar, aspect.display);
        fields.SetField("VIDEO_DAR", 0, aspect.display);
    }

    // Play time: the stated one, the container's estimate, or a lower bound
    // found in the stream, which the box marks with "> ".
    uint32_t runTime = VideoValue(v, &VideoSummary::dwRunTime);
    // The sign is tested before the cast, as a negative estimate would become a very long play
    // time.
    if (runTime == 0 && c.nEstPlayTimeMs > 0) runTime = static_cast<uint32_t>(c.nEstPlayTimeMs);
    bool lowerBound = false;
    if (runTime == 0) {
        runTime = VideoValue(v, &VideoSummary::dwMinRunTime);
        lowerBound = runTime != 0;
    }
    // Rounds to the nearest second: 90,500 ms become 91 s, shown as "00:01:31". The sum is made in
    // 64 bits so that adding 500 cannot wrap.
    uint64_t seconds = (static_cast<uint64_t>(runTime) + 500) / 1000;
    std::string playText;
    // Tests the milliseconds, not the rounded seconds, so a clip of 400 ms still shows "00:00:00".
    if (runTime > 0) {
        std::string duration = FormatText("%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                                          static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
        fields.SetField("VIDEO_DURATION", 0, duration);
        playText = (lowerBound ? "> " : "") + duration;
    }
    uint32_t frames = VideoValue(v, &VideoSummary::dwFrameCount);
    const char* framePrefix = "";
    if (frames == 0 && runTime > 0 && fps > 0) {
        // Milliseconds times frames per second, scaled to seconds: 60,000 ms at 25 fps give 1,500
        // frames.
        double estimate = runTime * fps * 0.001;
        // Converting a double that does not fit the integer type is undefined, so the estimate is
        // capped before the cast.
        frames = estimate >= std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                  : static_cast<uint32_t>(estimate);
        framePrefix = "~";
    }
    std::string frameText;
    if (frames > 0) frameText = std::string("(") + framePrefix + GroupedNumber(frames) + " frames)";
    if (!playText.empty() || !frameText.empty()) report.SetBox(Box::PlayTime, playText + " " + frameText);
    // The field takes the count without the "~", and 0 when it is unknown.
    fields.FormatField("VIDEO_FRAME_COUNT", 0, "%u", frames);

    // Bit rate: stated, or estimated from what the audio leaves of the
    // multiplex or of the file; "~" marks an estimate for a stream that
    // declares a variable rate.
    int64_t bitrate = VideoValue(v, &VideoSummary::nBitrateAvg);
    uint32_t estimateSeconds = static_cast<uint32_t>(std::min<uint64_t>(seconds, std::numeric_limits<uint32_t>::max()));
    const char* ratePrefix = "";
    // Both -1 and 0 lead to an estimate, but only -1, a declared variable rate, gets the mark.
    if (bitrate == -1 || bitrate == 0) {
        if (bitrate == -1) ratePrefix = "~";
        // A multiplex's own rate is a ceiling: the video packets read tell the mean.
        bitrate = MultiplexVideoBitrate(c, runTime);
        // The counted video bytes come first; the remainder after audio is the fallback. If that
        // is 0 too, the bit rate and quality factor are left out.
        if (bitrate == 0) bitrate = EstimateVideoBitrate(ctx, estimateSeconds);
    }
    if (bitrate > 0) {
        report.SetBox(Box::BitRate, FormatText("%s%lld", ratePrefix, static_cast<long long>(bitrate)));
        fields.FormatField("VIDEO_BITRATE", 0, "%lld", static_cast<long long>(bitrate));
    }

    // Quality factor: bits per pixel per frame.
    if (height != 0 && width != 0 && bitrate > 0 && fps > 0) {
        // The rate is in kb/s, hence the factor 1000: 1,000 kb/s at 640x480 and 25 fps give
        // 1,000,000 / 307,200 / 25 = 0.130.
        double qf = (bitrate * 1000.0) / (static_cast<double>(height) * width) / fps;
        std::string text = FormatText("%.3f", qf);
        report.SetBox(Box::QualityFactor, text);
        fields.SetField("VIDEO_QF", 0, text);
    }

    AspectJob& job = ctx.state.aspectJob;
    // The job outlives this call for the target buttons, so it is cleared first; otherwise results
    // from the previous video would remain in it.
    job = AspectJob{};
    job.dPixelAspect = aspect.pixelAspect;
    job.dwPeriod = period;
    job.nWidth = ToInt32(width);
    job.nHeight = ToInt32(height);
    RunAspectCalculator(job, report);
}

// Sets lamps and fields for each MPEG kind that is present. A kind that is absent is not touched,
// so its lamps and fields keep what they held before the call.
void PresentVideoFlags(PresentationContext& ctx) {
    const VideoStream& v = *ctx.state.video;
    Report& report = ctx.report;
    CResultFieldTable& fields = report.fields;
    auto lamp = [&report](Lamp l, int on) { report.SetLamp(l, on ? kLampLit : kLampUnlit); };
    // A flag that is off still writes its field, as an empty text.
    auto flag = [&fields](const char* name, int on, const char* text) { fields.SetField(name, 0, on ? text : ""); };

    const Mpeg4Flags& m4 = v.mpeg4;
    if (m4.bPresent) {
        lamp(Lamp::Mpg4, 1);
        lamp(Lamp::Gmc, m4.bGmc);
        lamp(Lamp::Qpel, m4.bQpel);
        lamp(Lamp::Bvop, m4.bBvop);
        fields.SetField("VIDEO_MPEG4", 0, "MPEG-4");
        flag("VIDEO_MPEG4_BVOP", m4.bBvop, "B-VOP");
        flag("VIDEO_MPEG4_QPEL", m4.bQpel, "QPel");
        flag("VIDEO_MPEG4_GMC", m4.bGmc, "GMC");
    }
    const Mpeg2Flags& m2 = v.mpeg2;
    if (m2.bPresent) {
        lamp(Lamp::Mpg2, 1);
        lamp(Lamp::Interlaced, m2.bInterlaced);
        // Both lamps come from one flag, so exactly one of the two is lit; the two fields below
        // follow the same rule.
        lamp(Lamp::Progressive, !m2.bInterlaced);
        lamp(Lamp::Tff, m2.bTff);
        lamp(Lamp::Bff, m2.bBff);
        lamp(Lamp::Ppf, m2.bPpf);
        lamp(Lamp::Pulldown32, m2.b32Pulldown);
        fields.SetField("VIDEO_MPEG2", 0, "MPEG-2");
        flag("VIDEO_MPEG2_I_L", m2.bInterlaced, "I/L");
        flag("VIDEO_MPEG2_PROG", !m2.bInterlaced, "Prog");
        flag("VIDEO_MPEG2_TFF", m2.bTff, "TFF");
        flag("VIDEO_MPEG2_BFF", m2.bBff, "BFF");
        flag("VIDEO_MPEG2_3_2", m2.b32Pulldown, "3:2");
        flag("VIDEO_MPEG2_PPF", m2.bPpf, "PPF");
    }
}

}  // namespace zimra
