/*
 * Fills the video, audio and container records by hand, runs one presentation call over them and
 * compares the box texts, result fields, lamps and conversion values that come out. The
 * table-driven tests build a new fixture for each row, so nothing carries over from one case to
 * the next. The records must be filled before the call, because the results are worked out from
 * what they hold at that moment. The bit rate estimate is also called directly, apart from the
 * text that shows it.
 */
#include "presentation/video_presentation.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "parsers/container/signatures.h"
#include "presentation_fixture.h"

namespace zimra {
namespace {

using test::PresentationFixture;

// One table row for Check. Only the boxes and fields listed are compared, so anything else the
// call shows goes unnoticed; a row with an empty list checks nothing of that kind.
struct VideoCase {
    const char* what;
    std::function<void(PresentationFixture&)> setup;
    std::vector<std::pair<Box, std::string>> boxes;           // expected box texts
    std::vector<std::pair<const char*, std::string>> fields;  // expected VIDEO_* values
};

// The container type is set before the row's setup runs, so a setup may replace it. The context is
// built after the setup because Context() reads UseCodecInfo and the chain pointer when it is
// called. The expectations do not stop the loop, so the row's name goes into the messages to tell
// which row failed.
void Check(const std::vector<VideoCase>& cases, void (*present)(PresentationContext&)) {
    for (const VideoCase& c : cases) {
        PresentationFixture f;
        f.state.container.nContainerType = kContainerMpeg;
        c.setup(f);
        PresentationContext ctx = f.Context();
        present(ctx);
        for (const auto& [box, text] : c.boxes)
            EXPECT_EQ(f.BoxText(box), text) << c.what << ", box " << static_cast<int>(box);
        for (const auto& [name, value] : c.fields) EXPECT_EQ(f.Field(name), value) << c.what << ", " << name;
    }
}

// Sets only the period and the size in the MPEG record; rates and aspect ratios keep their
// defaults until a test sets them. The period is in microseconds: 40000 gives 1,000,000 / 40000 =
// 25 frames a second.
void Mpeg(PresentationFixture& f, uint32_t period, uint32_t w, uint32_t h) {
    VideoSummary& m = f.Video(kVideoMpeg);
    m.dwFramePeriod = period;
    m.dwWidth = w;
    m.dwHeight = h;
}

// Rates are rounded only when they become text. A period of 33367 gives 29.9697 frames, shown as
// 29.970, and twice that is 59.9395 fields, shown as 59.939; doubling the rounded text would give
// 59.940. The VIDEO_FPS field carries the frame rate alone, without the part in brackets. A period
// of 0 means unknown and leaves both texts empty.
TEST(PresentVideo, FrameRate) {
    Check(
        {
            {"29.97 interlaced with 3:2 cadence",
             [](auto& f) {
                 Mpeg(f, 33367, 720, 480);
                 // The last flag adds the p/s figure, which is four fifths of the frame rate:
                 // 29.9697 * 0.8 = 23.976.
                 f.state.video->mpeg2 = {1, 1, 1, 0, 0, 1};
             },
             {{Box::FrameRate, "29.970 (59.939 fd/s, 23.976 p/s)"}},
             {{"VIDEO_FPS", "29.970"}}},
            {"25 interlaced",
             [](auto& f) {
                 Mpeg(f, 40000, 720, 576);
                 // The same flags as in the row before but with the last one clear, so only the
                 // field rate, 2 * 25, stands in the brackets.
                 f.state.video->mpeg2 = {1, 1, 1, 0, 0, 0};
             },
             {{Box::FrameRate, "25.000 (50.000 fields/s)"}},
             {{"VIDEO_FPS", "25.000"}}},
            {"25 progressive",
             [](auto& f) { Mpeg(f, 40000, 720, 576); },
             {{Box::FrameRate, "25.000"}},
             {{"VIDEO_FPS", "25.000"}}},
            {"23.976 from the AVI stream header",
             [](auto& f) { f.Video(kVideoAviStream).dwFramePeriod = 41708; },
             {{Box::FrameRate, "23.976"}},
             {{"VIDEO_FPS", "23.976"}}},
            {"stream header wins over main header",
             [](auto& f) {
                 // The two periods must differ for the row to show which one is taken: the main
                 // header's 33367 would give 29.970.
                 f.Video(kVideoAviStream).dwFramePeriod = 40000;
                 f.Video(kVideoAviMain).dwFramePeriod = 33367;
             },
             {{Box::FrameRate, "25.000"}},
             {{"VIDEO_FPS", "25.000"}}},
            {"no period", [](auto&) {}, {{Box::FrameRate, ""}}, {{"VIDEO_FPS", ""}}},
        },
        PresentVideo);
}

// The box writes the ratio with the smaller side as 1, so a portrait frame reads 1:1.33, while the
// decimal field is width over height, 480 / 640 = 0.75. An equals sign marks an exact fraction and
// a tilde a near one: 720 / 404 is 1.7822 and 41 / 23 is 1.7826. An unknown width or height gives
// 0 in the size fields but empty aspect fields, as there is nothing to divide.
TEST(PresentVideo, FrameSizeAndAspect) {
    Check(
        {
            {"PAL frame",
             [](auto& f) { Mpeg(f, 40000, 720, 576); },
             {{Box::FrameSize, "720x576 (1.25:1) [=5:4]"}},
             {{"VIDEO_SIZE_X", "720"},
              {"VIDEO_SIZE_Y", "576"},
              {"VIDEO_ASPECT_DECIMAL", "1.25"},
              {"VIDEO_ASPECT_FRAC", "5:4"}}},
            {"portrait frame",
             [](auto& f) { Mpeg(f, 40000, 480, 640); },
             {{Box::FrameSize, "480x640 (1:1.33) [=3:4]"}},
             {{"VIDEO_ASPECT_DECIMAL", "0.75"}, {"VIDEO_ASPECT_FRAC", "3:4"}}},
            {"approximate fraction",
             [](auto& f) { Mpeg(f, 40000, 720, 404); },
             {{Box::FrameSize, "720x404 (1.78:1) [~41:23]"}},
             {{"VIDEO_ASPECT_FRAC", "41:23"}}},
            {"width and height from different sources",
             [](auto& f) {
                 // Each dimension is looked up on its own. The main header has a width but no
                 // height, so its 640 beats the 352 of the MPEG record, while the height still
                 // comes from there.
                 f.Video(kVideoAviMain).dwWidth = 640;
                 f.Video(kVideoMpeg).dwWidth = 352;
                 f.Video(kVideoMpeg).dwHeight = 480;
             },
             {{Box::FrameSize, "640x480 (1.33:1) [=4:3]"}},
             {{"VIDEO_SIZE_X", "640"}, {"VIDEO_SIZE_Y", "480"}}},
            {"no height",
             [](auto& f) { f.Video(kVideoMpeg).dwWidth = 720; },
             {{Box::FrameSize, ""}, {Box::Dar, ""}},
             {{"VIDEO_SIZE_X", "720"}, {"VIDEO_SIZE_Y", "0"}, {"VIDEO_ASPECT_DECIMAL", ""}, {"VIDEO_ASPECT_FRAC", ""}}},
            {"no size at all", [](auto&) {}, {}, {{"VIDEO_SIZE_X", "0"}, {"VIDEO_SIZE_Y", "0"}}},
            {"display aspect given: pixel aspect derived",
             [](auto& f) {
                 // The derived pixel aspect is 4 * 480 / (3 * 720) = 0.889, yet the text is 10:11,
                 // which is 0.909. The texts name a common ratio that lies near the value, so they
                 // cannot be used to get the exact value back.
                 Mpeg(f, 33367, 720, 480);
                 f.Video(kVideoMpeg).dwDarX = 4;
                 f.Video(kVideoMpeg).dwDarY = 3;
             },
             {{Box::Sar, "10:11"}, {Box::Dar, "4:3"}},
             {{"VIDEO_SAR", "10:11"}, {"VIDEO_DAR", "4:3"}}},
            {"16:9 display",
             [](auto& f) {
                 // Here the pixel aspect is 16 * 576 / (9 * 720) = 1.422, which is written as a
                 // decimal with three places instead of a ratio.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).dwDarX = 16;
                 f.Video(kVideoMpeg).dwDarY = 9;
             },
             {{Box::Sar, "1.422"}, {Box::Dar, "16:9"}},
             {{"VIDEO_SAR", "1.422"}}},
            {"MPEG-1 pel aspect code 8",
             [](auto& f) {
                 // The opposite direction: the pixel aspect is given and the display aspect
                 // derived. 10000 / 9157 is 1.092, named 59:54, and 352 * 1.092 / 288 = 1.335 is
                 // close enough to be named 4:3.
                 Mpeg(f, 40000, 352, 288);
                 f.Video(kVideoMpeg).dwSarX = 10000;
                 f.Video(kVideoMpeg).dwSarY = 9157;
             },
             {{Box::Sar, "59:54"}, {Box::Dar, "4:3"}},
             {{"VIDEO_SAR", "59:54"}, {"VIDEO_DAR", "4:3"}}},
            {"MPEG-1 pel aspect code 3",
             [](auto& f) {
                 // 10000 / 7031 is 1.422, and 352 * 1.422 / 288 gives 1.738. That is about two
                 // percent below 16:9 and still gets that name, so a tighter tolerance would break
                 // this row.
                 Mpeg(f, 40000, 352, 288);
                 f.Video(kVideoMpeg).dwSarX = 10000;
                 f.Video(kVideoMpeg).dwSarY = 7031;
             },
             {{Box::Sar, "1.422"}, {Box::Dar, "16:9"}},
             {}},
            {"both given: neither derived",
             [](auto& f) {
                 // The two ratios contradict each other on purpose. Square pixels would make this
                 // frame 5:4, and a 16:9 display would need pixels of 1.422, so a derived value
                 // replacing a given one would show up in the texts.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).dwSarX = 1;
                 f.Video(kVideoMpeg).dwSarY = 1;
                 f.Video(kVideoMpeg).dwDarX = 16;
                 f.Video(kVideoMpeg).dwDarY = 9;
             },
             {{Box::Sar, "1.000"}, {Box::Dar, "16:9"}},
             {}},
            {"zero pixel-aspect denominator",
             [](auto& f) {
                 // The denominator stays 0, so the ratio counts as not given: its own text is
                 // empty, and no display aspect is derived from it.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).dwSarX = 10000;
             },
             {{Box::Sar, ""}, {Box::Dar, ""}},
             {{"VIDEO_SAR", ""}, {"VIDEO_DAR", ""}}},
            {"zero display-aspect denominator",
             [](auto& f) {
                 // The same rule for the other ratio: 4 over 0 is neither shown nor used to derive
                 // a pixel aspect.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).dwDarX = 4;
             },
             {{Box::Sar, ""}, {Box::Dar, ""}},
             {{"VIDEO_SAR", ""}, {"VIDEO_DAR", ""}}},
            {"display aspect without a frame size",
             [](auto& f) {
                 // A given display aspect is shown without a frame size, but the pixel aspect
                 // needs width and height and stays empty.
                 f.Video(kVideoMpeg).dwDarX = 4;
                 f.Video(kVideoMpeg).dwDarY = 3;
             },
             {{Box::Sar, ""}, {Box::Dar, "4:3"}},
             {}},
        },
        PresentVideo);
}

// Play times are in milliseconds and are rounded to the nearest second, so 59500 becomes a full
// minute. The separators, the tilde and the "greater than" sign belong to the box; the fields hold
// the plain time and number. The space after the time stays when no frame count follows, and the
// one before the bracket stays when there is no time. Hours are not wrapped at 24 or cut to two
// digits.
TEST(PresentVideo, PlayTimeAndFrames) {
    Check(
        {
            {"estimated frame count",
             [](auto& f) {
                 // No count is stated, so it is run time over period: 60,000,000 / 40000 = 1500
                 // frames, with a tilde because it is an estimate.
                 f.Video(kVideoAviStream).dwFramePeriod = 40000;
                 f.Video(kVideoAviStream).dwRunTime = 60000;
             },
             {{Box::PlayTime, "00:01:00 (~1,500 frames)"}},
             {{"VIDEO_DURATION", "00:01:00"}, {"VIDEO_FRAME_COUNT", "1500"}}},
            {"stated frame count, rounded seconds",
             [](auto& f) {
                 // 3725.499 seconds round down to 3725, which is 1 h 2 min 5 s. The stated count
                 // is shown without a tilde, and no period is needed for it.
                 f.Video(kVideoAviStream).dwRunTime = 3725499;
                 f.Video(kVideoAviStream).dwFrameCount = 93137;
             },
             {{Box::PlayTime, "01:02:05 (93,137 frames)"}},
             {{"VIDEO_DURATION", "01:02:05"}, {"VIDEO_FRAME_COUNT", "93137"}}},
            {"half a second rounds up",
             [](auto& f) { f.Video(kVideoAviMain).dwRunTime = 59500; },
             {{Box::PlayTime, "00:01:00 "}},
             {{"VIDEO_DURATION", "00:01:00"}, {"VIDEO_FRAME_COUNT", "0"}}},
            {"container estimate",
             [](auto& f) {
                 // With no run time in the video records, the container's estimate is used for
                 // both the time and the count: 5,000,000 / 40000 = 125.
                 Mpeg(f, 40000, 720, 576);
                 f.state.container.nEstPlayTimeMs = 5000;
             },
             {{Box::PlayTime, "00:00:05 (~125 frames)"}},
             {{"VIDEO_DURATION", "00:00:05"}}},
            {"negative container estimate is no play time",
             [](auto& f) {
                 // The estimate is a signed number. Converted to unsigned without a check, -5000
                 // would turn into a huge play time, so a negative value has to count as unknown,
                 // and then no frames are estimated either.
                 Mpeg(f, 40000, 720, 576);
                 f.state.container.nEstPlayTimeMs = -5000;
             },
             {{Box::PlayTime, ""}},
             {{"VIDEO_DURATION", ""}, {"VIDEO_FRAME_COUNT", "0"}}},
            {"lower bound from the GOP time codes",
             [](auto& f) {
                 // A lower bound serves when there is no run time and no container estimate. The
                 // box marks it, the duration field does not, and the frame estimate of 10,000,000
                 // / 40000 = 250 is made from it all the same.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).dwMinRunTime = 10000;
             },
             {{Box::PlayTime, "> 00:00:10 (~250 frames)"}},
             {{"VIDEO_DURATION", "00:00:10"}}},
            {"frames without a play time",
             [](auto& f) { f.Video(kVideoAviStream).dwFrameCount = 1234567; },
             {{Box::PlayTime, " (1,234,567 frames)"}},
             {{"VIDEO_DURATION", ""}, {"VIDEO_FRAME_COUNT", "1234567"}}},
            {"nothing known",
             [](auto&) {},
             {{Box::PlayTime, ""}},
             {{"VIDEO_DURATION", ""}, {"VIDEO_FRAME_COUNT", "0"}}},
            {"hours beyond a day",
             [](auto& f) { f.Video(kVideoAviStream).dwRunTime = 100u * 3600 * 1000; },
             {{Box::PlayTime, "100:00:00 "}},
             {{"VIDEO_DURATION", "100:00:00"}}},
        },
        PresentVideo);
}

// A presented audio stream whose sources state `rate` kb/s.
void AddAudioAt(PresentationFixture& f, int rate) {
    MediaStream& s = f.AddAudio();
    s.Audio[kAudioMp3].nSourceKind = kAudioMp3;
    s.Audio[kAudioMp3].nBitrate1 = rate;
}

// The quality factor is bits per pixel and frame: 1,150,000 / (352 * 288 * 25) = 0.454. It needs
// rate, size and period, and its text is empty when they are missing. A rate of -1 stands for a
// variable one and leads to an estimate marked with a tilde; a rate of 0 means nothing was stated,
// and the figure found instead carries no mark.
TEST(PresentVideo, BitRateAndQuality) {
    Check(
        {
            {"stated rate",
             [](auto& f) {
                 Mpeg(f, 40000, 352, 288);
                 f.Video(kVideoMpeg).nBitrateAvg = 1150;
             },
             {{Box::BitRate, "1150"}, {Box::QualityFactor, "0.454"}},
             {{"VIDEO_BITRATE", "1150"}, {"VIDEO_QF", "0.454"}}},
            {"variable rate estimated from the multiplex rate",
             [](auto& f) {
                 // The multiplex rate less the audio gives 6000 - 224 = 5776, and the quality
                 // factor is worked out from that estimate.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).nBitrateAvg = -1;
                 f.state.container.nSysBitrate = 6000;
                 f.state.container.nEstPlayTimeMs = 60000;
                 AddAudioAt(f, 224);
             },
             {{Box::BitRate, "~5776"}, {Box::QualityFactor, "0.557"}},
             {{"VIDEO_BITRATE", "5776"}, {"VIDEO_QF", "0.557"}}},
            {"variable rate measured from the multiplex's video packets, not from its ceiling",
             [](auto& f) {
                 // The packet count comes first: 3,750,000 * 8 bits over 6000 ms is 5000 kb/s. The
                 // audio's 224 is not subtracted, since these bytes are video alone, and the much
                 // larger multiplex rate is left aside.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).nBitrateAvg = -1;
                 f.state.container.nSysBitrate = 440'431;
                 f.state.container.qwVideoPayloadBytes = 3'750'000;
                 f.state.container.nEstPlayTimeMs = 6000;
                 AddAudioAt(f, 224);
             },
             {{Box::BitRate, "~5000"}},
             {{"VIDEO_BITRATE", "5000"}}},
            {"no stated rate in a multiplex: measured, without a mark",
             [](auto& f) {
                 // 923,136 * 8 / 5000 = 1477.02, cut to 1477. The multiplex rate of 410 is lower
                 // than the measured rate and does not limit it.
                 f.state.container.nSysBitrate = 410;
                 f.state.container.qwVideoPayloadBytes = 923'136;
                 f.state.container.nEstPlayTimeMs = 5000;
             },
             {{Box::BitRate, "1477"}},
             {{"VIDEO_BITRATE", "1477"}}},
            {"a stated rate is shown though the packets were measured",
             [](auto& f) {
                 // The packets would give 900,000 * 8 / 6000 = 1200, so the expected 1150 can only
                 // be the stated rate.
                 Mpeg(f, 40000, 352, 288);
                 f.Video(kVideoMpeg).nBitrateAvg = 1150;
                 f.state.container.qwVideoPayloadBytes = 900'000;
                 f.state.container.nEstPlayTimeMs = 6000;
             },
             {{Box::BitRate, "1150"}},
             {{"VIDEO_BITRATE", "1150"}}},
            {"variable rate estimated from the payload",
             [](auto& f) {
                 // Without a multiplex rate or a video packet count, the whole payload is spread
                 // over the play time: 80,000,000 bits in 60 s is 1333 kb/s, less 128 for the
                 // audio.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).nBitrateAvg = -1;
                 f.state.container.nPayloadBytes = 10'000'000;
                 f.state.container.nEstPlayTimeMs = 60000;
                 AddAudioAt(f, 128);
             },
             {{Box::BitRate, "~1205"}},
             {{"VIDEO_BITRATE", "1205"}}},
            {"no rate: estimated from the file size without a mark",
             [](auto& f) {
                 // The last resort is the file size, 2,000,000 * 8 / 100,000 ms = 160. Neither
                 // size nor period is known here, so there is no quality factor.
                 f.Video(kVideoAviStream).dwRunTime = 100000;
                 f.state.container.qwFileSize = 2'000'000;
             },
             {{Box::BitRate, "160"}, {Box::QualityFactor, ""}},
             {{"VIDEO_BITRATE", "160"}, {"VIDEO_QF", ""}}},
            {"lower-bound play time does not mark the rate",
             [](auto& f) {
                 // The play time is only a lower bound here, but the rate is stated and does not
                 // depend on it.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).nBitrateAvg = 4000;
                 f.Video(kVideoMpeg).dwMinRunTime = 10000;
             },
             {{Box::BitRate, "4000"}},
             {{"VIDEO_BITRATE", "4000"}}},
            {"variable rate without play time",
             [](auto& f) {
                 // With no time and no multiplex rate there is nothing to estimate from. The -1
                 // must not reach the texts, so they stay empty.
                 Mpeg(f, 40000, 720, 576);
                 f.Video(kVideoMpeg).nBitrateAvg = -1;
             },
             {{Box::BitRate, ""}, {Box::QualityFactor, ""}},
             {{"VIDEO_BITRATE", ""}, {"VIDEO_QF", ""}}},
        },
        PresentVideo);
}

// The multiplex rate needs no play time: 6000 - 224 - 192 = 5584 comes out with 0 seconds. When
// the audio uses up that rate, the payload is tried, and the file size only when no payload is
// known; both need a time, and 0 seconds gives 0 instead of a division by zero. The result is
// unsigned, so audio that exceeds the total must end at 0 and not wrap around. The row with an
// audio rate of -5 expects 0, not 6000.
TEST(EstimateVideoBitrate, WhatTheAudioLeaves) {
    // Rates are in kb/s, payload and file size in bytes, and a 0 in these columns means unknown.
    // The audio list may be empty, which leaves the fixture without presented streams.
    const struct {
        const char* what;
        int sys;
        uint32_t payload;
        uint64_t fileSize;
        std::vector<int> audio;
        uint32_t seconds;
        uint32_t expected;
    } cases[] = {
        {"multiplex minus two streams", 6000, 0, 0, {224, 192}, 0, 5584},
        {"audio takes the whole multiplex: payload instead", 400, 1'000'000, 0, {448}, 0, 0},
        {"payload over time", 0, 10'000'000, 0, {128}, 60, 1205},
        {"file size when no payload is known", 0, 0, 7'500'000, {}, 60, 1000},
        {"audio needs more than the file holds", 0, 0, 1000, {128}, 60, 0},
        {"no time", 0, 10'000'000, 0, {128}, 0, 0},
        {"a negative rate is not subtracted", 6000, 0, 0, {-5}, 60, 0},
    };
    for (const auto& c : cases) {
        PresentationFixture f;
        f.state.container.nSysBitrate = c.sys;
        f.state.container.nPayloadBytes = c.payload;
        f.state.container.qwFileSize = c.fileSize;
        for (int rate : c.audio) {
            MediaStream& s = f.AddAudio();
            s.Audio[kAudioAac].nSourceKind = kAudioAac;
            s.Audio[kAudioAac].nBitrate1 = rate;
        }
        EXPECT_EQ(EstimateVideoBitrate(f.Context(), c.seconds), c.expected) << c.what;
    }
}

// The result is 1000 - 160 = 840. Taking the rate that is displayed, 128, would give 872.
TEST(EstimateVideoBitrate, UsesTheStatedAudioRateOfAVariableStream) {
    // A VBR MP3 in AVI shows the AVI figure as its rate, but the estimate
    // subtracts the rate the frames state.
    PresentationFixture f;
    f.state.container.nSysBitrate = 1000;
    MediaStream& s = f.AddAudio();
    s.Audio[kAudioMp3].nSourceKind = kAudioMp3;
    // Type 2 marks the variable rate; without it the AVI figure would not come into play and the
    // test would show nothing.
    s.Audio[kAudioMp3].BITRATE_TYPE = 2;
    s.Audio[kAudioMp3].nBitrate1 = 160;
    s.Audio[kAudioAvi].nBitrate1 = 128;
    EXPECT_EQ(EstimateVideoBitrate(f.Context(), 10), 840u);
}

// The presented count stays at 2, so the loop over the streams cannot rely on the count alone and
// has to check each pointer. Only the first stream is subtracted, 1000 - 100 = 900; with both it
// would be 700.
TEST(EstimateVideoBitrate, StopsAtTheFirstEmptyEntry) {
    PresentationFixture f;
    f.state.container.nSysBitrate = 1000;
    AddAudioAt(f, 100);
    AddAudioAt(f, 200);
    f.state.presentedAudio[1] = nullptr;  // a gap: later streams are not counted
    EXPECT_EQ(EstimateVideoBitrate(f.Context(), 10), 900u);
}

// Besides showing texts, PresentVideo leaves its figures in the state's aspect job, from which the
// resize advice and the target lamps follow.
TEST(PresentVideo, FillsTheConversionSection) {
    PresentationFixture f;
    Mpeg(f, 40000, 720, 576);
    f.Video(kVideoMpeg).dwDarX = 4;
    f.Video(kVideoMpeg).dwDarY = 3;
    PresentationContext ctx = f.Context();
    PresentVideo(ctx);
    const AspectJob& job = f.state.aspectJob;
    // The job holds the unrounded value, 2304 / 2160 = 1.0667, not one of the named ratios. The
    // small tolerance allows for a different order of the floating-point operations.
    EXPECT_NEAR(job.dPixelAspect, 576.0 * 4 / (720 * 3), 1e-12);
    EXPECT_EQ(job.dwPeriod, 40000u);
    EXPECT_EQ(job.nWidth, 720);
    EXPECT_EQ(job.nHeight, 576);
    EXPECT_EQ(f.sink.LampState(Lamp::Pal), kLampLit);
    EXPECT_EQ(f.BoxText(Box::Resize), "None, already DVD format");
    EXPECT_EQ(f.Field("VIDEO_ASPECT_SOURCE_MATCH"), "DVD");
}

// The same frame as before but without any aspect ratio. A pixel aspect of 0.0 stands for unknown,
// and it can be compared exactly because nothing was computed.
TEST(PresentVideo, NoAspectMeansNoConversion) {
    PresentationFixture f;
    Mpeg(f, 40000, 720, 576);
    PresentationContext ctx = f.Context();
    PresentVideo(ctx);
    EXPECT_EQ(f.state.aspectJob.dPixelAspect, 0.0);
    EXPECT_EQ(f.sink.LampState(Lamp::Pal), kLampReset);
    EXPECT_FALSE(f.sink.targetButtons[3]);
}

// A lamp has three states here: 0 when its format was not found, 1 when the flag is set, and 2
// when the format was found but the flag is clear. The first flag of each group says whether the
// format was found. The fields have no such third state: a clear flag and a missing format both
// give an empty text.
TEST(PresentVideoFlags, LampsAndFields) {
    const struct {
        const char* what;
        Mpeg4Flags m4;
        Mpeg2Flags m2;
        std::vector<std::pair<Lamp, int>> lamps;
        std::vector<std::pair<const char*, const char*>> fields;
    } cases[] = {
        {"MPEG-4 with B-VOPs and GMC",
         {1, 1, 0, 1},
         {},
         {{Lamp::Mpg4, 1}, {Lamp::Bvop, 1}, {Lamp::Qpel, 2}, {Lamp::Gmc, 1}, {Lamp::Mpg2, 0}, {Lamp::Progressive, 0}},
         {{"VIDEO_MPEG4", "MPEG-4"},
          {"VIDEO_MPEG4_BVOP", "B-VOP"},
          {"VIDEO_MPEG4_QPEL", ""},
          {"VIDEO_MPEG4_GMC", "GMC"},
          {"VIDEO_MPEG2", ""}}},
        {"MPEG-4 with quarter-pel only",
         {1, 0, 1, 0},
         {},
         {{Lamp::Mpg4, 1}, {Lamp::Bvop, 2}, {Lamp::Qpel, 1}, {Lamp::Gmc, 2}},
         {{"VIDEO_MPEG4_BVOP", ""}, {"VIDEO_MPEG4_QPEL", "QPel"}, {"VIDEO_MPEG4_GMC", ""}}},
        {"interlaced MPEG-2, top field first, 3:2",
         {},
         {1, 1, 1, 0, 0, 1},
         {{Lamp::Mpg2, 1},
          {Lamp::Interlaced, 1},
          {Lamp::Progressive, 2},
          {Lamp::Tff, 1},
          {Lamp::Bff, 2},
          {Lamp::Ppf, 2},
          {Lamp::Pulldown32, 1},
          {Lamp::Mpg4, 0}},
         {{"VIDEO_MPEG2", "MPEG-2"},
          {"VIDEO_MPEG2_I_L", "I/L"},
          {"VIDEO_MPEG2_PROG", ""},
          {"VIDEO_MPEG2_TFF", "TFF"},
          {"VIDEO_MPEG2_BFF", ""},
          {"VIDEO_MPEG2_3_2", "3:2"},
          {"VIDEO_MPEG2_PPF", ""},
          {"VIDEO_MPEG4", ""}}},
        {"progressive MPEG-2 with field pictures, bottom first",
         {},
         {1, 0, 0, 1, 1, 0},
         {{Lamp::Interlaced, 2},
          {Lamp::Progressive, 1},
          {Lamp::Tff, 2},
          {Lamp::Bff, 1},
          {Lamp::Ppf, 1},
          {Lamp::Pulldown32, 2}},
         {{"VIDEO_MPEG2_I_L", ""},
          {"VIDEO_MPEG2_PROG", "Prog"},
          {"VIDEO_MPEG2_BFF", "BFF"},
          {"VIDEO_MPEG2_PPF", "PPF"},
          {"VIDEO_MPEG2_3_2", ""}}},
        {"neither",
         {},
         {},
         {{Lamp::Mpg4, 0}, {Lamp::Mpg2, 0}, {Lamp::Interlaced, 0}, {Lamp::Progressive, 0}},
         {{"VIDEO_MPEG4", ""}, {"VIDEO_MPEG2", ""}, {"VIDEO_MPEG2_PROG", ""}}},
    };
    for (const auto& c : cases) {
        PresentationFixture f;
        f.state.video->mpeg4 = c.m4;
        f.state.video->mpeg2 = c.m2;
        PresentationContext ctx = f.Context();
        PresentVideoFlags(ctx);
        for (const auto& [lamp, state] : c.lamps)
            EXPECT_EQ(f.sink.LampState(lamp), state) << c.what << ", lamp " << static_cast<int>(lamp);
        for (const auto& [name, value] : c.fields) EXPECT_EQ(f.Field(name), value) << c.what << ", " << name;
    }
}

// Copies exactly four bytes, zeros included, and adds no terminator. The text must have four
// readable bytes, which is why a shorter code in the table is padded with explicit zeros.
void FourCc(char (&code)[4], const char* text) { std::memcpy(code, text, 4); }

// In a multiplex the version gives the family, 2 for MPEG-1 and 3 for MPEG-2, and the type chooses
// between Video and Payload. In AVI, codes equal but for case are shown once in the handler's
// spelling, otherwise as compression/handler. A compression such as 1, 0, 0, 0 is a small number
// with a name of its own, while 6 has none and is treated as characters. Texts end at the first
// zero byte.
TEST(PresentVideoCodec, TypeTexts) {
    const Rgb yellow{255, 255, 192};
    const struct {
        const char* what;
        int container;
        int mpegType;
        int mpegVer;
        const char* handler;
        const char* compression;
        const char* type;
        const char* name;
    } cases[] = {
        {"elementary MPEG-1", kContainerMpeg, 1, 2, nullptr, nullptr, "MPEG1_Video", "MPEG-1"},
        {"MPEG-1 in a program stream", kContainerMpeg, 2, 2, nullptr, nullptr, "MPEG1_Payload", "MPEG-1"},
        {"MPEG-2", kContainerMpeg, 1, 3, nullptr, nullptr, "MPEG2_Video", "MPEG-2"},
        {"no sequence found", kContainerMpeg, 2, 0, nullptr, nullptr, "", "None"},
        {"same codes in other case", kContainerAvi, 0, 0, "xvid", "XVID", "xvid", nullptr},
        {"handler and compression differ", kContainerAvi, 0, 0, "divx", "DX50", "DX50/divx", nullptr},
        {"uncompressed RGB", kContainerAvi, 0, 0, "DIB ", "\0\0\0\0", "DIB (_RGB)", nullptr},
        {"run-length 8", kContainerAvi, 0, 0, "mrle", "\1\0\0\0", "mrle(_RL8)", nullptr},
        {"PNG", kContainerAvi, 0, 0, "MPNG", "\5\0\0\0", "MPNG(_PNG)", nullptr},
        {"code 6 is a four-character code", kContainerAvi, 0, 0, "abcd", "\6\0\0\0", "\6/abcd", nullptr},
        {"short handler", kContainerAvi, 0, 0, "ab\0\0", "ABCD", "ABCD/ab", nullptr},
    };
    for (const auto& c : cases) {
        PresentationFixture f;
        f.state.container.nContainerType = c.container;
        f.state.container.nMpegType = c.mpegType;
        f.Video(kVideoMpeg).nMpegVer = c.mpegVer;
        // A null code leaves the record's default in place. The handler belongs to the stream
        // header and the compression to the main record, so swapping them would turn DX50/divx
        // around.
        if (c.handler) FourCc(f.Video(kVideoAviStream).fourCC, c.handler);
        if (c.compression) FourCc(f.Video(kVideoAviMain).fourCC, c.compression);
        PresentationContext ctx = f.Context();
        PresentVideoCodec(ctx);
        EXPECT_EQ(f.BoxText(Box::CodecType), c.type) << c.what;
        EXPECT_EQ(f.Field("VIDEO_CODEC_TYPE"), c.type) << c.what;
        // A null name means that the row makes no statement about the name, not that it must be
        // empty.
        if (c.name) {
            EXPECT_EQ(f.BoxText(Box::CodecName), c.name) << c.what;
            EXPECT_EQ(f.Field("VIDEO_CODEC_NAME"), c.name) << c.what;
        }
        // Codec interaction is off for these runs.
        EXPECT_EQ(f.state.nVideoCodecStatus, kCodecStatusDisabled) << c.what;
        EXPECT_EQ(f.BoxText(Box::CodecStatus), "n.a. (disabled in Zimra settings)") << c.what;
        EXPECT_EQ(f.Field("VIDEO_CODEC_STATUS"), "n.a. (disabled in Zimra settings)") << c.what;
        EXPECT_EQ(f.sink.BoxBackground(Box::CodecStatus), yellow) << c.what;
    }
}

// The second call reuses the fixture and its context, so it also shows that a later presentation
// replaces the texts of the earlier one. The code H264 stays in the record and must lose to the
// version.
TEST(PresentVideoCodec, OtherVideoInAMultiplexIsNamedByItsCode) {
    PresentationFixture f;
    f.state.container.nContainerType = kContainerMpeg;
    f.state.container.nMpegType = 4;
    FourCc(f.Video(kVideoMpeg).fourCC, "H264");
    PresentationContext ctx = f.Context();
    PresentVideoCodec(ctx);
    // Without a codec data file row the code names it too.
    EXPECT_EQ(f.Field("VIDEO_CODEC_TYPE"), "H264");
    EXPECT_EQ(f.Field("VIDEO_CODEC_NAME"), "H264");
    EXPECT_EQ(f.BoxText(Box::CodecName), "H264");
    // An MPEG-1/2 sequence found in the stream names it whatever the code.
    f.Video(kVideoMpeg).nMpegVer = 3;
    PresentVideoCodec(ctx);
    EXPECT_EQ(f.Field("VIDEO_CODEC_TYPE"), "MPEG2_Video");
    EXPECT_EQ(f.Field("VIDEO_CODEC_NAME"), "MPEG-2");
}

}  // namespace
}  // namespace zimra
