/*
 * Checks Ac3FrameSize on its own first, then ScanAc3 on whole streams built in memory. The size
 * tests matter to the rest, because the expected frame boundaries are multiples or sums of those
 * sizes. A stream test builds one frame from an Ac3FrameParams, repeats or damages it, scans the
 * bytes through View and reads the AudioSummary. Where a scan must succeed before its fields mean
 * anything, ASSERT_TRUE stops the test. Rejected input is mostly also checked to leave a zero
 * record.
 */
#include "parsers/mpeg/ac3.h"

#include <cmath>
#include <gtest/gtest.h>

#include "parsers/mpeg/audio_scanners.h"
#include "support/audio_frames.h"

namespace zimra {
namespace {

using test::Ac3FrameParams;
using test::ByteVec;

// The result only points into the vector, so the vector must outlive it and must not be resized
// while the scan reads it.
Bytes View(const ByteVec& v) { return Bytes(v.data(), v.size()); }

TEST(Ac3FrameSize, EveryByteValue) {
    const int rates[] = {48000, 44100, 32000, 0};
    for (int byte4 = 0; byte4 < 256; ++byte4) {
        // The top two bits pick the sample rate and the low six the size code: 0x5E gives fscod 1
        // and code 30, which is 44100 Hz.
        int fscod = byte4 >> 6, code = byte4 & 0x3F;
        Ac3SyncFrame f = Ac3FrameSize(static_cast<uint8_t>(byte4));
        SCOPED_TRACE(testing::Message() << "fscod " << fscod << " frmsizecod " << code);
        EXPECT_EQ(f.nSampleFreq, rates[fscod]);
        EXPECT_EQ(f.nBytes, test::Ac3FrameBytes(fscod, code));
        // A bit rate is compared only where a frame size exists; the reserved combinations are
        // held to a size of 0 below.
        if (f.nBytes > 0) {
            EXPECT_EQ(f.nBitrate, test::Ac3BitrateKbps(code));
        }
        // Stated without the support helper, so a mistake shared by the helper and Ac3FrameSize
        // would still show here.
        if (fscod == 3 || code >= 38) {
            EXPECT_EQ(f.nBytes, 0);
        }
    }
}

// Literal sizes, independent of the helper's arithmetic. A frame holds 1536 samples, so at 48000
// Hz it lasts 32 ms, and 448 kb/s gives 448000 * 0.032 / 8 = 1792 bytes.
TEST(Ac3FrameSize, KnownSizes) {
    const struct {
        int fscod, code, bytes, kbps;
    } cases[] = {
        {0, 0, 128, 32}, {0, 30, 1792, 448}, {1, 16, 556, 128},  {1, 17, 558, 128},
        {1, 0, 138, 32}, {1, 37, 2788, 640}, {2, 37, 3840, 640}, {2, 8, 384, 64},
    };
    for (const auto& c : cases) {
        // Rebuilds the header byte from its two fields: fscod 1 with code 17 becomes 0x51.
        Ac3SyncFrame f = Ac3FrameSize(static_cast<uint8_t>(c.fscod << 6 | c.code));
        EXPECT_EQ(f.nBytes, c.bytes) << c.fscod << "/" << c.code;
        EXPECT_EQ(f.nBitrate, c.kbps) << c.fscod << "/" << c.code;
    }
}

TEST(ScanAc3, Dvd51Substream) {
    ByteVec data = test::Repeated(test::Ac3Frame(Ac3FrameParams{}), 12);
    AudioSummary r;
    ASSERT_TRUE(ScanAc3(View(data), r));
    EXPECT_EQ(r.nSourceKind, kAudioAc3);
    EXPECT_EQ(r.MPEG_STEREO_TYPE, "L, C, R, SL, SR");
    EXPECT_EQ(r.Channels, 5);
    EXPECT_EQ(r.Usage, "CM");
    EXPECT_EQ(r.BITRATE_TYPE, 1);
    EXPECT_EQ(r.nBitrate1, 448);
    EXPECT_EQ(r.nSampleFreq, 48000);
    // Microseconds: 1536 samples / 48000 Hz = 32000.
    EXPECT_EQ(r.nFramePeriod, 32000);
    EXPECT_EQ(r.nGoodSamples, 12);
    EXPECT_EQ(r.nBadSamples, 0);
    // Twelve frames need thirteen bounds, since the end of the last frame is stored too: bound 12
    // is 21504, the length of the data.
    ASSERT_EQ(r.dwFrameBound.size(), 13u);
    for (size_t k = 0; k <= 12; ++k) EXPECT_EQ(r.FrameBound(k), 1792 * k);
}

TEST(ScanAc3, At44kHzTheOddCodesAddAWord) {
    ByteVec data;
    // Codes 16 and 17 alternate. Both mean 128 kb/s, but their frames are 556 and 558 bytes, so a
    // scanner that reused the first frame's size would miss the third sync.
    for (int i = 0; i < 10; ++i) test::Append(data, test::Ac3Frame({1, 16 + i % 2, 8, 0, 2, 0}));
    AudioSummary r;
    ASSERT_TRUE(ScanAc3(View(data), r));
    EXPECT_EQ(r.nSampleFreq, 44100);
    EXPECT_EQ(r.nBitrate1, 128);
    // 1536 / 44100 s is 34829.9 microseconds; the fraction is dropped, not rounded.
    EXPECT_EQ(r.nFramePeriod, 34829);
    EXPECT_EQ(r.FrameBound(1), 556u);
    EXPECT_EQ(r.FrameBound(2), 556u + 558);
    EXPECT_EQ(r.FrameBound(10), 5 * (556u + 558));
}

TEST(ScanAc3, EveryBsid) {
    // A/52 decoders read the versions up to 8 (6 is the annex D syntax);
    // 9 and up are other formats (E-AC-3 from 11 on).
    for (int bsid = 0; bsid < 32; ++bsid) {
        // Built afresh for each value, so bsid is the one field that differs from the defaults.
        Ac3FrameParams params;
        params.bsid = bsid;
        ByteVec data = test::Repeated(test::Ac3Frame(params), 10);
        AudioSummary r;
        EXPECT_EQ(ScanAc3(View(data), r), bsid <= 8) << bsid;
        if (bsid > 8) {
            EXPECT_TRUE(test::IsZeroRecord(r)) << bsid;
        }
    }
}

TEST(ScanAc3, EveryAudioCodingMode) {
    // Indexed by acmod, so the order of the rows is part of the test.
    const struct {
        const char* text;
        int channels;
    } modes[] = {
        {"dual mono", 2}, {"monophonic", 1}, {"stereo", 2},       {"L, C, R", 3},
        {"L, R, S", 3},   {"L, C, R, S", 4}, {"L, R, SL, SR", 4}, {"L, C, R, SL, SR", 5},
    };
    for (int acmod = 0; acmod < 8; ++acmod)
        for (int lfeon = 0; lfeon < 2; ++lfeon) {
            Ac3FrameParams params;
            params.acmod = acmod;
            params.lfeon = lfeon;
            ByteVec data = test::Repeated(test::Ac3Frame(params), 6);
            AudioSummary r;
            ASSERT_TRUE(ScanAc3(View(data), r)) << acmod;
            EXPECT_EQ(r.MPEG_STEREO_TYPE, modes[acmod].text) << acmod;
            EXPECT_EQ(r.Channels, modes[acmod].channels) << acmod;  // the LFE channel is not counted
        }
}

TEST(ScanAc3, EveryServiceType) {
    // Indexed by bsmod.
    const char* services[] = {"CM", "ME", "VI", "HI", "D", "C", "E", "VO"};
    for (int bsmod = 0; bsmod < 8; ++bsmod) {
        Ac3FrameParams params;
        params.bsmod = bsmod;
        ByteVec data = test::Repeated(test::Ac3Frame(params), 6);
        AudioSummary r;
        ASSERT_TRUE(ScanAc3(View(data), r));
        EXPECT_EQ(r.Usage, services[bsmod]);
    }
}

TEST(ScanAc3, ReservedSizeCodesHaveNoFrame) {
    // A reserved sample rate with a valid size code, then the first and the last size codes past
    // 37.
    for (Ac3FrameParams params : {Ac3FrameParams{3, 30}, Ac3FrameParams{0, 38}, Ac3FrameParams{0, 63}}) {
        ByteVec frame = test::Ac3Frame(params);
        // These codes give no frame length, so the padding sets the spacing: a header every 1792
        // bytes, as in a default stream. The rejection must then come from the codes, not from
        // uneven spacing.
        frame.resize(1792, 0);
        ByteVec data = test::Repeated(frame, 10);
        AudioSummary r;
        EXPECT_FALSE(ScanAc3(View(data), r)) << params.fscod << "/" << params.frmsizecod;
        EXPECT_TRUE(test::IsZeroRecord(r));
    }
}

TEST(ScanAc3, FiveFramesAreTheLeast) {
    ByteVec frame = test::Ac3Frame(Ac3FrameParams{});
    AudioSummary r;
    ByteVec four = test::Repeated(frame, 4);
    EXPECT_FALSE(ScanAc3(View(four), r));
    ByteVec five = test::Repeated(frame, 5);
    EXPECT_TRUE(ScanAc3(View(five), r));
}

TEST(ScanAc3, sync_right_after_a_lone_0b_is_found) {
    // The stream starts 0B 0B 77. A search that skips two bytes after the failed match at offset 0
    // would step over the real sync at offset 1.
    ByteVec data = {0x0B};
    test::AppendRepeated(data, test::Ac3Frame(Ac3FrameParams{}), 6);
    AudioSummary r;
    ASSERT_TRUE(ScanAc3(View(data), r));
    EXPECT_EQ(r.nGoodSamples, 6);
    EXPECT_EQ(r.FrameBound(1), 1u + 1792);
}

TEST(ScanAc3, one_damaged_frame_counts_one_loss) {
    ByteVec frame = test::Ac3Frame(Ac3FrameParams{});
    ByteVec data = test::Repeated(frame, 30);
    // Only the second sync byte of the eleventh frame changes, at offset 17921. The scan has to
    // pick up again at the next frame and count the whole gap as one loss, not one per byte
    // searched.
    data[10 * frame.size() + 1] = 0x00;  // sync word broken
    AudioSummary r;
    ASSERT_TRUE(ScanAc3(View(data), r));
    EXPECT_EQ(r.nGoodSamples, 29);
    EXPECT_EQ(r.nBadSamples, 1);
}

TEST(ScanAc3, stray_header_after_a_loss_does_not_change_the_layout) {
    ByteVec data = test::Repeated(test::Ac3Frame(Ac3FrameParams{}), 20);
    // The zeros break the chain of frames, so the mono frame is reached by a new sync search. It
    // still counts as good, which makes 21, but layout and bit rate stay those of the first
    // twenty.
    data.insert(data.end(), 100, 0x00);
    Ac3FrameParams mono;
    mono.acmod = 1;
    mono.frmsizecod = 8;
    test::Append(data, test::Ac3Frame(mono));
    AudioSummary r;
    ASSERT_TRUE(ScanAc3(View(data), r));
    EXPECT_EQ(r.nGoodSamples, 21);
    EXPECT_EQ(r.nBadSamples, 1);
    EXPECT_EQ(r.MPEG_STEREO_TYPE, "L, C, R, SL, SR");
    EXPECT_EQ(r.nBitrate1, 448);
}

TEST(ScanAc3, pcm_with_stray_ac3_syncs_is_not_ac3) {
    // Sixteen-bit PCM of a tone, with a valid-looking AC-3 header planted at
    // six places.
    ByteVec data(200'000);
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        auto s = static_cast<int16_t>(9000 * std::sin(static_cast<double>(i) * 0.01));
        data[i] = static_cast<uint8_t>(s & 0xFF);
        data[i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
    }
    ByteVec header = test::Ac3Frame(Ac3FrameParams{});
    // Six headers are more than the five frames that suffice elsewhere, so a bare count of syncs
    // would accept this. Each header promises 1792 bytes, but the next one is about 30000 bytes
    // away, so no frame is followed by another.
    for (size_t at : {1000u, 31000u, 62000u, 93000u, 124000u, 155000u})
        std::copy(header.begin(), header.begin() + 8, data.begin() + static_cast<std::ptrdiff_t>(at));
    AudioSummary r;
    EXPECT_FALSE(ScanAc3(View(data), r));
    EXPECT_TRUE(test::IsZeroRecord(r));
}

TEST(ScanAc3, BoundaryTableStopsAtItsCapacity) {
    ByteVec frame = test::Ac3Frame({0, 0, 8, 0, 2, 0});  // 128-byte frames
    ByteVec data = test::Repeated(frame, 11000);
    AudioSummary r;
    ASSERT_TRUE(ScanAc3(View(data), r));
    // Counting goes on after the table is full: 11000 frames would need 11001 bounds, but only
    // kMaxFrameBounds are kept, and those kept are still exact.
    EXPECT_EQ(r.nGoodSamples, 11000);
    ASSERT_EQ(r.dwFrameBound.size(), kMaxFrameBounds);
    EXPECT_EQ(r.FrameBound(kMaxFrameBounds - 1), (kMaxFrameBounds - 1) * 128);
}

}  // namespace
}  // namespace zimra
