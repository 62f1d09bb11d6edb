// AVI, WAVE and CDXA chunks interpreted by their path: header fields into the
// summaries, movie data gathered with its chunk runs.
#include "parsers/riff/avi_chunk_parser.h"

#include <gtest/gtest.h>

#include "parsers/riff/riff_fixtures.h"
#include "support/riff_writer.h"

namespace zimra::test {
namespace {

// Builds small AVI, WAVE and CDXA files in memory, walks them, and compares what the walk recorded
// with the values that went into the file. For the AVI tests an AviSpec is filled, BuildAvi turns
// it into bytes, and WalkedFile exposes the result as container, video and audio slot records. The
// specs give the same property different values in different headers, so a value taken from the
// wrong source shows up. Tests that need file positions look them up in the finished bytes,
// because offsets are not known until the file is built.
std::string Four(const char (&code)[4]) { return std::string(code, 4); }

// Since 7 and 251 share no factor, 251 consecutive bytes are all different and the sequence then
// repeats. A gathered buffer that is shifted or has lost bytes therefore does not compare equal by
// accident. Seed 9 gives 9, 16, 23 and so on; values stay at or below 250, so the cast loses
// nothing.
ByteVec Pattern(size_t n, uint8_t seed) {
    ByteVec b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
    return b;
}

TEST(AviHeaders, MainAndVideoStreamHeadersFillTheirSources) {
    AviSpec spec;
    // The size and frame count differ from those of the stream header and bitmap below, which lets
    // the checks tell the two summaries apart.
    spec.avih = {40000, 100000, 0x10, 1500, 1, 640, 480};
    AviStreamSpec v;
    // Scale 1001 and rate 30000 stand for 29.97 frames per second, and 900 is the stream's length
    // in frames.
    v.strh = {"vids", "divx", 1001, 30000, 900, 0};
    v.strf = BitmapInfo(720, -576, "DX50");
    spec.streams = {v};
    WalkedFile w(BuildAvi(spec));
    ASSERT_EQ(w.result, 1);

    const VideoSummary& s0 = w.video().summary[kVideoAviStream];
    EXPECT_EQ(Four(s0.fourCC), "divx");
    EXPECT_EQ(s0.dwFramePeriod, 33366u);  // 1001 * 1,000,000 / 30000, truncated
    EXPECT_EQ(s0.dwFrameCount, 900u);
    // The run time follows from the truncated period: 900 * 33366 / 1000 = 30029 ms. The exact
    // ratio 900 * 1001 / 30000 would give 30030.
    EXPECT_EQ(s0.dwRunTime, 30029u);
    EXPECT_EQ(s0.dwWidth, 720u);
    EXPECT_EQ(s0.dwHeight, 576u);  // a top-down bitmap's negative height

    const VideoSummary& s1 = w.video().summary[kVideoAviMain];
    // The code comes from the bitmap's compression field, although the rest of this summary comes
    // from the main header. The stream summary carries the handler code instead.
    EXPECT_EQ(Four(s1.fourCC), "DX50");
    EXPECT_EQ(s1.dwFramePeriod, 40000u);
    // The header holds bytes per second: 100000 * 8 = 800000 bits.
    EXPECT_EQ(s1.dwBitrateMax, 800000u);
    EXPECT_EQ(s1.dwFrameCount, 1500u);
    // 1500 frames * 40000 us = 60000 ms.
    EXPECT_EQ(s1.dwRunTime, 60000u);
    EXPECT_EQ(s1.dwWidth, 640u);
    EXPECT_EQ(s1.dwHeight, 480u);
    EXPECT_EQ(w.container().nVideoCount, 1);
    EXPECT_EQ(w.container().nAudioCount, 0);
}

struct AudioCase {
    const char* name;
    AviStreamSpec stream;
    uint16_t tag;
    int channels;
    int rate;
    // In kbit/s, from the average byte rate of the format block, rounded to nearest: 22050 Hz mono
    // at 16 bits is 352.8 and is expected as 353.
    int bitrate1;
    // In kbit/s, from the stream header as rate / scale * sampleSize * 8 / 1000. It is 0 when the
    // sample size or the scale is 0.
    int bitrate2;
};

TEST(AviHeaders, AudioStreamHeaderAndFormatFillTheAviSource) {
    AviStreamSpec cbrMp3 = Mp3StreamSpec(48000, 1);
    // A constant rate stream counts bytes: 16000 / 1 * 1 byte per second is 128 kbit/s, the same
    // figure as the format block gives.
    cbrMp3.strh.scale = 1;
    cbrMp3.strh.rate = 16000;
    cbrMp3.strh.sampleSize = 1;
    AviStreamSpec ac3;
    ac3.strh = {"auds", std::string(4, '\0'), 1, 48000, 0, 0};
    // 56000 bytes per second is 448 kbit/s. The sample size of 0 in the stream header leaves the
    // second bitrate at 0.
    ac3.strf = WaveFormatEx({0x2000, 6, 48000, 56000, 1792, 0, {}});
    AviStreamSpec extensible = PcmStreamSpec(48000, 6);
    // The expected tag is the 0x0001 carried in the extension, not the outer tag that marks the
    // format as extensible. The rate is 48000 * 6 * 2 * 8 = 4608 kbit/s.
    extensible.strf = ExtensibleFormat(6, 48000, 16, 0x0001, 0x3F);
    AviStreamSpec noScale = PcmStreamSpec(22050, 1);
    // The scale is a divisor, so 0 has to be caught before the division. The bitrate from the
    // format block is unaffected.
    noScale.strh.scale = 0;

    const AudioCase cases[] = {
        // PCM: rate / scale samples of dwSampleSize bytes per second.
        {"PCM", PcmStreamSpec(44100, 2), 0x0001, 2, 44100, 1411, 1411},
        // VBR MP3 counts frames, not bytes: no byte rate from the header.
        {"VBR MP3", Mp3StreamSpec(44100, 2), 0x0055, 2, 44100, 128, 0},
        {"CBR MP3", cbrMp3, 0x0055, 1, 48000, 128, 128},
        {"AC-3", ac3, 0x2000, 6, 48000, 448, 0},
        {"extensible PCM", extensible, 0x0001, 6, 48000, 4608, 4608},
        {"scale 0", noScale, 0x0001, 1, 22050, 353, 0},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.name);
        AviSpec spec;
        // The audio stream is number 1 in the file but still lands in slot 0, because slots count
        // audio streams alone.
        spec.streams = {VideoStreamSpec(10), c.stream};
        WalkedFile w(BuildAvi(spec));
        const AudioSummary& a = w.slot(0).Audio[kAudioAvi];
        EXPECT_EQ(a.nSourceKind, kAudioAvi);
        EXPECT_EQ(a.wFormatTag, c.tag);
        EXPECT_EQ(a.Channels, c.channels);
        EXPECT_EQ(a.nSampleFreq, c.rate);
        EXPECT_EQ(a.nBitrate1, c.bitrate1);
        EXPECT_EQ(a.nBitrate2, c.bitrate2);
        EXPECT_EQ(w.container().nAudioCount, 1);
    }
}

// There are four audio slots. The fifth stream, at 48000 Hz, must neither raise the count nor
// overwrite slot 3, which keeps the 44100 Hz of the fourth.
TEST(AviHeaders, AFifthAudioStreamIsNeitherCountedNorRecorded) {
    AviSpec spec;
    spec.streams = {VideoStreamSpec(10)};
    for (uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u}) spec.streams.push_back(PcmStreamSpec(rate, 1));
    WalkedFile w(BuildAvi(spec));
    EXPECT_EQ(w.container().nAudioCount, 4);
    EXPECT_EQ(w.slot(0).Audio[kAudioAvi].nSampleFreq, 8000);
    EXPECT_EQ(w.slot(3).Audio[kAudioAvi].nSampleFreq, 44100);
}

TEST(AviHeaders, OnlyTheFirstVideoStreamIsRecorded) {
    AviSpec spec;
    AviStreamSpec text;
    text.strh = {"txts", std::string(4, '\0'), 1, 25, 5, 0};
    text.strf = BitmapInfo(1, 1, "TEXT");
    AviStreamSpec upper = VideoStreamSpec(77, 176, 144, "H263");
    // The stream type is matched without regard to case, so this stream counts as video and, being
    // first, is the one recorded.
    upper.strh.type = "VIDS";
    spec.streams = {upper, text, VideoStreamSpec(99, 1920, 1080, "MJPG")};
    WalkedFile w(BuildAvi(spec));
    const VideoSummary& s0 = w.video().summary[kVideoAviStream];
    // Both video streams are counted although one is recorded; the text stream is not counted.
    EXPECT_EQ(w.container().nVideoCount, 2);
    EXPECT_EQ(Four(s0.fourCC), "H263");
    EXPECT_EQ(s0.dwFrameCount, 77u);
    EXPECT_EQ(s0.dwWidth, 176u);
    // The compression code in the main summary also stays with the first video stream and is not
    // replaced by MJPG.
    EXPECT_EQ(Four(w.video().summary[kVideoAviMain].fourCC), "H263");
}

TEST(AviHeaders, ZeroRatesGiveZeroValues) {
    AviSpec spec;
    AviStreamSpec v = VideoStreamSpec(100);
    // The rate divides when the frame period is worked out. With 0 the period is 0, and the run
    // time is 0 too despite the 100 frames.
    v.strh.rate = 0;
    spec.streams = {v};
    WalkedFile w(BuildAvi(spec));
    EXPECT_EQ(w.video().summary[kVideoAviStream].dwFramePeriod, 0u);
    EXPECT_EQ(w.video().summary[kVideoAviStream].dwRunTime, 0u);
}

TEST(AviHeaders, ShortChunksNeverLendBytesOfTheNextChunk) {
    // A stream header cut after its scale: rate and length lie beyond it, in
    // the stream format chunk that follows.
    ByteVec strh = Strh({"vids", "XVID", 1, 25, 500, 0});
    // The first 24 bytes end with the scale field, so the type and handler survive while rate and
    // length are gone.
    strh.resize(24);
    ByteVec avih = Avih({40000, 0, 0x10, 1500, 1, 320, 240});
    // The first 16 bytes end with the flags, so the frame period survives and the frame count,
    // width and height read as 0.
    avih.resize(16);
    ByteVec file = Riff(
        "AVI ", {List("hdrl", {Chunk("avih", avih),
                               List("strl", {Chunk("strh", strh), Chunk("strf", BitmapInfo(320, 240, "XVID"))})})});
    WalkedFile w(file);
    // Cut headers and a missing movie list do not make the walk fail.
    EXPECT_EQ(w.result, 1);
    const VideoStream& v = w.video();
    EXPECT_EQ(Four(v.summary[kVideoAviStream].fourCC), "XVID");
    EXPECT_EQ(v.summary[kVideoAviStream].dwFramePeriod, 0u);
    EXPECT_EQ(v.summary[kVideoAviStream].dwFrameCount, 0u);
    EXPECT_EQ(v.summary[kVideoAviMain].dwFramePeriod, 40000u);
    EXPECT_EQ(v.summary[kVideoAviMain].dwFrameCount, 0u);
    EXPECT_EQ(v.summary[kVideoAviMain].dwWidth, 0u);
}

TEST(AviHeaders, OpenDmlHeaderSegmentAndFrameCounts) {
    AviSpec spec;
    spec.avih.totalFrames = 30000;
    spec.streams = {VideoStreamSpec(90000)};
    // The dmlh chunk starts with the total frame count over all parts of the file; the zeros fill
    // up its reserved space.
    spec.hdrlExtra = {List("odml", {Chunk("dmlh", LeBytes().u32(90000).zeros(244))}), Chunk("segm", {0x00})};
    WalkedFile w(BuildAvi(spec));
    EXPECT_EQ(w.container().dwOdmlFrames, 90000u);
    // The stored segment number counts from 0 and is reported from 1, so byte 0x00 gives 1. Below,
    // 0xFF gives 0.
    EXPECT_EQ(w.container().nSegment, 1);
    // The main header's 30000 frames are fewer than the 90000 found elsewhere in the headers.
    EXPECT_EQ(w.container().bFrameCountExceeds, 1);

    // Assigning the list afresh also drops the odml list, which is why dwOdmlFrames is 0 in the
    // second file.
    spec.hdrlExtra = {Chunk("segm", {0xFF})};
    // Now equal to the stream header's length, so nothing exceeds the main header's count.
    spec.avih.totalFrames = 90000;
    WalkedFile last(BuildAvi(spec));
    EXPECT_EQ(last.container().nSegment, 0);
    EXPECT_EQ(last.container().bFrameCountExceeds, 0);
    EXPECT_EQ(last.container().dwOdmlFrames, 0u);
}

// The movie data as stream numbers and sizes; each chunk filled with its own pattern.
struct MovieChunk {
    int stream;
    // The two letters after the stream number in the chunk id: stream 0 with "dc" becomes "00dc".
    const char* kind;
    size_t bytes;
};

// Returns the finished chunks joined in order, ready to be one entry of AviSpec::movi. When datas
// is given, the bare payloads are appended to it in the same order, so datas[i] belongs to
// chunks[i].
ByteVec Movie(const std::vector<MovieChunk>& chunks, std::vector<ByteVec>* datas = nullptr) {
    std::vector<ByteVec> list;
    uint8_t seed = 1;
    for (const MovieChunk& c : chunks) {
        // A new seed per chunk makes neighbouring payloads differ. The seed wraps after 255
        // chunks, which matters to no test that compares content.
        ByteVec data = Pattern(c.bytes, seed++);
        if (datas) datas->push_back(data);
        list.push_back(DataChunk(c.stream, c.kind, data));
    }
    return Join(list);
}

// A run is a stretch of chunks of one stream with no data chunk of another stream between them.
// Video chunks 100 and 101 form the first run and 103 the second; audio has 40 + 41 + 42 and then
// 43.
TEST(AviGathering, InterleavedChunksMakeRunsPerStream) {
    AviSpec spec;
    spec.streams = {VideoStreamSpec(4), Mp3StreamSpec()};
    const std::vector<MovieChunk> chunks = {{0, "dc", 100}, {0, "db", 101}, {1, "wb", 40}, {1, "wb", 41},
                                            {1, "wb", 42},  {0, "dc", 103}, {1, "wb", 43}};
    std::vector<ByteVec> datas;
    ByteVec movie = Movie(chunks, &datas);
    spec.movi = {movie};
    ByteVec file = BuildAvi(spec);
    WalkedFile w(file);
    ASSERT_EQ(w.result, 1);

    const size_t first = FindId(file, "00dc");
    const std::vector<ChunkRun>& vr = w.video().runs.runs;
    ASSERT_EQ(vr.size(), 2u);
    // A run starts at its first payload byte, 8 bytes past the chunk's id and size.
    EXPECT_EQ(vr[0].qwFilePos, first + 8);
    EXPECT_EQ(vr[0].dwBufOffset, 0u);
    // 100 + 101 payload bytes. The second chunk's header and the pad byte after its odd length are
    // not counted.
    EXPECT_EQ(vr[0].dwBytes, 201u);
    EXPECT_EQ(vr[0].nChunks, 2);
    EXPECT_EQ(vr[1].dwBufOffset, 201u);
    EXPECT_EQ(vr[1].nChunks, 1);

    const std::vector<ChunkRun>& ar = w.slot(0).runs.runs;
    // The audio run that ends the movie list is kept, unlike a video run in that place.
    ASSERT_EQ(ar.size(), 2u);
    EXPECT_EQ(ar[0].nChunks, 3);
    EXPECT_EQ(ar[0].dwBytes, 123u);
    EXPECT_EQ(ar[1].dwBufOffset, 123u);
    // The search for "00dc" resumes 300 bytes on to skip the first run. The chunks before it take
    // 108 + 110 + 48 + 50 + 50 = 366 bytes, so it finds the video chunk at first + 366, and the
    // next "01wb" is the second audio run.
    EXPECT_EQ(ar[1].qwFilePos, FindId(file, "01wb", FindId(file, "00dc", first + 300)) + 8);

    ByteVec videoData = Join({datas[0], datas[1], datas[5]});
    ByteVec audioData = Join({datas[2], datas[3], datas[4], datas[6]});
    // The buffers hold payload bytes back to back, without chunk headers or padding, so a run's
    // dwBufOffset can index them directly.
    EXPECT_EQ(ByteVec(w.video().data.view().begin(), w.video().data.view().end()), videoData);
    EXPECT_EQ(ByteVec(w.slot(0).data.view().begin(), w.slot(0).data.view().end()), audioData);
    EXPECT_EQ(w.container().bMoviData, 1);
    EXPECT_EQ(w.container().bAudioFirst, 0);
    EXPECT_EQ(w.container().bIdx1, 1);
    EXPECT_EQ(w.container().bRecList, 0);
}

TEST(AviGathering, ALastVideoRunIsDroppedAsCutShort) {
    AviSpec spec;
    spec.streams = {VideoStreamSpec(4), Mp3StreamSpec()};
    spec.movi = {Movie({{1, "wb", 10}, {0, "dc", 10}, {1, "wb", 10}, {0, "dc", 10}, {0, "dc", 10}})};
    WalkedFile w(BuildAvi(spec));
    ASSERT_EQ(w.video().runs.runs.size(), 1u);
    // The remaining run is the single chunk between the two audio chunks. The two adjacent chunks
    // at the end formed the dropped run.
    EXPECT_EQ(w.video().runs.runs[0].nChunks, 1);
    EXPECT_EQ(w.video().dwDataLen(), 30u);  // the data stays gathered
    EXPECT_EQ(w.slot(0).runs.runs.size(), 2u);
    // The first data chunk in the movie list belongs to the audio stream.
    EXPECT_EQ(w.container().bAudioFirst, 1);
}

TEST(AviGathering, RecListsGatherEveryStream) {
    AviSpec spec;
    spec.streams = {VideoStreamSpec(2), Mp3StreamSpec(), PcmStreamSpec(), PcmStreamSpec(8000, 1)};
    // Each rec list holds one chunk of every stream, so two lists double the sizes: 100 video
    // bytes, then 22, 24 and 26 for the three audio streams.
    for (int i = 0; i < 2; ++i)
        spec.movi.push_back(List(
            "rec ", {DataChunk(0, "dc", 50), DataChunk(1, "wb", 11), DataChunk(2, "wb", 12), DataChunk(3, "wb", 13)}));
    WalkedFile w(BuildAvi(spec));
    EXPECT_EQ(w.container().bRecList, 1);
    EXPECT_EQ(w.video().dwDataLen(), 100u);
    EXPECT_EQ(w.slot(0).dwDataLen(), 22u);
    EXPECT_EQ(w.slot(1).dwDataLen(), 24u);
    EXPECT_EQ(w.slot(2).dwDataLen(), 26u);
    EXPECT_EQ(w.slot(3).dwDataLen(), 0u);
}

TEST(AviGathering, DataChunksGoToTheStreamTheirNumberNames) {
    struct Case {
        const char* name;
        std::vector<AviStreamSpec> streams;
        std::vector<MovieChunk> chunks;
        // Expected byte counts in the video buffer and the first two audio slots.
        uint32_t video, slot0, slot1;
    };
    AviStreamSpec text;
    text.strh = {"txts", std::string(4, '\0'), 1, 25, 5, 0};
    // A chunk's number refers to the position of its stream header, and audio streams take slots
    // in header order. In the text stream case number 1 is the text stream, so its 5 bytes go
    // nowhere and number 2 fills slot 0. Without headers, number 0 is taken as video and numbers 1
    // and 2 as slots 0 and 1.
    const Case cases[] = {
        {"audio as stream 0", {Mp3StreamSpec(), VideoStreamSpec(1)}, {{0, "wb", 10}, {1, "dc", 20}}, 20, 10, 0},
        {"text stream between",
         {VideoStreamSpec(1), text, PcmStreamSpec()},
         {{0, "dc", 20}, {1, "wb", 5}, {2, "wb", 10}},
         20,
         10,
         0},
        {"a chunk whose kind does not match its stream",
         {VideoStreamSpec(1), PcmStreamSpec()},
         {{0, "wb", 7}, {1, "dc", 8}},
         0,
         0,
         0},
        {"palette changes and text chunks",
         {VideoStreamSpec(1), PcmStreamSpec()},
         {{0, "pc", 7}, {1, "tx", 8}, {0, "dc", 3}},
         3,
         0,
         0},
        {"no stream headers", {}, {{0, "dc", 20}, {1, "wb", 10}, {2, "wb", 11}, {4, "wb", 12}}, 20, 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviSpec spec;
        spec.streams = c.streams;
        spec.movi = {Movie(c.chunks)};
        WalkedFile w(BuildAvi(spec));
        EXPECT_EQ(w.video().dwDataLen(), c.video);
        EXPECT_EQ(w.slot(0).dwDataLen(), c.slot0);
        EXPECT_EQ(w.slot(1).dwDataLen(), c.slot1);
    }
}

TEST(AviGathering, WithoutStreamHeadersOnlyStreamsOneToThreeAreAudio) {
    // Stream 3 is the last of the usual audio streams; stream 4 has no slot.
    AviSpec spec;
    spec.movi = {Movie({{3, "wb", 13}, {4, "wb", 14}})};
    WalkedFile w(BuildAvi(spec));
    EXPECT_EQ(w.slot(2).dwDataLen(), 13u);
    EXPECT_EQ(w.slot(3).dwDataLen(), 0u);
}

TEST(AviGathering, RunListStopsAtItsCapacity) {
    AviSpec spec;
    spec.streams = {VideoStreamSpec(2000), PcmStreamSpec()};
    std::vector<MovieChunk> chunks;
    // Strict alternation ends a run after every chunk, giving 1100 runs per stream. The test needs
    // kMaxChunkRuns to stay below that number.
    for (int i = 0; i < 2 * 1100; ++i) chunks.push_back({i % 2, i % 2 ? "wb" : "dc", 2});
    spec.movi = {Movie(chunks)};
    WalkedFile w(BuildAvi(spec));
    EXPECT_EQ(w.video().runs.runs.size(), kMaxChunkRuns);
    EXPECT_EQ(w.video().runs.bFull, 1);
    EXPECT_EQ(w.slot(0).runs.runs.size(), kMaxChunkRuns);
    EXPECT_EQ(w.slot(0).runs.bFull, 1);
    // A full run list does not stop the gathering: all 1100 chunks of 2 bytes arrive in the
    // buffer.
    EXPECT_EQ(w.video().dwDataLen(), 2u * 1100);
}

TEST(AviGathering, MovieListWithoutStreamDataSetsNothing) {
    AviSpec spec;
    spec.streams = {VideoStreamSpec(1)};
    // Neither a palette change nor a JUNK chunk counts as stream data.
    spec.movi = {DataChunk(0, "pc", 4), TextChunk("JUNK", "")};
    spec.idx1 = false;
    WalkedFile w(BuildAvi(spec));
    EXPECT_EQ(w.container().bMoviData, 0);
    EXPECT_EQ(w.container().bIdx1, 0);
    // The flag also reads 1 when no data chunk was met, so it says something about the order only
    // together with bMoviData.
    EXPECT_EQ(w.container().bAudioFirst, 1);
    EXPECT_TRUE(w.video().runs.runs.empty());
}

TEST(WaveFile, FormatAndFirstMebibyteOfSamples) {
    // Longer than the stream buffer, so the gathering has to stop at the buffer's capacity.
    ByteVec samples = Pattern(2 * 1024 * 1024 + 3, 9);
    ByteVec adpcm = WaveFormatEx({0x0002, 2, 22050, 22311, 1024, 4, LeBytes().u16(1012).u16(7).zeros(28)});
    WalkedFile w(BuildWave(adpcm, samples));
    EXPECT_EQ(w.result, 1);
    const AudioSummary& wav = w.slot(0).Audio[kAudioWav];
    EXPECT_EQ(wav.nSourceKind, kAudioWav);
    EXPECT_EQ(wav.wFormatTag, 0x0002);
    EXPECT_EQ(wav.Channels, 2);
    EXPECT_EQ(wav.nSampleFreq, 22050);
    // 22311 * 8 / 1000 = 178.488.
    EXPECT_EQ(wav.nBitrate1, 178);
    // The length has to hold before the comparison below, which reads as many bytes from samples
    // as were gathered.
    ASSERT_EQ(w.slot(0).dwDataLen(), kStreamBufferSize);
    Bytes got = w.slot(0).data.view();
    EXPECT_TRUE(std::equal(got.begin(), got.end(), samples.begin()));
    // The RIFF id, the size and the form type take 4 bytes each.
    EXPECT_EQ(w.container().qwAviBytes, 12u);
    EXPECT_EQ(w.container().nAudioCount, 0);  // the driver counts the WAVE stream
}

TEST(WaveFile, WithoutDataChunk) {
    // A default WaveFormatEx describes 44100 Hz, the rate checked below.
    ByteVec file = Riff("WAVE", {Chunk("fmt ", WaveFormatEx({}))});
    WalkedFile w(file);
    EXPECT_EQ(w.result, 1);
    EXPECT_EQ(w.slot(0).Audio[kAudioWav].nSampleFreq, 44100);
    EXPECT_EQ(w.slot(0).dwDataLen(), 0u);
}

TEST(CdxaFile, PayloadPositionIsTheDataAfterItsHeader) {
    ByteVec payload = Pattern(2352 * 3, 4);
    ByteVec file = BuildCdxa(payload);
    WalkedFile w(file);
    EXPECT_EQ(w.result, 1);
    // The position is counted from the start of the file and skips the data chunk's 8 byte header.
    EXPECT_EQ(w.state.cdxaPayloadPos, FindId(file, "data") + 8);
    EXPECT_EQ(w.state.cdxaPayloadSize, payload.size());
}

TEST(OdmlIndex, AVerifiedSuperIndexGivesTheEndOfTheFurthestIndexChunk) {
    // The first part's standard index lies in its movie list; a second part
    // is named by the index but missing from the file.
    auto build = [](uint64_t secondOffset) {
        AviSpec spec;
        spec.avih.totalFrames = 2;
        AviStreamSpec v = VideoStreamSpec(4);
        // Each entry gives a file offset, a size and a duration. The size 32 is the 8 byte header
        // plus the 24 byte body of the ix00 chunk.
        v.indx = SuperIndex("00dc", {{0, 32, 2}, {secondOffset, 32, 2}});
        spec.streams = {v};
        spec.hdrlExtra = {List("odml", {Chunk("dmlh", LeBytes().u32(4))})};
        spec.movi = {DataChunk(0, "dc", 10), DataChunk(0, "dc", 10), Chunk("ix00", ByteVec(24, 0))};
        ByteVec file = BuildAvi(spec);
        // Point the first entry at the ix00 chunk.
        size_t indx = FindId(file, "indx");
        size_t ix = FindId(file, "ix00");
        // Past the indx chunk's 8 byte header lie 24 bytes of index header, then the first entry's
        // 64-bit offset. Its low half is written here and the high half is already 0. Patching in
        // place keeps the file length and so the offsets just found.
        PutU32(file, indx + 8 + 24, static_cast<uint32_t>(ix));
        return file;
    };
    ByteVec file = build(0x123456789ull);
    WalkedFile w(file);
    // The furthest end is that of the second entry. Its offset lies above 4 GiB, so the sum must
    // be kept in 64 bits.
    EXPECT_EQ(w.container().qwIndexEnd, 0x123456789ull + 32);

    // An index whose entry within the file names no index chunk is not believed.
    ByteVec broken = build(0x123456789ull);
    size_t ix = FindId(broken, "ix00");
    // The chunk is now called "qq00". The first entry no longer leads to an index chunk, so the
    // second entry, which cannot be checked in this file, is not used either.
    broken[ix] = 'q';
    broken[ix + 1] = 'q';
    EXPECT_EQ(WalkedFile(broken).container().qwIndexEnd, 0u);
}

TEST(OdmlIndex, AnIndexChunkNamedNumberFirstIsBelieved) {
    // Some muxers name the standard index chunk "00ix" instead of "ix00".
    AviSpec spec;
    spec.avih.totalFrames = 1;
    AviStreamSpec v = VideoStreamSpec(2);
    v.indx = SuperIndex("00dc", {{0, 32, 1}, {0x123456789ull, 32, 1}});
    spec.streams = {v};
    spec.hdrlExtra = {List("odml", {Chunk("dmlh", LeBytes().u32(2))})};
    spec.movi = {DataChunk(0, "dc", 10), Chunk("00ix", ByteVec(24, 0))};
    ByteVec file = BuildAvi(spec);
    PutU32(file, FindId(file, "indx") + 8 + 24, static_cast<uint32_t>(FindId(file, "00ix")));
    EXPECT_EQ(WalkedFile(file).container().qwIndexEnd, 0x123456789ull + 32);
}

TEST(TagChunks, InfoIsftAndJunkBecomeTagLinesInFileOrder) {
    AviSpec spec;
    spec.streams = {VideoStreamSpec(1)};
    // The explicit length of 18 keeps the bytes after the zero in the chunk: 13 of text, the zero
    // and 4 more. The tag must end at the zero.
    spec.hdrlExtra = {TextChunk("ISFT", std::string("Lavf59.27.100\0junk", 18))};
    spec.beforeMovi = {List("INFO", {TextChunk("INAM", "My Movie"), TextChunk("ICMT", "")}),
                       TextChunk("JUNK", std::string("\0\0Encoder 12 (build 3)\0\0\0", 26))};
    WalkedFile w(BuildAvi(spec));
    // An empty ICMT still gives a line, with nothing after the tab. The JUNK text loses the zeros
    // before and after it.
    EXPECT_EQ(w.Tags(), (std::vector<std::string>{"[ISFT]\tLavf59.27.100", "[INAM]\tMy Movie", "[ICMT]\t",
                                                  "[JUNK]\tEncoder 12 (build 3)"}));
}

}  // namespace
}  // namespace zimra::test
