// The up to three alternative chains of the render test button.
#include <gtest/gtest.h>

#include "chain_lab.h"
#include "chain_pane.h"
#include "inventory/codec_record.h"
#include "rendertest/chain_text.h"

namespace zimra {
namespace {

using namespace test;

// The filters of each chain shown, in stage order.
std::vector<std::vector<int>> ChainFilters(const std::array<CFilterChain, 3>& chains, int shown) {
    // Stages without a positive record number are left out, so the expected lists name splitters
    // and decoders but no renderer. A chain without such stages still gets an empty entry, which
    // keeps the positions in step with the chains.
    std::vector<std::vector<int>> out;
    for (int i = 0; i < shown; ++i) {
        out.emplace_back();
        for (const ChainStage& s : chains[static_cast<size_t>(i)].stages)
            if (s.nRecord > 0) out.back().push_back(s.nRecord);
    }
    return out;
}

// Two splitters and two decoders would allow four chains, but at most three are proposed, so the
// second splitter with decoder B is not among them.
TEST(ChainAlternatives, EachAlternativeGoesWithoutTheDecodersBeforeItBehindTheSameSplitter) {
    ChainLab lab;
    const int first = lab.AviSplitter();
    const int second =
        lab.Add(kKindDirectShow, "Second splitter", {{false, {kAviSource}}, {true, {{kVideo, kGuidNull}}}});
    // Both decoders have the same pins, so B can come second only because A is left out behind the
    // first splitter.
    const int a = lab.Add(kKindDirectShow, "Decoder A", {{false, {VideoOf("XVID")}}, {true, {kYuy2}}});
    const int b = lab.Add(kKindDirectShow, "Decoder B", {{false, {VideoOf("XVID")}}, {true, {kYuy2}}});
    lab.VideoRenderer({kYuy2});
    ChainInventory inv = lab.Build();
    std::array<CFilterChain, 3> chains;
    LinesPane pane;
    const int shown = ProposeAlternatives(ChainKind::Video, chains, pane, inv, lab.Codecs(),
                                          {kAviSource, VideoOf("XVID")}, "clip.avi");
    ASSERT_EQ(shown, 3);
    // Behind the other splitter the first decoder may come again.
    EXPECT_EQ(ChainFilters(chains, shown), (std::vector<std::vector<int>>{{first, a}, {first, b}, {second, a}}));
    // Each chain's text with its number, its first line remembered, and the
    // line that says how to render it.
    int chain = 0;
    // A line of type 0 closes a chain. The counter moves on only there, so the lines before it
    // must carry the number of the chain they belong to, and the source line is matched with the
    // right chain's first line.
    for (size_t i = 0; i < pane.lines.size(); ++i) {
        const LinesPane::Line& line = pane.lines[i];
        if (line.lineType == kChainLineSource) {
            EXPECT_EQ(chains[static_cast<size_t>(chain)].nFirstLine, static_cast<int>(i));
            EXPECT_EQ(line.right, "clip.avi");
        }
        if (line.lineType == 0) {
            EXPECT_EQ(line.left, "Status: not rendered yet. Use [2] to render");
            ++chain;
        } else {
            EXPECT_EQ(line.chainNumber, chain);
        }
    }
    EXPECT_EQ(chain, 3);
    // Eight lines a chain: the source, three filters, three media types between them and the
    // status.
    EXPECT_EQ(pane.lines.size(), 3u * 8u);
}

// The decoder could also follow the splitter, so a second chain would exist by its pins. It is
// refused because the first chain used the decoder without a splitter, and then the exclusion is
// not tied to any splitter.
TEST(ChainAlternatives, ADecoderOfAChainWithoutSplitterIsLeftOutEverywhere) {
    ChainLab lab;
    const MediaTypePair source{kStream, media::kSubtypeMpeg1Video};
    // The decoder takes the elementary file itself, and the splitter's stream too.
    const int decoder = lab.Add(kKindDirectShow, "Decoder", {{false, {source, VideoOf("MPG1")}}, {true, {kYuy2}}});
    lab.Add(kKindDirectShow, "Elementary splitter", {{false, {source}}, {true, {VideoOf("MPG1")}}});
    lab.VideoRenderer({kYuy2});
    ChainInventory inv = lab.Build();
    std::array<CFilterChain, 3> chains;
    LinesPane pane;
    const int shown =
        ProposeAlternatives(ChainKind::Video, chains, pane, inv, lab.Codecs(), {source, VideoOf("MPG1")}, "a.m1v");
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(ChainFilters(chains, shown), (std::vector<std::vector<int>>{{decoder}}));
    // The search for the second ended without a chain; nothing more is said.
    EXPECT_EQ(pane.lines.back().left, "Status: not rendered yet. Use [2] to render");
}

// The renderer takes the splitter's output directly. With no decoder to leave out, a further
// search would only find the same chain again.
TEST(ChainAlternatives, AChainWithoutDecoderIsShownOnce) {
    ChainLab lab;
    const int splitter = lab.AviSplitter();
    lab.AudioRenderer({kPcm});
    ChainInventory inv = lab.Build();
    std::array<CFilterChain, 3> chains;
    LinesPane pane;
    const int shown =
        ProposeAlternatives(ChainKind::Audio, chains, pane, inv, lab.Codecs(), {kAviSource, kPcm}, "pcm.avi");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ChainFilters(chains, shown), (std::vector<std::vector<int>>{{splitter}}));
    EXPECT_EQ(pane.Texts(),
              (std::vector<std::string>{"(Src)-->|pcm.avi", ">--(A)-->|MEDIASUBTYPE_Avi", "[AVI Splitter ]|quartz.dll",
                                        ">--(B)-->|FmtTag: 0x0001    ", "[Audio Renderer ]|quartz.dll",
                                        "Status: not rendered yet. Use [2] to render"}));
}

// Only the stream type is set, and the source type keeps its default. The search then has nothing
// to start from: the result is 0, and the pane gets a single line saying so, without a status
// line.
TEST(ChainAlternatives, AFileWithoutSourceTypeGetsNoChain) {
    ChainLab lab;
    lab.AviSplitter();
    lab.AudioRenderer();
    ChainInventory inv = lab.Build();
    std::array<CFilterChain, 3> chains;
    LinesPane pane;
    ChainTypes none;
    none.stream = AudioTag(0x55);
    EXPECT_EQ(ProposeAlternatives(ChainKind::Audio, chains, pane, inv, lab.Codecs(), none, "x"), 0);
    EXPECT_EQ(pane.Texts(), std::vector<std::string>{"Unable to render the audio"});
}

}  // namespace
}  // namespace zimra
