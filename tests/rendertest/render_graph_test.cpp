// The render tests' own logic over GStreamer: a chain built from records of
// a small inventory, the texts of its failures, a chain that ends before its
// renderer, the filter names, pin choice by pattern, the framework's chain
// texts, the render job's deadline, and the crash report.
#include <filesystem>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "chain_lab.h"
#include "platform/media/gst_session.h"
#include "platform/media/render_file.h"
#include "rendertest/chain_graph.h"
#include "rendertest/crash_report.h"
#include "rendertest/render_job.h"
#include "rendertest/render_texts.h"
#include "support/ffmpeg_samples.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::ChainLab;

// SetUp starts the media framework before each test and stops the test if that fails. Avi() makes
// a new clip in the test's own temporary folder on each call and returns an empty string when
// ffmpeg is missing, so a test has to check for that and skip.
class RenderGraph : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(media::StartMediaFramework().ok); }
    std::string Avi() {
        if (!test::HaveFfmpeg()) return {};
        // One second at 25 frames a second gives 25 frames, the number
        // AChainOfRecordsIsBuiltAndPlaysToItsRenderer counts at the renderer. The XVID tag has to
        // match the stream type used in Chain() and in the records of Lab.
        return test::MakeWithFfmpeg(dir.path().string(), "clip.avi",
                                    "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v mpeg4 -vtag XVID");
    }
    // source -> AVI splitter -> libav MPEG-4 -> the video renderer, as the
    // chain search leaves such a chain; `toRenderer` false stops it at the decoder.
    CFilterChain Chain(const ChainInventory& inv, int splitter, int decoder, int renderer, bool toRenderer) {
        CFilterChain c;
        c.inventory = inv.Shared();
        // The renderer's record index is carried by nTarget of every stage. With -1 there, and -1
        // as the record of stage 2, the chain stops at the decoder.
        for (ChainStage& s : c.stages) s.nTarget = toRenderer ? renderer : -1;
        c.stages[0].nRecord = splitter;
        c.stages[0].pStreamType = test::VideoOf("XVID");
        c.stages[1].nRecord = decoder;
        // A value of 0 only keeps the third stage from reading as the end of the chain; which
        // renderer is meant was already set through nTarget above.
        c.stages[2].nRecord = toRenderer ? 0 : -1;
        return c;
    }
    test::TempDir dir;
};

// Three records whose types fit end to end: the splitter gives out XVID video, the decoder takes
// XVID and gives out YUY2, and the renderer closes the chain. The indexes kept here are what
// Chain() puts into its stages, so they belong to the inventory built from this same lab, and
// Build() is called after the constructor has added the records.
struct Lab {
    ChainLab lab;
    int splitter, decoder, renderer;
    Lab() {
        splitter =
            lab.Add(kKindDirectShow, "Avi demuxer", {{false, {test::kAviSource}}, {true, {test::VideoOf("XVID")}}},
                    media::ClassOfFactory("avidemux"), "libgstavi.so");
        decoder = lab.Add(kKindDirectShow, "libav MPEG-4 part 2 decoder",
                          {{false, {test::VideoOf("XVID")}}, {true, {test::kYuy2}}},
                          media::ClassOfFactory("avdec_mpeg4"), "libgstlibav.so");
        renderer = lab.VideoRenderer();
    }
};

TEST_F(RenderGraph, AChainOfRecordsIsBuiltAndPlaysToItsRenderer) {
    const std::string avi = Avi();
    if (avi.empty()) GTEST_SKIP() << "ffmpeg is missing";
    Lab l;
    ChainInventory inv = l.lab.Build();
    CTestGraph graph;
    std::string error;
    media::HResult hr = media::kEFail;
    ChainRendering unclocked;
    unclocked.video.clock = media::RenderClock::Unclocked;
    // Chain() gets the true flag here, so the graph has to reach the renderer. The error text is
    // streamed into the assertion so that a failed build says which step stopped it.
    ASSERT_TRUE(BuildChainGraph(graph, ChainKind::Video, avi, Chain(inv, l.splitter, l.decoder, l.renderer, true),
                                l.lab.Codecs(), unclocked, error, hr))
        << error;
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(graph.bOwnsGraph);
    ASSERT_NE(graph.renderer, nullptr);
    ASSERT_TRUE(media::Succeeded(graph.pGraph->Run()));
    // Run() returns before the clip is through, so the buffer count is read only after the end of
    // the stream was seen. Reading it earlier could give any number up to 25.
    ASSERT_EQ(graph.pGraph->WaitForEnd(std::chrono::seconds(30)), media::GraphEnd::EndOfStream);
    EXPECT_EQ(media::RenderedBuffers(graph.renderer), 25);
}

TEST_F(RenderGraph, AChainThatEndsBeforeItsRendererHasNotRendered) {
    const std::string avi = Avi();
    if (avi.empty()) GTEST_SKIP() << "ffmpeg is missing";
    Lab l;
    ChainInventory inv = l.lab.Build();
    CTestGraph graph;
    std::string error;
    // The result starts as success, so the failure code checked below can only have been set by
    // BuildChainGraph.
    media::HResult hr = media::kSOk;
    EXPECT_FALSE(BuildChainGraph(graph, ChainKind::Video, avi, Chain(inv, l.splitter, l.decoder, l.renderer, false),
                                 l.lab.Codecs(), {}, error, hr));
    EXPECT_EQ(hr, media::kVfwECannotRender);
    // The text names the last filter that was reached. Splitter and decoder are both in the chain,
    // so it is the decoder's friendly name from the record, not that of the splitter.
    EXPECT_EQ(error, ChainEndedText("libav MPEG-4 part 2 decoder"));
    EXPECT_EQ(graph.renderer, nullptr);
}

TEST_F(RenderGraph, AFileRemovedAfterItsAnalysisFailsAtTheSource) {
    const std::string avi = Avi();
    if (avi.empty()) GTEST_SKIP() << "ffmpeg is missing";
    Lab l;
    ChainInventory inv = l.lab.Build();
    // The clip is deleted only after the inventory is built. The records and the chain stay valid,
    // which leaves the missing input as the one thing that can fail.
    std::filesystem::remove(avi);
    CTestGraph graph;
    std::string error;
    media::HResult hr = media::kSOk;
    EXPECT_FALSE(BuildChainGraph(graph, ChainKind::Video, avi, Chain(inv, l.splitter, l.decoder, l.renderer, true),
                                 l.lab.Codecs(), {}, error, hr));
    EXPECT_EQ(hr, media::kEFileNotFound);
    // The message joins the path, the call that failed and the description of the code. That
    // description is looked up in the same codec data the build was given, so the expected text
    // follows the data instead of being written out here.
    EXPECT_EQ(error, "Failed to create the source filter for the input file " + avi +
                         ".AddSourceFilter() failed. Error: " + l.lab.Codecs().DescribeResultCode(0x80070002u, 256));
    // The framework's own test says the same through its lines.
    std::shared_ptr<RenderJob> job = RenderJob::Start(avi, {}, inv.Shared());
    RenderJobReport report = job->Wait(std::chrono::seconds(30));
    EXPECT_EQ(report.state, kRenderFailedSeen);
    EXPECT_EQ(report.hr, media::kEFileNotFound);
    // A failed job has no graph to hand out, so a caller has to test Graph() for null before using
    // it.
    EXPECT_EQ(job->Graph(), nullptr);
    // Both chain texts are empty and the late flag is false, so two lines remain: the fixed
    // failure text and the description of the result code.
    std::vector<PaneLine> lines = SystemRenderLines(report.state, report.hr, "", "", false, l.lab.Codecs());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, kRenderFailedText);
    EXPECT_EQ(lines[1].text, l.lab.Codecs().DescribeResultCode(0x80070002u, 256));
}

// The framework's own rendering honours the registrations: with the MPEG-4
// type removed from the registration of the decoder that takes it, that
// decoder is passed over (GStreamer then fails the video or takes another
// decoder); registered with the type, or not registered, it is used.
TEST_F(RenderGraph, TheFrameworksRenderingPassesOverADecoderWhoseTypeWasRemoved) {
    const std::string avi = Avi();
    if (avi.empty()) GTEST_SKIP() << "ffmpeg is missing";
    // Two of the cases expect this very decoder to be used. Without it in the GStreamer registry
    // they would fail for a reason that has nothing to do with registrations.
    if (!gst_registry_lookup_feature(gst_registry_get(), "avdec_mpeg4")) GTEST_SKIP() << "avdec_mpeg4 is missing";
    const std::string decoderName = "libav MPEG-4 part 2 decoder";
    struct Case {
        const char* what;
        bool registered;
        MediaTypePair input;
        bool used;
    };
    // The clip is XVID in all three cases and only the record differs. In the last one the decoder
    // is registered for H264 alone, so the stream's type is not among its inputs and it must not
    // appear in the chain.
    const Case cases[] = {
        {"not registered", false, {}, true},
        {"registered with the stream's type", true, test::VideoOf("XVID"), true},
        {"the MPEG-4 type removed", true, test::VideoOf("H264"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChainLab lab;
        // The unregistered case adds no record, so its inventory says nothing about the decoder.
        // That must count as permission to use it, unlike a record that lacks the type.
        if (c.registered)
            (void)lab.Add(kKindDirectShow, decoderName, {{false, {c.input}}, {true, {test::kYuy2}}},
                          media::ClassOfFactory("avdec_mpeg4"), "libgstlibav.so");
        ChainInventory inv = lab.Build();
        std::shared_ptr<RenderJob> job = RenderJob::Start(avi, {}, inv.Shared());
        RenderJobReport report = job->Wait(std::chrono::seconds(30));
        // A job that is still running has no final filter list, and an empty list would look like
        // a decoder that was passed over. The assertion ends the test before that can be misread.
        ASSERT_NE(report.state, kJobRunning);
        const bool used = report.videoFilters.find("MPEG-4 part 2") != std::string::npos;
        EXPECT_EQ(used, c.used) << report.videoFilters;
        if (c.used) {
            EXPECT_EQ(report.state, kRenderSucceededSeen);
        }
    }
}

TEST_F(RenderGraph, AJobPastItsDeadlineFailsAsTimedOutAndIsLetGo) {
    const std::string avi = Avi();
    if (avi.empty()) GTEST_SKIP() << "ffmpeg is missing";
    // With a deadline of zero milliseconds the first Poll() is already past it, so the test needs
    // no sleep and does not depend on how fast the clip renders. The null inventory means that no
    // registrations are consulted.
    std::shared_ptr<RenderJob> job = RenderJob::Start(avi, {}, nullptr, std::chrono::milliseconds(0));
    RenderJobReport report = job->Poll();
    EXPECT_EQ(report.state, kRenderFailedSeen);
    EXPECT_TRUE(report.timedOut);
    EXPECT_TRUE(job->Abandoned());
    EXPECT_EQ(job->Graph(), nullptr);
    // Its thread ends on its own; a job in time reports its own result.
    std::shared_ptr<RenderJob> next = RenderJob::Start(avi, {}, nullptr);
    // The abandoned job may still be working on the same file at this point. The second job has to
    // succeed regardless, so the two must not share results.
    RenderJobReport ok = next->Wait(std::chrono::seconds(30));
    EXPECT_EQ(ok.state, kRenderSucceededSeen);
    EXPECT_FALSE(ok.timedOut);
    // Comparing rfind from position 0 with 0 is a test for a prefix: the chain text has to begin
    // at the source.
    EXPECT_EQ(ok.videoFilters.rfind("(S) --> ", 0), 0u) << ok.videoFilters;
    EXPECT_NE(next->Graph(), nullptr);
}

TEST_F(RenderGraph, FilterNamesAndPinChoice) {
    CodecRecord acm;
    acm.nKind = kKindAcm;
    acm.szFriendlyName = "Fraunhofer IIS MPEG Layer-3 Codec (advanced)";
    acm.szPath = "/usr/lib/gstreamer-1.0/libgstlibav.so";
    // The name has 44 characters, so it is cut to its first 23 and given three dots, while the 24
    // characters of the next case stay whole. Of the path only the file name after the last slash
    // is shown.
    EXPECT_EQ(ChainFilterName(acm), "{ ACM } Fraunhofer IIS MPEG Lay... / libgstlibav.so");
    CodecRecord vfw = acm;
    vfw.nKind = kKindVfw;
    vfw.szFriendlyName = "exactly twenty-four char";  // 24: kept whole
    EXPECT_EQ(ChainFilterName(vfw), "{ VFW } exactly twenty-four char / libgstlibav.so");
    CodecRecord ds = acm;
    ds.nKind = kKindDirectShow;
    ds.szFriendlyName = "Avi demuxer";
    ds.szPath = "libgstavi.so";
    // A DirectShow record gets no kind in braces, but the space that would follow it stays, so the
    // text begins with a blank.
    EXPECT_EQ(ChainFilterName(ds), " Avi demuxer / libgstavi.so");

    media::GraphFilter f;
    // The first pair fixes the element type for the braced ones after it. The order matters, since
    // the checks below expect the first suitable pin in this order.
    for (auto [name, out] : {std::pair{"In", false}, {"Stream 00", true}, {"Stream 01", true}, {"AC3 out", true}}) {
        auto pin = std::make_unique<media::GraphPin>();
        pin->name = name;
        pin->direction = out ? media::PinDirection::Output : media::PinDirection::Input;
        // Each pin points back at the filter while the filter owns its pins, so f has to stay in
        // place as long as they are used.
        pin->filter = &f;
        f.pins.push_back(std::move(pin));
    }
    EXPECT_EQ(FindPin(f, media::PinDirection::Input)->name, "In");
    EXPECT_EQ(FindPin(f, media::PinDirection::Output)->name, "Stream 00");
    EXPECT_EQ(FindPin(f, media::PinDirection::Output, PinPatterns(ChainKind::Video))->name, "Stream 00");
    EXPECT_EQ(FindPin(f, media::PinDirection::Output, PinPatterns(ChainKind::Audio))->name, "Stream 01");
    // Patterns that match nothing are no failure: the choice falls back to the first pin of the
    // direction, the same one as without patterns.
    EXPECT_EQ(FindPin(f, media::PinDirection::Output, {"nothing"})->name, "Stream 00");
}

TEST_F(RenderGraph, TheFrameworksChainTexts) {
    using media::RenderedFilter;
    using media::RenderedRole;
    media::RenderFileResult r;
    // The last value of each entry is the index of the filter that feeds it. The text is found by
    // walking back from the renderer, here 3 to 2 to 1 to 0, and is written from the source on.
    // The audio renderer's feeder is unknown, which gives the question mark.
    r.filters = {
        {"file source", "filesrc", {}, RenderedRole::Source, media::kUpstreamNone},
        {"Avi demuxer", "avidemux", {}, RenderedRole::Filter, 0},
        {"decoder", "avdec_mpeg4", {}, RenderedRole::Filter, 1},
        {"Video Renderer", "", {}, RenderedRole::VideoRenderer, 2},
        {"Audio Renderer", "", {}, RenderedRole::AudioRenderer, media::kUpstreamUnknown},
    };
    EXPECT_EQ(RenderedChainText(r, true, nullptr), "(S) --> Avi demuxer --> decoder --> (R)");
    EXPECT_EQ(RenderedChainText(r, false, nullptr), "(?) --> (R)");
    // A loop in the read-back ends after twenty steps.
    r.filters[1].upstream = 2;
    // Filter 1 now names filter 2 as its feeder and filter 2 names filter 1, so the walk back from
    // the video renderer never meets the source.
    const std::string looped = RenderedChainText(r, true, nullptr);
    EXPECT_LT(looped.size(), kChainTextSize);
    // The two calls remove the audio and then the video renderer. With no renderer to start from
    // there is no chain text, and the loop still in the list is not entered.
    r.filters.pop_back();
    r.filters.pop_back();
    EXPECT_EQ(RenderedChainText(r, true, nullptr), "");
}

TEST_F(RenderGraph, TheCrashReport) {
    CrashRecord render{kCrashRendering, "/usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstbad.so", ""};
    EXPECT_EQ(ComposeCrashReport(render, "/usr/bin/zimra"),
              "Warning: DirectShow crashed while attempting to render this file.\r\n\r\nThis is usually due to "
              "damaged, misconfigured, conflicting, or poorly written codec drivers.  It is possible, perhaps even "
              "likely, that other media players will crash when they attempt to play this file as well, as most of "
              "them will also use DirectShow.  Zimra was able to intercept the crash, and has attempted to identify "
              "the codec or filter involved; uninstalling or reinstalling this codec or filter may solve the "
              "problem.\r\n\r\nThe codec was tentatively identified as:\r\n\r\n"
              "/usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstbad.so\r\n");
    // The program's own file is no codec.
    CrashRecord own{kCrashRendering, "/USR/BIN/ZIMRA", ""};
    // The record's path differs from the program's only in case and still counts as the program's
    // own file. The comparison ignores case, and the path must not be offered to the user as a
    // codec.
    const std::string text = ComposeCrashReport(own, "/usr/bin/zimra");
    EXPECT_NE(text.find("attempts to identify the codec which caused it have failed"), std::string::npos);
    EXPECT_EQ(text.find("ZIMRA"), std::string::npos);
    CrashRecord collecting{kCrashReporting, "/lib/x.so", "4CC: XVID"};
    EXPECT_EQ(
        ComposeCrashReport(collecting, "")
            .rfind("Warning: DirectShow crashed while Zimra was attempting to obtain information about a codec.", 0),
        0u);
    // When a record has both a module and a detail text, the detail follows the module on a line
    // of its own.
    EXPECT_NE(ComposeCrashReport(collecting, "").find("/lib/x.so\r\n4CC: XVID"), std::string::npos);
    CrashRecord other{kCrashNone, "", "x"};
    EXPECT_EQ(ComposeCrashReport(other, "").rfind("Warning: Zimra has intercepted a crash condition.", 0), 0u);
    // The text after it says codec interaction is off only when that was stored.
    EXPECT_NE(PostCrashText(true).find("has been temporarily set to \"disabled\""), std::string::npos);
    EXPECT_EQ(PostCrashText(false).find("has been temporarily set to \"disabled\""), std::string::npos);
    EXPECT_NE(PostCrashText(false).find("could not store"), std::string::npos);
}

TEST_F(RenderGraph, TheFrameworksOutcomeLines) {
    ChainLab lab;
    const CCodecDataFile& codecs = lab.Codecs();
    // Joins the lines with a line feed after each, so one comparison checks the texts, their
    // number and their order.
    auto texts = [&](int state, media::HResult hr, const char* v, const char* a, bool late = false) {
        std::string out;
        for (const PaneLine& l : SystemRenderLines(state, hr, v, a, late, codecs)) out += l.text + "\n";
        return out;
    };
    // The empty audio chain gives no line of its own; there is no "Audio:" with nothing after it.
    EXPECT_EQ(texts(kRenderSucceededSeen, media::kSOk, "(S) --> x --> (R)", ""),
              "Render OK; the following combination of filters was used:\nVideo: (S) --> x --> (R)\n");
    // The state is the same as above, but the result code makes it a partial failure. The chains
    // passed in are then left out.
    EXPECT_EQ(texts(kRenderSucceededSeen, media::kVfwSPartialRender, "v", "a"), "Render: Partial Failure\n");
    EXPECT_EQ(texts(kRenderCrashedSeen, media::kEFail, "", ""), "<< DirectShow crashed while rendering >>\n");
    // A late failure has three lines in a fixed order: the failure text, the description of the
    // code and the remark about the time limit.
    EXPECT_EQ(texts(kRenderFailedSeen, media::kEFail, "", "", true), std::string(kRenderFailedText) + "\n" +
                                                                         codecs.DescribeResultCode(0x80004005u, 256) +
                                                                         "\n" + std::string(kRenderTimedOut) + "\n");
}

}  // namespace
}  // namespace zimra
