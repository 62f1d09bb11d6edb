// The AVI assessment: subtype, interleave and integrity findings with their
// result fields and the batch stop flag.
#include "parsers/riff/avi_assessment.h"

#include <cstdio>
#include <gtest/gtest.h>

#include "core/number_format.h"
#include "parsers/riff/riff_fixtures.h"
#include "support/riff_writer.h"

namespace zimra::test {
namespace {

// Checks how runs of chunks, counted audio frames and damaged file bytes turn into container
// lines, result fields and the batch stop flag. The first tests build streams by hand with Runs
// and SetMp3Frames and call the measuring functions directly. The AssessAvi tests mostly put such
// streams into an AnalysisState and read back what reached the sink and the field table. The
// integrity tests build whole files from an AviSpec, then cut, extend or patch the bytes before
// AnalysedFile reads them.
ChunkRunList Runs(const std::vector<int>& chunks, uint32_t bytesPerChunk = 100) {
    ChunkRunList list;
    uint32_t offset = 0;
    for (int n : chunks) {
        uint32_t bytes = static_cast<uint32_t>(n) * bytesPerChunk;
        // Runs lie end to end: counts {5, 4} at 100 bytes per chunk give 500 bytes at offset 0 and
        // 400 bytes at offset 500.
        list.runs.push_back(ChunkRun{0, offset, bytes, n});
        offset += bytes;
    }
    return list;
}

// A result of 0 means no constant length. The first run may differ, so {5, 4, 4, 4} gives 4, but a
// single run after it is not enough, so {5, 4} gives 0. A later deviation, even a closing 0, also
// gives 0.
TEST(FramesPerInterleave, ConstantRunLengthAfterTheFirstRun) {
    const struct {
        std::vector<int> runs;
        int expected;
    } cases[] = {
        {{}, 0},           {{5}, 0},       {{5, 4}, 0},    {{5, 4, 4, 4}, 4}, {{4, 4, 4}, 4}, {{1, 1, 1, 1}, 1},
        {{3, 4, 5, 4}, 0}, {{2, 2, 3}, 0}, {{4, 4, 0}, 0}, {{0, 4, 4}, 4},    {{4, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FramesPerInterleave(Runs(c.runs)), c.expected) << ::testing::PrintToString(c.runs);
}

// An MP3 stream whose frame scan counted `frames` frames of `frameBytes` bytes.
void SetMp3Frames(MediaStream& s, int frames, uint32_t frameBytes, int periodUs) {
    AudioSummary& mp3 = s.Audio[kAudioMp3];
    mp3.nSourceKind = kAudioMp3;
    mp3.nGoodSamples = frames;
    mp3.nFramePeriod = periodUs;
    // Writes frames + 1 bounds: bound k is the start of frame k and the last one is the end of the
    // last frame. For 100 frames of 384 bytes the last bound is 38400.
    for (int k = 0; k <= frames; ++k) mp3.SetFrameBound(static_cast<size_t>(k), static_cast<uint32_t>(k) * frameBytes);
}

// video and audio hold the chunks of each run. timeMs also gives the expected flag: bTime must be
// set exactly when it is not 0.
struct InterleaveCase {
    const char* name;
    std::vector<int> video;
    std::vector<int> audio;
    uint32_t period;
    const char* line;
    uint32_t timeMs;  // 0: no time measured
};

TEST(InterleaveLine, ConstantOrAverageInterleaveTime) {
    // An average is chunks per run times the frame period. {3, 4, 5, 4} is 16 / 4 = 4.0 frames, or
    // 160 ms at 40 ms each. {1, 3, 4, 5} drops the first run: 12 / 3 = 4.0. {2, 3, 4, 3} also
    // drops it because of the audio's opening run of 5: 10 / 3 = 3.3 frames, or 133 ms.
    const InterleaveCase cases[] = {
        {"one frame per interleave", {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, 40000, "Interleave: 1 vid frame (40 ms)", 40},
        {"first interleave differs", {5, 4, 4, 4}, {1, 1, 1, 1}, 40000, "Interleave: 4 vid frames (160 ms)", 160},
        {"no constant length: averaged over all",
         {3, 4, 5, 4},
         {1, 1, 1, 1},
         40000,
         "Interleave: 160 ms (4.0 v.frames)",
         160},
        {"a single-frame first run is left out",
         {1, 3, 4, 5},
         {1, 1, 1, 1},
         40000,
         "Interleave: 160 ms (4.0 v.frames)",
         160},
        {"uneven first audio runs leave out the first video run",
         {2, 3, 4, 3},
         {5, 1, 1, 1},
         40000,
         "Interleave: 133 ms (3.3 v.frames)",
         133},
        // 5,000 chunks at one frame per second: the product passes 32 bits.
        {"long runs", {3000, 5000}, {1, 1}, 1000000, "Interleave: 5000000 ms (5000.0 v.frames)", 5000000},
        {"one video run", {4}, {1, 1}, 40000, "", 0},
        {"one audio run", {4, 4, 4}, {9}, 40000, "", 0},
    };
    for (const InterleaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        VideoStream video;
        // The period is set under kVideoAviMain here and under kVideoAviStream in the next test,
        // so either one alone has to be enough.
        video.summary[kVideoAviMain].dwFramePeriod = c.period;
        video.runs = Runs(c.video);
        MediaStream audio;
        audio.runs = Runs(c.audio);
        InterleaveFinding f = InterleaveLine(video, audio, false);
        EXPECT_EQ(f.line, c.line);
        EXPECT_EQ(f.bTime, c.timeMs != 0);
        EXPECT_EQ(f.timeMs, c.timeMs);
        // The last argument of InterleaveLine was false, so even the case with a long first audio
        // run must report no preload.
        EXPECT_FALSE(f.bPreload);
    }
}

TEST(InterleaveLine, PreloadOfAudioBeforeTheFirstVideoFrame) {
    VideoStream video;
    video.summary[kVideoAviStream].dwFramePeriod = 40000;
    video.runs = Runs({1, 1, 1});

    MediaStream mp3;
    SetMp3Frames(mp3, 100, 384, 25000);
    mp3.runs = Runs({20, 1, 1}, 384);
    // The first audio run holds 20 chunks of 384 bytes, which is 20 whole frames of 25 ms each:
    // 500 ms of sound ahead of the first picture.
    InterleaveFinding f = InterleaveLine(video, mp3, true);
    EXPECT_EQ(f.line, "Interleave: 1 vid frame (40 ms), preload=500");
    EXPECT_TRUE(f.bPreload);
    EXPECT_EQ(f.preloadMs, 500);
    // Video first: no preload.
    EXPECT_EQ(InterleaveLine(video, mp3, false).line, "Interleave: 1 vid frame (40 ms)");

    // A first run that cannot be measured in counted frames shows the
    // span's status; the field still gets the figure. PCM counts no frames.
    MediaStream few;
    // Ten frames cover 3840 bytes while the first run is 30 * 384 = 11520 bytes long, so it
    // reaches past the counted frames.
    SetMp3Frames(few, 10, 384, 25000);
    few.runs = Runs({30, 1}, 384);
    MediaStream pcm;
    pcm.Audio[kAudioAvi].nSourceKind = kAudioAvi;
    pcm.runs = Runs({5, 1, 1});
    for (const MediaStream* s : {&few, &pcm}) {
        InterleaveFinding e = InterleaveLine(video, *s, true);
        // The status text follows the time directly, in place of the ", preload=" part. The
        // preload still counts as reported, with a value of 0.
        EXPECT_EQ(e.line, "Interleave: 1 vid frame (40 ms)E2/  0");
        EXPECT_TRUE(e.bPreload);
        EXPECT_EQ(e.preloadMs, 0);
    }
    // The same stream shows no status when the video comes first, since no preload is looked for
    // then.
    EXPECT_EQ(InterleaveLine(video, pcm, false).line, "Interleave: 1 vid frame (40 ms)");
}

TEST(AudioAlignment, RunsStartingInsideAFrameAreSplit) {
    struct Case {
        const char* name;
        int frames;
        std::vector<uint32_t> runOffsets;
        int expected;
    };
    // With 384-byte frames, the offsets 768, 1536 and 3840 are the starts of frames 2, 4 and 10.
    // Offset 1500 falls inside frame 3, which spans 1152 to 1536, so that run is split. With only
    // 4 frames counted, 5000 lies past their end at 1536 and is not held against the alignment.
    const Case cases[] = {
        {"runs on frame boundaries", 100, {0, 768, 1536, 3840}, kAlignmentAligned},
        {"a run inside a frame", 100, {0, 768, 1500}, kAlignmentSplit},
        {"runs beyond the counted frames", 4, {0, 384, 5000}, kAlignmentAligned},
        {"no runs", 100, {}, kAlignmentNotAssessed},
        // More frames counted than the boundary table holds.
        {"frames past the table", 20000, {0, 384 * 10484 + 100}, kAlignmentAligned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaStream s;
        // Bounds are written for at most 10484 frames, even when the case counts 20000.
        SetMp3Frames(s, std::min(c.frames, 10484), 384, 24000);
        // Has to follow SetMp3Frames, which sets the count to the capped number. The last case
        // then counts more frames than it has bounds for, and its run starts 100 bytes past the
        // final bound.
        s.Audio[kAudioMp3].nGoodSamples = c.frames;
        for (uint32_t o : c.runOffsets) s.runs.runs.push_back(ChunkRun{0, o, 384, 1});
        EXPECT_EQ(AudioAlignment(s), c.expected);
    }
    // A source without counted frames: every run lies beyond them.
    MediaStream pcm;
    pcm.Audio[kAudioAvi].nSourceKind = kAudioAvi;
    pcm.runs = Runs({1, 1});
    EXPECT_EQ(AudioAlignment(pcm), kAlignmentAligned);
    MediaStream unknown;
    unknown.runs = Runs({1, 1});
    // The stream has runs but no source kind was set, and that alone leaves the alignment
    // unassessed.
    EXPECT_EQ(AudioAlignment(unknown), kAlignmentNotAssessed);
}

// Everything one AssessAvi call needs, with empty outputs. The report writes into the sink and
// field table beside it, and members are initialised in order of declaration, so both must stay
// above it.
struct Assessed {
    AnalysisState state;
    RecordingSink sink;
    CResultFieldTable fields;
    Report report{sink, fields};
    std::vector<std::string> Lines() const { return LineTexts(sink.Lines(Pane::Container)); }
};

TEST(AssessAvi, SubtypeLine) {
    struct Case {
        const char* name;
        uint32_t odmlFrames;
        // In the cases below, segment 0 adds nothing to the line, 1 adds the segment text with
        // "final", and 2 adds it without.
        int exceeds, segment, rec;
        std::vector<std::string> lines;
        // The field holds the bare subtype; the segment and "rec list" additions appear only in
        // the pane.
        const char* subtype;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, {"AVI v1.0"}, "AVI v1.0"},
        {"OpenDML", 1000, 0, 0, 0, {"OpenDML (AVI v2.0)"}, "OpenDML (AVI v2.0)"},
        {"final segment in rec lists", 0, 0, 1, 1, {"AVI v1.0, VDub Segment, final, \"rec list\" style"}, "AVI v1.0"},
        {"middle segment", 1000, 0, 2, 0, {"OpenDML (AVI v2.0), VDub Segment"}, "OpenDML (AVI v2.0)"},
        {"rec lists", 0, 0, 0, 1, {"AVI v1.0, \"rec list\" style"}, "AVI v1.0"},
        {"multipart",
         90000,
         1,
         0,
         0,
         {"Multipart OpenDML AVI", "(30000 frames in first part, 60000 frames follow)"},
         "Multipart OpenDML AVI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assessed a;
        a.state.container.dwOdmlFrames = c.odmlFrames;
        a.state.container.bFrameCountExceeds = c.exceeds;
        a.state.container.nSegment = c.segment;
        a.state.container.bRecList = c.rec;
        // These two counts are the same in every case, so it is bFrameCountExceeds that brings out
        // the multipart lines. The frames that follow are 90000 - 30000 = 60000.
        a.state.video->summary[kVideoAviMain].dwFrameCount = 30000;
        a.state.video->summary[kVideoAviStream].dwFrameCount = 90000;
        AssessAvi(a.state, a.report);
        EXPECT_EQ(a.Lines(), c.lines);
        EXPECT_EQ(a.fields.Get("CONT_SUBTYPE"), c.subtype);
    }
}

TEST(AssessAvi, InterleaveOfTheFirstPresentedAudioStream) {
    Assessed a;
    // Makes the first audio run count as preload: 20 frames of 25 ms give the 500 expected below.
    a.state.container.bAudioFirst = 1;
    a.state.video->summary[kVideoAviStream].dwFramePeriod = 40000;
    a.state.video->runs = Runs({1, 1, 1, 1});
    a.state.slots[0] = std::make_unique<MediaStream>();
    MediaStream& s = *a.state.slots[0];
    SetMp3Frames(s, 200, 384, 25000);
    // The runs start at 0, 7680, 8448 and 9216, all multiples of 384, and end well inside the 200
    // counted frames.
    s.runs = Runs({20, 2, 2, 2}, 384);
    // slots owns the stream and presentedAudio only points to it.
    a.state.presentedAudio[0] = &s;
    a.state.presentedAudioCount = 1;

    AssessAvi(a.state, a.report);
    EXPECT_EQ(a.Lines(), (std::vector<std::string>{"AVI v1.0", "Interleave: 1 vid frame (40 ms), preload=500",
                                                   "Audio frames: Aligned on interleaves"}));
    EXPECT_EQ(a.fields.Get("CONT_INTERLEAVE_TIME"), "40");
    EXPECT_EQ(a.fields.Get("CONT_INTERLEAVE_PRELOAD"), "500");
    EXPECT_EQ(a.fields.Get("CONT_INTERLEAVE_ALIGN"), "Aligned");
    // The verdict is also stored in the stream itself, under kAudioAvi, although the frames were
    // counted under kAudioMp3.
    EXPECT_EQ(s.Audio[kAudioAvi].nInterleaveSplit, kAlignmentAligned);

    // Chunks that cut frames.
    s.runs.runs[1].dwBufOffset += 100;
    // A second state with its own sink and fields keeps the lines of the first pass out of this
    // one.
    Assessed b;
    b.state.container = a.state.container;
    *b.state.video = *a.state.video;
    // The stream still belongs to the first state, so that one has to outlive this use.
    b.state.presentedAudio[0] = &s;
    b.state.presentedAudioCount = 1;
    AssessAvi(b.state, b.report);
    EXPECT_EQ(b.Lines().back(), "Audio frames: Split across interleaves");
    EXPECT_EQ(b.fields.Get("CONT_INTERLEAVE_ALIGN"), "Split");
    EXPECT_EQ(s.Audio[kAudioAvi].nInterleaveSplit, kAlignmentSplit);
}

TEST(AssessAvi, AudioWithTooFewRunsAddsAnEmptyInterleaveLine) {
    Assessed a;
    a.state.video->summary[kVideoAviStream].dwFramePeriod = 40000;
    a.state.video->runs = Runs({1, 1, 1, 1});
    a.state.slots[0] = std::make_unique<MediaStream>();
    MediaStream& s = *a.state.slots[0];
    s.Audio[kAudioAvi].nSourceKind = kAudioAvi;
    s.runs = Runs({4});  // one run: no interleave to measure
    a.state.presentedAudio[0] = &s;
    a.state.presentedAudioCount = 1;
    AssessAvi(a.state, a.report);
    // With one audio run the interleave line is still added, but empty, and the time and preload
    // fields stay unset. The alignment needs no second run and is reported as usual.
    EXPECT_EQ(a.Lines(), (std::vector<std::string>{"AVI v1.0", "", "Audio frames: Aligned on interleaves"}));
    EXPECT_EQ(a.fields.Get("CONT_INTERLEAVE_TIME"), "");
    EXPECT_EQ(a.fields.Get("CONT_INTERLEAVE_PRELOAD"), "");
    EXPECT_EQ(a.fields.Get("CONT_INTERLEAVE_ALIGN"), "Aligned");
}

TEST(AssessAvi, NoAudioNoInterleave) {
    Assessed a;
    a.state.video->summary[kVideoAviStream].dwFramePeriod = 40000;
    a.state.video->runs = Runs({1, 1, 1, 1});
    AssessAvi(a.state, a.report);
    // The video runs alone would give a constant length, yet without a presented audio stream
    // neither the interleave nor the alignment is reported.
    EXPECT_EQ(a.Lines(), (std::vector<std::string>{"AVI v1.0"}));
    EXPECT_EQ(a.fields.Get("CONT_INTERLEAVE_TIME"), "");
    EXPECT_EQ(a.fields.Get("CONT_INTERLEAVE_PRELOAD"), "");
    EXPECT_EQ(a.fields.Get("CONT_INTERLEAVE_ALIGN"), "");
}

// An AVI 1.0 file of exactly `size` bytes (even), with an idx1 at its end.
AviSpec PlainAvi() {
    AviSpec spec;
    spec.avih.totalFrames = 20;
    spec.streams = {VideoStreamSpec(20), PcmStreamSpec(22050, 1)};
    for (int i = 0; i < 20; ++i) {
        // Video and audio alternate one chunk at a time with the video first. Tests rely on this
        // for "1 vid frame" and for the absence of a preload.
        spec.movi.push_back(DataChunk(0, "dc", 4000, 0x11));
        spec.movi.push_back(DataChunk(1, "wb", 1764, 0x22));
    }
    return spec;
}

// Reaches the wanted size with a JUNK chunk ahead of the movie data, so the end of the file keeps
// its layout and cuts near the end hit movie data or index.
ByteVec AviOfSize(size_t size) {
    AviSpec spec = PlainAvi();
    // The size without filler, plus 8 bytes for the JUNK chunk's own id and length. The wanted
    // size must not be smaller, because the unsigned subtraction below would wrap round.
    size_t base = BuildAvi(spec).size() + 8;
    spec.beforeMovi = {Chunk("JUNK", ByteVec(size - base, 0))};
    ByteVec file = BuildAvi(spec);
    EXPECT_EQ(file.size(), size);
    return file;
}

// Works on its own copy, so a test can cut the same file several times at different places. A size
// beyond the file's length would append zeros instead.
ByteVec Cut(ByteVec file, size_t size) {
    file.resize(size);
    return file;
}

TEST(CheckAviIntegrity, CompleteFile) {
    AnalysedFile f(AviOfSize(1'000'000));
    EXPECT_EQ(f.ContainerLines(),
              (std::vector<std::string>{"AVI v1.0", "Interleave: 1 vid frame (40 ms)",
                                        "Audio frames: Aligned on interleaves", "File Length Correct"}));
    EXPECT_EQ(f.Field("CONT_INTERLEAVE_ALIGN"), "Aligned");
    EXPECT_EQ(f.Field("CONT_INTERLEAVE_PRELOAD"), "");  // the video came first
    EXPECT_EQ(f.ToneOf("File Length Correct"), Tone::Good);
    EXPECT_EQ(f.Field("CONT_SUBTYPE"), "AVI v1.0");
    // A complete file reports "0", whereas the tests with a corrupt header or trailing garbage
    // expect the field to be empty.
    EXPECT_EQ(f.Field("CONT_BYTES_MISSING"), "0");
    EXPECT_EQ(f.Field("CONT_BASETYPE"), "AVI(.AVI)");
    EXPECT_EQ(f.Field("CONT_INTERLEAVE_TIME"), "40");
    EXPECT_EQ(f.state().bBatchStop, 0);
}

TEST(AssessAvi, PcmAudioAheadOfTheVideo) {
    // PCM counts no frames: its runs are aligned, and its preload cannot be
    // measured in frames, which the line shows and the field still reports.
    AviSpec spec = PlainAvi();
    // With one more audio chunk in front, the order is audio, video, audio, and so on. Every run
    // still has one chunk, so the interleave stays at one frame and only the preload is new.
    spec.movi.insert(spec.movi.begin(), DataChunk(1, "wb", 1764, 0x22));
    AnalysedFile f(BuildAvi(spec));
    EXPECT_EQ(f.ContainerLines(),
              (std::vector<std::string>{"AVI v1.0", "Interleave: 1 vid frame (40 ms)E2/  0",
                                        "Audio frames: Aligned on interleaves", "File Length Correct"}));
    EXPECT_EQ(f.Field("CONT_INTERLEAVE_PRELOAD"), "0");
    EXPECT_EQ(f.Field("CONT_INTERLEAVE_ALIGN"), "Aligned");
}

TEST(CheckAviIntegrity, TruncatedBeforeAndInsideTheLegacyIndex) {
    ByteVec file = AviOfSize(1'000'000);
    // The movie data is the last large part of the file, so this cut falls inside it.
    AnalysedFile before(Cut(file, 900'000));
    std::vector<std::string> lines = before.ContainerLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "File truncated.");
    // 100,000 / 1024 is 97.656, and the text shows 97.6: the figure is cut off, not rounded.
    EXPECT_EQ(lines.back(), std::string(kDot) + "97.6 KB (or 100,000 bytes) are missing");
    EXPECT_EQ(before.ToneOf("File truncated."), Tone::Bad);
    EXPECT_EQ(before.ToneOf(lines.back()), Tone::Bad);
    EXPECT_EQ(before.Field("CONT_BYTES_MISSING"), "100000");
    EXPECT_EQ(before.state().bBatchStop, 1);

    // The index at the end has 16 bytes for each of the 40 chunks, so the last 10 bytes are part
    // of it.
    AnalysedFile inside(Cut(file, 1'000'000 - 10));
    lines = inside.ContainerLines();
    EXPECT_EQ(lines[lines.size() - 2], "File truncated in the \"legacy index\" area.");
    EXPECT_EQ(lines.back(), std::string(kDot) + "10 bytes are missing");
    EXPECT_EQ(inside.Field("CONT_BYTES_MISSING"), "10");
    // Losing only part of the index leaves the batch running, unlike the loss of movie data above.
    EXPECT_EQ(inside.state().bBatchStop, 0);
}

TEST(CheckAviIntegrity, ImpossibleSizesInTheHeaderAndInTheMovieData) {
    ByteVec header = BuildAvi(PlainAvi());
    size_t strf = FindId(header, "strf");
    // The length of a chunk follows its four-character id, hence the + 4. The reported offset is
    // that of this length field, not of the chunk.
    PutU32(header, strf + 4, 2147483647);
    AnalysedFile h(header);
    char offset[32];
    std::snprintf(offset, sizeof offset, "Offset: 0x%08zx", strf + 4);
    EXPECT_EQ(h.ContainerLines(),
              (std::vector<std::string>{"AVI v1.0", "Corrupt AVI header",
                                        std::string(kDot) + "Chunk: /RIFF:AVI /LIST:hdrl/LIST:strl",
                                        std::string(kDot) + offset, std::string(kDot) + "Value:0x7fffffff"}));
    EXPECT_EQ(h.ToneOf("Corrupt AVI header"), Tone::Bad);
    EXPECT_EQ(h.ToneOf(std::string(kDot) + offset), Tone::Normal);
    EXPECT_EQ(h.state().bBatchStop, 1);
    // With a corrupt header no count of missing bytes is given.
    EXPECT_EQ(h.Field("CONT_BYTES_MISSING"), "");

    ByteVec movie = BuildAvi(PlainAvi());
    // The inner search finds the first audio chunk; starting again 8 bytes later, past its id and
    // length, finds the second.
    size_t chunk = FindId(movie, "01wb", FindId(movie, "01wb") + 8);
    // Claims 16,777,215 bytes, far more than the whole file holds.
    PutU32(movie, chunk + 4, 0x00FFFFFF);
    AnalysedFile m(movie);
    std::vector<std::string> lines = m.ContainerLines();
    // Guards the indexing from the end below, as earlier lines of the pane are not checked here.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4], "Bad chunk in frame data: Invalid length");
    EXPECT_EQ(lines[lines.size() - 3], std::string(kDot) + "Chunk: /RIFF:AVI /LIST:movi");
    EXPECT_EQ(lines.back(), std::string(kDot) + "Value:0x00ffffff");
    // A bad length inside the movie data does not stop the batch, while one in the header does.
    EXPECT_EQ(m.state().bBatchStop, 0);
}

TEST(CheckAviIntegrity, HeaderWithoutMovieData) {
    AviSpec spec = PlainAvi();
    // A header list with one video stream and no movie list. Its RIFF size matches the bytes
    // present, so the length still counts as correct.
    ByteVec file = Riff(
        "AVI ", {List("hdrl", {Chunk("avih", Avih(spec.avih)), List("strl", {Chunk("strh", Strh(spec.streams[0].strh)),
                                                                             Chunk("strf", spec.streams[0].strf)})})});
    AnalysedFile f(file);
    EXPECT_EQ(f.container().nWalkResult, 1);
    EXPECT_EQ(f.container().bMoviData, 0);
    EXPECT_EQ(f.container().nPayloadBytes, 0u);
    EXPECT_EQ(f.ContainerLines(), (std::vector<std::string>{"AVI v1.0", "File Length Correct"}));
}

TEST(CheckAviIntegrity, BytesAfterTheLastChunk) {
    ByteVec file = BuildAvi(PlainAvi());
    // Seven bytes are one fewer than a chunk's id and length take, so this tail cannot be read as
    // another chunk.
    ByteVec tail = {'T', 'A', 'I', 'L', 1, 2, 3};
    file.insert(file.end(), tail.begin(), tail.end());
    AnalysedFile f(file);
    EXPECT_EQ(f.ContainerLines().back(), "Garbage at end");
    EXPECT_EQ(f.ToneOf("Garbage at end"), Tone::Normal);
    EXPECT_EQ(f.Field("CONT_BYTES_MISSING"), "");
}

// The main header claims 30000 frames, while the stream header and the dmlh chunk claim 90000,
// which marks the file as multipart. The counts are only claims: the movie lists hold 22 video
// chunks in all.
AviSpec MultipartAvi() {
    AviSpec spec = PlainAvi();
    spec.avih.totalFrames = 30000;
    spec.streams[0].strh.length = 90000;
    spec.hdrlExtra = {List("odml", {Chunk("dmlh", LeBytes().u32(90000))})};
    spec.after = {Riff("AVIX", {List("movi", {DataChunk(0, "dc", 3000), DataChunk(1, "wb", 1000)})}),
                  Riff("AVIX", {List("movi", {DataChunk(0, "dc", 3000), DataChunk(1, "wb", 1000)})})};
    return spec;
}

TEST(CheckAviIntegrity, MultipartFiles) {
    ByteVec file = BuildAvi(MultipartAvi());
    // The RIFF size at offset 4 leaves out the 8 bytes of id and size before it.
    const size_t firstEnd = LoadU32le(Bytes(file), 4) + 8;

    AnalysedFile whole(file);
    std::vector<std::string> lines = whole.ContainerLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Multipart OpenDML AVI");
    EXPECT_EQ(lines[1], "(30000 frames in first part, 60000 frames follow)");
    EXPECT_EQ(lines.back(), "File Length Correct");
    EXPECT_EQ(whole.Field("CONT_SUBTYPE"), "Multipart OpenDML AVI");
    // The end must be that of the last AVIX part, not of the first RIFF.
    EXPECT_EQ(whole.container().qwRiffEnd, file.size());

    // The file ends with a chunk of 1000 data bytes, so this cut goes through the last part only
    // and leaves the first one whole.
    AnalysedFile lastPart(Cut(file, file.size() - 500));
    lines = lastPart.ContainerLines();
    EXPECT_EQ(lines[lines.size() - 2], "File truncated.");
    EXPECT_EQ(lastPart.Field("CONT_BYTES_MISSING"), "500");
    EXPECT_EQ(lastPart.state().bBatchStop, 1);

    // This cut removes both AVIX parts and the tail of the first one, which gives a different
    // message and a size in place of a count of missing bytes.
    AnalysedFile firstPart(Cut(file, firstEnd - 5000));
    lines = firstPart.ContainerLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "File incorrectly truncated.");
    // The size shown is the one stored in the first RIFF header, so it excludes that header's own
    // 8 bytes and the later parts.
    EXPECT_EQ(lines.back(), std::string(kDot) + "Original size:" + SizeDescription(static_cast<int64_t>(firstEnd - 8)));
    EXPECT_EQ(firstPart.ToneOf(lines.back()), Tone::Bad);
}

TEST(CheckAviIntegrity, MissingPartsNamedByTheOpenDmlIndex) {
    // The first part ends the file, while the video stream's super index
    // names a second standard index 100,000 bytes further on.
    AviSpec spec = PlainAvi();
    spec.hdrlExtra = {List("odml", {Chunk("dmlh", LeBytes().u32(40))})};
    // Two entries of 32 bytes and 20 frames each. Their offsets, 1 and 2, are placeholders, as the
    // real positions are known only once the file is built.
    spec.streams[0].indx = SuperIndex("00dc", {{1, 32, 20}, {2, 32, 20}});
    // The 24 data bytes and the 8-byte chunk header add up to the 32 bytes that the first entry
    // names.
    spec.movi.push_back(Chunk("ix00", ByteVec(24, 0)));
    ByteVec file = BuildAvi(spec);
    // The entries start after the indx chunk's 8-byte header and the 24 bytes of fixed fields that
    // a super index has before them.
    size_t entries = FindId(file, "indx") + 8 + 24;
    // An entry's offset has 64 bits. Writing the lower half is enough, because the small
    // placeholder left the upper half at zero.
    PutU32(file, entries, static_cast<uint32_t>(FindId(file, "ix00")));
    // Entries are 16 bytes apart. The second index is placed so that its 32 bytes end exactly
    // 100,000 bytes past the end of the file, which is the number expected as missing.
    PutU32(file, entries + 16, static_cast<uint32_t>(file.size() + 100'000 - 32));

    AnalysedFile f(file);
    std::vector<std::string> lines = f.ContainerLines();
    EXPECT_EQ(lines.front(), "OpenDML (AVI v2.0)");
    EXPECT_EQ(lines[lines.size() - 2], "File truncated.");
    EXPECT_EQ(f.Field("CONT_BYTES_MISSING"), "100000");
    // The index alone shows that data is missing, and this stops the batch like a visible cut in
    // the movie data.
    EXPECT_EQ(f.state().bBatchStop, 1);
}

}  // namespace
}  // namespace zimra::test
