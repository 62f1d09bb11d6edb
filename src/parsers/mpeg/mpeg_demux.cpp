#include "parsers/mpeg/mpeg_demux.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

#include "core/media_file_reader.h"
#include "parsers/container/signatures.h"
#include "parsers/mpeg/audio_scanners.h"
#include "parsers/mpeg/h264_video.h"
#include "parsers/mpeg/mpeg4_video.h"
#include "parsers/mpeg/mpeg_file_end.h"
#include "parsers/mpeg/mpeg_packets.h"
#include "parsers/mpeg/mpeg_video.h"
#include "parsers/mpeg/start_code.h"
#include "parsers/mpeg/start_code_index.h"
#include "records/stream_values.h"

namespace zimra {

namespace {

// Dispatch results that are not a consumed length.
constexpr int64_t kProgramEnd = -1;
constexpr int64_t kBadPacket = -2;    // search again and count a loss
constexpr int64_t kSearchAgain = -3;  // search again without a loss
constexpr int64_t kNothingMore = -5;

// Two losses in a row, each followed by more than this many bytes without a
// start code, drop everything gathered so far.
constexpr size_t kLossGap = 4096;

// 90 kHz clock ticks in a millisecond.
constexpr int64_t kTicksPerMs = 90;
// Where the play times from the clock references and from the video time
// stamps differ by more than this, the stamps tell the play time.
constexpr int64_t kClockDisagreementMs = 1000;
// Video stamps in sending order go back by less than this (pictures sent
// before the ones shown ahead of them) and forward by less than the second
// limit; a larger step is a break in the stamps.
constexpr int64_t kStampStepBackLimit = 90'000;
constexpr int64_t kStampStepForwardLimit = 10 * 90'000;

constexpr uint8_t kReservedSkipCodes[] = {0xB0, 0xB1, 0xB6};

bool IsAudioStreamId(int id) { return id >= kFirstAudioStream && id <= kLastAudioStream; }
bool IsLpcmSubstream(int id) { return id >= 0xA0 && id <= 0xAF; }

// Appends the payload that lies inside the data to a stream buffer.
void AppendPayload(StreamBuffer& buffer, Bytes packet, size_t offset, size_t length) {
    if (offset >= packet.size()) return;
    buffer.Append(packet.subspan(offset, std::min(length, packet.size() - offset)));
}

// The presentation time stamps of the video packets of the scanned data.
struct VideoStamps {
    int64_t lowest = -1;
    int64_t highest = -1;
    int64_t previous = -1;
    bool broken = false;  // the stamps jump: they do not measure one stretch of time

    void Add(int64_t pts) {
        if (previous >= 0 && (pts < previous - kStampStepBackLimit || pts > previous + kStampStepForwardLimit))
            broken = true;
        previous = pts;
        if (lowest < 0 || pts < lowest) lowest = pts;
        highest = std::max(highest, pts);
    }
};

class MpegDemux {
public:
    MpegDemux(CMediaFileReader& reader, MediaRecords& state)
        : reader_(reader),
          state_(state),
          c_(state.container),
          video_(*state.video),
          videoCtx_{video_.summary[kVideoMpeg]} {}

    void Analyse();

private:
    void ScanStartCodes(Bytes data);
    int64_t DispatchStartCode(Bytes data, size_t p);
    int64_t VideoHeader(Bytes at);
    int64_t Pack(Bytes at, size_t p);
    int64_t VideoPacket(Bytes at);
    int64_t OtherPacket(Bytes at);
    MediaStream* StreamSlot(const SlotChoice& choice, int streamId);
    void ResetStreams();
    void TestStreamAudio(MediaStream& stream);
    void ScanElementaryAudio();
    void DropPacketFindings();
    void MeasureVideoPayload();
    void FollowVideoStamps(const FileEndFacts& end);
    int64_t DataSize() const {
        return std::max<int64_t>(reader_.DataLength(), static_cast<int64_t>(reader_.HeadBytes()));
    }

    CMediaFileReader& reader_;
    MediaRecords& state_;
    ContainerRecord& c_;
    VideoStream& video_;
    VideoHeaderContext videoCtx_;
    bool bVideoEs_ = false;
    bool packSeen_ = false;
    bool mpeg2Pack_ = false;        // the last pack read was MPEG-2
    bool elementaryVideo_ = false;  // the video walker took the data for an elementary stream
    int64_t llFirstScr_ = -1;
    VideoStamps stamps_;
    size_t scanStart_ = 0;       // where the data the gathered streams come from begins
    size_t scanEnd_ = 0;         // and where the scan ended
    uint64_t videoPayload_ = 0;  // video payload bytes inside the scanned data
};

void MpegDemux::Analyse() {
    llFirstScr_ = -1;
    videoCtx_.nFirstGopSec = -1;
    bVideoEs_ = false;
    const Bytes head = reader_.Head();
    ScanStartCodes(head);

    if (bVideoEs_ && c_.nMpegType == kMpegNone) {
        // An elementary video file; its user data was collected by the scan.
        VideoHeaderContext ctx{video_.summary[kVideoMpeg], videoCtx_.nFirstGopSec, nullptr};
        StartCodeIndex codes(head);
        bool video = WalkVideo(codes, ctx, video_.mpeg2);
        // Large pictures can fill the whole first buffer after one sequence
        // header and one group of pictures.
        if (!video && reader_.DataLength() > static_cast<int64_t>(head.size())) video = OpensVideoSequence(codes);
        if (video) {
            c_.nMpegType = kMpegElementaryVideo;
            c_.nVideoCount = 1;
            elementaryVideo_ = true;
        }
        videoCtx_.nFirstGopSec = ctx.nFirstGopSec;
    } else if (!video_.data.empty()) {
        // Video found inside a multiplex: its user data lies in the payload.
        VideoHeaderContext ctx{video_.summary[kVideoMpeg], videoCtx_.nFirstGopSec, &c_};
        StartCodeIndex codes(video_.data.view());
        (void)WalkVideo(codes, ctx, video_.mpeg2);
        videoCtx_.nFirstGopSec = ctx.nFirstGopSec;
        ScanMpeg4(codes, video_.mpeg4);
        VideoSummary& mpeg = video_.summary[kVideoMpeg];
        if (mpeg.nMpegVer == 0 && !video_.mpeg4.bPresent && IsH264Stream(codes))
            std::copy_n(kH264FourCc.begin(), kH264FourCc.size(), mpeg.fourCC);
    }

    const bool multiplex = c_.nMpegType == kMpegSystem || c_.nMpegType == kMpegProgram;
    if (multiplex) {
        for (auto& slot : state_.slots) {
            if (!slot) continue;
            TestStreamAudio(*slot);
            if (c_.nMpegType == kMpegProgram && slot->nSubstreamId != 0) c_.bDvdVob = 1;
        }
        MeasureVideoPayload();
    } else {
        ScanElementaryAudio();
        if (c_.nMpegType == kMpegElementaryVideo || c_.nMpegType == kMpegElementaryAudio) DropPacketFindings();
    }

    FileEndFacts end = ScanFileEnd(reader_, llFirstScr_, videoCtx_.nFirstGopSec, c_, video_.summary[kVideoMpeg]);
    if (multiplex) FollowVideoStamps(end);
}

// What the packet scan found inside an elementary stream are start code
// look-alikes in its own data, not streams of a multiplex.
void MpegDemux::DropPacketFindings() {
    const bool audio = c_.nMpegType == kMpegElementaryAudio;
    for (size_t i = audio ? 1 : 0; i < state_.slots.size(); ++i) state_.streams.Release(state_.slots[i]);
    video_.data.Clear();
    if (!elementaryVideo_) c_.nUserDataLen = 0;  // nor is video user data found in an audio file
    c_.nVideoCount = elementaryVideo_ ? 1 : 0;
    c_.nAudioCount = audio ? 1 : 0;
    c_.nOtherCount = 0;
    c_.bSysVbr = 0;
}

// The video payload of the whole data, from its share of the part scanned.
void MpegDemux::MeasureVideoPayload() {
    if (videoPayload_ == 0 || scanEnd_ <= scanStart_) return;
    if (scanStart_ == 0 && reader_.DataLength() <= static_cast<int64_t>(reader_.HeadBytes())) {
        c_.qwVideoPayloadBytes = videoPayload_;  // every packet was read
        return;
    }
    const double scanned = static_cast<double>(scanEnd_ - scanStart_);
    c_.qwVideoPayloadBytes =
        static_cast<uint64_t>(static_cast<double>(videoPayload_) * static_cast<double>(DataSize()) / scanned);
}

// A multiplex whose clock references advance at another pace than its
// pictures (some muxers step the clock by the multiplex rate, whatever the
// data rate): where the two play times differ by more than a second, the
// span of the video time stamps tells the play time.
void MpegDemux::FollowVideoStamps(const FileEndFacts& end) {
    if (stamps_.broken || stamps_.lowest < 0) return;
    int64_t highest = stamps_.highest;
    if (end.searched) {
        // The stamps and the clock must both reach the end of the data, and
        // the last stamps must not have started again below the first.
        if (!end.packTaken || end.lastVideoPts < stamps_.lowest) return;
        highest = std::max(highest, end.lastVideoPts);
    } else if (reader_.DataLength() > static_cast<int64_t>(reader_.HeadBytes())) {
        return;  // neither reaches the end
    }
    // The last picture is shown for one frame period after its stamp.
    int64_t ms = (highest - stamps_.lowest) / kTicksPerMs + video_.summary[kVideoMpeg].dwFramePeriod / 1000;
    if (ms <= 0 || ms > std::numeric_limits<int>::max()) return;
    if (std::llabs(ms - c_.nEstPlayTimeMs) > kClockDisagreementMs) c_.nEstPlayTimeMs = static_cast<int>(ms);
}

void MpegDemux::ScanStartCodes(Bytes data) {
    int64_t status = kSearchAgain;
    size_t p = 0;
    bool started = false;
    int64_t previousStatus = 0;
    size_t previousGap = 0;
    scanEnd_ = data.size();
    for (;;) {
        if (status >= 0) {
            // A packet read whole ends a run of losses.
            previousStatus = 0;
            previousGap = 0;
            if (static_cast<uint64_t>(status) >= data.size() - p) break;
            p += static_cast<size_t>(status);
        } else if (status == kBadPacket || status == kSearchAgain) {
            size_t q = FindStartCode(data, started ? p + 1 : 0);
            if (q == kNoStartCode) break;
            if (status == kBadPacket && started) {
                size_t gap = q - p;
                if (gap > kLossGap && previousStatus == kBadPacket && previousGap > kLossGap) {
                    ResetStreams();
                    scanStart_ = q;
                    previousStatus = 0;
                    previousGap = 0;
                } else {
                    previousStatus = status;
                    previousGap = gap;
                }
            }
            p = q;
            started = true;
        } else {
            if (status == kProgramEnd) scanEnd_ = p;
            break;
        }
        status = DispatchStartCode(data, p);
        if (status == 0) status = kBadPacket;  // nothing consumed: never stand still
    }
}

int64_t MpegDemux::DispatchStartCode(Bytes data, size_t p) {
    if (p >= data.size()) return kNothingMore;
    const Bytes at = data.subspan(p);
    const std::optional<uint8_t> code = StartCodeAt(at, 0);
    if (!code) return kBadPacket;
    switch (*code) {
    case kSequenceHeaderCode: bVideoEs_ = true; return VideoHeader(at);
    case kGroupStartCode: return VideoHeader(at);
    case kUserDataStartCode: {
        // Inside a multiplex the user data is read from the video payload.
        size_t next = FindStartCode(at, kStartCodeBytes);
        if (!packSeen_) CollectUserData(at, c_);
        return next == kNoStartCode ? kNothingMore : static_cast<int64_t>(next);
    }
    case kProgramEndCode: return kProgramEnd;
    case kPackStartCode: return Pack(at, p);
    case kSystemHeaderCode: {
        SystemHeader h;
        HeaderFit fit = ParseSystemHeader(at, h);
        if (fit == HeaderFit::Short) return kNothingMore;
        if (fit == HeaderFit::Bad) return kBadPacket;
        c_.bSysVbr = h.fixed ? 0 : 1;
        return static_cast<int64_t>(h.length);
    }
    case kVideoStream: return VideoPacket(at);
    default: break;
    }
    for (uint8_t skip : kReservedSkipCodes) {
        if (*code != skip) continue;
        if (at.size() < kPacketHeaderBytes) return kNothingMore;
        return int64_t{LoadU16be(at, 4)} + static_cast<int64_t>(kPacketHeaderBytes);
    }
    if (*code >= kProgramStreamMap) return OtherPacket(at);
    if (bVideoEs_ && *code <= kSliceLast) return kSearchAgain;
    return *code == 0x01 ? kSearchAgain : kBadPacket;
}

int64_t MpegDemux::VideoHeader(Bytes at) {
    VideoHeaderResult r = ParseVideoHeader(at, videoCtx_);
    if (r.truncated) return kNothingMore;
    if (r.status < 0) return kBadPacket;
    return static_cast<int64_t>(r.consumed);
}

int64_t MpegDemux::Pack(Bytes at, size_t p) {
    PackHeader pack;
    HeaderFit fit = ParsePackHeader(at, pack);
    if (fit == HeaderFit::Short) return kNothingMore;
    if (fit == HeaderFit::Bad) return kBadPacket;
    packSeen_ = true;
    mpeg2Pack_ = pack.mpeg2;
    if (!pack.complete) return static_cast<int64_t>(pack.length);

    if (llFirstScr_ < 0) {
        llFirstScr_ = pack.scr;
    } else if (pack.scr < llFirstScr_) {
        llFirstScr_ = pack.scr;
        c_.nEstPlayTimeMs = 0;
        stamps_ = VideoStamps{};  // the pictures' time restarts with the clock
    } else {
        // The clock time so far, scaled up by the file size over the bytes read.
        double bytesRead = static_cast<double>(p + pack.length);
        double ms = static_cast<double>(pack.scr - llFirstScr_) * static_cast<double>(DataSize()) / (bytesRead * 90.0);
        c_.nEstPlayTimeMs = ms >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                       : static_cast<int>(ms);
    }
    if (c_.nSysBitrate == 0) {
        c_.nMpegType = pack.mpeg2 ? kMpegProgram : kMpegSystem;
        c_.nSysBitrate = MuxRateKbps(pack.muxRate);
    }
    return static_cast<int64_t>(pack.length);
}

int64_t MpegDemux::VideoPacket(Bytes at) {
    PacketPayload payload;
    HeaderFit fit = LocatePayload(at, mpeg2Pack_, true, payload);
    if (fit == HeaderFit::Short) return kNothingMore;
    if (fit == HeaderFit::Bad) return kBadPacket;
    c_.nVideoCount = 1;
    if (payload.pts >= 0) stamps_.Add(payload.pts);
    if (payload.offset < at.size()) videoPayload_ += std::min(payload.length, at.size() - payload.offset);
    AppendPayload(video_.data, at, payload.offset, payload.length);
    return static_cast<int64_t>(payload.packetLength);
}

int64_t MpegDemux::OtherPacket(Bytes at) {
    PacketPayload payload;
    HeaderFit fit = LocatePayload(at, mpeg2Pack_, false, payload);
    if (fit == HeaderFit::Short) return kNothingMore;
    if (fit == HeaderFit::Bad) return kBadPacket;
    const uint8_t id = at[3];
    std::optional<uint8_t> first;
    if (payload.length > 0 && payload.offset < at.size()) first = at[payload.offset];
    std::optional<SlotChoice> choice = SlotFor(id, first);
    if (choice) {
        if (MediaStream* s = StreamSlot(*choice, id)) {
            size_t skip = std::min(choice->headerBytes, payload.length);
            AppendPayload(s->data, at, payload.offset + skip, payload.length - skip);
        }
    }
    return static_cast<int64_t>(payload.packetLength);
}

MediaStream* MpegDemux::StreamSlot(const SlotChoice& choice, int streamId) {
    if (choice.slot < 0 || choice.slot >= kStreamSlotCount) return nullptr;
    std::unique_ptr<MediaStream>& slot = state_.slots[static_cast<size_t>(choice.slot)];
    if (!slot) {
        slot = state_.streams.Take();
        if (!slot) return nullptr;
        slot->nStreamId = streamId;
        slot->nSubstreamId = choice.substreamId;
        slot->nSubstreamKind = choice.substreamKind;
        if (IsAudioStreamId(streamId)) c_.nAudioCount++;
        else c_.nOtherCount++;
    }
    return slot.get();
}

void MpegDemux::ResetStreams() {
    for (auto& slot : state_.slots) state_.streams.Release(slot);
    video_.data.Clear();
    videoPayload_ = 0;
    stamps_ = VideoStamps{};
    c_.nMpegType = kMpegNone;
    c_.nAudioCount = c_.nVideoCount = c_.nOtherCount = 0;
    // The multiplex is recognised afresh from the next pack.
    c_.nSysBitrate = 0;
    c_.bSysVbr = 0;
}

void MpegDemux::TestStreamAudio(MediaStream& stream) {
    const Bytes d = stream.data.view();
    bool recognised = ScanMpegAudio(d, stream.Audio[kAudioMp3]);
    recognised |= ScanAc3(d, stream.Audio[kAudioAc3]);
    recognised |= ScanDtsSubstream(d, stream.Audio[kAudioDts]);
    const AacScan aac = ScanAac(d, stream.Audio[kAudioAac], c_, DataSize());
    if (aac.playTimeMs) c_.nEstPlayTimeMs = *aac.playTimeMs;
    recognised |= aac.recognised;
    if ((recognised || IsLpcmSubstream(stream.nSubstreamId)) && !IsAudioStreamId(stream.nStreamId)) {
        c_.nAudioCount++;
        if (c_.nOtherCount > 0) c_.nOtherCount--;
    }
}

void MpegDemux::ScanElementaryAudio() {
    state_.streams.Release(state_.slots[0]);
    std::unique_ptr<MediaStream> s = state_.streams.Take();
    if (!s) return;
    const Bytes head = reader_.Head();
    (void)ScanMpegAudio(head, s->Audio[kAudioMp3]);
    (void)ScanAc3(head, s->Audio[kAudioAc3]);
    (void)ScanDts(head, s->Audio[kAudioDts]);
    const AacScan aac = ScanAac(head, s->Audio[kAudioAac], c_, DataSize());
    if (aac.playTimeMs) c_.nEstPlayTimeMs = *aac.playTimeMs;
    int kind = PrimaryAudioKind(*s);
    if (kind == 0) {
        state_.streams.Release(s);
        return;
    }
    c_.nMpegType = kMpegElementaryAudio;
    c_.nAudioCount = 1;
    switch (kind) {
    case kAudioMp3: c_.nContainerType = kContainerMpeg; break;
    case kAudioAc3: c_.nContainerType = kContainerAc3; break;
    case kAudioDts: c_.nContainerType = kContainerDts; break;
    default: c_.nContainerType = s->Audio[kAudioAac].bAdif ? kContainerAacAdif : kContainerAacAdts; break;
    }
    state_.slots[0] = std::move(s);
}

}  // namespace

void AnalyseMpeg(CMediaFileReader& reader, MediaRecords& state) {
    MpegDemux demux(reader, state);
    demux.Analyse();
}

}  // namespace zimra
