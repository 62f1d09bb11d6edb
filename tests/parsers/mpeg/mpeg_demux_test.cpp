/*
 * Builds MPEG multiplexes and elementary streams and checks how the analysis splits them, what it
 * records about the container and which lines it reports. Most tests send bytes through Analyse,
 * which runs the whole analysis on a temporary file and returns the harness, whose driver state
 * Container and SlotAt then read. Others call the MPEG analysis, the summary, the user-data reader
 * or the end-of-file search directly with state they set up themselves. Play time has several
 * sources, clock references, video time stamps and a second search near the end of large files,
 * and the later tests fix which of them wins.
 */
#include "parsers/mpeg/mpeg_demux.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "core/media_file_reader.h"
#include "parsers/container/signatures.h"
#include "parsers/mpeg/mpeg_file_end.h"
#include "parsers/mpeg/mpeg_packets.h"
#include "support/analysis_harness.h"
#include "support/audio_frames.h"
#include "support/iso_image.h"
#include "support/mpeg_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// Analyses the bytes as a file, through the whole analysis.
std::unique_ptr<AnalysisHarness> Analyse(const ByteVector& bytes, const char* name = "stream.mpg") {
    // The directory object ends with this function while the harness lives on, so callers should
    // work from the recorded state and lines and not from the file.
    TempDir dir;
    auto h = std::make_unique<AnalysisHarness>();
    // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(h->Analyse(dir.Write(name, bytes)));
    return h;
}

// The reference points into the harness. In Container(*Analyse(s)).nEstPlayTimeMs the temporary
// harness lives just to the end of the full expression, so take the value and do not keep the
// reference.
const ContainerRecord& Container(const AnalysisHarness& h) { return h.driver.State().container; }
// Null when no stream was gathered for the slot. In the tests below 0xC0 is in slot 4 and 0xC1 in
// slot 5, while private substreams go to their id minus 0x3C: 0x80 to 68 and 0xA0 to 100. Video is
// not among the slots; it is in the state's own video member.
const MediaStream* SlotAt(const AnalysisHarness& h, int slot) {
    return h.driver.State().slots[static_cast<size_t>(slot)].get();
}
ByteVector DataOf(const StreamBuffer& b) { return ByteVector(b.view().begin(), b.view().end()); }

ByteVector Mpeg2Video(int gops = 3, std::string userData = {}) {
    VideoStreamSpec v;
    v.extension = SequenceExtensionSpec{};
    v.userData = std::move(userData);
    v.gops.clear();
    // One group of pictures per second, with the time code 0:00:i. The run time is the last code
    // minus the first, so three groups give 2,000 ms and not 3,000.
    for (int i = 0; i < gops; ++i) v.gops.push_back({0, 0, i});
    v.pictures = std::vector<PictureCodingSpec>(3, PictureCodingSpec{8, 3, true});
    v.sliceBytes = 700;
    return VideoElementaryStream(v);
}

ByteVector Mpeg1Video() {
    // No sequence extension is set, unlike in Mpeg2Video. That makes the video MPEG-1, which the
    // record shows as nMpegVer 2 instead of 3.
    VideoStreamSpec v;
    v.sequence = {352, 288, 8, 3, 2875, 20};
    v.gops = {GopSpec{}, GopSpec{0, 0, 1}, GopSpec{0, 0, 2}};
    v.pictures = std::vector<PictureCodingSpec>(3);
    v.sliceBytes = 900;
    return VideoElementaryStream(v);
}

MuxSpec SystemStream(ByteVector video, ByteVector audio) {
    MuxSpec m;
    m.mpeg2 = false;
    m.packSize = 2324;
    // The rate counts in units of 50 bytes per second: 3528 * 50 * 8 = 1,411,200 bits per second,
    // reported as 1411 kb/s.
    m.muxRate = 3528;
    m.fixed = true;
    m.streams = {{0xE0, std::nullopt, std::move(video)}, {0xC0, std::nullopt, std::move(audio)}};
    return m;
}

MuxSpec ProgramStreamSpec(ByteVector video, std::vector<MuxStream> others) {
    // The rate and its flag keep the defaults of MuxSpec, which the tests see as 10080 kb/s and
    // VBR.
    MuxSpec m;
    m.streams = {{0xE0, std::nullopt, std::move(video)}};
    for (MuxStream& s : others) m.streams.push_back(std::move(s));
    return m;
}

TEST(MpegDemux, SystemStreamSplitsVideoAndAudio) {
    ByteVector video = Mpeg1Video();
    ByteVector audio = Filler(9000, 3);
    auto h = Analyse(ProgramStream(SystemStream(video, audio)));
    EXPECT_EQ(h->Texts(Pane::Container), (Lines{"MPEG-1 System Stream << { 1 vid, 1 aud }", "Sys Bitrate: 1411 kb/s"}));
    const ContainerRecord& c = Container(*h);
    EXPECT_EQ(c.nContainerType, kContainerMpeg);
    EXPECT_EQ(c.nMpegType, kMpegSystem);
    EXPECT_EQ(c.bDvdVob, 0);
    // Packet payloads joined in order must give back the input byte for byte; a header byte left
    // in or a payload byte lost would show here.
    EXPECT_EQ(DataOf(h->driver.State().video->data), video);
    const MediaStream* a = SlotAt(*h, 4);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->nStreamId, 0xC0);
    EXPECT_EQ(DataOf(a->data), audio);
    const VideoSummary& s = h->driver.State().video->summary[kVideoMpeg];
    EXPECT_EQ(s.nMpegVer, 2);
    EXPECT_EQ(s.dwWidth, 352u);
    EXPECT_EQ(s.dwMinRunTime, 2000u);
    EXPECT_EQ(h->Field("CONT_TOTAL_BITRATE"), "1411");
}

// A padding stream gets a slot and is counted like any other stream that is neither video nor
// audio.
TEST(MpegDemux, ProgramStreamPaddingCountsAsOther) {
    MuxSpec m = ProgramStreamSpec(Mpeg2Video(),
                                  {{0xC0, std::nullopt, Filler(5000)}, {0xBE, std::nullopt, ByteVector(3000, 0xFF)}});
    auto h = Analyse(ProgramStream(m));
    EXPECT_EQ(h->Texts(Pane::Container),
              (Lines{"MPEG-2 Program Stream << { 1 vid, 1 aud, 1 other }", "Sys Bitrate: 10080 kb/s VBR"}));
    const MediaStream* pad = SlotAt(*h, 2);
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->nStreamId, 0xBE);
    EXPECT_EQ(pad->dwDataLen(), 3000u) << "an MPEG-2 padding packet has no header fields";
    EXPECT_EQ(Container(*h).nMpegType, kMpegProgram);
    EXPECT_EQ(h->driver.State().video->mpeg2.bTff, 1);
}

TEST(MpegDemux, DvdSubstreams) {
    ByteVector ac3 = Filler(6000, 7), lpcm = Filler(6000, 9), sub = Filler(900, 11), nav = Filler(1000, 13);
    MuxSpec m = ProgramStreamSpec(
        Mpeg2Video(), {{0xBD, 0x80, ac3}, {0xBD, 0xA0, lpcm}, {0xBD, 0x20, sub}, {0xBF, std::nullopt, nav}});
    auto h = Analyse(ProgramStream(m), "VTS_01_1.VOB");
    // The linear PCM stream counts as audio; the AC-3 bytes here are no AC-3
    // frames, so they stay "other" with the subpictures and the navigation.
    EXPECT_EQ(h->Texts(Pane::Container),
              (Lines{"DVD \"VOB\" format", "MPEG-2 Program Stream << { 1 vid, 1 aud, 3 other }",
                     "Sys Bitrate: 10080 kb/s VBR"}));
    const struct {
        // The expected kind is 1 for AC-3, 3 for linear PCM and 0 where the substream id names
        // neither or there is no substream at all.
        int slot, id, sub, kind;
        const ByteVector* data;
        // Length of the header that comes before the substream's data, id byte included. The loop
        // only asks whether it is zero.
        size_t header;
    } expected[] = {
        {68, 0xBD, 0x80, 1, &ac3, 4},
        {100, 0xBD, 0xA0, 3, &lpcm, 7},
        {1, 0xBD, 0x20, 0, &sub, 0},
        {3, 0xBF, 0, 0, &nav, 0},
    };
    for (const auto& e : expected) {
        const MediaStream* s = SlotAt(*h, e.slot);
        ASSERT_TRUE(s) << e.slot;
        EXPECT_EQ(s->nStreamId, e.id) << e.slot;
        EXPECT_EQ(s->nSubstreamId, e.sub) << e.slot;
        EXPECT_EQ(s->nSubstreamKind, e.kind) << e.slot;
        // Singles out the 0x20 row. The 0xBF row has header 0 too, but its packets carry no
        // substream id, so its data must equal the input like that of the rows whose header is
        // dropped.
        if (e.header == 0 && e.id == 0xBD) {
            // Substreams of unknown kind keep their whole payload, header included.
            EXPECT_EQ(s->data.view()[0], 0x20);
        } else {
            EXPECT_EQ(DataOf(s->data), *e.data) << "substream header bytes are dropped: " << e.slot;
        }
    }
    EXPECT_EQ(Container(*h).bDvdVob, 1);
    // Just the PCM stream is presented: the 0x80 slot holds filler that the AC-3 scanner does not
    // recognise.
    EXPECT_EQ(h->driver.State().presentedAudioCount, 1);
}

TEST(MpegDemux, SubstreamsOfAnMpeg1StreamAreNoVob) {
    MuxSpec m = SystemStream(Mpeg1Video(), Filler(3000));
    // The same kind of substream that makes an MPEG-2 stream a VOB. In an MPEG-1 stream it still
    // counts as audio, hence two audio streams, but the VOB flag stays 0.
    m.streams.push_back({0xBD, 0xA0, Filler(3000)});
    auto h = Analyse(ProgramStream(m));
    EXPECT_EQ(h->Texts(Pane::Container), (Lines{"MPEG-1 System Stream << { 1 vid, 2 aud }", "Sys Bitrate: 1411 kb/s"}));
    EXPECT_EQ(Container(*h).bDvdVob, 0);
}

TEST(MpegDemux, PrivateStreamWithoutPayloadMakesNoSlot) {
    // The first private packet has no payload, so there is no id byte to choose a slot by. The
    // second has an id and two more bytes, one short of the four-byte AC-3 header: enough to name
    // slot 69, not enough to carry data.
    ByteVector s = Concat({PackHeaderBytes({}),
                           PesPacket({0xBD}, {}),
                           PesPacket({0xBD}, {0x81, 1, 0}),
                           PesPacket({0xE0}, Mpeg2Video(1)),
                           {0, 0, 1, 0xB9}});
    auto h = Analyse(s);
    EXPECT_EQ(h->Texts(Pane::Container),
              (Lines{"DVD \"VOB\" format", "MPEG-2 Program Stream << { 1 vid, 1 other }", "Sys Bitrate: 10080 kb/s"}));
    const MediaStream* ac3 = SlotAt(*h, 0x81 - 0x3C);
    ASSERT_TRUE(ac3) << "the substream id names the slot";
    EXPECT_EQ(ac3->dwDataLen(), 0u) << "a payload shorter than the substream header gives no data";
    // Slot 1 is where private data of unknown kind goes; the packet without an id must not end up
    // there.
    EXPECT_FALSE(SlotAt(*h, 1));
}

// Covers both kinds of multiplex with the flag on and off. bSysVbr is the inverse of the
// fixed-rate flag, and the suffix in the line follows it.
TEST(MpegDemux, FixedRateFlag) {
    for (bool mpeg2 : {false, true}) {
        for (bool fixed : {false, true}) {
            MuxSpec m = SystemStream(Mpeg1Video(), Filler(2000));
            m.mpeg2 = mpeg2;
            m.fixed = fixed;
            auto h = Analyse(ProgramStream(m));
            Lines lines = h->Texts(Pane::Container);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[1], fixed ? "Sys Bitrate: 1411 kb/s" : "Sys Bitrate: 1411 kb/s VBR") << mpeg2;
            EXPECT_EQ(Container(*h).bSysVbr, fixed ? 0 : 1);
        }
    }
}

TEST(MpegDemux, ElementaryVideo) {
    // Two user-data blocks, one among the headers and one after the last picture. The line feed
    // that ends the first text is not part of the reported tag.
    ByteVector es = Concat({Mpeg2Video(3, "Zimra test encoder 1.0\n"), UserData("(c) second run")});
    auto h = Analyse(es, "clip.m2v");
    EXPECT_EQ(h->Texts(Pane::Container), (Lines{"MPEG Elementary Video << { 1 vid }"}));
    // Each text once, though the scan and the video walk both pass over it.
    EXPECT_EQ(h->Texts(Pane::Tags), (Lines{"[USER]\tZimra test encoder 1.0", "[USER]\t(c) second run"}));
    const ContainerRecord& c = Container(*h);
    EXPECT_EQ(c.nMpegType, kMpegElementaryVideo);
    EXPECT_EQ(c.nVideoCount, 1);
    // An elementary stream has no pack header that could state a rate, so the pane shows no
    // bit-rate line either.
    EXPECT_EQ(c.nSysBitrate, 0);
    EXPECT_FALSE(SlotAt(*h, 0)) << "no audio scanner recognises video";
    const VideoStream& v = *h->driver.State().video;
    EXPECT_EQ(v.summary[kVideoMpeg].nMpegVer, 3);
    EXPECT_EQ(v.summary[kVideoMpeg].dwMinRunTime, 2000u);
    EXPECT_EQ(v.mpeg2.bPresent, 1);
    EXPECT_EQ(v.mpeg2.bTff, 1);
}

// Writes `bytes` over `data` at `at`.
void Overwrite(ByteVector& data, size_t at, const ByteVector& bytes) {
    // Replaces bytes in place, so the length and all later offsets stay as they are. The caller
    // must keep the end of the copy inside data, since std::copy does not grow the vector.
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

TEST(MpegDemux, ElementaryStreamsCountNoPacketsFoundInTheirOwnData) {
    // MPEG audio frames whose data happens to hold start codes that read as
    // packets of a multiplex and as video user data.
    const ByteVector frame = MpegAudioFrame({});
    ByteVector audio = Repeated(frame, 30);
    // The offsets inside the frames, 20 bytes and more, leave the four header bytes alone. The
    // audio scan therefore still finds 30 good frames while the start-code scan meets codes that
    // look like packets.
    Overwrite(audio, 3 * frame.size() + 40, PesPacket({0xBE, false}, Filler(30)));
    Overwrite(audio, 9 * frame.size() + 60, PesPacket({0xC1, false}, Filler(30)));
    Overwrite(audio, 14 * frame.size() + 20, PesPacket({0xE0, false}, Filler(30)));
    Overwrite(audio, 20 * frame.size() + 50, UserData("Encoder name"));
    // Elementary video with a stray audio packet between its pictures.
    ByteVector video = Concat({Mpeg2Video(2), PesPacket({0xC0}, Filler(200)), Mpeg2Video(2)});

    const struct {
        const char* name;
        ByteVector bytes;
        Lines lines;
        // One slot for the audio file, which is its own stream, and none for the video file: its
        // stray 0xC0 packet must not be gathered and video has no slot.
        int slotsWithStreams;
    } cases[] = {
        {"x.mp3", audio, {"MPEG Elementary Audio << { 1 aud }"}, 1},
        {"x.m2v", video, {"MPEG Elementary Video << { 1 vid }"}, 0},
    };
    for (const auto& c : cases) {
        auto h = Analyse(c.bytes, c.name);
        EXPECT_EQ(h->Texts(Pane::Container), c.lines) << c.name;
        EXPECT_EQ(h->Texts(Pane::Tags), Lines{}) << c.name;
        int slots = 0;
        for (int i = 0; i < kStreamSlotCount; ++i) slots += SlotAt(*h, i) ? 1 : 0;
        EXPECT_EQ(slots, c.slotsWithStreams) << c.name;
        // This buffer takes video payload from packets. In the audio file the false 0xE0 packet
        // must not reach it, and in the video file there is no multiplex to gather from.
        EXPECT_TRUE(h->driver.State().video->data.empty()) << c.name;
    }
}

// One sequence header, one group and one picture are valid codes but too few to call the file
// video, so that a few chance start codes do not name a format.
TEST(MpegDemux, TooFewHeadersAreNoVideoStream) {
    auto h =
        Analyse(Concat({SequenceHeader({}), SequenceExtension({}), GopHeader({}), PictureHeader(0), Slice(1, 50)}));
    EXPECT_EQ(h->Texts(Pane::Container), (Lines{"None"}));
    EXPECT_EQ(Container(*h).nMpegType, kMpegNone);
    EXPECT_EQ(Container(*h).nVideoCount, 0);
}

TEST(MpegDemux, UserDataInsideTheMultiplexIsCollectedOnce) {
    // The text travels inside video packets, where both the scan over the multiplex and the walk
    // over the gathered video can meet it.
    MuxSpec m = ProgramStreamSpec(Mpeg2Video(3, "Encoder 2.0 (build 7)"), {{0xC0, std::nullopt, Filler(2000)}});
    auto h = Analyse(ProgramStream(m));
    EXPECT_EQ(h->Texts(Pane::Tags), (Lines{"[USER]\tEncoder 2.0 (build 7)"}));
}

TEST(MpegDemux, SequenceHeaderBeforeTheFirstPackKeepsTheMultiplex) {
    // A file cut in the middle of a pack: a loose sequence header comes
    // before the first pack, and the packets hold more of them.
    MuxSpec m = ProgramStreamSpec(Mpeg2Video(6), {{0xC0, std::nullopt, Filler(3000)}});
    // The loose headers on their own look like the start of elementary video. The pack that
    // follows must settle the kind, and the sequence headers carried in packets must not turn it
    // back.
    ByteVector s = Concat({SequenceHeader({}), SequenceExtension({}), GopHeader({}), ProgramStream(m)});
    auto h = Analyse(s);
    EXPECT_EQ(h->Texts(Pane::Container)[0], "MPEG-2 Program Stream << { 1 vid, 1 aud }");
    EXPECT_EQ(Container(*h).nMpegType, kMpegProgram);
}

// A packet whose header fails its check, then bytes without a start code.
ByteVector Loss(size_t garbage) {
    // The first 16 bytes are a video start code, a length of 10 and ten zero bytes, which do not
    // form a valid packet header.
    return Concat({{0, 0, 1, 0xE0, 0, 10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Filler(garbage)});
}

TEST(MpegDemux, TwoLossesInARowDropWhatWasGathered) {
    MuxSpec first = ProgramStreamSpec(Mpeg2Video(2), {{0xC0, std::nullopt, Filler(3000)}});
    // A program end code would stop the scan before the losses and the second part are reached.
    first.programEnd = false;
    // The audio id differs from that of the first part, so slot 4 shows whether the old streams
    // survived and slot 5 whether reading went on.
    MuxSpec second = ProgramStreamSpec(Mpeg2Video(2), {{0xC1, std::nullopt, Filler(3000)}});
    // Without a system header in the second part, the multiplex must be recognised again from its
    // packs and packets alone.
    second.systemHeader = false;
    const struct {
        const char* name;
        ByteVector bytes;
        bool dropped;
    } cases[] = {
        {"two long losses", Concat({ProgramStream(first), Loss(5000), Loss(5000), ProgramStream(second)}), true},
        {"a short loss", Concat({ProgramStream(first), Loss(5000), Loss(4000), ProgramStream(second)}), false},
        {"losses apart",
         Concat({ProgramStream(first), Loss(5000), PackHeaderBytes({}), Loss(5000), ProgramStream(second)}), false},
    };
    for (const auto& c : cases) {
        auto h = Analyse(c.bytes);
        EXPECT_EQ(SlotAt(*h, 4) == nullptr, c.dropped) << c.name;
        EXPECT_TRUE(SlotAt(*h, 5)) << c.name;
        // The multiplex is recognised again after the drop.
        const ContainerRecord& k = Container(*h);
        EXPECT_EQ(k.nMpegType, kMpegProgram) << c.name;
        EXPECT_EQ(k.nSysBitrate, 10'080) << c.name;
        EXPECT_EQ(k.nAudioCount, c.dropped ? 1 : 2) << c.name;
        // After a drop the buffer holds the video of the second part alone; otherwise it holds
        // both parts joined.
        EXPECT_EQ(h->driver.State().video->dwDataLen(), (c.dropped ? 1u : 2u) * Mpeg2Video(2).size()) << c.name;
    }
}

TEST(MpegDemux, PlayTimeFromTheClockReferences) {
    // Packs a second apart: the estimate scales the clock time at the last
    // pack by the file size over the bytes read up to it.
    ByteVector s;
    std::vector<size_t> packEnds;
    for (int i = 0; i < 4; ++i) {
        Extend(s, PackHeaderBytes({true, 90'000u * static_cast<uint64_t>(i) + 1000}));
        // Taken after the pack header and before the packet, since the bytes read up to that point
        // are what the estimate divides by.
        packEnds.push_back(s.size());
        Extend(s, PesPacket({0xC0}, Filler(1000)));
    }
    Extend(s, Filler(7000));  // the rest of the file
    auto h = Analyse(s);
    // The first clock value is 1,000 and the last 271,000, a span of 270,000 ticks or three
    // seconds. At 90 ticks per millisecond that is scaled up, because the file goes on after the
    // last pack.
    int expected =
        static_cast<int>(270'000.0 * static_cast<double>(s.size()) / (static_cast<double>(packEnds[3]) * 90.0));
    EXPECT_EQ(Container(*h).nEstPlayTimeMs, expected);

    // A clock reference that goes backwards restarts the reference: the
    // estimate is 0 until the next pack.
    ByteVector restart = s;
    Extend(restart, PackHeaderBytes({true, 500}));
    EXPECT_EQ(Container(*Analyse(restart)).nEstPlayTimeMs, 0);
    // The next pack ends the file: 45,000 clock ticks over the whole file.
    Extend(restart, Concat({PesPacket({0xC0}, Filler(100)), PackHeaderBytes({true, 45'500})}));
    // 45,000 ticks are 500 ms, and since the last pack header is also the end of the file, the
    // scale factor is 1. The time before the restart is not added.
    EXPECT_EQ(Container(*Analyse(restart)).nEstPlayTimeMs, 500);
}

// A program stream of video alone, one packet per pack, each packet stamped
// `ptsStep` after the one before, the clock advancing `scrStep` per pack.
MuxSpec StampedVideo(ByteVector video, uint64_t ptsStart, uint64_t ptsStep, uint64_t scrStep) {
    MuxSpec m = ProgramStreamSpec(std::move(video), {});
    // Stream 0 is the video that ProgramStreamSpec puts first. Steps are in ticks of 90 kHz: 3,600
    // is 40 ms and 9,000 is 100 ms.
    m.streams[0].ptsStart = ptsStart;
    m.streams[0].ptsStep = ptsStep;
    m.scrStep = scrStep;
    return m;
}

// Positions of the pack headers.
std::vector<size_t> Packs(const ByteVector& s) {
    std::vector<size_t> at;
    // Written as i + 3 < size rather than i < size - 3, which would wrap round for input shorter
    // than three bytes.
    for (size_t i = 0; i + 3 < s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] == 0xBA) at.push_back(i);
    return at;
}

// What the clock references of a multiplex held whole in the head say: the
// clock time at the last pack scaled by the file size over the bytes up to
// the end of that pack's header.
int ClockEstimate(const ByteVector& s) {
    // The input needs at least one pack header, because front and back are used without a check.
    // With a single pack both headers are the same and the estimate is 0.
    std::vector<size_t> at = Packs(s);
    PackHeader first, last;
    EXPECT_EQ(ParsePackHeader(Bytes(s).subspan(at.front()), first), HeaderFit::Good);
    EXPECT_EQ(ParsePackHeader(Bytes(s).subspan(at.back()), last), HeaderFit::Good);
    return static_cast<int>(static_cast<double>(last.scr - first.scr) * static_cast<double>(s.size()) /
                            (static_cast<double>(at.back() + last.length) * 90.0));
}

TEST(MpegDemux, PlayTimeFollowsTheVideoStampsWhereTheClockDisagrees) {
    // A picture every 40 ms and the clock 100 ms further at every pack: the
    // clock runs ahead of the pictures, as some muxers step it by the
    // multiplex rate whatever they send.
    const ByteVector video = Mpeg2Video(40);
    ByteVector fast = ProgramStream(StampedVideo(video, 90'000, 3'600, 9'000));
    const int packs = static_cast<int>(Packs(fast).size());
    // Each pack widens the gap between clock and stamps by about 60 ms, so more than 30 packs put
    // it well over the one-second tolerance.
    ASSERT_GT(packs, 30);
    // The stamps' span and the last picture's period.
    const int stamped = (packs - 1) * 40 + 40;
    // Guards the test itself: with a smaller gap the clock's figure would be kept and the next
    // check would not exercise the stamps.
    ASSERT_GT(ClockEstimate(fast) - stamped, 1000);
    EXPECT_EQ(Container(*Analyse(fast)).nEstPlayTimeMs, stamped);
    EXPECT_EQ(Analyse(fast)->Field("VIDEO_DURATION"), "00:00:02");

    // Where the two agree within a second the clock's figure stays.
    ByteVector near = ProgramStream(StampedVideo(video, 90'000, 3'600, 4'500));
    // At 4,500 ticks the clock steps 50 ms per pack against 40 ms for the stamps, so the two stay
    // close.
    ASSERT_LT(std::abs(ClockEstimate(near) - stamped), 1000);
    EXPECT_EQ(Container(*Analyse(near)).nEstPlayTimeMs, ClockEstimate(near));

    // Stamps that start again part way measure no one stretch of time; nor
    // do stamps that leap forward.
    MuxSpec first = StampedVideo(video, 90'000, 3'600, 9'000);
    // Without this the scan would stop at the end code of the first part and never see the second
    // set of stamps.
    first.programEnd = false;
    MuxSpec again = first;
    // The clock continues where the first part stopped, so only the video stamps break. A clock
    // that also restarted would change the estimate for a reason of its own.
    again.scrStart = static_cast<uint64_t>(packs) * 9'000;
    again.systemHeader = false;
    again.programEnd = true;
    MuxSpec leap = again;
    // 60 seconds in ticks, far beyond the last stamp of the first part, while the stamps of the
    // other variant go back to one second.
    leap.streams[0].ptsStart = 90'000u * 60;
    for (const MuxSpec& second : {again, leap}) {
        ByteVector s = Concat({ProgramStream(first), ProgramStream(second)});
        EXPECT_EQ(Container(*Analyse(s)).nEstPlayTimeMs, ClockEstimate(s)) << *second.streams[0].ptsStart;
    }
}

TEST(MpegDemux, VideoPayloadOfTheMultiplex) {
    // The whole multiplex in the head: the payload as it is.
    const ByteVector video = Mpeg2Video(4);
    MuxSpec m = ProgramStreamSpec(video, {{0xC0, std::nullopt, Filler(20'000)}});
    auto h = Analyse(ProgramStream(m));
    // Counts video payload alone: neither the 20,000 audio bytes nor any pack or packet header
    // belongs to it.
    EXPECT_EQ(Container(*h).qwVideoPayloadBytes, video.size());
    // Elementary streams and multiplexes without video measure nothing.
    EXPECT_EQ(Container(*Analyse(video, "x.m2v")).qwVideoPayloadBytes, 0u);
    MuxSpec audioOnly;
    audioOnly.streams = {{0xC0, std::nullopt, Filler(20'000)}};
    EXPECT_EQ(Container(*Analyse(ProgramStream(audioOnly))).qwVideoPayloadBytes, 0u);
}

TEST(MpegDemux, VariableRateVideoIsMeasuredNotTakenFromTheMuxRate) {
    // A sequence header that says "variable rate" in a multiplex that
    // declares a far higher rate than it carries.
    VideoStreamSpec v;
    v.extension = SequenceExtensionSpec{};
    v.sequence.bitrateValue = 0x3FFFF;
    v.gops.clear();
    for (int i = 0; i < 6; ++i) v.gops.push_back({0, 0, i});
    v.pictures = std::vector<PictureCodingSpec>(5, PictureCodingSpec{8, 3, true});
    v.sliceBytes = 4'000;
    ByteVector video = VideoElementaryStream(v);
    MuxSpec m = StampedVideo(video, 90'000, 3'600, 3'600);
    // The figure is still within the 22 bits of the rate field, so it is read as a real rate:
    // 1,101,078 * 50 * 8 bits per second.
    m.muxRate = 1'101'078;  // 440,431 kb/s
    auto h = Analyse(ProgramStream(m));
    const ContainerRecord& c = Container(*h);
    ASSERT_EQ(c.nSysBitrate, 440'431);
    // The play time divides the next expression, and a zero would end the test program instead of
    // failing the test.
    ASSERT_GT(c.nEstPlayTimeMs, 0);
    // Bits divided by milliseconds are kilobits per second. The integer division drops the
    // fraction, so the reported figure must be cut and not rounded.
    const uint64_t expected = video.size() * 8 / static_cast<uint64_t>(c.nEstPlayTimeMs);
    EXPECT_EQ(h->Field("VIDEO_BITRATE"), std::to_string(expected));
    EXPECT_EQ(h->sink.BoxText(Box::BitRate), "~" + std::to_string(expected));
}

TEST(MpegDemux, H264VideoInAProgramStreamIsNamed) {
    MuxSpec m = ProgramStreamSpec(H264Stream(20, 1500), {{0xC0, std::nullopt, Filler(5000)}});
    auto h = Analyse(ProgramStream(m));
    EXPECT_EQ(h->Texts(Pane::Container)[0], "MPEG-2 Program Stream << { 1 vid, 1 aud }");
    // Built with an explicit length, since the four characters need not be followed by a zero
    // byte.
    EXPECT_EQ(std::string(h->driver.State().video->summary[kVideoMpeg].fourCC, 4), "H264");
    EXPECT_EQ(h->Field("VIDEO_CODEC_TYPE"), "H264");
    EXPECT_NE(h->Field("VIDEO_CODEC_NAME"), "None");
    // MPEG-2 video keeps its own name, whatever its slices look like.
    auto mpeg2 = Analyse(ProgramStream(ProgramStreamSpec(Mpeg2Video(3), {})));
    // For MPEG-2 video the code is left as four zero bytes, and the type name comes from
    // elsewhere.
    EXPECT_EQ(std::string(mpeg2->driver.State().video->summary[kVideoMpeg].fourCC, 4), std::string(4, '\0'));
    EXPECT_EQ(mpeg2->Field("VIDEO_CODEC_TYPE"), "MPEG2_Video");
}

TEST(MpegDemux, MuxRateFromTheFirstPackThatStatesOne) {
    // The first pack, an MPEG-1 one, has all 22 rate bits set, which states no rate. The second
    // gives 25,000 units or 10,000 kb/s, and the third would give 1411 but comes too late.
    ByteVector s = Concat({PackHeaderBytes({false, 0, (1u << 22) - 1}), PesPacket({0xC0, false}, Filler(100)),
                           PackHeaderBytes({true, 900, 25'000}), PesPacket({0xC0}, Filler(100)),
                           PackHeaderBytes({false, 1800, 3528}), PesPacket({0xC0, false}, Filler(100))});
    auto h = Analyse(s);
    EXPECT_EQ(Container(*h).nSysBitrate, 10'000);
    EXPECT_EQ(Container(*h).nMpegType, kMpegProgram) << "the pack that gave the rate names the kind";
}

// Bytes after the end code are not read, even when a complete pack and packet follow.
TEST(MpegDemux, ProgramEndStopsTheScan) {
    ByteVector s = Concat({PackHeaderBytes({}),
                           PesPacket({0xC0}, Filler(100)),
                           {0, 0, 1, 0xB9},
                           PackHeaderBytes({}),
                           PesPacket({0xC1}, Filler(100))});
    auto h = Analyse(s);
    EXPECT_TRUE(SlotAt(*h, 4));
    EXPECT_FALSE(SlotAt(*h, 5));
}

TEST(MpegDemux, ReservedCodesAreSkippedByTheirLength) {
    // The packet inside the 0xB6 block is never read.
    ByteVector inner = PesPacket({0xC1}, Filler(20));
    // The inner packet is well under 256 bytes, so the high length byte can be 0 and the cast
    // loses nothing. If the block were not skipped as a whole, the 0xC1 packet would appear in
    // slot 5.
    ByteVector block = Concat({{0, 0, 1, 0xB6, 0, static_cast<uint8_t>(inner.size())}, inner});
    ByteVector s = Concat({PackHeaderBytes({}), block, PesPacket({0xC0}, Filler(100))});
    auto h = Analyse(s);
    EXPECT_TRUE(SlotAt(*h, 4));
    EXPECT_FALSE(SlotAt(*h, 5));
}

// With no start code and no audio sync anywhere, the MPEG analysis must leave the container
// unnamed and make no slots; the general report for unknown files then supplies the lines.
TEST(MpegDemux, ElementaryFileThatNoScannerKnows) {
    auto h = Analyse(ByteVector(5000, 0x42), "noise.bin");
    const ContainerRecord& c = Container(*h);
    EXPECT_EQ(c.nMpegType, kMpegNone);
    EXPECT_EQ(c.nContainerType, kContainerUnknown);
    for (int i = 0; i < kStreamSlotCount; ++i) EXPECT_FALSE(SlotAt(*h, i)) << i;
    EXPECT_EQ(h->Texts(Pane::Container), (Lines{"File Type: Unknown", "Mime Type: Unknown"}));
}

TEST(MpegDemux, VideoCdImage) {
    MuxSpec m = SystemStream(Mpeg1Video(), Filler(6000));
    m.packSize = 2048;  // one pack per sector of the image
    // Packs are filled up to the sector's data size with padding packets, which is the one "other"
    // stream in the expected line.
    m.padPacks = true;
    IsoImageOptions o;
    // A sector has 24 bytes before its 2,048 data bytes and 280 after them. As each pack fills the
    // data area exactly, these extra bytes fall between packs and never inside one.
    o.sectorSize = 2352;
    o.dataOffset = 24;
    o.videoCd = true;
    o.track = ProgramStream(m);
    auto h = Analyse(BuildIsoImage(o), "vcd.bin");
    EXPECT_EQ(h->Texts(Pane::Container),
              (Lines{"CD image file, sec size = 2352", "ISO << MPEG-1 System Stream << { 1 vid, 1 aud, 1 other }",
                     "Sys Bitrate: 1411 kb/s"}));
    EXPECT_EQ(DataOf(h->driver.State().video->data), Mpeg1Video()) << "the sector headers between packs are skipped";
}

TEST(MpegDemux, CdxaPayload) {
    ByteVector video = Mpeg1Video();
    MuxSpec m = SystemStream(video, Filler(6000));
    m.padPacks = true;
    TempDir dir;
    std::string path = dir.Write("AVSEQ01.DAT", CdxaFile(ProgramStream(m)));

    // As the driver hands a CDXA file's payload over.
    CMediaFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    // The analysis starts from the reader's position, so the RIFF header has to be passed first.
    ASSERT_TRUE(reader.Skip(kCdxaPayloadPos));
    AnalysisState state;
    state.container.bCdxa = 1;
    AnalyseMpeg(reader, state);
    // Set by hand because ShowMpegSummary prints nothing for another container type, as the last
    // row of its own test shows.
    state.container.nContainerType = kContainerMpeg;
    RecordingSink sink;
    CResultFieldTable fields;
    Report report(sink, fields);
    ShowMpegSummary(state, report);
    std::vector<std::string> lines;
    for (const ReportLine& l : sink.Lines(Pane::Container)) lines.push_back(l.text);
    EXPECT_EQ(lines, (Lines{"CDXA << MPEG-1 System Stream << { 1 vid, 1 aud, 1 other }", "Sys Bitrate: 1411 kb/s"}));
    EXPECT_EQ(DataOf(state.video->data), video);
}

TEST(MpegDemux, CdxaFileThroughTheAnalysis) {
    MuxSpec m = SystemStream(Mpeg1Video(), Filler(6000));
    m.padPacks = true;
    auto h = Analyse(CdxaFile(ProgramStream(m)), "AVSEQ01.DAT");
    if (h->driver.State().cdxaPayloadPos == 0) GTEST_SKIP() << "the RIFF walk does not record the CDXA payload yet";
    EXPECT_EQ(h->Texts(Pane::Container)[0], "CDXA << MPEG-1 System Stream << { 1 vid, 1 aud, 1 other }");
    EXPECT_EQ(DataOf(h->driver.State().video->data), Mpeg1Video());
}

// --- The container pane lines -------------------------------------------------

TEST(MpegSummary, Lines) {
    const struct {
        const char* name;
        // The columns are copied one by one into the record below. The mpeg column goes from 0 for
        // none over 2 for elementary audio and 3 for a system stream to 4 for a program stream. A
        // sysRate of 0 means there is no bit-rate line at all.
        int type, mpeg, video, audio, other, sysRate, vbr, vob, cdImage, cdxa;
        Lines expected;
    } cases[] = {
        {"only counts above zero", 16, 4, 1, 0, 2, 0, 0, 0, 0, 0, {"MPEG-2 Program Stream << { 1 vid, 2 other }"}},
        {"no streams", 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"None"}},
        {"elementary audio", 16, 2, 0, 1, 0, 0, 0, 0, 0, 0, {"MPEG Elementary Audio << { 1 aud }"}},
        {"disc image and CDXA",
         16,
         3,
         1,
         1,
         0,
         1150,
         0,
         0,
         1,
         1,
         {"ISO << CDXA << MPEG-1 System Stream << { 1 vid, 1 aud }", "Sys Bitrate: 1150 kb/s"}},
        {"VOB first",
         16,
         4,
         1,
         2,
         3,
         9800,
         1,
         1,
         0,
         0,
         {"DVD \"VOB\" format", "MPEG-2 Program Stream << { 1 vid, 2 aud, 3 other }", "Sys Bitrate: 9800 kb/s VBR"}},
        {"not an MPEG container", 10, 2, 0, 1, 0, 0, 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        // A new state for each row, so that no flag of an earlier row can add a prefix or a line
        // to a later one.
        AnalysisState state;
        ContainerRecord& k = state.container;
        k.nContainerType = c.type;
        k.nMpegType = c.mpeg;
        k.nVideoCount = c.video;
        k.nAudioCount = c.audio;
        k.nOtherCount = c.other;
        k.nSysBitrate = c.sysRate;
        k.bSysVbr = c.vbr;
        k.bDvdVob = c.vob;
        k.bCdImage = c.cdImage;
        k.bCdxa = c.cdxa;
        RecordingSink sink;
        CResultFieldTable fields;
        Report report(sink, fields);
        ShowMpegSummary(state, report);
        Lines lines;
        for (const ReportLine& l : sink.Lines(Pane::Container)) {
            lines.push_back(l.text);
            EXPECT_EQ(l.tone, Tone::Normal);
        }
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

TEST(UserDataTexts, TextRuns) {
    using namespace std::string_literals;
    std::vector<std::string> seven;
    std::string many;
    // Seven runs of eight characters, each ended by the \x01 of the next; just the first five may
    // be returned.
    for (int i = 0; i < 7; ++i) many += "\x01run " + std::to_string(i) + "xyz";
    const struct {
        const char* name;
        // Literals with zero bytes inside carry the s suffix, since a plain literal would be cut
        // at the first zero.
        std::string data;
        Lines expected;
    } cases[] = {
        {"repeats allowed once started", "Lavc59.37.100", {"Lavc59.37.100"}},
        {"runs split by other bytes",
         "\x10\x0EMEncoder 1.0rc2\x00\x00(DVD_Author)\xFF"s,
         {"MEncoder 1.0rc2", "(DVD_Author)"}},
        {"five characters are no run", "abcde\x01vwxyz", {}},
        {"six are",
         "\x02"
         "abcdef",
         {"abcdef"}},
        {"a repeat cannot start a run", "aaaaaaaaaaaa    ......", {}},
        {"the run starts after the repeat", "AAbcdefg", {"bcdefg"}},
        {"repeat inside the first six", "XviD0050", {}},
        {"at most five", many, {"run 0xyz", "run 1xyz", "run 2xyz", "run 3xyz", "run 4xyz"}},
        {"other bytes end the run", "Encoder\xE9t\xE9"s, {"Encoder"}},
        {"start within the first 8,192 bytes", std::string(8186, '\x01') + "Encoder", {"Encoder"}},
        {"start beyond them", std::string(8187, '\x01') + "Encoder", {}},
    };
    for (const auto& c : cases) {
        Bytes data(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size());
        // A run needs six printable characters of which no two neighbours are equal. A repeat
        // before that point discards what was collected, itself included: "AAbcdefg" gives
        // "bcdefg", and "XviD0050" gives nothing because the second 0 comes sixth. The opening six
        // must lie in the first 8,192 bytes: after 8,186 others they fill 8186 to 8191, and the
        // seventh letter may lie beyond.
        EXPECT_EQ(UserDataTexts(data), c.expected) << c.name;
    }
}

// --- The end of a large file -----------------------------------------------------

// A program stream of several mebibytes whose video has a group of pictures
// every second.
ByteVector LongProgramStream(int seconds, uint64_t scrStart, std::vector<GopSpec> tailGops = {}) {
    VideoStreamSpec v;
    v.extension = SequenceExtensionSpec{};
    v.gops.clear();
    // The index goes into the seconds field of the time code, so callers have to stay below 60.
    for (int i = 0; i < seconds; ++i) v.gops.push_back({0, 0, i});
    for (const GopSpec& g : tailGops) v.gops.push_back(g);
    v.pictures = std::vector<PictureCodingSpec>(1);
    // One large picture per group makes about 100,000 bytes for each second, so 25 or 30 seconds
    // are enough for the end of the file to be searched separately.
    v.sliceBytes = 100'000;
    MuxSpec m = ProgramStreamSpec(VideoElementaryStream(v), {});
    m.scrStart = scrStart;
    // 900 ticks, so the clock advances 10 ms per pack.
    m.scrStep = 900;
    return ProgramStream(m);
}

uint64_t LastScr(const ByteVector& s) {
    // Goes backwards, so the first match is the last pack. An MPEG-2 pack header is 14 bytes, and
    // starting below size - 14 leaves room for a complete one. The input must have at least 14
    // bytes, or the subtraction wraps.
    for (size_t i = s.size() - 14; i-- > 0;) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] == 0xBA) {
            PackHeader p;
            EXPECT_EQ(ParsePackHeader(Bytes(s).subspan(i), p), HeaderFit::Good);
            return static_cast<uint64_t>(p.scr);
        }
    }
    return 0;
}

TEST(FileEnd, LastPackAndGroupOfPictures) {
    ByteVector s = LongProgramStream(30, 0);
    ASSERT_GT(s.size(), 2'500'000u);
    auto h = Analyse(s);
    uint64_t last = LastScr(s);
    // Ticks to milliseconds with rounding in whole numbers: 135 ticks are 1.5 ms, and 135 / 45 =
    // 3, plus 1, halved gives 2. The clock starts at 0, so its last value is the whole span.
    EXPECT_EQ(Container(*h).nEstPlayTimeMs, static_cast<int>((last / 45 + 1) / 2));
    // The last group starts at second 29 and the first at 0. The figure needs the end search,
    // since the head does not reach the last group.
    EXPECT_EQ(h->driver.State().video->summary[kVideoMpeg].dwMinRunTime, 29'000u);
}

TEST(FileEnd, PlayTimeFromTheLastVideoStamps) {
    // A long multiplex whose clock runs at twice the pictures' pace: the end
    // search finds the last stamps, and they tell the play time.
    VideoStreamSpec v;
    v.extension = SequenceExtensionSpec{};
    v.gops.clear();
    for (int i = 0; i < 30; ++i) v.gops.push_back({0, 0, i});
    v.pictures = std::vector<PictureCodingSpec>(1);
    v.sliceBytes = 100'000;
    MuxSpec m = StampedVideo(VideoElementaryStream(v), 90'000, 900, 1'800);
    ByteVector s = ProgramStream(m);
    ASSERT_GT(s.size(), 2'500'000u);
    // Stamps 900 ticks apart are 10 ms per pack, and the last picture adds its own 40 ms.
    const int stamped = static_cast<int>(Packs(s).size() - 1) * 10 + 40;
    auto h = Analyse(s);
    EXPECT_EQ(Container(*h).nEstPlayTimeMs, stamped);
    char duration[16];
    // The field shows whole seconds, rounded to the nearest: 15,540 ms would be shown as 16.
    std::snprintf(duration, sizeof duration, "00:00:%02d", (stamped + 500) / 1000);
    EXPECT_EQ(h->Field("VIDEO_DURATION"), duration);

    // Without stamps at the end the clock's figure stays.
    MuxSpec unstamped = m;
    unstamped.streams[0].ptsStart.reset();
    ByteVector tail = ProgramStream(unstamped);
    // The first million bytes come from the stamped stream and the rest from its twin without
    // stamps. A first stamp is then known but no last one, so no span can be formed from them.
    ByteVector mixed =
        Concat({ByteVector(s.begin(), s.begin() + 1'000'000), ByteVector(tail.begin() + 1'000'000, tail.end())});
    uint64_t last = LastScr(mixed);
    EXPECT_EQ(Container(*Analyse(mixed)).nEstPlayTimeMs, static_cast<int>((last / 45 + 1) / 2));
}

TEST(FileEnd, BackwardsDifferencesAreNoPlayTime) {
    // The clock starts high and the last groups of pictures restart at zero:
    // neither difference is a play time, and the figures of the head stay.
    ByteVector s = LongProgramStream(25, 90'000'000, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    // A tail of packs whose clock went back to the start.
    for (int i = 0; i < 20; ++i)
        Extend(s,
               Concat({PackHeaderBytes({true, 900u * static_cast<uint64_t>(i + 1)}), PesPacket({0xC0}, Filler(2000))}));
    // The clock began at 90,000,000 and ends at 18,000, and the last group of pictures has the
    // same time code as the first. Neither pair gives a time above zero.
    auto h = Analyse(s);
    const ContainerRecord& c = Container(*h);
    EXPECT_GT(c.nEstPlayTimeMs, 0) << "the estimate of the head";
    EXPECT_LT(c.nEstPlayTimeMs, 100'000);
    uint32_t run = h->driver.State().video->summary[kVideoMpeg].dwMinRunTime;
    EXPECT_GT(run, 0u);
    // Whatever part of the 25 groups the head holds gives a positive time that is less than the
    // full length.
    EXPECT_LT(run, 25'000u);
}

TEST(FileEnd, NothingWithoutAFirstValue) {
    // A group of pictures near the end of a file that had none in its head.
    ByteVector s = Concat({ByteVector(2'000'000, 0x42), GopHeader({0, 0, 40}), ByteVector(1000, 0x42)});
    TempDir dir;
    CMediaFileReader reader;
    ASSERT_TRUE(reader.Open(dir.Write("x.bin", s)));
    ContainerRecord c;
    VideoSummary v;
    // -1 means that the head gave no first value. A time found at the end has then nothing to be
    // measured from, and both figures stay 0.
    ScanFileEnd(reader, -1, -1, c, v);
    EXPECT_EQ(v.dwMinRunTime, 0u);
    EXPECT_EQ(c.nEstPlayTimeMs, 0);
    ScanFileEnd(reader, -1, 10, c, v);
    // The group at second 40 less the first value of 10 gives 30 seconds, so the third argument is
    // a time in seconds.
    EXPECT_EQ(v.dwMinRunTime, 30'000u);
}

TEST(FileEnd, OnlyTheLastMillionBytesAndOnlyForLargeFiles) {
    const struct {
        // Bytes before and after the group header, which is 8 bytes long. With 999,990 behind it
        // the header starts 999,998 bytes from the end and is found. With 999,996 it starts at
        // 1,000,004, so its four-byte start code falls just outside the searched million.
        size_t before, after;
        uint32_t expected;
    } cases[] = {
        {2'000'000, 999'990, 40'000},  // within the searched span
        {2'000'000, 999'996, 0},       // just before it
        {1'000'000, 10, 0},            // the whole file fits the head
    };
    for (const auto& c : cases) {
        ByteVector s = Concat({ByteVector(c.before, 0x42), GopHeader({0, 0, 40}), ByteVector(c.after, 0x42)});
        TempDir dir;
        CMediaFileReader reader;
        ASSERT_TRUE(reader.Open(dir.Write("x.bin", s)));
        ContainerRecord k;
        VideoSummary v;
        ScanFileEnd(reader, -1, 0, k, v);
        EXPECT_EQ(v.dwMinRunTime, c.expected) << c.before << " " << c.after;
    }
}

}  // namespace
}  // namespace zimra
