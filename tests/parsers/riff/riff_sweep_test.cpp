// Every fixture cut at many points, and with every chunk size replaced by the
// sizes that break walkers, is walked to an end without reading past
// anything (the sanitizer build checks the reads).
#include <gtest/gtest.h>
#include <sstream>

#include "parsers/riff/riff_fixtures.h"
#include "parsers/riff/riff_walker.h"
#include "support/riff_writer.h"

namespace zimra::test {
namespace {

struct Fixture {
    const char* name;
    ByteVec bytes;
    bool avi;
};

std::vector<Fixture> Fixtures() {
    std::vector<Fixture> f;
    {
        AviSpec spec;
        spec.avih.totalFrames = 6;
        spec.streams = {VideoStreamSpec(6), Mp3StreamSpec(), PcmStreamSpec(8000, 1)};
        spec.hdrlExtra = {TextChunk("ISFT", "writer 1.0")};
        spec.beforeMovi = {List("INFO", {TextChunk("INAM", "Name"), TextChunk("ICMT", "odd")}),
                           TextChunk("JUNK", "filler made by xyzabc")};
        for (int i = 0; i < 3; ++i) {
            spec.movi.push_back(DataChunk(0, "dc", 33, 1));
            spec.movi.push_back(List("rec ", {DataChunk(1, "wb", 17, 2), DataChunk(2, "wb", 9, 3)}));
        }
        f.push_back({"interleaved AVI with rec lists, INFO and JUNK", BuildAvi(spec), true});
    }
    {
        AviSpec spec;
        spec.avih.totalFrames = 2;
        AviStreamSpec v = VideoStreamSpec(6);
        v.indx = SuperIndex("00dc", {{100, 32, 2}, {5000, 32, 4}});
        spec.streams = {v};
        spec.hdrlExtra = {List("odml", {Chunk("dmlh", LeBytes().u32(6))}), Chunk("segm", {1})};
        spec.movi = {DataChunk(0, "dc", 20), DataChunk(0, "dc", 21)};
        spec.after = {Riff("AVIX", {List("movi", {DataChunk(0, "dc", 22), DataChunk(0, "dc", 23)})}),
                      TextChunk("JUNK", "x"), Riff("AVIX", {List("movi", {DataChunk(0, "dc", 24)})})};
        f.push_back({"multipart OpenDML AVI", BuildAvi(spec), true});
    }
    f.push_back(
        {"WAVE",
         BuildWave(Mp3Format(2, 44100, 16000, 417), ByteVec(300, 0xFF), {List("INFO", {TextChunk("IART", "someone")})}),
         false});
    f.push_back({"CDXA", BuildCdxa(ByteVec(2352, 0x47)), false});
    return f;
}

// Every sweep runs with the reader's own buffers and with small ones, with
// which the headers past the first kilobyte are read through window reloads.
class RiffSweep : public ::testing::TestWithParam<ReaderSizes> {};

// Cut points: every byte of a small file.
TEST_P(RiffSweep, TruncatedAtEveryByte) {
    for (const Fixture& fx : Fixtures()) {
        SCOPED_TRACE(fx.name);
        ASSERT_LE(fx.bytes.size(), 4000u);
        for (size_t cut = 0; cut < fx.bytes.size(); ++cut) {
            ByteVec part(fx.bytes.begin(), fx.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            WalkedFile w(part, GetParam());
            EXPECT_LE(w.video().dwDataLen(), cut) << cut;
            for (int i = 0; i < 4; ++i) EXPECT_LE(w.slot(i).dwDataLen(), cut) << cut;
            // A cut never looks like an impossible size.
            EXPECT_EQ(w.result, 1) << cut;
        }
    }
}

// What a walk read from the headers and tag chunks, as text: everything but
// what comes of the movie data, which is walked only as far as the head.
std::string HeaderFacts(const WalkedFile& w) {
    std::ostringstream o;
    const ContainerRecord& c = w.container();
    o << "result " << w.result << ", RIFF " << c.dwRiffSize << " to " << c.qwRiffEnd << ", AVI bytes " << c.qwAviBytes
      << ", idx1 " << c.bIdx1 << ", stop " << c.qwStopPos << " " << c.dwStopSize << " " << c.szStopId << " "
      << c.szStopPath << ", odml " << c.dwOdmlFrames << ", segment " << c.nSegment << ", streams " << c.nVideoCount
      << " " << c.nAudioCount << ", movi " << c.nPayloadBytes << ", index end " << c.qwIndexEnd << "\n";
    for (const VideoSummary& v : w.video().summary)
        o << "video " << std::string(v.fourCC, 4) << " " << v.dwFramePeriod << " " << v.dwFrameCount << " " << v.dwWidth
          << "x" << v.dwHeight << " " << v.dwBitrateMax << "\n";
    for (int i = 0; i < 4; ++i)
        for (int source : {kAudioWav, kAudioAvi}) {
            const AudioSummary& a = w.slot(i).Audio[static_cast<size_t>(source)];
            o << "audio " << i << " " << a.nSourceKind << " " << a.wFormatTag << " " << a.Channels << " "
              << a.nSampleFreq << " " << a.nBitrate1 << " " << a.nBitrate2 << " " << a.nFrameCount << "\n";
        }
    for (const std::string& tag : w.Tags()) o << tag << "\n";
    return o.str();
}

// Small buffers read every header and tag that the reader's own buffers
// read, at every cut: the copies of what a later read would overwrite hold.
TEST(RiffSweep, SmallBuffersReadTheSameHeadersAndTags) {
    for (const Fixture& fx : Fixtures()) {
        SCOPED_TRACE(fx.name);
        for (size_t cut = 0; cut <= fx.bytes.size(); ++cut) {
            ByteVec part(fx.bytes.begin(), fx.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_EQ(HeaderFacts(WalkedFile(part, kSmallReader)), HeaderFacts(WalkedFile(part))) << cut;
        }
    }
}

// Ends of the first RIFF chunk and of the JUNK and RIFF chunks after it.
struct PartEnd {
    size_t end;   // including the pad byte
    bool padded;  // the part has a pad byte
};

std::vector<PartEnd> PartEnds(const ByteVec& file) {
    std::vector<PartEnd> ends;
    for (size_t p = 0; p + 8 <= file.size();) {
        uint32_t size = LoadU32le(Bytes(file), p + 4);
        p += 8 + size + (size & 1u);
        ends.push_back({p, (size & 1u) != 0});
    }
    return ends;
}

// What the integrity check can know of a cut at `cut`: the part it falls in
// is missing its rest; a part whose header was cut is not recognised (bytes
// after the end); a cut between parts, or of a last pad byte, looks complete.
std::string ExpectedMissing(const std::vector<PartEnd>& ends, size_t cut) {
    size_t start = 0;
    for (auto [end, padded] : ends) {
        if (cut < end) {
            if (cut == start || (padded && cut == end - 1)) return "0";
            if (start != 0 && cut - start < 8) return "";
            return std::to_string(end - cut);
        }
        start = end;
    }
    return "0";
}

// The whole analysis of a cut AVI reports the bytes that were cut off.
TEST_P(RiffSweep, CutAviReportsTheMissingBytes) {
    for (const Fixture& fx : Fixtures()) {
        if (!fx.avi) continue;
        SCOPED_TRACE(fx.name);
        const uint32_t riffSize = LoadU32le(Bytes(fx.bytes), 4);
        const std::vector<PartEnd> ends = PartEnds(fx.bytes);
        for (size_t cut = 12; cut < fx.bytes.size(); ++cut) {
            ByteVec part(fx.bytes.begin(), fx.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            AnalysedFile f(part, GetParam());
            std::vector<std::string> lines = f.ContainerLines();
            if (f.container().bFrameCountExceeds && cut < riffSize) {
                ASSERT_GE(lines.size(), 2u);
                EXPECT_EQ(lines[lines.size() - 2], "File incorrectly truncated.") << cut;
                continue;
            }
            std::string missing = ExpectedMissing(ends, cut);
            EXPECT_EQ(f.Field("CONT_BYTES_MISSING"), missing) << cut;
            ASSERT_FALSE(lines.empty());
            const char* last = missing.empty() ? "Garbage at end" : missing == "0" ? "File Length Correct" : nullptr;
            if (last) {
                EXPECT_EQ(lines.back(), last) << cut;
            } else {
                EXPECT_TRUE(lines.back().ends_with(" are missing")) << cut << ": " << lines.back();
            }
        }
    }
}

// Every chunk's size replaced in turn by sizes that overflow, loop or point nowhere.
TEST_P(RiffSweep, BrokenSizesEndTheWalk) {
    const uint32_t sizes[] = {0, 1, 3, 4, 0x7FFFFFFF, 0xFFFFFFF0, 0xFFFFFFF4, 0xFFFFFFF8, 0xFFFFFFFE, 0xFFFFFFFF};
    for (const Fixture& fx : Fixtures()) {
        SCOPED_TRACE(fx.name);
        // Chunk headers lie where a walk of the intact file met them.
        std::vector<size_t> headers;
        for (size_t p = 0; p + 8 <= fx.bytes.size(); ++p) {
            bool letters = true;
            for (size_t i = 0; i < 4; ++i) {
                uint8_t c = fx.bytes[p + i];
                letters =
                    letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ');
            }
            if (letters && p % 2 == 0) headers.push_back(p);
        }
        for (size_t h : headers) {
            for (uint32_t size : sizes) {
                ByteVec broken = fx.bytes;
                PutU32(broken, h + 4, size);
                WalkedFile w(broken, GetParam());
                if (w.result == 0) {
                    EXPECT_LT(w.container().qwStopPos, broken.size());
                }
                if (fx.avi) {
                    AnalysedFile f(broken, GetParam());
                    EXPECT_FALSE(f.ContainerLines().empty());
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, RiffSweep, ::testing::Values(ReaderSizes{}, kSmallReader),
                         [](const ::testing::TestParamInfo<ReaderSizes>& info) {
                             return info.param.head == ReaderSizes{}.head ? "DefaultBuffers" : "SmallBuffers";
                         });

}  // namespace
}  // namespace zimra::test
