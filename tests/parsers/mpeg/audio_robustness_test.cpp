// Every audio scanner over cut, damaged and degenerate buffers: each gives a
// whole record or a zero one, and never reads outside its buffer (the
// buffers are exact-size heap copies, so the sanitizer build sees any
// overread).
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "parsers/mpeg/audio_scanners.h"
#include "support/audio_frames.h"

namespace zimra {
namespace {

using test::ByteVec;

// The adif entry below stores this in the container record before calling ScanAac; the adts entry
// leaves the record at its default.
constexpr int kContainerAdif = 13;

// One scanner behind a common signature, with what ScanAll needs to judge its record: the expected
// nSourceKind, and whether the frame checks apply.
struct Scanner {
    const char* name;
    int kind;
    bool frameScan;  // counts frames and records their boundaries
    std::function<bool(Bytes, AudioSummary&)> scan;
};

const std::vector<Scanner>& Scanners() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // over the thousands of ScanAll calls.
    static const std::vector<Scanner> scanners = {
        {"mpeg_audio", kAudioMp3, true, [](Bytes d, AudioSummary& r) { return ScanMpegAudio(d, r); }},
        {"ac3", kAudioAc3, true, [](Bytes d, AudioSummary& r) { return ScanAc3(d, r); }},
        {"dts", kAudioDts, false, [](Bytes d, AudioSummary& r) { return ScanDts(d, r); }},
        {"dts_substream", kAudioDts, false, [](Bytes d, AudioSummary& r) { return ScanDtsSubstream(d, r); }},
        {"adts", kAudioAac, false,
         [](Bytes d, AudioSummary& r) {
             // A new container record for each call, so nothing from one buffer can affect the
             // next.
             ContainerRecord c;
             bool ok = ScanAac(d, r, c, static_cast<int64_t>(d.size())).recognised;
             return ok;
         }},
        {"adif", kAudioAac, false,
         [](Bytes d, AudioSummary& r) {
             ContainerRecord c;
             c.nContainerType = kContainerAdif;
             return ScanAac(d, r, c, static_cast<int64_t>(d.size())).recognised;
         }},
    };
    return scanners;
}

// Runs every scanner over an exact-size copy of `data` and checks its record.
void ScanAll(const ByteVec& data, const std::string& what) {
    // A vector may own spare capacity past its size, where an overread could go unnoticed; this
    // block ends at the last byte. For empty data, new of zero bytes is still valid.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[data.size()]);
    std::copy(data.begin(), data.end(), copy.get());
    Bytes view(copy.get(), data.size());
    for (const Scanner& s : Scanners()) {
        // Each scanner starts from a new record, otherwise the zero check could see what the
        // previous one left.
        AudioSummary r;
        bool recognised = s.scan(view, r);
        SCOPED_TRACE(what + " / " + s.name);
        if (!recognised) {
            // A failed ASSERT returns from ScanAll only: the remaining scanners are skipped for
            // this buffer, and the calling test goes on to its next one.
            ASSERT_TRUE(test::IsZeroRecord(r));
            continue;
        }
        ASSERT_EQ(r.nSourceKind, s.kind);
        ASSERT_LE(r.dwFrameBound.size(), kMaxFrameBounds);
        ASSERT_GE(r.nBadSamples, 0);
        // The DTS and AAC entries stop here, as their records are not held to frame counts or
        // boundaries.
        if (!s.frameScan) continue;
        ASSERT_GE(r.nGoodSamples, 5);
        ASSERT_GT(r.nSampleFreq, 0);
        ASSERT_GT(r.nFramePeriod, 0);
        // Starting at 1 keeps k - 1 from wrapping and lets an empty table pass. The comparison is
        // strict, because two equal bounds would mean a frame of no length.
        for (size_t k = 1; k < r.dwFrameBound.size(); ++k) ASSERT_GT(r.FrameBound(k), r.FrameBound(k - 1)) << k;
    }
}

struct Sample {
    const char* name;
    ByteVec data;
};

// One well-formed stream per format or header kind. Their sizes set the run time of the cut test:
// the ac3 frames are 128 bytes, so twelve make 1536 bytes and 1537 cuts, each going through all
// the scanners.
std::vector<Sample> Samples() {
    std::vector<Sample> out;
    out.push_back({"mp3_cbr", test::Repeated(test::MpegAudioFrame({3, 1, 1, 1}), 12)});
    ByteVec xing = test::XingFrame(test::MpegFrameParams{}, {"Xing", 9, 4000, 0x0F, "LAME3.100"});
    test::AppendRepeated(xing, test::MpegAudioFrame(test::MpegFrameParams{}), 6);
    out.push_back({"mp3_xing", xing});
    ByteVec vbri = test::VbriFrame(test::MpegFrameParams{}, 9, 4000);
    test::AppendRepeated(vbri, test::MpegAudioFrame(test::MpegFrameParams{}), 6);
    out.push_back({"mp3_vbri", vbri});
    out.push_back({"mp2_lsf", test::Repeated(test::MpegAudioFrame({2, 2, 1, 1}), 12)});
    out.push_back({"ac3", test::Repeated(test::Ac3Frame({0, 0, 8, 0, 7, 1}), 12)});
    out.push_back({"dts", test::Repeated(test::DtsFrame({9, 13, 24, 95, 15, 1}), 6)});
    out.push_back({"adts", test::Repeated(test::AdtsFrame({0, 0, 1, 4, 2, 64}), 14)});
    out.push_back({"adif", test::AdifHeader({true, 0, 128000, 1, 3})});
    return out;
}

TEST(AudioScannerRobustness, CutAtEveryByte) {
    for (const Sample& s : Samples())
        for (size_t n = 0; n <= s.data.size(); ++n)
            ScanAll(ByteVec(s.data.begin(), s.data.begin() + static_cast<std::ptrdiff_t>(n)),
                    std::string(s.name) + " cut at " + std::to_string(n));
}

TEST(AudioScannerRobustness, DamagedBytes) {
    // The fixed seed makes every run produce the same buffers, so a round named in a failure can
    // be repeated. All samples draw from one generator, so adding a sample or a draw changes every
    // buffer after it.
    std::mt19937 gen(0x5EED);
    for (const Sample& s : Samples())
        for (int round = 0; round < 300; ++round) {
            ByteVec d = s.data;
            int flips = 1 + static_cast<int>(gen() % 8);
            // The modulo needs a sample that is not empty. Draws may hit the same byte twice or
            // write the value already there, so the count of 1 to 8 is an upper limit on the bytes
            // changed.
            for (int i = 0; i < flips; ++i) d[gen() % d.size()] = static_cast<uint8_t>(gen());
            // Every third round also cuts the damaged data; the + 1 allows any length from 0 to
            // the full size.
            if (round % 3 == 0) d.resize(gen() % (d.size() + 1));
            ScanAll(d, std::string(s.name) + " round " + std::to_string(round));
        }
}

TEST(AudioScannerRobustness, DegenerateBuffers) {
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 16u, 64u, 4096u}) {
        ScanAll(ByteVec(n, 0x00), "zeros " + std::to_string(n));
        ScanAll(ByteVec(n, 0xFF), "0xFF " + std::to_string(n));
    }
    ScanAll(ByteVec(kStreamBufferSize, 0x00), "a stream buffer of zeros");
    ScanAll(ByteVec(kStreamBufferSize, 0xFF), "a stream buffer of 0xFF");
    // Sync words repeated back to back: every position starts a header.
    const std::vector<ByteVec> syncs = {{0xFF, 0xFB}, {0x0B, 0x77}, {0x7F, 0xFE, 0x80, 0x01}, {0xFF, 0xF1}};
    for (const ByteVec& sync : syncs) {
        ByteVec d;
        for (int i = 0; i < 5000; ++i) test::Append(d, sync);
        ScanAll(d, "repeated sync");
    }
    // A header prefix in the last bytes of a buffer.
    for (const Sample& s : Samples()) {
        ByteVec d(100, 0x00);
        // Needs samples of at least six bytes. The buffer ends right after them, so a scanner that
        // finds the sync at offset 100 has to check the length before reading further header
        // fields.
        test::Append(d, ByteVec(s.data.begin(), s.data.begin() + 6));
        ScanAll(d, std::string(s.name) + " header at the end");
    }
}

}  // namespace
}  // namespace zimra
