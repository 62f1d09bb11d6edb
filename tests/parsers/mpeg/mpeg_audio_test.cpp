/*
 * Builds MPEG audio bytes with the support helpers and checks what the header decoder, the stream
 * scanner and the encoder-header reader make of them. Header tests compare decoded fields with
 * values the helpers derive from the same parameters, or with literal numbers. Stream tests join
 * frames with damage, tags or stray headers, pass the whole to ScanMpegAudio and read the filled
 * AudioSummary. The scanner first locks onto a run of frames and counts losses only from then on,
 * so several expectations depend on whether an event comes before or after the lock. A refused
 * stream has to leave the record zero.
 */
#include "parsers/mpeg/mpeg_audio.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "parsers/mpeg/audio_scanners.h"
#include "parsers/mpeg/stream_scanners.h"
#include "support/audio_frames.h"

namespace zimra {
namespace {

using test::ByteVec;
using test::MpegFrameParams;

// Adapts the helpers' vectors to the pointer-and-length argument of the decoder and scanners.
// Tests that need a cut input build Bytes themselves with a smaller length.
Bytes View(const ByteVec& v) { return Bytes(v.data(), v.size()); }

// Version and layer name indices by the header's codes.
int VersionIndex(int bits) { return bits == 3 ? 2 : bits == 2 ? 3 : bits == 0 ? 4 : 0; }
int LayerIndex(int bits) { return bits == 3 ? 2 : bits == 2 ? 3 : bits == 1 ? 4 : 0; }

// Runs through 4 x 4 x 16 x 4 = 1,024 headers, so a wrong entry in a bit-rate or sampling-rate
// table shows up together with the codes that reach it.
TEST(MpegAudioHeader, EveryCodeCombination) {
    for (int version = 0; version < 4; ++version)
        for (int layer = 0; layer < 4; ++layer)
            for (int bitrate = 0; bitrate < 16; ++bitrate)
                for (int rate = 0; rate < 4; ++rate) {
                    // Padding, mode, CRC and emphasis keep their defaults here; other tests vary
                    // them.
                    MpegFrameParams params{version, layer, bitrate, rate};
                    ByteVec bytes = test::MpegAudioHeaderBytes(params);
                    MpegAudioHeader h;
                    MpegHeaderStatus status = DecodeMpegAudioHeader(View(bytes), 0, h);
                    int expectedLength = test::MpegFrameBytes(params);
                    SCOPED_TRACE(testing::Message() << "version " << version << " layer " << layer << " bitrate "
                                                    << bitrate << " rate " << rate);
                    // The helper returns length 0 for a combination that has no usable frame. The
                    // decoder must then answer kBad rather than kNoSync, because the sync bits are
                    // present and only the codes are wrong. The fields of h mean nothing in that
                    // case, so the checks below are skipped.
                    if (expectedLength == 0) {
                        EXPECT_EQ(status, MpegHeaderStatus::kBad);
                        continue;
                    }
                    // Fatal on purpose of the checks below: they would otherwise read fields that
                    // no successful decode has filled.
                    ASSERT_EQ(status, MpegHeaderStatus::kValid);
                    EXPECT_EQ(h.version, VersionIndex(version));
                    EXPECT_EQ(h.layer, LayerIndex(layer));
                    EXPECT_EQ(h.bitrateKbps, test::MpegBitrateKbps(params));
                    EXPECT_EQ(h.sampleRate, test::MpegSampleRate(params));
                    EXPECT_EQ(h.samplesPerFrame, test::MpegSamplesPerFrame(params));
                    EXPECT_EQ(h.frameBytes, expectedLength);
                }
}

// HasReservedMpegAudioCodes must be true exactly where the decoder says kBad. Both kValid and
// kNoSync count as false, so the two functions also have to agree on where the sync ends and the
// codes begin.
TEST(MpegAudioHeader, TheReservedCodeCheckAgreesWithTheDecoder) {
    // Every second and third header byte after a sync byte, and a header
    // cut short.
    for (int b1 = 0; b1 < 256; ++b1)
        for (int b2 = 0; b2 < 256; ++b2) {
            const uint8_t bytes[] = {0xFF, static_cast<uint8_t>(b1), static_cast<uint8_t>(b2), 0x44};
            // With three bytes the decoder reports kNoSync whatever the codes are, so the check
            // must be false as well. For example 0xFB 0xF0, bit-rate index 15, is bad with four
            // bytes and not bad with three.
            for (size_t n : {sizeof bytes, sizeof bytes - 1}) {
                MpegAudioHeader h;
                const bool bad = DecodeMpegAudioHeader(Bytes(bytes, n), 0, h) == MpegHeaderStatus::kBad;
                ASSERT_EQ(HasReservedMpegAudioCodes(Bytes(bytes, n), 0), bad) << b1 << " " << b2 << " " << n;
            }
        }
}

// Every row has exactly one refused code and is valid otherwise, so a failure points to the rule
// that broke. Free format, bit-rate index 0, is refused along with the reserved codes: it names no
// rate from which a frame length could be computed.
TEST(MpegAudioHeader, ReservedCodesAreBad) {
    const struct {
        const char* what;
        MpegFrameParams params;
    } cases[] = {
        {"version 01", {1, 1, 9, 0}},
        {"layer 00", {3, 0, 9, 0}},
        {"free format", {3, 1, 0, 0}},
        {"bit-rate index 15", {3, 1, 15, 0}},
        {"sampling index 3, MPEG-1", {3, 1, 9, 3}},
        {"sampling index 3, MPEG-2", {2, 1, 9, 3}},
        {"sampling index 3, MPEG-2.5", {0, 1, 9, 3}},
    };
    for (const auto& c : cases) {
        ByteVec bytes = test::MpegAudioHeaderBytes(c.params);
        MpegAudioHeader h;
        EXPECT_EQ(DecodeMpegAudioHeader(View(bytes), 0, h), MpegHeaderStatus::kBad) << c.what;
    }
}

TEST(MpegAudioHeader, KnownFrameLengths) {
    const struct {
        MpegFrameParams params;
        int bytes;
        int samples;
    } cases[] = {
        {{3, 1, 9, 0, 0}, 417, 1152},  // MPEG-1 Layer III 128 kb/s 44.1 kHz
        {{3, 1, 9, 0, 1}, 418, 1152},  // padded
        {{3, 2, 11, 1}, 672, 1152},    // MPEG-1 Layer II 224 kb/s 48 kHz
        {{3, 3, 14, 2}, 672, 384},     // MPEG-1 Layer I 448 kb/s 32 kHz
        {{3, 3, 1, 0, 0}, 32, 384},    // Layer I 32 kb/s 44.1 kHz
        {{3, 3, 1, 0, 1}, 36, 384},    // its padding adds a 4-byte slot
        {{2, 1, 8, 0}, 208, 576},      // MPEG-2 Layer III 64 kb/s 22.05 kHz
        {{0, 1, 1, 2}, 72, 576},       // MPEG-2.5 Layer III 8 kb/s 8 kHz
        {{2, 2, 14, 1}, 960, 1152},    // MPEG-2 Layer II 160 kb/s 24 kHz
        {{2, 3, 14, 2}, 768, 384},     // MPEG-2 Layer I 256 kb/s 16 kHz
    };
    for (const auto& c : cases) {
        ByteVec bytes = test::MpegAudioHeaderBytes(c.params);
        MpegAudioHeader h;
        ASSERT_EQ(DecodeMpegAudioHeader(View(bytes), 0, h), MpegHeaderStatus::kValid);
        EXPECT_EQ(h.frameBytes, c.bytes);
        EXPECT_EQ(h.samplesPerFrame, c.samples);
    }
}

TEST(MpegAudioHeader, DecodesTheOtherFields) {
    MpegFrameParams params;
    params.mode = 3;
    params.crc = true;
    params.emphasis = 3;
    params.padding = 1;
    ByteVec bytes = test::MpegAudioHeaderBytes(params);
    MpegAudioHeader h;
    ASSERT_EQ(DecodeMpegAudioHeader(View(bytes), 0, h), MpegHeaderStatus::kValid);
    EXPECT_EQ(h.channelMode, 3);
    // Mode 3 is single channel; the other three modes carry two channels.
    EXPECT_EQ(h.Channels(), 1);
    // The protection bit in the header is 0 when a CRC follows, so the decoded flag is the inverse
    // of the stored bit.
    EXPECT_TRUE(h.crc);
    EXPECT_EQ(h.emphasis, 3);
    EXPECT_EQ(h.padding, 1);
    EXPECT_TRUE(h.original);
    EXPECT_FALSE(h.copyright);
}

TEST(MpegAudioHeader, NeedsFourBytesAndTheSync) {
    ByteVec bytes = test::MpegAudioHeaderBytes(MpegFrameParams{});
    MpegAudioHeader h;
    // Lengths 0 to 3, the empty input included, must give kNoSync and not kBad: an incomplete
    // header says nothing about its codes.
    for (size_t n = 0; n < 4; ++n)
        EXPECT_EQ(DecodeMpegAudioHeader(Bytes(bytes.data(), n), 0, h), MpegHeaderStatus::kNoSync) << n;
    // 0xDB is 0xFB without bit 0x20. The sync is eleven bits long, all of the first byte and the
    // top three bits of the second, so a check of the first byte alone would let this pass.
    bytes[1] = 0xDB;  // one sync bit missing
    EXPECT_EQ(DecodeMpegAudioHeader(View(bytes), 0, h), MpegHeaderStatus::kNoSync);
}

// --- Streams -------------------------------------------------------------

struct StreamCase {
    const char* name;
    MpegFrameParams params;
    // Index values as the record holds them, not header codes: MPEG-1 is 2 and Layer III is 4,
    // while params writes them as 3 and 1.
    int version, layer;
    const char* mode;
    // The period is the play time of one frame in whole microseconds, cut down: 1152 samples at
    // 44,100 Hz last 26122.4 and are stored as 26122.
    int channels, rate, kbps, period;
};

TEST(ScanMpegAudio, ConstantRateStreams) {
    const StreamCase cases[] = {
        {"mpeg1_layer3_stereo", {3, 1, 9, 0, 0, 0}, 2, 4, "Stereo", 2, 44100, 128, 26122},
        {"mpeg1_layer3_joint", {3, 1, 11, 1, 0, 1}, 2, 4, "Joint Stereo", 2, 48000, 192, 24000},
        {"mpeg1_layer3_dual", {3, 1, 9, 2, 0, 2}, 2, 4, "Two Mono Channels", 2, 32000, 128, 36000},
        {"mpeg1_layer3_mono", {3, 1, 5, 0, 0, 3}, 2, 4, "Monophonic", 1, 44100, 64, 26122},
        {"mpeg1_layer2", {3, 2, 11, 1}, 2, 3, "Stereo", 2, 48000, 224, 24000},
        {"mpeg1_layer1", {3, 3, 12, 1}, 2, 2, "Stereo", 2, 48000, 384, 8000},
        {"mpeg2_layer3_22khz", {2, 1, 8, 0, 0, 1}, 3, 4, "Joint Stereo", 2, 22050, 64, 26122},
        {"mpeg2_layer2_mono", {2, 2, 8, 2, 0, 3}, 3, 3, "Monophonic", 1, 16000, 64, 72000},
        {"mpeg25_layer3_8khz", {0, 1, 1, 2, 0, 3}, 4, 4, "Monophonic", 1, 8000, 8, 72000},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec frame = test::MpegAudioFrame(c.params);
        ByteVec data = test::Repeated(frame, 20);
        AudioSummary r;
        ASSERT_TRUE(ScanMpegAudio(View(data), r));
        EXPECT_EQ(r.nSourceKind, kAudioMp3);
        EXPECT_EQ(r.MP3_VER, c.version);
        EXPECT_EQ(r.MP3_LAYER, c.layer);
        EXPECT_EQ(r.MPEG_STEREO_TYPE, c.mode);
        EXPECT_EQ(r.Channels, c.channels);
        EXPECT_EQ(r.nSampleFreq, c.rate);
        EXPECT_EQ(r.nBitrate1, c.kbps);
        // 1 stands for a constant and 2 for a variable bit rate, here and in the tests below.
        EXPECT_EQ(r.BITRATE_TYPE, 1);
        EXPECT_EQ(r.nFramePeriod, c.period);
        EXPECT_EQ(r.nGoodSamples, 20);
        EXPECT_EQ(r.nBadSamples, 0);
        EXPECT_EQ(r.szVbrTag[0], '\0');
        // Twenty frames have 21 boundaries: the start of each frame and the end of the last. Entry
        // k is therefore k times the frame size, and entry 20 equals the size of the data.
        ASSERT_EQ(r.dwFrameBound.size(), 21u);
        for (size_t k = 0; k <= 20; ++k) EXPECT_EQ(r.FrameBound(k), k * frame.size()) << k;
    }
}

TEST(ScanMpegAudio, ChangingBitRatesMakeAVariableStream) {
    // Two frames, then bytes that break the run before it locks: the count
    // starts again, and so does the mean.
    ByteVec broken = test::Repeated(test::MpegAudioFrame({3, 1, 14, 0}), 2);
    // The zero bytes stand where a third header is due, so the run ends after two frames. Index 14
    // is 320 kb/s: if those frames stayed in the sum, the mean over 14 frames would be about 183
    // and not 160.
    broken.insert(broken.end(), 5, 0x00);
    const struct {
        const char* name;
        ByteVec lead;
    } cases[] = {
        {"alternating_rates", {}},
        {"after_a_run_that_never_locked", broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec data = c.lead;
        // Even steps add 192 kb/s and odd steps 128 kb/s, six frames of each.
        for (int i = 0; i < 12; ++i) test::Append(data, test::MpegAudioFrame({3, 1, i % 2 ? 9 : 11, 0}));
        AudioSummary r;
        ASSERT_TRUE(ScanMpegAudio(View(data), r));
        EXPECT_EQ(r.BITRATE_TYPE, 2);
        // No header counts the stream: the mean of the counted frames, 192 and 128 kb/s.
        EXPECT_EQ(r.nBitrate1, 160);
        EXPECT_EQ(r.nGoodSamples, 12);
    }
}

// The rates go 64, 192, 128 and then stay. Without the rule that changes count only after the
// lock, the step from 64 to 192 would already make the stream variable, type 2.
TEST(ScanMpegAudio, BitRateChangesBeforeTheLockDoNotCount) {
    // Only the first three frames differ; the scan has not locked then.
    ByteVec data = test::MpegAudioFrame({3, 1, 5, 0});
    test::Append(data, test::MpegAudioFrame({3, 1, 11, 0}));
    test::AppendRepeated(data, test::MpegAudioFrame({3, 1, 9, 0}), 10);
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(data), r));
    EXPECT_EQ(r.BITRATE_TYPE, 1);
    EXPECT_EQ(r.nBitrate1, 128);  // the third frame's rate
}

// Four frames in perfect order are still refused and the record stays zero, which is why the same
// r can be used again for the five frames.
TEST(ScanMpegAudio, FiveGoodFramesAreTheLeast) {
    ByteVec frame = test::MpegAudioFrame(MpegFrameParams{});
    AudioSummary r;
    ByteVec four = test::Repeated(frame, 4);
    EXPECT_FALSE(ScanMpegAudio(View(four), r));
    EXPECT_TRUE(test::IsZeroRecord(r));
    ByteVec five = test::Repeated(frame, 5);
    EXPECT_TRUE(ScanMpegAudio(View(five), r));
    EXPECT_EQ(r.nGoodSamples, 5);
}

TEST(ScanMpegAudio, LeadingTagBytesAreSkipped) {
    // The size bytes of the tag stay zero, so nothing in it tells that it is 1,034 bytes long; the
    // scan has to find the first frame by searching.
    ByteVec data(1034, 0);
    data[0] = 'I', data[1] = 'D', data[2] = '3';
    // The two bytes after this sync are zero, which reads as bit-rate index 0, and the decoder
    // refuses that.
    data[100] = 0xFF, data[101] = 0xFB;  // a sync inside the tag that leads nowhere
    test::AppendRepeated(data, test::MpegAudioFrame(MpegFrameParams{}), 10);
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(data), r));
    EXPECT_EQ(r.nGoodSamples, 10);
    EXPECT_EQ(r.nBadSamples, 0);  // losses before the lock only reset the count
    // Boundaries are offsets in the whole input, not in the run of frames: 1034 + 4170 = 5204.
    EXPECT_EQ(r.FrameBound(10), 1034u + 10 * 417);
}

TEST(ScanMpegAudio, one_damaged_frame_counts_one_loss) {
    ByteVec frame = test::MpegAudioFrame(MpegFrameParams{});
    ByteVec data = test::Repeated(frame, 40);
    // The third header byte of the 21st frame. The header no longer gives a length, so the scan
    // searches on and meets the next frame 417 bytes later. The whole gap is one loss, however
    // many bytes it covers.
    data[20 * frame.size() + 2] = 0xF0;  // bit-rate index 15
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(data), r));
    EXPECT_EQ(r.nGoodSamples, 39);
    EXPECT_EQ(r.nBadSamples, 1);
}

TEST(ScanMpegAudio, other_rate_header_is_one_loss_and_the_new_reference) {
    ByteVec frame = test::MpegAudioFrame(MpegFrameParams{});
    ByteVec data = test::Repeated(frame, 20);
    test::Append(data, test::MpegAudioFrame({3, 1, 9, 1}));  // 48 kHz
    // The next header is compared with the 48 kHz one, so it is refused too;
    // the run picks up again after it, all in one loss.
    test::AppendRepeated(data, frame, 20);
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(data), r));
    // Of 41 frames two are refused, the 48 kHz one and the 44.1 kHz one behind it. The reported
    // sample rate stays that of the run that locked.
    EXPECT_EQ(r.nGoodSamples, 39);
    EXPECT_EQ(r.nBadSamples, 1);
    EXPECT_EQ(r.nSampleFreq, 44100);
}

TEST(ScanMpegAudio, TooManyLossesAreNotAStream) {
    // Seven good frames in eight are needed: 14 good frames pass with 2
    // losses and fail with 3.
    ByteVec frame = test::MpegAudioFrame(MpegFrameParams{});
    const struct {
        // Frames in each unbroken run. Garbage goes between runs, so three runs make two losses
        // and four runs make three.
        std::vector<int> runs;
        bool recognised;
    } cases[] = {
        {{4, 5, 5}, true},
        {{4, 4, 3, 3}, false},
    };
    for (const auto& c : cases) {
        ByteVec data;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            // Three bytes without a sync push the next header away from the place the last frame
            // predicts, which is enough for a loss.
            if (i > 0) data.insert(data.end(), {0x11, 0x22, 0x33});
            test::AppendRepeated(data, frame, c.runs[i]);
        }
        AudioSummary r;
        EXPECT_EQ(ScanMpegAudio(View(data), r), c.recognised) << c.runs.size();
        if (c.recognised) {
            // 14 of 16 is exactly seven eighths and passes; 14 of 17 is about 0.82 and fails. That
            // two losses are counted also shows that the first run of four frames was enough for
            // the lock, since a loss before it would have reset the count.
            EXPECT_EQ(r.nGoodSamples, 14);
            EXPECT_EQ(r.nBadSamples, 2);
        } else {
            // This stream locks in its first run and fails on the final ratio, so figures gathered
            // on the way must not remain in the record.
            EXPECT_TRUE(test::IsZeroRecord(r));
        }
    }
}

TEST(ScanMpegAudio, reserved_codes_never_lock) {
    const MpegFrameParams reserved[] = {{1, 1, 9, 0}, {3, 1, 9, 3}, {3, 0, 9, 0}};
    for (const MpegFrameParams& params : reserved) {
        // The header alone, repeated at a plausible frame distance.
        ByteVec frame = test::MpegAudioHeaderBytes(params);
        // Gives the headers a regular distance of 417 bytes. A scan that went by spacing alone,
        // without refusing the codes, would find 30 frames here.
        frame.resize(417, 0);
        ByteVec data = test::Repeated(frame, 30);
        AudioSummary r;
        EXPECT_FALSE(ScanMpegAudio(View(data), r));
        EXPECT_TRUE(test::IsZeroRecord(r));
    }
}

TEST(ScanMpegAudio, stray_header_does_not_set_frame_period) {
    ByteVec data = test::Repeated(test::MpegAudioFrame(MpegFrameParams{}), 20);
    test::Append(data, test::MpegAudioHeaderBytes({3, 2, 11, 1}));  // Layer II, 48 kHz, at the very end
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(data), r));
    // The stray Layer II header would give 1152 samples at 48 kHz, or 24000 microseconds. It must
    // not replace the period of the frames that were counted.
    EXPECT_EQ(r.nFramePeriod, 26122);
}

TEST(ScanMpegAudio, RandomBytesAreNotAStream) {
    // The fixed seed gives the same bytes on every run, as the standard defines the output of this
    // generator. An eleven-bit sync turns up by chance about once in 2,048 positions, so the data
    // holds many false starts; what it lacks is a run of headers at matching distances.
    std::mt19937 gen(20240611);
    ByteVec data(256 * 1024);
    for (uint8_t& b : data) b = static_cast<uint8_t>(gen());
    AudioSummary r;
    EXPECT_FALSE(ScanMpegAudio(View(data), r));
    EXPECT_TRUE(test::IsZeroRecord(r));
}

TEST(ScanMpegAudio, BoundaryTableStopsAtItsCapacity) {
    // MPEG-2.5 Layer III at 8 kb/s and 12 kHz: 48-byte frames.
    MpegFrameParams params{0, 1, 1, 1};
    ByteVec frame = test::MpegAudioFrame(params);
    ASSERT_EQ(frame.size(), 48u);
    ByteVec data = test::Repeated(frame, 11000);
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(data), r));
    // The count goes on past the table: all 11,000 frames are counted, while their 11,001
    // boundaries are cut to the first kMaxFrameBounds. The last entry kept is still a true offset.
    EXPECT_EQ(r.nGoodSamples, 11000);
    ASSERT_EQ(r.dwFrameBound.size(), kMaxFrameBounds);
    EXPECT_EQ(r.FrameBound(kMaxFrameBounds - 1), (kMaxFrameBounds - 1) * 48);
}

// --- Encoder headers -----------------------------------------------------

struct VbrCase {
    const char* name;
    MpegFrameParams params;
    test::XingParams xing;
    // A Xing header makes the type 2 even though all frames here have the same rate; an Info
    // header leaves it at 1.
    int bitrateType;
    const char* tag;
    int frameCount;
    int kbps;  // a variable stream's mean rate
};

// The row values are the identifier, frame count, byte count, flags, encoder name and the byte
// after it. Flag bit 0 announces the frame count, so 0x0E leaves the count at 0 and the mean falls
// back to the frames. With flags 0x01 only the count precedes the encoder name, so the name has to
// be looked for where the announced fields end, not at a fixed offset.
TEST(ScanMpegAudio, XingAndInfoHeaders) {
    const MpegFrameParams stereo{};
    const MpegFrameParams mono{3, 1, 9, 0, 0, 3};
    const MpegFrameParams lsfStereo{2, 1, 8, 0, 0, 1};
    const MpegFrameParams lsfMono{2, 1, 8, 0, 0, 3};
    // The frames here are 417 bytes at 128 kb/s (MPEG-1) and 208 bytes at
    // 64 kb/s (MPEG-2); a header without a byte count leaves the mean to them.
    const VbrCase cases[] = {
        {"xing_marks_vbr", stereo, {"Xing", 500, 200000, 0x0F, ""}, 2, "", 500, 123},
        {"xing_letter_case_ignored", stereo, {"xInG", 500, 200000, 0x0F, ""}, 2, "", 500, 123},
        {"xing_without_frame_count", stereo, {"Xing", 0, 200000, 0x0E, ""}, 2, "", 0, 128},
        {"lame_name_then_blank", stereo, {"Xing", 7, 0, 0x0F, "LAME3.99r ", 0x55}, 2, "LAME3.99r", 7, 128},
        {"lame_name_then_binary", stereo, {"Xing", 7, 0, 0x0F, "LAME3.100", 0x04}, 2, "LAME3.100", 7, 128},
        {"lame_needs_exact_case", stereo, {"Xing", 7, 0, 0x0F, "lame3.100", 0x04}, 2, "", 7, 128},
        {"lame_after_fewer_fields", stereo, {"Xing", 9, 0, 0x01, "LAME3.100", 0x04}, 2, "LAME3.100", 9, 128},
        {"lame_encoder_name_cut_at_31",
         stereo,
         {"Xing", 1, 0, 0x0F, "LAME0123456789012345678901234567890123"},
         2,
         "LAME012345678901234567890123456",
         1,
         128},
        // The LAME tag is read behind a Xing header only.
        {"info_keeps_constant_rate", stereo, {"Info", 600, 0, 0x0F, "LAME3.100", 0x04}, 1, "", 600, 0},
        {"mono_xing", mono, {"Xing", 300, 0, 0x0F, ""}, 2, "", 300, 128},
        {"mpeg2_xing", lsfStereo, {"Xing", 301, 60000, 0x0F, ""}, 2, "", 301, 61},
        {"mpeg2_mono_info", lsfMono, {"Info", 302, 0, 0x0F, ""}, 1, "", 302, 0},
    };
    for (const VbrCase& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec data = test::XingFrame(c.params, c.xing);
        test::AppendRepeated(data, test::MpegAudioFrame(c.params), 10);
        AudioSummary r;
        ASSERT_TRUE(ScanMpegAudio(View(data), r));
        EXPECT_EQ(r.BITRATE_TYPE, c.bitrateType);
        // With both counts present the mean comes from the header: 200,000 bytes in 500 frames of
        // 1152 samples at 44.1 kHz is 122.5 kb/s, rounded to 123. A byte count of 0 is treated as
        // missing. Constant rows ignore the kbps column, which is why it is 0 there.
        EXPECT_EQ(r.nBitrate1, c.bitrateType == 2 ? c.kbps : test::MpegBitrateKbps(c.params));
        // The name ends at a blank, at an unprintable byte or after 31 characters.
        EXPECT_STREQ(r.szVbrTag, c.tag);
        EXPECT_EQ(r.nFrameCount, c.frameCount);
        EXPECT_EQ(r.nGoodSamples, 11);  // the header's frame is a frame of the stream
    }
}

TEST(ScanMpegAudio, VbriHeaderIsFraunhofers) {
    ByteVec data = test::VbriFrame(MpegFrameParams{}, 1234, 99999);
    test::AppendRepeated(data, test::MpegAudioFrame(MpegFrameParams{}), 10);
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(data), r));
    EXPECT_STREQ(r.szVbrTag, "Frau");
    EXPECT_EQ(r.BITRATE_TYPE, 2);
    // 99,999 bytes in 1,234 frames of 1,152 samples at 44.1 kHz.
    EXPECT_EQ(r.nBitrate1, 25);
    EXPECT_EQ(r.nFrameCount, 1234);
}

TEST(ScanMpegAudio, EncoderHeaderOfTheFirstLockedFrame) {
    // A tag ahead of the stream moves the Xing header away from offset 36;
    // it is still found in the first frame of the run.
    ByteVec data(600, 0);
    data[0] = 'I', data[1] = 'D', data[2] = '3';
    // The identifier now stands at 600 + 36 = 636, so its place must be worked out from the start
    // of the locked run.
    test::Append(data, test::XingFrame(MpegFrameParams{}, {"Xing", 77, 0, 0x0F, "LAME3.100"}));
    test::AppendRepeated(data, test::MpegAudioFrame(MpegFrameParams{}), 10);
    AudioSummary r;
    ASSERT_TRUE(ScanMpegAudio(View(data), r));
    EXPECT_EQ(r.BITRATE_TYPE, 2);
    EXPECT_STREQ(r.szVbrTag, "LAME3.100");
    EXPECT_EQ(r.nFrameCount, 77);
}

TEST(ScanMpegAudio, XingTextOutsideItsPlaceIsIgnored) {
    const struct {
        const char* name;
        MpegFrameParams params;
        // In an MPEG-1 Layer III stereo frame the identifier follows 4 header bytes and 32 bytes
        // of side information, hence 36. A mono frame has 17 bytes of side information, so its
        // place would be 21.
        size_t offset;
    } cases[] = {
        {"layer2_has_no_side_information", {3, 2, 11, 1}, 36},
        {"mono_frame_at_stereo_offset", {3, 1, 9, 0, 0, 3}, 36},
        {"second_frame", {}, 417 + 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec data = test::Repeated(test::MpegAudioFrame(c.params), 10);
        std::string xing = "Xing";
        // Overwrites frame data without changing its length, so the frames still line up and only
        // the place of the text decides.
        std::copy(xing.begin(), xing.end(), data.begin() + static_cast<std::ptrdiff_t>(c.offset));
        AudioSummary r;
        ASSERT_TRUE(ScanMpegAudio(View(data), r));
        EXPECT_EQ(r.BITRATE_TYPE, 1);
    }
}

TEST(ReadVbrHeader, TruncatedFieldsGiveNoCounts) {
    MpegFrameParams params;
    ByteVec frame = test::XingFrame(params, {"Xing", 500, 1000, 0x0F, ""});
    MpegAudioHeader h;
    ASSERT_EQ(DecodeMpegAudioHeader(View(frame), 0, h), MpegHeaderStatus::kValid);
    // Cut inside the table of contents: the header is there, its fields are not.
    VbrHeader v = ReadVbrHeader(Bytes(frame.data(), 36 + 60), 0, h);
    EXPECT_EQ(v.kind, VbrHeaderKind::kXing);
    // The count's own four bytes, at 44 to 47, lie before the cut at 96. They are still not
    // reported, because the fields are taken only when all that the flags announce are there.
    EXPECT_EQ(v.frames, 0u);
    // Cut inside the identifier: no header.
    v = ReadVbrHeader(Bytes(frame.data(), 38), 0, h);
    // 38 bytes hold just the first two letters of the identifier.
    EXPECT_EQ(v.kind, VbrHeaderKind::kNone);
}

// Gathered bytes go to several scanners, and each kind has its own entry in Audio, indexed by the
// same constant that nSourceKind stores. The scanner that recognises the data fills its entry; the
// others must stay zero.
TEST(ScanGatheredAudio, FillsTheMp3AndAc3Sources) {
    MediaStream mp3;
    mp3.data.Append(View(test::Repeated(test::MpegAudioFrame(MpegFrameParams{}), 10)));
    ScanGatheredAudio(mp3);
    EXPECT_EQ(mp3.Audio[kAudioMp3].nSourceKind, kAudioMp3);
    EXPECT_TRUE(test::IsZeroRecord(mp3.Audio[kAudioAc3]));

    MediaStream ac3;
    ac3.data.Append(View(test::Repeated(test::Ac3Frame(test::Ac3FrameParams{}), 10)));
    ScanGatheredAudio(ac3);
    EXPECT_EQ(ac3.Audio[kAudioAc3].nSourceKind, kAudioAc3);
    EXPECT_TRUE(test::IsZeroRecord(ac3.Audio[kAudioMp3]));
    for (int k : {kAudioDts, kAudioAac}) EXPECT_TRUE(test::IsZeroRecord(ac3.Audio[static_cast<size_t>(k)]));
}

}  // namespace
}  // namespace zimra
