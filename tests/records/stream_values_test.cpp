/*
 * Checks how one value is chosen when several sources describe the same stream, and how a byte
 * range is turned into playing time. The lookups go through the sources in a fixed order and pass
 * over those without a value. The time measurement relies on a table of frame boundaries, which a
 * helper builds here.
 */
#include "records/stream_values.h"

#include <gtest/gtest.h>

namespace zimra {
namespace {

// A zero counts as missing, but -1 is a value and is returned. If no source has the field, the
// result is 0.
TEST(VideoValue, EachFieldFromTheFirstSourceThatHasIt) {
    VideoStream v;
    v.summary[kVideoAviStream].dwFramePeriod = 40000;
    v.summary[kVideoAviMain].dwFramePeriod = 33367;
    v.summary[kVideoAviMain].dwHeight = 576;
    v.summary[kVideoMpeg].dwWidth = 720;
    v.summary[kVideoMpeg].nBitrateAvg = -1;
    EXPECT_EQ(VideoValue(v, &VideoSummary::dwFramePeriod), 40000u);
    EXPECT_EQ(VideoValue(v, &VideoSummary::dwHeight), 576u);
    EXPECT_EQ(VideoValue(v, &VideoSummary::dwWidth), 720u);
    EXPECT_EQ(VideoValue(v, &VideoSummary::nBitrateAvg), -1);
    EXPECT_EQ(VideoValue(v, &VideoSummary::dwDarX), 0u);
}

TEST(AudioValues, PriorityAndFallbacks) {
    MediaStream s;
    EXPECT_FALSE(IsAudioStream(s));
    EXPECT_EQ(PrimaryAudioKind(s), 0);
    s.Audio[kAudioAvi].nSampleFreq = 44100;
    s.Audio[kAudioAvi].wFormatTag = 0x55;
    s.Audio[kAudioAc3].nSourceKind = kAudioAc3;
    s.Audio[kAudioAc3].nSampleFreq = 48000;
    s.Audio[kAudioAc3].MPEG_STEREO_TYPE = "3/2";
    // MP3 was found but has no frequency. It is still the primary kind, while the frequency is
    // taken from AC-3 and not from the AVI header's 44100.
    s.Audio[kAudioMp3].nSourceKind = kAudioMp3;
    s.Audio[kAudioAac].Channels = -3;
    EXPECT_EQ(AudioValue(s, &AudioSummary::nSampleFreq), 48000);
    EXPECT_EQ(AudioValue(s, &AudioSummary::Channels), -3);  // none > 0: the AAC value
    EXPECT_EQ(AudioText(s, &AudioSummary::MPEG_STEREO_TYPE), "3/2");
    EXPECT_EQ(PrimaryAudioKind(s), kAudioMp3);  // MP3 before AC-3
    EXPECT_EQ(FormatTag(s), 0x55);
    EXPECT_TRUE(IsAudioStream(s));

    // No source was recognised in this stream, so the substream number alone decides: 0xA0 is
    // enough for audio, 0x80 is not.
    MediaStream pcm;
    pcm.nSubstreamId = 0xA0;
    EXPECT_TRUE(IsAudioStream(pcm));
    pcm.nSubstreamId = 0x80;
    EXPECT_FALSE(IsAudioStream(pcm));
}

// For type 2 the first AVI rate wins, then the second if the first is 0. With type 1 the frame's
// own 192 counts again.
TEST(AudioBitrate, VbrTakesTheAviRate) {
    MediaStream s;
    s.Audio[kAudioMp3].BITRATE_TYPE = 2;
    s.Audio[kAudioMp3].nBitrate1 = 192;
    s.Audio[kAudioAvi].nBitrate1 = 128;
    EXPECT_EQ(AudioBitrate(s), 128);
    s.Audio[kAudioAvi].nBitrate1 = 0;
    s.Audio[kAudioAvi].nBitrate2 = 131;
    EXPECT_EQ(AudioBitrate(s), 131);
    s.Audio[kAudioMp3].BITRATE_TYPE = 1;
    EXPECT_EQ(AudioBitrate(s), 192);

    MediaStream aac;
    aac.Audio[kAudioAac].nBitrate1 = -1;
    EXPECT_EQ(AudioBitrate(aac), -1);
    MediaStream second;
    second.Audio[kAudioAvi].nBitrate2 = 64;
    EXPECT_EQ(AudioBitrate(second), 64);
}

// Writes one boundary more than there are frames, so the last frame has an end: 100 frames of 418
// bytes give boundaries from 0 to 41,800.
MediaStream FramedStream(int frames, uint32_t frameBytes, int periodUs) {
    MediaStream s;
    AudioSummary& mp3 = s.Audio[kAudioMp3];
    mp3.nSourceKind = kAudioMp3;
    mp3.nGoodSamples = frames;
    mp3.nFramePeriod = periodUs;
    for (int k = 0; k <= frames; ++k) mp3.SetFrameBound(static_cast<size_t>(k), static_cast<uint32_t>(k) * frameBytes);
    return s;
}

// Ten frames of 26,122 us are 261.22 ms, cut to 261; one byte more adds the eleventh frame and
// gives 287. Status 1 means the span starts inside the first frame, 2 that it reaches beyond the
// frames, and both go with a time of 0.
TEST(AudioSpanMs, MeasuresWholeFrames) {
    MediaStream s = FramedStream(100, 418, 26122);
    const struct {
        uint32_t from, to;
        int status;
        double ms;
    } cases[] = {
        {0, 418 * 10, 0, 261.0},         // ten frames
        {0, 418 * 10 + 1, 0, 287.0},     // the eleventh begun counts
        {100, 418 * 4, 1, 0.0},          // starts inside the first frame
        {418 * 101, 418 * 102, 2, 0.0},  // after the counted frames
        {0, 418 * 200, 2, 0.0},          // ends well past them
    };
    for (const auto& c : cases) {
        AudioSpan span = AudioSpanMs(s, c.from, c.to);
        EXPECT_EQ(span.status, c.status) << c.from << "-" << c.to;
        EXPECT_DOUBLE_EQ(span.ms, c.ms) << c.from << "-" << c.to;
    }
    EXPECT_EQ(AudioSpanMs(MediaStream{}, 0, 1000).status, 0);
}

TEST(AudioSpanMs, ManyFramesStayInsideTheBoundaryTable) {
    // More frames than the table records: the count goes on, the table stops.
    MediaStream s = FramedStream(20'000, 96, 24000);
    EXPECT_EQ(s.Audio[kAudioMp3].dwFrameBound.size(), kMaxFrameBounds);
    AudioSpan inside = AudioSpanMs(s, 0, 96 * 100);
    EXPECT_EQ(inside.status, 0);
    EXPECT_DOUBLE_EQ(inside.ms, 2400.0);
    // Frame 15,000 is among the 20,000 counted, but its boundary is not in the table, so the span
    // is refused like one past the end.
    EXPECT_EQ(AudioSpanMs(s, 96 * 15'000, 96 * 15'001).status, 2);
}

}  // namespace
}  // namespace zimra
