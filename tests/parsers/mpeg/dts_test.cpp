/*
 * Feeds synthetic DTS core frames to the scanners and compares the audio record or header they
 * fill. ScanDts accepts a header only at offset 0, while ScanDtsSubstream also looks further on
 * and then wants the following frame as proof. In the tests that check a refused buffer's record,
 * it must still be all zero, so a scanner may not leave half-read fields behind. The table tests
 * walk a whole code range, so a shifted table entry shows up with its code in the failure message.
 */
#include "parsers/mpeg/dts.h"

#include <gtest/gtest.h>

#include "parsers/mpeg/audio_scanners.h"
#include "support/audio_frames.h"

namespace zimra {
namespace {

using test::ByteVec;
using test::DtsFrameParams;

Bytes View(const ByteVec& v) { return Bytes(v.data(), v.size()); }

TEST(ScanDts, FiveChannels48kHz) {
    // The default parameters stand for amode 9, sfreq 13 and rate 24; the tables in the tests
    // below turn these into five channels, 48000 Hz and 1536 kb/s.
    ByteVec data = test::Repeated(test::DtsFrame(DtsFrameParams{}), 3);
    AudioSummary r;
    ASSERT_TRUE(ScanDts(View(data), r));
    EXPECT_EQ(r.nSourceKind, kAudioDts);
    EXPECT_EQ(r.MPEG_STEREO_TYPE, "C + L + R + SL + SR");
    EXPECT_EQ(r.Channels, 5);
    EXPECT_EQ(r.nSampleFreq, 48000);
    EXPECT_EQ(r.nBitrate1, 1536);
    // One header read: no frame counts, no frame period.
    EXPECT_EQ(r.nGoodSamples, 0);
    EXPECT_EQ(r.nFramePeriod, 0);
    EXPECT_TRUE(r.dwFrameBound.empty());
}

TEST(ScanDts, EveryChannelArrangement) {
    const struct {
        const char* text;
        int channels;
    } modes[] = {
        {"monophonic", 1},
        {"dual mono", 2},
        {"stereo", 2},
        {"(L+R), (L-R)", 2},
        {"LT + RT", 2},
        {"C + L + R", 3},
        {"L + R + S", 3},
        {"C + L + R + S", 4},
        {"L + R + SL + SR", 4},
        {"C + L + R + SL + SR", 5},
        {"CL + CR + L + R + SL + SR", 6},
        {"C + L + R + LR + RR + OV", 6},
        {"CF + CR + LF + RF + LR + RR", 6},
        {"CL + C + CR + L + R + SL + SR", 7},
        {"CL + CR + L + R + SL1 + SL2 + SR1 + SR2", 8},
        {"CL + C + CR + L + R + SL + S + SR", 8},
    };
    // The arrangement is a six-bit field, so all 64 values are tried. Only the first 16 have a row
    // in modes; the branch below keeps larger values from indexing past the table, and for those
    // the scan still succeeds but reports 0 channels.
    for (int amode = 0; amode < 64; ++amode) {
        DtsFrameParams params;
        params.amode = amode;
        ByteVec data = test::DtsFrame(params);
        AudioSummary r;
        ASSERT_TRUE(ScanDts(View(data), r)) << amode;
        if (amode < 16) {
            EXPECT_EQ(r.MPEG_STEREO_TYPE, modes[amode].text) << amode;
            EXPECT_EQ(r.Channels, modes[amode].channels) << amode;
        } else {
            EXPECT_EQ(r.MPEG_STEREO_TYPE, "user defined") << amode;
            EXPECT_EQ(r.Channels, 0) << amode;
        }
    }
}

TEST(ScanDts, EverySamplingCode) {
    const int rates[16] = {0, 8000, 16000, 32000, 0, 0, 11025, 22050, 44100, 0, 0, 12000, 24000, 48000, 0, 0};
    // Codes without a rate, such as 0 or 4, do not make ScanDts fail: it returns true with a
    // frequency of 0. ScanDtsSubstream is stricter away from the start, where sampling code 0 is
    // refused.
    for (int sfreq = 0; sfreq < 16; ++sfreq) {
        DtsFrameParams params;
        params.sfreq = sfreq;
        ByteVec data = test::DtsFrame(params);
        AudioSummary r;
        ASSERT_TRUE(ScanDts(View(data), r));
        EXPECT_EQ(r.nSampleFreq, rates[sfreq]) << sfreq;
    }
}

TEST(ScanDts, EveryRateCode) {
    const int kbps[32] = {32,  56,   64,   96,   112,  128,  192,  224,  256,  320,  384,  448,  512,  576, 640, 768,
                          960, 1024, 1152, 1280, 1344, 1408, 1411, 1472, 1536, 1920, 2048, 3072, 3840, 0,   0,   0};
    // Codes 29 to 31 have no fixed rate and must give 0 with the scan still succeeding. Codes 21
    // and 22 (1408 and 1411) lie close together, so the comparison has to be exact.
    for (int rate = 0; rate < 32; ++rate) {
        DtsFrameParams params;
        params.rate = rate;
        ByteVec data = test::DtsFrame(params);
        AudioSummary r;
        ASSERT_TRUE(ScanDts(View(data), r));
        EXPECT_EQ(r.nBitrate1, kbps[rate]) << rate;
    }
}

TEST(ScanDts, HeaderMustBeWhole) {
    ByteVec frame = test::DtsFrame(DtsFrameParams{});
    // Each length from 0 to one byte short of the header must fail, the empty buffer included;
    // exactly kDtsHeaderBytes is then enough, although the frame's payload is absent.
    for (size_t n = 0; n < kDtsHeaderBytes; ++n) {
        AudioSummary r;
        EXPECT_FALSE(ScanDts(Bytes(frame.data(), n), r)) << n;
        EXPECT_TRUE(test::IsZeroRecord(r));
    }
    AudioSummary r;
    EXPECT_TRUE(ScanDts(Bytes(frame.data(), kDtsHeaderBytes), r));
}

TEST(ScanDts, file_reads_its_header_at_the_start_only) {
    // A DTS file starts with a core frame; sync words further on (DTS frames
    // inside another container's data) do not make the data a DTS file.
    for (size_t lead : {1u, 33u, 700u}) {
        ByteVec data(lead, 0x00);
        test::AppendRepeated(data, test::DtsFrame(DtsFrameParams{}), 3);
        AudioSummary r;
        EXPECT_FALSE(ScanDts(View(data), r)) << lead;
        EXPECT_TRUE(test::IsZeroRecord(r)) << lead;
    }
}

TEST(ScanDtsSubstream, frame_at_the_start_is_taken_alone) {
    ByteVec data = test::DtsFrame(DtsFrameParams{});
    AudioSummary r;
    ASSERT_TRUE(ScanDtsSubstream(View(data), r));
    EXPECT_EQ(r.nSourceKind, kAudioDts);
    EXPECT_EQ(r.Channels, 5);
}

TEST(ScanDtsSubstream, substream_starting_inside_a_frame) {
    // The first packet of a DVD substream may begin with the tail of a frame.
    ByteVec data(700, 0x00);
    // Two frames are needed here: the first is found at offset 700, and the second, right behind
    // it, confirms the size that the first one declares.
    test::AppendRepeated(data, test::DtsFrame(DtsFrameParams{}), 2);
    AudioSummary r;
    ASSERT_TRUE(ScanDtsSubstream(View(data), r));
    EXPECT_EQ(r.Channels, 5);
    EXPECT_EQ(r.nSampleFreq, 48000);
}

TEST(ScanDtsSubstream, SyncAwayFromTheStartNeedsTheNextFrame) {
    const struct {
        const char* name;
        DtsFrameParams params;
        int frames;
        bool recognised;
    } cases[] = {
        {"confirmed", DtsFrameParams{}, 2, true},
        {"lone_frame", DtsFrameParams{}, 1, false},
        {"frame_too_short", {9, 13, 24, 50, 15, 1}, 3, false},
        {"too_few_blocks", {9, 13, 24, 2047, 3, 1}, 3, false},
        {"invalid_sampling_code", {9, 0, 24, 2047, 15, 1}, 3, false},
    };
    for (const auto& c : cases) {
        // The 33 zero bytes move the first sync word off offset 0, which is what brings the
        // stricter checks into play. A lone default frame passes at offset 0 in the test above but
        // fails here. The three malformed cases repeat their frame three times, so they are
        // refused for their header values and not for want of a next frame.
        ByteVec data(33, 0x00);
        test::AppendRepeated(data, test::DtsFrame(c.params), c.frames);
        AudioSummary r;
        EXPECT_EQ(ScanDtsSubstream(View(data), r), c.recognised) << c.name;
        if (!c.recognised) {
            EXPECT_TRUE(test::IsZeroRecord(r)) << c.name;
        }
    }
}

TEST(ReadDtsCoreHeader, FrameSizeAndBlocks) {
    DtsFrameParams params;
    // Both fields are stored as one less than their meaning: 1005 gives 1006 bytes and 7 gives 8
    // blocks.
    params.fsize = 1005;
    params.nblks = 7;
    ByteVec frame = test::DtsFrame(params);
    DtsCoreHeader h;
    ASSERT_TRUE(ReadDtsCoreHeader(View(frame), 0, h));
    EXPECT_EQ(h.frameBytes, 1006);
    EXPECT_EQ(h.blocks, 8);
    EXPECT_EQ(h.amode, 9);
    // One byte further on there is no sync word, so the read at that offset must fail.
    EXPECT_FALSE(ReadDtsCoreHeader(View(frame), 1, h));
}

}  // namespace
}  // namespace zimra
