// The source and stream types a file's chains start from.
#include "rendertest/chain_types.h"

#include <cstring>
#include <gtest/gtest.h>

#include "chain_lab.h"
#include "parsers/container/signatures.h"
#include "presentation/codec_status.h"
#include "presentation/presentation_state.h"

namespace zimra {
namespace {

using namespace test;

// The expected sources all have the major type Stream, so a case names just the subtype.
MediaTypePair Source(const Guid& subtype) { return {kStream, subtype}; }

TEST(ChainTypes, VideoByContainerAndMpegKind) {
    // Source and stream are expected separately: a kind without a source type still has its stream
    // type, and MPEG-4 in a program stream has a source but an empty stream type.
    const struct {
        const char* what;
        int container, mpegType, mpegVersion, status;
        // Room for four characters and the terminator. A shorter text such as "" is filled up with
        // zeros, so the copy of four bytes below stays within the array.
        char fourcc[5];
        std::optional<MediaTypePair> source;
        MediaTypePair stream;
    } cases[] = {
        {"AVI, the compression code in upper case", kContainerAvi, 0, 0, 0, "xvid", Source(media::kSubtypeAvi),
         VideoOf("XVID")},
        {"AVI, digits stay", kContainerAvi, 0, 0, kCodecStatusInstalled, "dx50", Source(media::kSubtypeAvi),
         VideoOf("DX50")},
        {"AVI needing no codec",
         kContainerAvi,
         0,
         0,
         kCodecStatusNotRequired,
         "\0\0\0\0",
         Source(media::kSubtypeAvi),
         {kVideo, media::kSubtypeRgb8}},
        {"elementary MPEG-1",
         kContainerMpeg,
         1,
         2,
         0,
         "",
         Source(media::kSubtypeMpeg1Video),
         {kVideo, media::kSubtypeMpeg1Payload}},
        {"elementary MPEG-2",
         kContainerMpeg,
         1,
         3,
         0,
         "",
         Source(media::kSubtypeMpeg2Video),
         {kVideo, media::kSubtypeMpeg2Video}},
        {"MPEG-1 system stream",
         kContainerMpeg,
         3,
         2,
         0,
         "",
         Source(media::kSubtypeMpeg1System),
         {kVideo, media::kSubtypeMpeg1Payload}},
        {"MPEG-2 program stream",
         kContainerMpeg,
         4,
         3,
         0,
         "",
         Source(media::kSubtypeMpeg2Program),
         {kVideo, media::kSubtypeMpeg2Video}},
        {"MPEG-4 inside a program stream", kContainerMpeg, 4, 0, 0, "mp4v", Source(media::kSubtypeMpeg2Program), {}},
        {"an MPEG kind without a source type",
         kContainerMpeg,
         2,
         2,
         0,
         "",
         std::nullopt,
         {kVideo, media::kSubtypeMpeg1Payload}},
    };
    for (const auto& c : cases) {
        // A new state for each case, so that no field set by an earlier one is left over.
        PresentationState state;
        state.container.nContainerType = c.container;
        state.container.nMpegType = c.mpegType;
        state.nVideoCodecStatus = c.status;
        // The cases pair version 2 with the MPEG-1 payload and 3 with MPEG-2 video. The AVI cases
        // write a 0 here, and their result comes from the compression code or the codec status.
        state.video->summary[kVideoMpeg].nMpegVer = c.mpegVersion;
        // The code goes into the entry that belongs to the container, the main AVI one or the MPEG
        // one. It is copied as four bare bytes, without a terminator.
        std::memcpy(state.video->summary[c.container == kContainerAvi ? kVideoAviMain : kVideoMpeg].fourCC, c.fourcc,
                    4);
        ChainTypes t = VideoChainTypes(state);
        EXPECT_EQ(t.source, c.source) << c.what;
        EXPECT_EQ(t.stream, c.stream) << c.what;
    }
}

TEST(ChainTypes, AudioByContainerAndWhatTheScannersRecognised) {
    // What the scanners are made to have found. The switch below turns each value into the fields
    // of the stream that say so.
    enum Found { kNone, kMp3, kAc3, kDts, kAac, kLpcm };
    const struct {
        const char* what;
        int container, mpegType;
        // Each tag goes into the entry of its own container. The WAVE cases leave the AVI tag at 0
        // and the AVI cases the WAVE tag, so reading the wrong entry would show.
        uint16_t aviTag, waveTag;
        Found found;
        int version, layer;
        std::optional<MediaTypePair> source;
        MediaTypePair stream;
    } cases[] = {
        {"AVI MP3", kContainerAvi, 0, 0x55, 0, kMp3, 2, 4, Source(media::kSubtypeAvi), AudioTag(0x55)},
        {"AVI MPEG Layer II", kContainerAvi, 0, 0x50, 0, kMp3, 2, 3, Source(media::kSubtypeAvi), AudioTag(0x50)},
        {"AVI AC-3 as a PES type",
         kContainerAvi,
         0,
         0x2000,
         0,
         kAc3,
         0,
         0,
         Source(media::kSubtypeAvi),
         {media::kMajorMpeg2Pes, media::kSubtypeDolbyAc3}},
        {"AVI ADPCM", kContainerAvi, 0, 0x0002, 0, kNone, 0, 0, Source(media::kSubtypeAvi), AudioTag(0x0002)},
        {"WAVE by its format tag", kContainerWave, 0, 0, 0x0002, kNone, 0, 0, Source(media::kSubtypeWave),
         AudioTag(0x0002)},
        {"WAVE holding MP3", kContainerWave, 0, 0, 0x55, kMp3, 2, 4, Source(media::kSubtypeWave), AudioTag(0x55)},
        {"elementary MP3", kContainerMpeg, 2, 0, 0, kMp3, 2, 4, Source(media::kSubtypeMpeg1Audio), AudioTag(0x55)},
        {"elementary Layer II is no MP3", kContainerMpeg, 2, 0, 0, kMp3, 3, 3, Source(media::kSubtypeMpeg1Audio),
         AudioTag(0x50)},
        {"Layer I", kContainerMpeg, 2, 0, 0, kMp3, 4, 2, Source(media::kSubtypeMpeg1Audio), AudioTag(0x50)},
        {"MPEG audio of no known version keeps the first guess", kContainerMpeg, 2, 0, 0, kMp3, 1, 3,
         Source(media::kSubtypeMpeg1Audio), AudioTag(0x55)},
        {"elementary AC-3",
         kContainerAc3,
         2,
         0,
         0,
         kAc3,
         0,
         0,
         Source(media::kSubtypeMpeg1Audio),
         {kAudio, media::kSubtypeDolbyAc3}},
        {"elementary DTS",
         kContainerDts,
         2,
         0,
         0,
         kDts,
         0,
         0,
         Source(media::kSubtypeMpeg1Audio),
         {kAudio, media::kSubtypeDts}},
        {"elementary AAC", kContainerAacAdts, 2, 0, 0, kAac, 0, 0, Source(media::kSubtypeMpeg1Audio), AudioTag(0xFF)},
        {"VCD Layer II", kContainerMpeg, 3, 0, 0, kMp3, 2, 3, Source(media::kSubtypeMpeg1System), AudioTag(0x50)},
        {"DVD AC-3",
         kContainerMpeg,
         4,
         0,
         0,
         kAc3,
         0,
         0,
         Source(media::kSubtypeMpeg2Program),
         {kAudio, media::kSubtypeDolbyAc3}},
        {"DVD linear PCM",
         kContainerMpeg,
         4,
         0,
         0,
         kLpcm,
         0,
         0,
         Source(media::kSubtypeMpeg2Program),
         {kAudio, media::kSubtypeDvdLpcm}},
        {"nothing recognised in a multiplex",
         kContainerMpeg,
         4,
         0,
         0,
         kNone,
         0,
         0,
         Source(media::kSubtypeMpeg2Program),
         {}},
        {"a container without a source type", kContainerMpegTs, 0, 0, 0, kMp3, 2, 4, std::nullopt, AudioTag(0x55)},
    };
    for (const auto& c : cases) {
        PresentationState state;
        state.container.nContainerType = c.container;
        state.container.nMpegType = c.mpegType;
        MediaStream s;
        s.Audio[kAudioAvi].wFormatTag = c.aviTag;
        s.Audio[kAudioWav].wFormatTag = c.waveTag;
        switch (c.found) {
        case kMp3:
            // An entry counts as recognised when its kind equals its own index. The version and
            // layer next to it describe the MPEG audio that was found.
            s.Audio[kAudioMp3].nSourceKind = kAudioMp3;
            s.Audio[kAudioMp3].MP3_VER = c.version;
            s.Audio[kAudioMp3].MP3_LAYER = c.layer;
            break;
        // The same mark gives different types by container: in an AVI with tag 0x2000 AC-3 has the
        // PES major type, elsewhere the audio one.
        case kAc3: s.Audio[kAudioAc3].nSourceKind = kAudioAc3; break;
        case kDts: s.Audio[kAudioDts].nSourceKind = kAudioDts; break;
        case kAac: s.Audio[kAudioAac].nSourceKind = kAudioAac; break;
        // Linear PCM is told by the substream id alone; no audio entry is marked for it.
        case kLpcm: s.nSubstreamId = 0xA1; break;
        // With nothing marked, AVI and WAVE still have their format tag to go by, such as 0x0002.
        // A program stream has none, so its stream type stays empty.
        case kNone: break;
        }
        ChainTypes t = AudioChainTypes(state, s);
        EXPECT_EQ(t.source, c.source) << c.what;
        EXPECT_EQ(t.stream, c.stream) << c.what;
    }
}

}  // namespace
}  // namespace zimra
