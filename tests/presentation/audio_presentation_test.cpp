/*
 * Puts a hand-filled MediaStream through PresentAudioInfo and PresentAudioCodec and checks the two
 * text boxes and the named fields they fill. Each table row picks a container, and its setup
 * function writes the audio summaries and stream ids that the presenters read. The container type
 * goes into the fixture state before the presenters run, because it decides which summary supplies
 * the tag and bit rate. Two further tests check that a stream number fills its own fields only and
 * that a second pass replaces the text of the first.
 */
#include "presentation/audio_presentation.h"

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

// An empty fields list means that only the two boxes are compared. An expected value of "" demands
// that the field is empty, so leaving a field out and listing it as "" are different checks.
struct AudioCase {
    const char* what;
    int container;
    std::function<void(MediaStream&)> setup;
    const char* info;   // the audio box
    const char* codec;  // the audio codec box
    std::vector<std::pair<const char*, const char*>> fields;
};

// MP3_VER and MP3_LAYER are codes, not the printed numbers: version 2 prints as MPEG-1 and layer 3
// as Layer 2, while layer code 4 prints as Layer 3. No stream id is set here, so the caller
// chooses one.
void Mp2Stereo(MediaStream& s) {
    AudioSummary& a = s.Audio[kAudioMp3];
    a.nSourceKind = kAudioMp3;
    a.Channels = 2;
    a.BITRATE_TYPE = 1;
    a.MP3_VER = 2;
    a.MP3_LAYER = 3;
    a.MPEG_STEREO_TYPE = "Stereo";
    a.nBitrate1 = 224;
    a.nSampleFreq = 48000;
}

// Also writes the stream and substream ids, so a case that wants other ids has to set them after
// this call.
void Ac3(MediaStream& s) {
    s.nStreamId = 0xBD;
    s.nSubstreamId = 0x80;
    s.nSubstreamKind = 1;
    AudioSummary& a = s.Audio[kAudioAc3];
    a.nSourceKind = kAudioAc3;
    a.Channels = 6;
    a.BITRATE_TYPE = 1;
    a.MPEG_STEREO_TYPE = "3/2";
    a.Usage = "Complete Main";
    a.nBitrate1 = 448;
    a.nSampleFreq = 48000;
}

const std::vector<AudioCase>& Cases() {
    // Static because a reference to the table is returned; it is built on the first call.
    static const std::vector<AudioCase> cases = {
        {"Layer II in a program stream",
         kContainerMpeg,
         [](MediaStream& s) {
             s.nStreamId = 0xC0;
             Mp2Stereo(s);
         },
         "0xc0:48000Hz CBR 224 kb/s total (2 chnls) , Stereo ",
         " MPEG-1 Layer 2",
         {{"AUDIO_MPEG_STREAM_ID", "0xc0"},
          {"AUDIO_MPEG_SUBSTREAM_ID", ""},
          {"AUDIO_SAMPLE_RATE", "48000"},
          {"AUDIO_BITRATE", "224"},
          {"AUDIO_BITRATE_TYPE", "CBR"},
          {"AUDIO_CHANNEL_COUNT", "2"},
          {"AUDIO_CODEC", " MPEG-1 Layer 2"},
          {"AUDIO_CODEC_STATUS", "n.a. (disabled in Zimra settings)"}}},
        {"mono MP3 with a LAME tag",
         kContainerMpeg,
         [](MediaStream& s) {
             AudioSummary& a = s.Audio[kAudioMp3];
             a.nSourceKind = kAudioMp3;
             // One channel drops both the word "total" and the plural: "64 kb/s (1 chnl)" against
             // "224 kb/s total (2 chnls)".
             a.Channels = 1;
             a.BITRATE_TYPE = 2;
             a.MP3_VER = 3;
             a.MP3_LAYER = 4;
             a.MPEG_STEREO_TYPE = "Mono";
             a.nBitrate1 = 64;
             a.nSampleFreq = 22050;
             // The tag is printed straight after the channel mode. Without a tag the line still
             // ends in the blank that would separate the two.
             std::strcpy(a.szVbrTag, "LAME3.99r");
         },
         "22050Hz VBR 64 kb/s (1 chnl) , Mono LAME3.99r",
         " MPEG-2 Layer 3",
         {{"AUDIO_MPEG_STREAM_ID", ""}, {"AUDIO_BITRATE_TYPE", "VBR"}, {"AUDIO_CHANNEL_COUNT", "1"}}},
        {"MPEG 2.5",
         kContainerMpeg,
         [](MediaStream& s) {
             Mp2Stereo(s);
             // Code 4 prints as "2.5" with the quotation marks, which are part of the expected
             // codec text.
             s.Audio[kAudioMp3].MP3_VER = 4;
             s.Audio[kAudioMp3].MP3_LAYER = 4;
         },
         "48000Hz CBR 224 kb/s total (2 chnls) , Stereo ",
         " MPEG \"2.5\" Layer 3",
         {}},
        {"VBR MP3 in AVI: the AVI rate is shown",
         kContainerAvi,
         [](MediaStream& s) {
             Mp2Stereo(s);
             s.Audio[kAudioMp3].BITRATE_TYPE = 2;
             s.Audio[kAudioMp3].MP3_LAYER = 4;
             // 160 here and 128 in the AVI summary: the expected 128 shows which of them supplies
             // the rate. VBR can only come from this summary, as the AVI one gets no rate type.
             s.Audio[kAudioMp3].nBitrate1 = 160;
             AudioSummary& avi = s.Audio[kAudioAvi];
             // Printed as four hex digits, 0x0055. This test loads no codec data file, so the tag
             // has no name to show and "(unknown)" follows it.
             avi.wFormatTag = 0x55;
             avi.Channels = 2;
             avi.nSampleFreq = 48000;
             avi.nBitrate1 = 128;
         },
         "48000Hz VBR 128 kb/s total (2 chnls) , Stereo ",
         "0x0055(unknown) MPEG-1 Layer 3",
         {{"AUDIO_BITRATE", "128"}, {"AUDIO_BITRATE_TYPE", "VBR"}}},
        {"AC-3 substream of a program stream",
         kContainerMpeg,
         Ac3,
         "0xbd[0x80]:48000Hz CBR 448 kb/s total (6 chnls) , 3/2 ",
         " AC3",
         {{"AUDIO_MPEG_STREAM_ID", "0xbd"}, {"AUDIO_MPEG_SUBSTREAM_ID", "0x80"}, {"AUDIO_CODEC", " AC3"}}},
        {"substream without a stream id",
         kContainerMpeg,
         [](MediaStream& s) {
             Ac3(s);
             // Has to come after Ac3, which sets 0xBD. With the id at zero the prefix shrinks from
             // "0xbd[0x80]:" to "[0x80]:" and the stream id field is empty.
             s.nStreamId = 0;
         },
         "[0x80]:48000Hz CBR 448 kb/s total (6 chnls) , 3/2 ",
         " AC3",
         {{"AUDIO_MPEG_STREAM_ID", ""}}},
        {"MP3 and AC-3 both recognised: MP3 is the primary source",
         kContainerMpeg,
         [](MediaStream& s) {
             Ac3(s);
             // Each helper fills its own Audio slot, so both summaries are present at once. The
             // ids left by Ac3 are then overwritten, and a substream id of zero removes the
             // bracketed part of the prefix.
             Mp2Stereo(s);
             s.nStreamId = 0xC0;
             s.nSubstreamId = 0;
         },
         "0xc0:48000Hz CBR 224 kb/s total (2 chnls) , Stereo ",
         " MPEG-1 Layer 2",
         {}},
        {"DVD linear PCM",
         kContainerMpeg,
         [](MediaStream& s) {
             s.nStreamId = 0xBD;
             s.nSubstreamId = 0xA0;
             // No Audio slot is filled, so the text rests on the substream values alone. The bit
             // rate and channel count fields are expected to be empty here, whereas they read "0"
             // in the row where nothing is recognised.
             s.nSubstreamKind = 3;
         },
         "0xbd[0xa0]: PCM Audio(no details avail)",
         " DVD_LPCM_AUDIO",
         {{"AUDIO_MPEG_STREAM_ID", "0xbd"},
          {"AUDIO_MPEG_SUBSTREAM_ID", "0xa0"},
          {"AUDIO_SAMPLE_RATE", ""},
          {"AUDIO_BITRATE", ""},
          {"AUDIO_BITRATE_TYPE", ""},
          {"AUDIO_CHANNEL_COUNT", ""},
          {"AUDIO_CODEC", " DVD_LPCM_AUDIO"}}},
        {"ADTS AAC",
         kContainerAacAdts,
         [](MediaStream& s) {
             AudioSummary& a = s.Audio[kAudioAac];
             a.nSourceKind = kAudioAac;
             a.Channels = 2;
             // AAC shares this field with MPEG audio: 5 prints as MPEG-4 and 3 as MPEG-2.
             // BITRATE_TYPE is not set, which leaves two blanks between the sample rate and the
             // bit rate.
             a.MP3_VER = 5;
             a.Profile = "LC Profile";
             a.nBitrate1 = 128;
             a.nSampleFreq = 44100;
         },
         "44100Hz  128 kb/s total (2 chnls) ",
         " MPEG-4 LC Profile",
         {{"AUDIO_SAMPLE_RATE", "44100"}, {"AUDIO_BITRATE_TYPE", ""}, {"AUDIO_CODEC", " MPEG-4 LC Profile"}}},
        {"MPEG-2 AAC in a program stream",
         kContainerMpeg,
         [](MediaStream& s) {
             s.nStreamId = 0xC0;
             AudioSummary& a = s.Audio[kAudioAac];
             a.nSourceKind = kAudioAac;
             a.Channels = 6;
             a.MP3_VER = 3;
             a.Profile = "Main Profile";
             a.nBitrate1 = 384;
             a.nSampleFreq = 48000;
         },
         "0xc0:48000Hz  384 kb/s total (6 chnls) ",
         " MPEG-2 Main Profile",
         {}},
        {"DTS",
         kContainerDts,
         [](MediaStream& s) {
             AudioSummary& a = s.Audio[kAudioDts];
             a.nSourceKind = kAudioDts;
             a.Channels = 6;
             a.MPEG_STEREO_TYPE = "3/2+LFE";
             a.nBitrate1 = 1536;
             a.nSampleFreq = 48000;
         },
         "48000Hz  1536 kb/s total (6 chnls) , 3/2+LFE ",
         " DTS",
         {}},
        {"PCM WAVE",
         kContainerWave,
         [](MediaStream& s) {
             AudioSummary& w = s.Audio[kAudioWav];
             w.nSourceKind = kAudioWav;
             // Tag 1 is PCM, which makes the status "No Codec Required". The codec text ends in
             // WAV or AVI according to the summary the tag came from.
             w.wFormatTag = 1;
             w.Channels = 2;
             w.nSampleFreq = 44100;
             w.nBitrate1 = 1411;
         },
         "44100Hz  1411 kb/s total (2 chnls) ",
         "PCM Audio WAV",
         {{"AUDIO_CODEC", "PCM Audio WAV"}, {"AUDIO_CODEC_STATUS", "No Codec Required"}}},
        {"PCM in AVI",
         kContainerAvi,
         [](MediaStream& s) {
             AudioSummary& a = s.Audio[kAudioAvi];
             a.nSourceKind = kAudioAvi;
             a.wFormatTag = 1;
             a.Channels = 1;
             a.nSampleFreq = 8000;
             a.nBitrate1 = 128;
         },
         "8000Hz  128 kb/s (1 chnl) ",
         "PCM Audio AVI",
         {{"AUDIO_CODEC_STATUS", "No Codec Required"}}},
        {"nothing recognised",
         kContainerMpeg,
         [](MediaStream&) {},
         " ",
         "",
         {{"AUDIO_SAMPLE_RATE", ""},
          {"AUDIO_BITRATE", "0"},
          {"AUDIO_CHANNEL_COUNT", "0"},
          {"AUDIO_BITRATE_TYPE", ""},
          {"AUDIO_CODEC", ""}}},
        {"unknown format tag in AVI",
         kContainerAvi,
         [](MediaStream& s) {
             // nSourceKind is not set, yet the tag and bit rate of the AVI summary are still
             // shown. Sample rate and channels were not filled in, so they are left out of the
             // line.
             s.Audio[kAudioAvi].wFormatTag = 0x2000;
             s.Audio[kAudioAvi].nBitrate1 = 192;
         },
         " 192 kb/s ",
         "0x2000(unknown)",
         {{"AUDIO_BITRATE", "192"}}},
    };
    return cases;
}

TEST(PresentAudio, LinesAndFields) {
    for (const AudioCase& c : Cases()) {
        PresentationFixture f;
        f.state.container.nContainerType = c.container;
        MediaStream& s = f.AddAudio();
        c.setup(s);
        PresentationContext ctx = f.Context();
        PresentAudioInfo(ctx, s, 0);
        PresentAudioCodec(ctx, s, 0);
        EXPECT_EQ(f.BoxText(Box::Audio), c.info) << c.what;
        EXPECT_EQ(f.BoxText(Box::AudioCodec), c.codec) << c.what;
        for (const auto& [name, value] : c.fields) EXPECT_EQ(f.Field(name), value) << c.what << ", " << name;
    }
}

// Presenting stream k fills the fields of stream number k and no other.
TEST(PresentAudio, StreamNumberSelectsTheFields) {
    // AUDIO_MPEG_SUBSTREAM_ID is not in the list: this stream has no substream, so the field would
    // be empty for its own number too.
    const char* names[] = {"AUDIO_MPEG_STREAM_ID", "AUDIO_SAMPLE_RATE", "AUDIO_BITRATE",     "AUDIO_BITRATE_TYPE",
                           "AUDIO_CHANNEL_COUNT",  "AUDIO_CODEC",       "AUDIO_CODEC_STATUS"};
    for (int k = 0; k < 4; ++k) {
        // A new fixture for each k, so fields filled for an earlier stream number cannot be
        // mistaken for writes made in this round.
        PresentationFixture f;
        f.state.container.nContainerType = kContainerMpeg;
        MediaStream& s = f.AddAudio();
        s.nStreamId = 0xC0;
        Mp2Stereo(s);
        PresentationContext ctx = f.Context();
        PresentAudioInfo(ctx, s, k);
        PresentAudioCodec(ctx, s, k);
        for (const char* name : names) {
            for (int other = 0; other < 4; ++other) {
                std::string value = f.Field(name, other);
                if (other == k) EXPECT_FALSE(value.empty()) << name << " of stream " << k;
                else EXPECT_EQ(value, "") << name << " of stream " << other << " after presenting " << k;
            }
        }
        EXPECT_EQ(f.Field("AUDIO_CODEC", k), " MPEG-1 Layer 2");
    }
}

TEST(PresentAudio, PresentingAgainGivesTheSameResult) {
    PresentationFixture f;
    f.state.container.nContainerType = kContainerMpeg;
    MediaStream& s = f.AddAudio();
    Ac3(s);
    PresentationContext ctx = f.Context();
    PresentAudioInfo(ctx, s, 1);
    PresentAudioCodec(ctx, s, 1);
    // Copied before the second pass, which writes the same boxes again. A presenter that appended
    // to a box instead of replacing its text would fail the comparisons below.
    std::string info = f.BoxText(Box::Audio), codec = f.BoxText(Box::AudioCodec);
    PresentAudioInfo(ctx, s, 1);
    PresentAudioCodec(ctx, s, 1);
    EXPECT_EQ(f.BoxText(Box::Audio), info);
    EXPECT_EQ(f.BoxText(Box::AudioCodec), codec);
    EXPECT_EQ(f.Field("AUDIO_CODEC", 1), " AC3");
}

}  // namespace
}  // namespace zimra
