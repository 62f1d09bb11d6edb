// The chunk tree walk: paths, stops, the bytes it accounts for, and the
// inputs that must end it without reading past anything.
#include "parsers/riff/riff_walker.h"

#include <gtest/gtest.h>

#include "core/media_file_reader.h"
#include "parsers/riff/riff_fixtures.h"
#include "support/riff_writer.h"
#include "support/temp_dir.h"

namespace zimra::test {
namespace {

// A leaf as the walk reported it, with its own copy of the path so that it can be read after the
// walk. The position is that of the chunk's header, not of its data, and the size is the declared
// one, even where the data is shorter.
struct Visit {
    std::string path;
    uint64_t position;
    uint32_t size;
    bool inMovie;
};

// Keeps the leaves in the order the walk met them, which is what the tests index into.
class PathRecorder : public RiffLeafVisitor {
public:
    void OnLeaf(const RiffLeaf& leaf) override {
        visits.push_back({std::string(leaf.path), leaf.position, leaf.size, leaf.inMovie});
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> p;
        for (const Visit& v : visits) p.push_back(v.path);
        return p;
    }
    std::vector<Visit> visits;
};

// Results of two separate calls on one file: the tree walk, and the stepping over what follows the
// first RIFF chunk.
struct TreeWalkRun {
    RiffTreeResult tree;
    PathRecorder leaves;
    uint64_t trailingEnd = 0;
};

TreeWalkRun Walk(const ByteVec& bytes) {
    // Declared before the reader, so it is destroyed after it: the reader is gone before the
    // directory holding its file.
    TempDir dir;
    CMediaFileReader reader;
    TreeWalkRun run;
    // ASSERT macros need a function returning void, so the failure is recorded by hand and an
    // empty run is returned.
    if (!reader.Open(dir.Write("tree.riff", bytes))) {
        ADD_FAILURE() << "open failed";
        return run;
    }
    run.tree = WalkRiffTree(reader, run.leaves);
    // The size field takes bytes 4 to 7; a file too short to hold it counts as size 0.
    uint32_t riffSize = bytes.size() >= 8 ? LoadU32le(Bytes(bytes), 4) : 0;
    run.trailingEnd = TrailingRiffEnd(reader, riffSize);
    return run;
}

// One video and one audio stream with two video chunks, matching totalFrames, and one audio chunk.
// Several tests change single parts of it, and the leaf indexes they use rest on this layout.
AviSpec SmallAvi() {
    AviSpec spec;
    spec.avih.totalFrames = 2;
    spec.streams = {VideoStreamSpec(2), Mp3StreamSpec()};
    spec.movi = {DataChunk(0, "dc", 100, 1), DataChunk(1, "wb", 40, 2), DataChunk(0, "dc", 100, 3)};
    return spec;
}

TEST(RiffWalk, VisitsAviLeavesDepthFirstWithTheirPaths) {
    ByteVec file = BuildAvi(SmallAvi());
    TreeWalkRun run = Walk(file);
    EXPECT_EQ(run.tree.result, 1);
    // Lists themselves are not reported, just the leaves in them. The paths carry no stream
    // number, so the strh and strf of both streams look alike and are told apart by order.
    const std::vector<std::string> expected = {
        "/RIFF:AVI /LIST:hdrl/avih",
        "/RIFF:AVI /LIST:hdrl/LIST:strl/strh",
        "/RIFF:AVI /LIST:hdrl/LIST:strl/strf",
        "/RIFF:AVI /LIST:hdrl/LIST:strl/strh",
        "/RIFF:AVI /LIST:hdrl/LIST:strl/strf",
        "/RIFF:AVI /LIST:movi/00dc",
        "/RIFF:AVI /LIST:movi/01wb",
        "/RIFF:AVI /LIST:movi/00dc",
        "/RIFF:AVI /idx1",
    };
    EXPECT_EQ(run.leaves.Paths(), expected);
    EXPECT_EQ(run.leaves.visits[0].position, FindId(file, "avih"));
    // Leaf 4 is the last one before the movi list, 5 the first inside it and 8 the index behind
    // it, so both edges of the movie flag are checked.
    EXPECT_FALSE(run.leaves.visits[4].inMovie);
    EXPECT_TRUE(run.leaves.visits[5].inMovie);
    EXPECT_FALSE(run.leaves.visits[8].inMovie);
    // The top-level children fill the RIFF chunk exactly.
    EXPECT_EQ(run.tree.aviBytes, uint64_t{LoadU32le(Bytes(file), 4)} + 8);
    EXPECT_EQ(run.trailingEnd, file.size());
    EXPECT_TRUE(run.tree.moviSeen);
    // The size field lies directly before the form type, hence the 4 subtracted. The declared size
    // counts the form type too.
    EXPECT_EQ(run.tree.moviSize, LoadU32le(Bytes(file), FindId(file, "movi") - 4));
}

TEST(RiffWalk, RecListsAndWaveLeaves) {
    AviSpec spec = SmallAvi();
    spec.movi = {List("rec ", {DataChunk(0, "dc", 10), DataChunk(1, "wb", 10)})};
    TreeWalkRun avi = Walk(BuildAvi(spec));
    // Five header leaves come first: avih, then strh and strf for each of two streams.
    EXPECT_EQ(avi.leaves.Paths().at(5), "/RIFF:AVI /LIST:movi/LIST:rec /00dc");
    EXPECT_EQ(avi.leaves.Paths().at(6), "/RIFF:AVI /LIST:movi/LIST:rec /01wb");

    TreeWalkRun wave = Walk(BuildWave(WaveFormatEx({}), ByteVec(64, 0)));
    EXPECT_EQ(wave.tree.result, 1);
    EXPECT_EQ(wave.leaves.Paths(), (std::vector<std::string>{"/RIFF:WAVE/fmt ", "/RIFF:WAVE/data"}));
    // Just the root's header and form type, 8 + 4; unlike in an AVI, the chunks inside a WAVE are
    // not added.
    EXPECT_EQ(wave.tree.aviBytes, 12u);
}

TEST(RiffWalk, OddSizedChunkIsFollowedAfterItsPadByte) {
    ByteVec file = Riff("WAVE", {TextChunk("odd ", "abc"), TextChunk("next", "xy")});
    // The three bytes of "abc" take four in the file while the chunk still declares 3. The next
    // header is therefore at 12 + 8 + 4 = 24; without the pad byte the walk would look for it at
    // 23.
    ASSERT_EQ(file.size(), 12u + 8 + 4 + 8 + 2);
    TreeWalkRun run = Walk(file);
    ASSERT_EQ(run.leaves.visits.size(), 2u);
    EXPECT_EQ(run.leaves.visits[1].path, "/RIFF:WAVE/next");
    EXPECT_EQ(run.leaves.visits[1].position, 24u);
}

struct StopCase {
    const char* name;
    ByteVec file;
    uint64_t stopPosition;
    uint32_t stopSize;
    const char* stopId;
    const char* stopPath;
};

// The strf case must stay first, since StopFieldsReachTheContainerRecord takes the front one and
// compares it with fixed texts.
std::vector<StopCase> StopCases() {
    std::vector<StopCase> cases;
    {
        AviSpec spec = SmallAvi();
        ByteVec file = BuildAvi(spec);
        size_t strf = FindId(file, "strf");
        PutU32(file, strf + 4, 2147483647);
        cases.push_back({"strf claims 2 GiB", file, strf, 2147483647, "strf", "/RIFF:AVI /LIST:hdrl/LIST:strl"});
    }
    {
        AviSpec spec = SmallAvi();
        ByteVec file = BuildAvi(spec);
        size_t chunk = FindId(file, "01wb");
        PutU32(file, chunk + 4, 0x7FFFFFF0);
        cases.push_back({"movie chunk past its list", file, chunk, 0x7FFFFFF0, "01wb", "/RIFF:AVI /LIST:movi"});
    }
    {
        // RIFF F8 FF FF FF "AVI " "JUNK" F8 FF FF FF: a leaf whose size reaches past its list.
        ByteVec file = LeBytes().fourcc("RIFF").u32(0xFFFFFFF8).fourcc("AVI ").fourcc("JUNK").u32(0xFFFFFFF8).u32(0);
        // Header plus size is 2^32 here, which is 0 in 32-bit arithmetic and would lead back to
        // the same chunk. In 64 bits the JUNK ends at 4294967308, past the root's end at
        // 4294967296, so the walk stops at offset 12.
        cases.push_back({"size 0xFFFFFFF8 inside 0xFFFFFFF8", file, 12, 0xFFFFFFF8, "JUNK", "/RIFF:AVI "});
    }
    return cases;
}

TEST(RiffWalk, StopsAtImpossibleChunksAndSaysWhere) {
    for (const StopCase& c : StopCases()) {
        SCOPED_TRACE(c.name);
        TreeWalkRun run = Walk(c.file);
        EXPECT_EQ(run.tree.result, 0);
        EXPECT_EQ(run.tree.stop.position, c.stopPosition);
        EXPECT_EQ(run.tree.stop.size, c.stopSize);
        EXPECT_EQ(run.tree.stop.id, c.stopId);
        // The path names the list around the bad chunk; the chunk itself appears just in the id.
        EXPECT_EQ(run.tree.stop.listPath, c.stopPath);
    }
}

TEST(RiffWalk, StopFieldsReachTheContainerRecord) {
    StopCase c = StopCases().front();
    WalkedFile w(c.file);
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(w.container().qwStopPos, c.stopPosition);
    EXPECT_EQ(w.container().dwStopSize, c.stopSize);
    EXPECT_STREQ(w.container().szStopId, "strf");
    EXPECT_STREQ(w.container().szStopPath, "/RIFF:AVI /LIST:hdrl/LIST:strl");
}

TEST(RiffWalk, ListsTooShortForAFormTypeHoldNothing) {
    // A LIST of size 2: the walk of it ends, the chunk after it is walked.
    TreeWalkRun run = Walk(Riff("AVI ", {RawChunk("LIST", 2, {'a', 'b'}), TextChunk("next", "x")}));
    EXPECT_EQ(run.tree.result, 1);
    EXPECT_EQ(run.leaves.Paths(), (std::vector<std::string>{"/RIFF:AVI /next"}));
    EXPECT_EQ(run.leaves.visits.at(0).position, 12u + 8 + 2);

    // A root of size 0 is no corrupt header, and the batch goes on.
    const ByteVec emptyRoot = LeBytes().fourcc("RIFF").u32(0).fourcc("AVI ");
    // A size of 0 leaves no room for a form type, so the "AVI " behind it is neither taken as one
    // nor visited as a chunk.
    run = Walk(emptyRoot);
    EXPECT_EQ(run.tree.result, 1);
    EXPECT_TRUE(run.leaves.visits.empty());
    EXPECT_TRUE(run.tree.stop.id.empty());
    AnalysedFile f(emptyRoot);
    EXPECT_EQ(f.container().nWalkResult, 1);
    for (const std::string& line : f.ContainerLines()) EXPECT_NE(line, "Corrupt AVI header");
    EXPECT_EQ(f.state().bBatchStop, 0);
}

// Lists nested inside each other, each declaring what is left of its parent.
ByteVec NestedLists(int depth) {
    ByteVec inner = TextChunk("leaf", "x");
    for (int i = 0; i < depth; ++i) inner = List("nest", {inner});
    return Riff("AVI ", {inner});
}

TEST(RiffWalk, DeepNestingStopsAtTheDepthLimitWithPathsCut) {
    // With the root this is exactly kMaxListDepth levels, the deepest nesting still walked to its
    // leaf.
    TreeWalkRun shallow = Walk(NestedLists(kMaxListDepth - 1));
    EXPECT_EQ(shallow.tree.result, 1);
    ASSERT_EQ(shallow.leaves.visits.size(), 1u);
    // 1 + 31 lists of 10 characters and the leaf: cut to the path limit.
    EXPECT_EQ(shallow.leaves.visits[0].path.size(), kMaxChunkPath);
    EXPECT_TRUE(shallow.leaves.visits[0].path.starts_with("/RIFF:AVI /LIST:nest/LIST:nest"));

    TreeWalkRun deep = Walk(NestedLists(2000));
    EXPECT_EQ(deep.tree.result, 0);
    EXPECT_TRUE(deep.leaves.visits.empty());
    EXPECT_EQ(deep.tree.stop.id, "LIST");
    // The first list refused is the one at level kMaxListDepth. With 32 levels that is offset 384.
    // No leaf is seen, because the single one sits in the innermost list.
    EXPECT_EQ(deep.tree.stop.position, 12u * kMaxListDepth);

    WalkedFile w(NestedLists(2000));
    EXPECT_EQ(w.result, 0);
    // The length is counted up to the terminator, so the record's path is cut to kStopPathMax
    // characters and still ends in a zero byte.
    EXPECT_EQ(std::string(w.container().szStopPath).size(), kStopPathMax);
}

TEST(RiffWalk, ZeroSizedChunksAdvanceByTheirHeader) {
    std::vector<ByteVec> empties(1000, TextChunk("zero", ""));
    TreeWalkRun run = Walk(Riff("AVI ", empties));
    EXPECT_EQ(run.tree.result, 1);
    ASSERT_EQ(run.leaves.visits.size(), 1000u);
    // An empty chunk takes 8 bytes, so the last of the thousand starts at 8004. A step by size
    // alone would never leave the first.
    EXPECT_EQ(run.leaves.visits.back().position, 12u + 8 * 999);
}

TEST(RiffWalk, ChunkCountIsBounded) {
    // More empty chunks than any file holds, each only its header.
    const uint64_t count = kMaxChunkVisits + 10;
    // Eight zero bytes read as a chunk with a zero identifier and size 0, so the zeros form
    // `count` chunks in a row. The root's size is their length plus 4 for the form type.
    ByteVec file = LeBytes().fourcc("RIFF").u32(static_cast<uint32_t>(4 + 8 * count)).fourcc("AVI ").zeros(8 * count);
    WalkedFile w(file);
    EXPECT_EQ(w.result, 0);
    // The root is the first chunk visited.
    EXPECT_EQ(w.container().qwStopPos, 12 + 8 * (kMaxChunkVisits - 1));
    EXPECT_STREQ(w.container().szStopPath, "/RIFF:AVI ");
}

TEST(RiffWalk, UnknownSizesRunToTheEndOfTheData) {
    // Written by a program that could not seek back: both sizes 0xFFFFFFFF.
    ByteVec file = LeBytes()
                       .fourcc("RIFF")
                       .u32(0xFFFFFFFF)
                       .fourcc("WAVE")
                       .bytes(Chunk("fmt ", WaveFormatEx({})))
                       .fourcc("data")
                       .u32(0xFFFFFFFF)
                       .zeros(1000);
    TreeWalkRun run = Walk(file);
    EXPECT_EQ(run.tree.result, 1);
    ASSERT_EQ(run.leaves.Paths(), (std::vector<std::string>{"/RIFF:WAVE/fmt ", "/RIFF:WAVE/data"}));
    // The visitor gets the size as declared, and it is not a stop as 0xFFFFFFF8 is in StopCases.
    // The byte count below comes from the 1000 bytes really there.
    EXPECT_EQ(run.leaves.visits[1].size, 0xFFFFFFFFu);

    WalkedFile w(file);
    EXPECT_EQ(w.slot(0).dwDataLen(), 1000u);
}

TEST(RiffWalk, TrailingJunkAndRiffPartsAreSteppedOver) {
    AviSpec spec = SmallAvi();
    // The JUNK text has an odd length, so the second AVIX part is found only if the pad byte is
    // stepped over as well.
    spec.after = {Riff("AVIX", {List("movi", {DataChunk(0, "dc", 500)})}), TextChunk("JUNK", "abc"),
                  Riff("AVIX", {List("movi", {DataChunk(0, "dc", 300)})})};
    ByteVec file = BuildAvi(spec);
    TreeWalkRun run = Walk(file);
    EXPECT_EQ(run.trailingEnd, file.size());
    // The parts after the first RIFF are not walked.
    for (const Visit& v : run.leaves.visits) EXPECT_TRUE(v.path.starts_with("/RIFF:AVI /")) << v.path;

    // Anything else after the RIFF ends the stepping there.
    ByteVec withTail = file;
    ByteVec tail = TextChunk("TAIL", "zz");
    withTail.insert(withTail.end(), tail.begin(), tail.end());
    // The TAIL chunk is well formed but neither JUNK nor RIFF, so the end stays where the known
    // parts stopped.
    EXPECT_EQ(Walk(withTail).trailingEnd, file.size());
}

TEST(RiffWalk, TrailingSteppingEndsOnLoopingSizes) {
    struct Case {
        const char* name;
        ByteVec file;
        uint64_t end;
    };
    ByteVec valid = BuildAvi(SmallAvi());
    ByteVec junkLoop = valid;
    // Header plus size comes to 2^32: in 32 bits the step would be 0 and the same JUNK would be
    // met without end. The expected end is not cut to the file's length.
    ByteVec bad = LeBytes().fourcc("JUNK").u32(0xFFFFFFF8);
    junkLoop.insert(junkLoop.end(), bad.begin(), bad.end());
    ByteVec riffLoop = valid;
    // The same sum for the root itself: the end is 4294967296, which in 32 bits would wrap to 0,
    // the start of the file.
    PutU32(riffLoop, 4, 0xFFFFFFF8);
    const Case cases[] = {
        {"JUNK of 0xFFFFFFF8 after the RIFF", junkLoop, valid.size() + 8 + 0xFFFFFFF8ull},
        {"RIFF size 0xFFFFFFF8", riffLoop, 8 + 0xFFFFFFF8ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Walk(c.file).trailingEnd, c.end);
    }
}

TEST(RiffWalk, TrailingEndToleratesAMissingFinalPadByte) {
    ByteVec file = BuildAvi(SmallAvi());
    ByteVec junk = LeBytes().fourcc("JUNK").u32(3).text("abc");  // no pad byte: the file ends here
    file.insert(file.end(), junk.begin(), junk.end());
    // Stepping over the pad byte regardless would give an end one past the file, and a complete
    // file would seem to lack a byte.
    EXPECT_EQ(Walk(file).trailingEnd, file.size());
    file.push_back(0);  // with its pad byte
    EXPECT_EQ(Walk(file).trailingEnd, file.size());
}

TEST(RiffWalk, MovieDataIsWalkedOnlyWithinTheHead) {
    // About 3 MiB of movie data in 20,000-byte chunks, video and audio in turn.
    AviSpec spec = SmallAvi();
    spec.movi.clear();
    for (int i = 0; i < 160; ++i) spec.movi.push_back(DataChunk(i % 2, i % 2 ? "wb" : "dc", 20000, 0));
    ByteVec file = BuildAvi(spec);
    const uint64_t first = FindId(file, "00dc");
    // 20,000 data bytes and an 8-byte header; the size is even, so there is no pad byte.
    const uint64_t step = 20008;
    // Chunks whose header lies within the head: k = 0 .. walked - 1.
    const uint64_t walked = (CMediaFileReader::kHeadSize - 8 - first) / step + 1;

    TreeWalkRun run = Walk(file);
    EXPECT_EQ(run.tree.result, 1);
    uint64_t lastMovie = 0;
    for (const Visit& v : run.leaves.visits)
        if (v.inMovie) lastMovie = v.position;
    EXPECT_EQ(lastMovie, first + (walked - 1) * step);
    // The legacy index after the movie data is still found.
    EXPECT_EQ(run.leaves.visits.back().path, "/RIFF:AVI /idx1");
    EXPECT_EQ(run.trailingEnd, file.size());

    // Gathering reads a chunk that reaches past the head in full, and the
    // walk still goes no further.
    WalkedFile w(file);
    EXPECT_EQ(w.result, 1);
    // Video has the even chunks from 0 on, so it gets the extra one when the count is odd: of 53
    // walked, 27 are video and 26 audio. Slot 0 is the first audio stream, although its chunks are
    // numbered 01.
    EXPECT_EQ(w.video().dwDataLen(), 20000 * ((walked + 1) / 2));
    EXPECT_EQ(w.slot(0).dwDataLen(), 20000 * (walked / 2));
    EXPECT_EQ(w.container().bIdx1, 1);
}

TEST(RiffWalk, EmptyAndTinyFilesWalkNothing) {
    // No bytes, an identifier without a size, and a root holding nothing but its form type. None
    // of them counts as a stop, so the result stays 1.
    const ByteVec cases[] = {{}, {'R', 'I', 'F', 'F'}, LeBytes().fourcc("RIFF").u32(4).fourcc("AVI ")};
    for (const ByteVec& file : cases) {
        TreeWalkRun run = Walk(file);
        EXPECT_EQ(run.tree.result, 1) << file.size();
        EXPECT_TRUE(run.leaves.visits.empty());
    }
}

}  // namespace
}  // namespace zimra::test
