// Every MPEG scanner over streams cut at every byte, streams with bytes
// changed at random (a fixed seed), and buffers of one repeated pattern: the
// results stay within what the data can give, and nothing reads past it
// (the sanitizer build checks the reads).
#include <gtest/gtest.h>
#include <random>

#include "core/media_file_reader.h"
#include "parsers/mpeg/mpeg4_video.h"
#include "parsers/mpeg/mpeg_demux.h"
#include "parsers/mpeg/mpeg_packets.h"
#include "parsers/mpeg/mpeg_video.h"
#include "parsers/mpeg/start_code.h"
#include "support/analysis_harness.h"
#include "support/mpeg_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace test;

// The flags are integers, where a count would still read as true, so the check asks for exactly 0
// or 1.
bool IsFlag(int v) { return v == 0 || v == 1; }

// Copies of what one scan gathered, kept so that two scans can be compared. `slots` has its full
// size from the start and an absent stream stays an empty vector, so the comparison needs no null
// checks.
struct DemuxResult {
    ContainerRecord container;
    ByteVector video;
    std::vector<ByteVector> slots = std::vector<ByteVector>(kStreamSlotCount);
    std::vector<bool> present = std::vector<bool>(kStreamSlotCount);
};

// Runs every scanner over the data and checks what holds for any input.
DemuxResult ScanEverything(Bytes data, const std::string& what) {
    // Names the input in each failure reported below; without it a failed check in this helper
    // would not tell which cut or round caused it.
    SCOPED_TRACE(what);
    DemuxResult out;
    CMediaFileReader reader;
    EXPECT_TRUE(reader.AttachMemory(data, false));
    AnalysisState state;
    AnalyseMpeg(reader, state);
    const ContainerRecord& c = state.container;
    EXPECT_GE(c.nMpegType, 0);
    EXPECT_LE(c.nMpegType, 4);
    EXPECT_TRUE(IsFlag(c.nVideoCount));
    EXPECT_GE(c.nAudioCount, 0);
    EXPECT_GE(c.nOtherCount, 0);
    EXPECT_LE(c.nAudioCount + c.nOtherCount, kStreamSlotCount);
    EXPECT_GE(c.nUserDataLen, 0);
    EXPECT_LE(c.nUserDataLen, static_cast<int>(kUserDataMax));
    EXPECT_GE(c.nEstPlayTimeMs, 0);
    EXPECT_LE(state.video->dwDataLen(), data.size());
    // Adds up the video and the slots. Each can be within the size of the data while their sum is
    // not, which would mean that some bytes were given to two streams.
    size_t gathered = state.video->dwDataLen();
    for (int i = 0; i < kStreamSlotCount; ++i) {
        if (const MediaStream* s = state.slots[static_cast<size_t>(i)].get()) {
            gathered += s->dwDataLen();
            out.present[static_cast<size_t>(i)] = true;
            // The bytes are copied because `state` owns the streams and ends with this function.
            out.slots[static_cast<size_t>(i)] = ByteVector(s->data.view().begin(), s->data.view().end());
        }
    }
    EXPECT_LE(gathered, data.size()) << "payload is copied, never made up";
    const Mpeg2Flags& f = state.video->mpeg2;
    for (int v : {f.bPresent, f.bInterlaced, f.bTff, f.bBff, f.bPpf, f.b32Pulldown}) EXPECT_TRUE(IsFlag(v));

    state.container.nContainerType = 16;
    RecordingSink sink;
    CResultFieldTable fields;
    Report report(sink, fields);
    ShowMpegSummary(state, report);
    ShowUserData(state, report);
    EXPECT_LE(sink.Lines(Pane::Tags).size(), kMaxUserDataRuns);

    VideoSummary summary;
    // One context serves WalkVideo and then the loop below, so headers are also parsed with a
    // first time code and a summary left by earlier ones.
    VideoHeaderContext ctx{summary};
    Mpeg2Flags flags;
    (void)WalkVideo(data, ctx, flags);
    // Moving on by one byte, not by `consumed`, also reaches prefixes inside payloads and
    // guarantees that the loop ends. The parsers are called whatever the code byte is, and a
    // prefix at the very end leaves them just three bytes.
    for (size_t pos = FindStartCode(data, 0); pos != kNoStartCode; pos = FindStartCode(data, pos + 1)) {
        Bytes at = data.subspan(pos);
        VideoHeaderResult r = ParseVideoHeader(at, ctx);
        // A caller that steps forward by `consumed` relies on this to stay inside the data.
        EXPECT_LE(r.consumed, at.size());
        PacketPayload p;
        for (bool mpeg2 : {false, true}) {
            if (LocatePayload(at, mpeg2, true, p) == HeaderFit::Good) {
                // The bound is the packet's declared length, not the bytes at hand: a packet may
                // claim more than the data holds.
                EXPECT_LE(p.length, p.packetLength);
            }
        }
        PackHeader pack;
        if (ParsePackHeader(at, pack) == HeaderFit::Good) {
            EXPECT_GE(pack.length, kMpeg1PackBytes);
        }
    }
    Mpeg4Flags m4{};
    ScanMpeg4(data, m4);
    for (int v : {m4.bPresent, m4.bBvop, m4.bQpel, m4.bGmc}) EXPECT_TRUE(IsFlag(v));

    out.container = state.container;
    out.video = ByteVector(state.video->data.view().begin(), state.video->data.view().end());
    return out;
}

bool IsPrefix(const ByteVector& part, const ByteVector& whole) {
    // The size test must come first, since std::equal reads as many bytes from `whole` as `part`
    // has. An empty part is a prefix of anything.
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

struct Fixture {
    const char* name;
    ByteVector bytes;
};

std::vector<Fixture> Fixtures() {
    VideoStreamSpec v;
    v.extension = SequenceExtensionSpec{};
    v.userData = "Zimra robustness 1.0";
    v.gops = {GopSpec{}, GopSpec{0, 0, 1}};
    v.pictures = {{8, 3, true, true}, {8, 1}, {8, 2}, {8, 3, false, false, false, true}};
    v.sliceBytes = 120;
    ByteVector mpeg2 = VideoElementaryStream(v);

    VideoStreamSpec v1;
    v1.sequence = {352, 288, 8, 3, 2875, 20, true, true, true};
    v1.pictures = std::vector<PictureCodingSpec>(3);
    v1.sliceBytes = 200;
    MuxSpec system;
    system.mpeg2 = false;
    // Smaller than the 900 bytes of the audio stream, so its data has to be spread over more than
    // one pack and joined again.
    system.packSize = 700;
    system.muxRate = 3528;
    system.streams = {{0xE0, std::nullopt, VideoElementaryStream(v1)}, {0xC0, std::nullopt, Filler(900)}};

    MuxSpec dvd;
    dvd.packSize = 600;
    dvd.padPacks = true;
    // Reaches the different destinations: 0xE0 goes to the video stream, substreams 0x80 and 0xA0
    // to slots 68 and 100, 0x21 stays in slot 1 of its stream id, and 0xBF, whose packets have no
    // header, goes to slot 3.
    dvd.streams = {{0xE0, std::nullopt, mpeg2},
                   {0xBD, 0x80, Filler(700)},
                   {0xBD, 0xA0, Filler(500)},
                   {0xBD, 0x21, Filler(200)},
                   {0xBF, std::nullopt, Filler(300)}};

    // The quarter_sample bit is read in its longer form only when verid is not 1, and low_delay
    // must be off for a stream with B-VOPs.
    VolSpec vol;
    vol.verid = 2;
    vol.lowDelay = false;
    vol.quarterSample = true;
    return {
        {"MPEG-2 video", mpeg2},
        {"MPEG-1 system stream", ProgramStream(system)},
        {"DVD program stream", ProgramStream(dvd)},
        {"MPEG-4 video", Mpeg4Stream(vol, 30, 90)},
    };
}

TEST(Robustness, StreamsCutAtEveryByte) {
    for (const Fixture& f : Fixtures()) {
        DemuxResult full = ScanEverything(Bytes(f.bytes), f.name);
        // Starts with an empty buffer and stops one byte short of the whole, which was scanned
        // above.
        for (size_t n = 0; n < f.bytes.size(); ++n) {
            DemuxResult cut =
                ScanEverything(Bytes(f.bytes).first(n), std::string(f.name) + " cut at " + std::to_string(n));
            // What a cut stream gives is the beginning of what the whole stream gives.
            ASSERT_TRUE(IsPrefix(cut.video, full.video)) << f.name << " cut at " << n;
            for (int i = 0; i < kStreamSlotCount; ++i)
                ASSERT_TRUE(IsPrefix(cut.slots[static_cast<size_t>(i)], full.slots[static_cast<size_t>(i)]))
                    << f.name << " cut at " << n << " slot " << i;
            ASSERT_LE(cut.container.nVideoCount, full.container.nVideoCount);
            // A cut inside the start code after a user data block leaves up
            // to two bytes of its prefix as user data.
            ASSERT_LE(cut.container.nUserDataLen, full.container.nUserDataLen + 2);
        }
    }
}

TEST(Robustness, BytesChangedAtRandom) {
    std::mt19937 random(20'240'611);  // fixed: every run sees the same changes
    // Values that make or break start codes and marker bits, besides any value.
    const uint8_t interesting[] = {0x00, 0x01, 0xFF, 0xB3, 0xB5, 0xB8, 0xBA, 0xBB, 0xBD, 0xE0, 0x80, 0x20};
    for (const Fixture& f : Fixtures()) {
        for (int round = 0; round < 600; ++round) {
            // Each round starts from the intact stream, so changes do not pile up and a failing
            // round can be repeated from the seed.
            ByteVector b = f.bytes;
            int changes = 1 + static_cast<int>(random() % 8);
            for (int k = 0; k < changes; ++k) {
                size_t at = random() % b.size();
                uint32_t r = random();
                // The lowest bit chooses between the list and a free value. r = 7 is odd and takes
                // entry 7 >> 1 = 3, which is 0xB3; r = 0x4200 is even and gives the byte 0x42.
                b[at] = r & 1 ? interesting[(r >> 1) % sizeof interesting] : static_cast<uint8_t>(r >> 8);
            }
            ScanEverything(Bytes(b), std::string(f.name) + " round " + std::to_string(round));
        }
    }
}

TEST(Robustness, BuffersOfOnePattern) {
    // The units put one structure under stress by repeating it without useful contents. A video
    // packet with length FF FF claims 65,541 bytes in all and so covers thousands of its own
    // copies, while the private stream packets have a single byte after the length.
    const struct {
        const char* name;
        ByteVector unit;
    } patterns[] = {
        {"zeros", {0x00}},
        {"0xFF", {0xFF}},
        {"packs", {0, 0, 1, 0xBA}},
        {"sequence headers", {0, 0, 1, 0xB3}},
        {"user data", {0, 0, 1, 0xB2, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}},
        {"empty video packets", {0, 0, 1, 0xE0, 0xFF, 0xFF}},
        {"private stream packets", {0, 0, 1, 0xBD, 0, 1, 0x80}},
        {"video objects", {0, 0, 1, 0x00, 0, 0, 1, 0x20}},
    };
    // Longer than the head, so that the analysis of the file has something beyond it to search.
    // Whole units are appended, so the buffer may end a few bytes above this size.
    const size_t size = CMediaFileReader::kHeadSize + 300'000;
    for (const auto& p : patterns) {
        ByteVector b;
        b.reserve(size);
        while (b.size() < size) Extend(b, p.unit);
        ScanEverything(Bytes(b).first(CMediaFileReader::kHeadSize), p.name);
        // The whole analysis of such a file, with the search of its end.
        TempDir dir;
        AnalysisHarness h;
        ASSERT_TRUE(h.Analyse(dir.Write("pattern.bin", b)));
        const ContainerRecord& c = h.driver.State().container;
        EXPECT_LE(c.nUserDataLen, static_cast<int>(kUserDataMax)) << p.name;
        EXPECT_LE(h.sink.Lines(Pane::Tags).size(), kMaxUserDataRuns) << p.name;
        // A run of one repeated value cannot contain 00 00 01, so no stream may be found in it.
        if (p.unit.size() == 1) {
            EXPECT_EQ(c.nMpegType, kMpegNone) << p.name;
            EXPECT_EQ(c.nAudioCount + c.nVideoCount + c.nOtherCount, 0) << p.name;
            EXPECT_EQ(h.driver.State().video->dwDataLen(), 0u) << p.name;
        }
    }
}

}  // namespace
}  // namespace zimra
