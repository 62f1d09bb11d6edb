/*
 * Runs ScanAac on AAC data built in memory and checks the AudioSummary it fills and the play time
 * it returns. The container type chooses the route: 13 makes the scan read an ADIF header, while
 * the other tests leave that type alone and have it walk ADTS frames, counting a frame when
 * another header follows it. The last argument is the file size that the play time is reckoned
 * from; it is independent of the bytes passed in, so small samples can stand for large files.
 */
#include "parsers/mpeg/aac.h"

#include <gtest/gtest.h>

#include "parsers/mpeg/audio_scanners.h"
#include "support/audio_frames.h"

namespace zimra {
namespace {

using test::AdifParams;
using test::AdtsFrameParams;
using test::ByteVec;

// The view does not own the bytes, so the vector must outlive the scan; the tests hold it in a
// local variable.
Bytes View(const ByteVec& v) { return Bytes(v.data(), v.size()); }

// The same type id that the signature tests expect for a head starting with ADIF.
constexpr int kContainerAdif = 13;

// `frames` ADTS frames; the scan counts all but the last, which has no
// header behind it.
ByteVec AdtsStream(const AdtsFrameParams& params, int frames) {
    return test::Repeated(test::AdtsFrame(params), frames);
}

TEST(ScanAac, Mpeg4LcStereo44kHz) {
    ByteVec data = AdtsStream(AdtsFrameParams{}, 21);
    AudioSummary r;
    ContainerRecord c;
    const AacScan scan = ScanAac(View(data), r, c, 10'000'000);
    ASSERT_TRUE(scan);
    EXPECT_EQ(r.nSourceKind, kAudioAac);
    EXPECT_EQ(r.bAdif, 0);
    EXPECT_EQ(r.Profile, "LC Profile");
    EXPECT_EQ(r.MP3_VER, 5);
    EXPECT_EQ(r.Channels, 2);
    EXPECT_EQ(r.nSampleFreq, 44100);
    // One frame lasts 1024 / 44100 s in whole microseconds: 23219.95 is cut, not rounded.
    EXPECT_EQ(r.nFramePeriod, 23219);
    EXPECT_EQ(r.nGoodSamples, 20);
    EXPECT_EQ(r.nBadSamples, 0);
    EXPECT_TRUE(r.MPEG_STEREO_TYPE.empty());
    EXPECT_TRUE(r.Usage.empty());
    // 371-byte frames of 1024 samples: 371 * 8 * 8,000,000 / 23219 / 1000 / 8.
    EXPECT_EQ(r.nBitrate1, 127);
    // 10,000,000 bytes of such frames: 10,000,000 * 1,024,000 / (44100 * 371).
    EXPECT_EQ(scan.playTimeMs, 625'874);
}

TEST(ScanAac, EverySamplingIndex) {
    // Indexes 13 to 15 have no rate; a stream with one of them is not recognised, and its rate
    // stays 0.
    const int rates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                           16000, 12000, 11025, 8000,  7350,  0,     0,     0};
    for (int index = 0; index < 16; ++index) {
        AdtsFrameParams params;
        params.rateIndex = index;
        ByteVec data = AdtsStream(params, 10);
        AudioSummary r;
        ContainerRecord c;
        EXPECT_EQ(ScanAac(View(data), r, c, 0).recognised, rates[index] > 0) << index;
        EXPECT_EQ(r.nSampleFreq, rates[index]) << index;
        if (rates[index] > 0) {
            EXPECT_EQ(r.nFramePeriod, 1'024'000'000 / rates[index]) << index;
        }
    }
}

TEST(ScanAac, ProfilesAndVersions) {
    const struct {
        int id, profile;
        const char* text;
        int version;
    } cases[] = {
        {0, 0, "Main Profile", 5}, {0, 1, "LC Profile", 5},   {0, 2, "SSR Profile", 5},
        {0, 3, "LTP Profile", 5},  {1, 0, "Main Profile", 3}, {1, 1, "LC Profile", 3},
        {1, 2, "SSR Profile", 3},  {1, 3, "LTP Profile", 3},  // reserved in MPEG-2 AAC, named all the same
    };
    for (const auto& c : cases) {
        AdtsFrameParams params;
        params.id = c.id;
        params.profile = c.profile;
        ByteVec data = AdtsStream(params, 10);
        AudioSummary r;
        ContainerRecord cont;
        ASSERT_TRUE(ScanAac(View(data), r, cont, 0));
        EXPECT_EQ(r.Profile, c.text) << c.id << "/" << c.profile;
        EXPECT_EQ(r.MP3_VER, c.version);
    }
}

TEST(ScanAac, ChannelConfigurations) {
    // The configuration equals the number of channels up to 6, but 7 stands for 8. Configuration 0
    // gives no count, yet the stream is still recognised.
    const int channels[8] = {0, 1, 2, 3, 4, 5, 6, 8};
    for (int config = 0; config < 8; ++config) {
        AdtsFrameParams params;
        params.channelConfig = config;
        ByteVec data = AdtsStream(params, 10);
        AudioSummary r;
        ContainerRecord c;
        ASSERT_TRUE(ScanAac(View(data), r, c, 0));
        EXPECT_EQ(r.Channels, channels[config]) << config;
    }
}

TEST(ScanAac, FramesThatDoNotCount) {
    // 30 frames are well above the least number, so the rejection comes from the header fields.
    // The second case gives a frame length of 6, less than the seven bytes of the header itself.
    const struct {
        const char* name;
        AdtsFrameParams params;
    } cases[] = {
        {"layer_not_zero", {0, 1}},
        {"shorter_than_its_header", {0, 0, 1, 4, 2, 6}},
    };
    for (const auto& c : cases) {
        ByteVec data = AdtsStream(c.params, 30);
        AudioSummary r;
        ContainerRecord cont;
        EXPECT_FALSE(ScanAac(View(data), r, cont, 0)) << c.name;
        EXPECT_TRUE(test::IsZeroRecord(r)) << c.name;
    }
}

TEST(ScanAac, FiveCountedFramesAreTheLeast) {
    AudioSummary r;
    ContainerRecord c;
    ByteVec five = AdtsStream(AdtsFrameParams{}, 5);  // four counted
    EXPECT_FALSE(ScanAac(View(five), r, c, 0));
    ByteVec six = AdtsStream(AdtsFrameParams{}, 6);
    EXPECT_TRUE(ScanAac(View(six), r, c, 0));
    EXPECT_EQ(r.nGoodSamples, 5);
}

TEST(ScanAac, LastFrameNeedsAWholeHeaderBehindIt) {
    // Seven header bytes after the sixth frame: a header, but not the eight
    // bytes the scan wants behind a frame it counts.
    ByteVec frame = test::AdtsFrame(AdtsFrameParams{});
    for (size_t tail : {7u, 9u}) {
        ByteVec data = test::Repeated(frame, 6);
        data.insert(data.end(), frame.begin(), frame.begin() + 7);
        // Pads the seven copied header bytes to tail bytes: 7 adds nothing, 9 adds two zeros.
        data.resize(data.size() + tail - 7, 0);
        AudioSummary r;
        ContainerRecord c;
        ASSERT_TRUE(ScanAac(View(data), r, c, 0));
        EXPECT_EQ(r.nGoodSamples, tail > 8 ? 6 : 5) << tail;
    }
}

TEST(ScanAac, trailing_header_with_reserved_rate_keeps_stream_rate) {
    // A false header at the end, with a reserved sampling index, ends the
    // scan; the stream's rate comes from the counted frames.
    ByteVec data = AdtsStream(AdtsFrameParams{}, 10);
    AdtsFrameParams odd;
    odd.rateIndex = 13;
    odd.channelConfig = 7;
    odd.frameBytes = 2000;
    test::Append(data, test::AdtsFrame(odd));
    // 500 of the false frame's 2000 bytes remain: enough for a whole header behind the tenth good
    // frame, which therefore counts, while the false frame's own end lies outside the data.
    data.resize(data.size() - 1500);
    AudioSummary r;
    ContainerRecord c;
    const AacScan scan = ScanAac(View(data), r, c, 1'000'000);
    ASSERT_TRUE(scan);
    EXPECT_EQ(r.nSampleFreq, 44100);
    EXPECT_EQ(r.Channels, 2);
    EXPECT_EQ(r.nGoodSamples, 10);
    EXPECT_GT(scan.playTimeMs.value_or(0), 0);
}

TEST(ScanAac, one_damaged_frame_counts_one_loss) {
    ByteVec frame = test::AdtsFrame(AdtsFrameParams{});
    ByteVec data = test::Repeated(frame, 40);
    // Breaks the sync at the start of the 21st frame. Of 40 frames, that one, the one before it
    // and the last one, with nothing behind it, do not count, which leaves 37.
    data[20 * frame.size()] = 0x00;
    AudioSummary r;
    ContainerRecord c;
    ASSERT_TRUE(ScanAac(View(data), r, c, 0));
    EXPECT_EQ(r.nGoodSamples, 37);  // the frame before the damage has no sync behind it
    EXPECT_EQ(r.nBadSamples, 1);
}

TEST(ScanAac, PlayTimeOnlyForAnElementaryFile) {
    ByteVec data = AdtsStream(AdtsFrameParams{}, 21);
    // nMpegType 0 and 2 allow the estimate; with 3 and 4 the result has to be empty rather than 0.
    const struct {
        int mpegType;
        bool estimated;
    } cases[] = {{0, true}, {2, true}, {3, false}, {4, false}};
    for (const auto& c : cases) {
        AudioSummary r;
        ContainerRecord cont;
        cont.nMpegType = c.mpegType;
        const AacScan scan = ScanAac(View(data), r, cont, 10'000'000);
        ASSERT_TRUE(scan);
        // A multiplex keeps its own estimate.
        EXPECT_EQ(scan.playTimeMs, c.estimated ? std::optional<int>(625'874) : std::nullopt) << c.mpegType;
    }
}

TEST(ScanAac, HugeFileSizeDoesNotOverflow) {
    ByteVec data = AdtsStream(AdtsFrameParams{}, 21);
    AudioSummary r;
    ContainerRecord c;
    // INT64_MAX times 1,024,000 does not fit in 64 bits, so the estimate cannot rest on the plain
    // 64-bit product; it has to stop at the largest 32-bit value.
    const AacScan scan = ScanAac(View(data), r, c, INT64_MAX);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan.playTimeMs, INT32_MAX);
}

// --- ADIF ----------------------------------------------------------------

TEST(ScanAac, AdifHeaders) {
    // Bits per second are cut to whole kbit/s, so 320500 gives 320. A reserved rate index merely
    // leaves the rate at 0 here, whereas it makes an ADTS stream unrecognised.
    const struct {
        const char* name;
        AdifParams params;
        int kbps;
        const char* profile;
        int rate;
    } cases[] = {
        {"constant_rate", {false, 0, 128000, 1, 3}, 128, "LC Profile", 48000},
        {"variable_rate", {false, 1, 320500, 0, 4}, 320, "Main Profile", 44100},
        {"copyright_id", {true, 0, 96000, 2, 7}, 96, "SSR Profile", 22050},
        {"copyright_id_variable", {true, 1, 64000, 3, 11}, 64, "LTP Profile", 8000},
        {"reserved_rate_index", {false, 0, 64000, 1, 14}, 64, "LC Profile", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec data = test::AdifHeader(c.params);
        AudioSummary r;
        ContainerRecord cont;
        cont.nContainerType = kContainerAdif;
        const AacScan scan = ScanAac(View(data), r, cont, 5000);
        ASSERT_TRUE(scan);
        EXPECT_EQ(r.nSourceKind, kAudioAac);
        EXPECT_EQ(r.bAdif, 1);
        EXPECT_EQ(r.nBitrate1, c.kbps);
        EXPECT_EQ(r.Profile, c.profile);
        EXPECT_EQ(r.nSampleFreq, c.rate);
        EXPECT_EQ(r.Channels, 2);  // one channel pair
        // The header route counts no frames, so these stay 0 and no play time is given even though
        // a file size is passed.
        EXPECT_EQ(r.nFramePeriod, 0);
        EXPECT_EQ(r.nGoodSamples, 0);
        EXPECT_EQ(scan.playTimeMs, std::nullopt);
    }
}

TEST(ScanAac, AdifChannelsFromTheProgramConfigElement) {
    // In the element lists, true is a channel pair and false a single channel. five_one adds up to
    // 1 + 2 in front, 2 behind and 1 for lfe, which is 6; seven_one adds a side pair. Mixdown
    // entries do not change the count.
    const struct {
        const char* name;
        std::vector<bool> front, side, back;
        int lfe;
        bool mixdowns;
        int channels;
    } cases[] = {
        {"mono", {false}, {}, {}, 0, false, 1},
        {"stereo", {true}, {}, {}, 0, false, 2},
        {"two_single_channels", {false, false}, {}, {}, 0, false, 2},
        {"five_one", {false, true}, {}, {true}, 1, false, 6},
        {"five_one_with_mixdowns", {false, true}, {}, {true}, 1, true, 6},
        {"seven_one", {false, true}, {true}, {true}, 1, false, 8},
        {"no_elements", {}, {}, {}, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 0 headers carry a 20-bit buffer fullness field before the program config element
        // and type 1 headers do not, so the same list is read from two bit positions.
        for (int type : {0, 1}) {
            AdifParams params;
            params.bitstreamType = type;
            params.front = c.front;
            params.side = c.side;
            params.back = c.back;
            params.lfe = c.lfe;
            params.mixdowns = c.mixdowns;
            ByteVec data = test::AdifHeader(params);
            AudioSummary r;
            ContainerRecord cont;
            cont.nContainerType = kContainerAdif;
            ASSERT_TRUE(ScanAac(View(data), r, cont, 0));
            EXPECT_EQ(r.Channels, c.channels) << type;
            EXPECT_EQ(r.nSampleFreq, 48000) << type;
        }
    }
}

TEST(ScanAac, AdifChannelsNeedTheWholeElementList) {
    AdifParams params;
    params.front = {false, true};
    params.back = {true};
    params.lfe = 1;
    ByteVec data = test::AdifHeader(params);
    // The element list of this 5.1 layout ends in the 13th byte after the
    // identifier (bit 100): cut before it, the count is unknown.
    AudioSummary whole, cut;
    ContainerRecord cont;
    cont.nContainerType = kContainerAdif;
    // After the four identifier bytes, 13 bytes hold 104 bits and cover bit 100; 12 bytes hold 96
    // and do not.
    ASSERT_TRUE(ScanAac(Bytes(data.data(), 4 + 13), whole, cont, 0));
    EXPECT_EQ(whole.Channels, 6);
    ASSERT_TRUE(ScanAac(Bytes(data.data(), 4 + 12), cut, cont, 0));
    EXPECT_EQ(cut.Channels, 0);
    // The rate index comes before the element list, so the rate survives the cut.
    EXPECT_EQ(cut.nSampleFreq, 48000);
}

TEST(ScanAac, TruncatedAdifKeepsWhatItHolds) {
    ByteVec data = test::AdifHeader({false, 0, 128000, 1, 3});
    // The bit rate ends at bit 27 after the identifier, within the first 8 bytes. The sampling
    // index ends at bit 61: 11 bytes hold 7 * 8 = 56 of those bits and 12 hold 64, hence the rate
    // appears only in the last case.
    const struct {
        size_t bytes;
        int kbps;
        int rate;
    } cases[] = {
        {4, 0, 0},     // the identifier only
        {8, 128, 0},   // through the bit rate
        {11, 128, 0},  // inside the program config element
        {12, 128, 48000},
    };
    for (const auto& c : cases) {
        AudioSummary r;
        ContainerRecord cont;
        cont.nContainerType = kContainerAdif;
        ASSERT_TRUE(ScanAac(Bytes(data.data(), c.bytes), r, cont, 0)) << c.bytes;
        EXPECT_EQ(r.nBitrate1, c.kbps) << c.bytes;
        EXPECT_EQ(r.nSampleFreq, c.rate) << c.bytes;
    }
}

TEST(ScanAac, AdifTypeWithoutTheIdentifier) {
    ByteVec data = AdtsStream(AdtsFrameParams{}, 21);
    AudioSummary r;
    ContainerRecord cont;
    // The container type decides the route: the scan must not fall back to ADTS, although the same
    // frames are recognised without this type.
    cont.nContainerType = kContainerAdif;
    EXPECT_FALSE(ScanAac(View(data), r, cont, 0));
    EXPECT_TRUE(test::IsZeroRecord(r));
}

TEST(ParseAdif, ReadsOnlyTheFields) {
    ByteVec data = test::AdifHeader({false, 0, 128000, 1, 3});
    AudioSummary r;
    // ParseAdif expects the data after the four identifier bytes, so they are skipped here.
    ParseAdif(Bytes(data.data() + 4, data.size() - 4), r);
    EXPECT_EQ(r.nBitrate1, 128);
    EXPECT_EQ(r.nSampleFreq, 48000);
    EXPECT_EQ(r.nSourceKind, 0);  // the scanner marks the source
}

}  // namespace
}  // namespace zimra
