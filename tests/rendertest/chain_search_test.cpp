// The proposed-chain search and its texts over inventories built in code.
#include "rendertest/chain_search.h"

#include <gtest/gtest.h>

#include "chain_lab.h"
#include "chain_pane.h"
#include "inventory/codec_record.h"
#include "rendertest/chain_inventory.h"
#include "rendertest/chain_text.h"

namespace zimra {
namespace {

using namespace test;

// Searches with fresh exclusions sized to the inventory. The inventory picks the class of the
// video renderer, because it falls back to the older one when the default is missing; audio has
// one fixed class.
bool Search(CFilterChain& chain, const ChainInventory& inv, const MediaTypePair& source, const MediaTypePair& stream,
            ChainKind kind) {
    const Guid renderer = kind == ChainKind::Video ? inv.VideoRendererClass() : media::kClsidDSoundRender;
    return SearchChain(chain, inv, ChainExclusions(inv.Count()), source, stream, renderer, kind);
}

// The records of the stages that hold a filter (nRecord > 0), and whether the
// chain reached its renderer.
std::vector<int> Filters(const CFilterChain& chain) {
    std::vector<int> out;
    // A stage with 0 closes the chain after its last filter and one with -1 is unused, so neither
    // counts here.
    for (const ChainStage& s : chain.stages)
        if (s.nRecord > 0) out.push_back(s.nRecord);
    return out;
}

std::vector<std::string> TextOf(const CFilterChain& chain, const ChainInventory& inv, const ChainLab& lab,
                                ChainKind kind = ChainKind::Video) {
    LinesPane pane;
    // The last argument is the chain number that the pane's lines carry; Texts() leaves it out.
    EXPECT_EQ(AddChainLines(chain, inv, lab.Codecs(), pane, "/media/clip.avi", kind, 0), 0);
    return pane.Texts();
}

TEST(ChainSearch, ARendererTakingTheSourceTypeEndsAChainOfNoFilters) {
    ChainLab lab;
    const int renderer = lab.VideoRenderer({kAviSource});
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, VideoOf("XVID"), ChainKind::Video));
    // The renderer takes {Stream, Avi} itself, so the first stage already closes the chain, and
    // the stream type XVID plays no part.
    EXPECT_EQ(chain.stages[0].nRecord, 0);
    EXPECT_EQ(chain.stages[0].nTarget, renderer);
    EXPECT_EQ(chain.stages[1].nRecord, -1);
    // A chain of n filters that has its renderer gives 3 + 2n lines: the source, n + 1
    // connections, n filters and the renderer. Here n is 0, which makes three.
    EXPECT_EQ(TextOf(chain, inv, lab),
              (std::vector<std::string>{"(Src)-->|/media/clip.avi", ">--(A)-->|MEDIASUBTYPE_Avi",
                                        "[Video Renderer ]|quartz.dll"}));
}

TEST(ChainSearch, AnAviWithAVfwCodecRunsThroughTheSplitterAndEndsAtTheOlderRenderer) {
    ChainLab lab;
    const int splitter = lab.AviSplitter();
    // The code is given in lower case although the stream asked for is XVID: the match must not
    // depend on how a record spells its FourCC.
    const int codec = lab.Vfw("xvid", "XviD codec", "xvid.dll");
    lab.VideoRenderer();
    // Both renderers are present, so the search starts out for the default one. It is the VFW
    // codec in the chain that moves the target to this one.
    const int older = lab.Renderer(media::kClsidVideoRenderer, "Old Video Renderer", {{kVideo, kGuidNull}});
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, VideoOf("XVID"), ChainKind::Video));
    EXPECT_EQ(Filters(chain), (std::vector<int>{splitter, codec}));
    // The splitter is taken to give the stream type; the codec's synthetic
    // pins take it and give any video.
    EXPECT_EQ(chain.stages[0].pOutput, VideoOf("XVID"));
    EXPECT_EQ(chain.stages[0].pszName, "AVI Splitter");
    EXPECT_EQ(chain.stages[1].pInput, VideoOf("XVID"));
    // Two filters fill stages 0 and 1, so stage 2 is the closing one.
    EXPECT_EQ(chain.stages[2].nRecord, 0);
    // The target is the same in the whole array, unused stages included, so it can be read from
    // any of them.
    for (const ChainStage& s : chain.stages) EXPECT_EQ(s.nTarget, older);
    EXPECT_EQ(
        TextOf(chain, inv, lab),
        (std::vector<std::string>{"(Src)-->|/media/clip.avi", ">--(A)-->|MEDIASUBTYPE_Avi",
                                  "[AVI Splitter ]|quartz.dll", ">--(B)-->|4cc: XVID    ", "[VFW:XviD codec ]|xvid.dll",
                                  ">--(C)-->|{ * }", "[Old Video Renderer ]|quartz.dll"}));
}

TEST(ChainSearch, AVideoChainThroughAVfwCodecEndsWithoutRendererWhenTheOlderOneIsMissing) {
    ChainLab lab;
    lab.AviSplitter();
    lab.Vfw("XVID", "XviD codec");
    lab.VideoRenderer();
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, VideoOf("XVID"), ChainKind::Video));
    EXPECT_EQ(chain.stages[2].nRecord, 0);
    // The search still succeeds: the chain is found with the default renderer, then its target is
    // exchanged for the older one, which has no record here and so becomes -1.
    EXPECT_EQ(chain.stages[2].nTarget, -1);
    std::vector<std::string> text = TextOf(chain, inv, lab);
    // With no target the text stops at the last connection: six lines instead of the seven that a
    // chain of two filters has with its renderer.
    EXPECT_EQ(text.back(), ">--(C)-->|{ * }");
}

TEST(ChainSearch, WithoutTheDefaultRendererAVideoChainTargetsTheOlderOne) {
    ChainLab lab;
    lab.AviSplitter();
    const int decoder = lab.Add(kKindDirectShow, "XVID decoder", {{false, {VideoOf("XVID")}}, {true, {kYuy2}}});
    const int older = lab.Renderer(media::kClsidVideoRenderer, "Old Video Renderer", {kYuy2});
    ChainInventory inv = lab.Build();
    // Search() asks for this same class, so the chain below is searched for the older renderer
    // from the start and not redirected to it afterwards.
    EXPECT_EQ(inv.VideoRendererClass(), media::kClsidVideoRenderer);
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, VideoOf("XVID"), ChainKind::Video));
    EXPECT_EQ(chain.stages[1].nRecord, decoder);
    EXPECT_EQ(chain.stages[2].nTarget, older);
}

TEST(ChainSearch, AnAudioChainEndsAsSoonAsAStageGivesAnyAudio) {
    ChainLab lab;
    lab.AviSplitter();
    const int acm = lab.Acm(0x55, "MPEG Layer-3 decoder", "msacm32.drv --> l3codeca.acm");
    // Another decoder later in the inventory would give PCM: never needed.
    lab.Add(kKindDirectShow, "MP3 to PCM", {{false, {AudioTag(0x55)}}, {true, {kPcm}}});
    const int renderer = lab.AudioRenderer({kPcm});
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, AudioTag(0x55), ChainKind::Audio));
    EXPECT_EQ(chain.stages[1].nRecord, acm);
    // The codec's output has a null subtype, which stands for any audio. That meets the PCM input
    // of the renderer, so the chain closes at stage 2 and the PCM decoder is not tried as a third
    // filter.
    EXPECT_EQ(chain.stages[1].pOutput, (MediaTypePair{kAudio, kGuidNull}));
    EXPECT_EQ(chain.stages[2].nRecord, 0);
    EXPECT_EQ(chain.stages[2].nTarget, renderer);
    // The driver text of the ACM codec holds an arrow of its own and must come out whole on the
    // right side of its line.
    EXPECT_EQ(TextOf(chain, inv, lab, ChainKind::Audio),
              (std::vector<std::string>{"(Src)-->|/media/clip.avi", ">--(A)-->|MEDIASUBTYPE_Avi",
                                        "[AVI Splitter ]|quartz.dll", ">--(B)-->|FmtTag: 0x0055    ",
                                        "[ACM:MPEG Layer-3 decoder ]|msacm32.drv --> l3codeca.acm", ">--(C)-->|{ * }",
                                        "[Audio Renderer ]|quartz.dll"}));
}

TEST(ChainSearch, AnAudioChainThroughAnAcmCodecKeepsTheAudioRenderer) {
    ChainLab lab;
    lab.AviSplitter();
    lab.Acm(0x55, "MPEG Layer-3 decoder");
    lab.VideoRenderer();
    lab.Renderer(media::kClsidVideoRenderer, "Old Video Renderer", {{kVideo, kGuidNull}});
    // This filter takes tag 0x50 and lies in quartz.dll. In a video chain such a decoder would
    // move the target to the older renderer.
    lab.Add(kKindDirectShow, "quartz MP3", {{false, {AudioTag(0x50)}}, {true, {kPcm}}}, {}, "QUARTZ.DLL");
    const int renderer = lab.AudioRenderer();
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, AudioTag(0x50), ChainKind::Audio));
    // Audio has no older renderer to go to, so each stage must keep the one found, even with both
    // video renderers in the inventory.
    for (const ChainStage& s : chain.stages) EXPECT_EQ(s.nTarget, renderer);
}

TEST(ChainSearch, AFilterOfDirectShowsOwnFileThatWrapsNoDriverSendsVideoToTheOlderRenderer) {
    ChainLab lab;
    lab.AviSplitter();
    // The file name is in mixed case, so the rule has to know it whatever its case.
    lab.Add(kKindDirectShow, "MPEG Video Decoder", {{false, {VideoOf("MPG1")}}, {true, {kYuy2}}}, {}, "Quartz.dll");
    lab.VideoRenderer({kYuy2});
    const int older = lab.Renderer(media::kClsidVideoRenderer, "Old Video Renderer", {kYuy2});
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, VideoOf("MPG1"), ChainKind::Video));
    // Both renderers take YUY2, so the type alone would have let the chain end at the default one.
    // Only the decoder's file decides for the older.
    EXPECT_EQ(chain.stages[2].nTarget, older);
}

TEST(ChainSearch, NothingIsProposedWithoutARendererOrForATypeNothingTakes) {
    {
        ChainLab lab;
        lab.AviSplitter();
        lab.Vfw("XVID", "XviD codec");
        ChainInventory inv = lab.Build();
        CFilterChain chain;
        // Splitter and codec would fit each other, but without a renderer record there is nothing
        // for the chain to reach.
        EXPECT_FALSE(Search(chain, inv, kAviSource, VideoOf("XVID"), ChainKind::Video));
        std::array<CFilterChain, 3> chains;
        LinesPane pane;
        // The proposals report failure in the pane itself: they give 0 chains and add one plain
        // line in the Bad tone.
        EXPECT_EQ(ProposeAlternatives(ChainKind::Video, chains, pane, inv, lab.Codecs(), {kAviSource, VideoOf("XVID")},
                                      "clip.avi"),
                  0);
        ASSERT_EQ(pane.lines.size(), 1u);
        EXPECT_EQ(pane.lines[0].left, "Unable to render the video");
        EXPECT_EQ(pane.lines[0].tone, Tone::Bad);
    }
    {
        ChainLab lab;
        lab.AviSplitter();
        lab.Vfw("XVID", "XviD codec");
        lab.VideoRenderer();
        lab.AudioRenderer();
        ChainInventory inv = lab.Build();
        CFilterChain chain;
        // The renderer lists {Video, null}, yet it does not take WXYZ: a null subtype on an input
        // pin is no wildcard for a concrete type. It is met by an output that gives any video
        // itself, as that of a VFW codec does.
        EXPECT_FALSE(Search(chain, inv, kAviSource, VideoOf("WXYZ"), ChainKind::Video));
        // Here the codec fits, but the splitter takes only {Stream, Avi}, so the chain fails at
        // its first stage.
        EXPECT_FALSE(Search(chain, inv, {kStream, media::kSubtypeMpeg2Program}, VideoOf("XVID"), ChainKind::Video));
        // The splitter can give the audio stream, but no record takes tag 0x2001, and the audio
        // renderer takes only PCM.
        EXPECT_FALSE(Search(chain, inv, kAviSource, AudioTag(0x2001), ChainKind::Audio));
        // The same chain went through all three failed searches, and none of them may leave a
        // stage filled in.
        for (const ChainStage& s : chain.stages) EXPECT_EQ(s.nRecord, -1);
        // An empty inventory.
        ChainInventory empty = ChainLab().Build();
        EXPECT_FALSE(Search(chain, empty, kAviSource, VideoOf("XVID"), ChainKind::Video));
        std::array<CFilterChain, 3> chains;
        LinesPane pane;
        // The names come from the first lab, since the temporary one that built the empty
        // inventory is gone by now.
        EXPECT_EQ(ProposeAlternatives(ChainKind::Audio, chains, pane, empty, lab.Codecs(), {kAviSource, AudioTag(0x55)},
                                      "clip.avi"),
                  0);
        EXPECT_EQ(pane.Texts(), std::vector<std::string>{"Unable to render the audio"});
    }
}

TEST(ChainSearch, ADecoderWhoseOutputLeadsNowhereIsPassedOver) {
    ChainLab lab;
    lab.AviSplitter();
    // The first decoder's output leads to a converter whose output nothing takes.
    lab.Add(kKindDirectShow, "Dead-end decoder", {{false, {VideoOf("XVID")}}, {true, {VideoOf("Y800")}}});
    lab.Add(kKindDirectShow, "Y800 converter", {{false, {VideoOf("Y800")}}, {true, {VideoOf("Y16 ")}}});
    // The records are numbered 1 for the splitter, 2 and 3 for the dead end and 4 for this
    // decoder. The path 2, 3 ends at a Y16 type that the renderer does not take, so 4 must win
    // although 2 is listed before it.
    const int good = lab.Add(kKindDirectShow, "Good decoder", {{false, {VideoOf("XVID")}}, {true, {kYuy2}}});
    lab.VideoRenderer({kYuy2});
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, VideoOf("XVID"), ChainKind::Video));
    EXPECT_EQ(Filters(chain).back(), good);
    EXPECT_EQ(chain.stages[2].nRecord, 0);
    // The dead end may have reached further stages than the chain that was found, so these must
    // look untouched, with number and name both reset.
    for (size_t s = 3; s < chain.stages.size(); ++s) {
        EXPECT_EQ(chain.stages[s].nRecord, -1) << s;
        EXPECT_EQ(chain.stages[s].pszName, "Unassigned") << s;
    }
    // Two filters: 3 + 2 * 2 = 7 lines.
    EXPECT_EQ(TextOf(chain, inv, lab).size(), 7u);
}

TEST(ChainSearch, ShorterChainsComeFirstAndTheInventoryOrderDecidesBetweenEqualOnes) {
    ChainLab lab;
    lab.AviSplitter();
    // Two filters through a converter, found second although listed first.
    lab.Add(kKindDirectShow, "XVID to Y800", {{false, {VideoOf("XVID")}}, {true, {VideoOf("Y800")}}});
    lab.Add(kKindDirectShow, "Y800 to YUY2", {{false, {VideoOf("Y800")}}, {true, {kYuy2}}});
    // This is record 4. The chain 1, 2, 3 through the converter has three filters, while 1, 4 and
    // 1, 5 have two; of those two the lower number wins.
    const int first = lab.Add(kKindDirectShow, "Decoder A", {{false, {VideoOf("XVID")}}, {true, {kYuy2}}});
    lab.Add(kKindDirectShow, "Decoder B", {{false, {VideoOf("XVID")}}, {true, {kYuy2}}});
    lab.VideoRenderer({kYuy2});
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, VideoOf("XVID"), ChainKind::Video));
    // The 1 is the splitter, the first record added.
    EXPECT_EQ(Filters(chain), (std::vector<int>{1, first}));
}

TEST(ChainSearch, AnAcmFilterLineHasItsPrefixAndTheDirectShowFilterAfterItHasNone) {
    ChainLab lab;
    const int acm = lab.Acm(0x55, "MP3 decoder", "msacm32.drv --> l3codeca.acm");
    const int dsh = lab.Add(kKindDirectShow, "Visualizer", {{false, {kPcm}}, {true, {kRgb32}}}, {}, "vis.dll");
    const int vfw = lab.Vfw("DX50", "DivX");
    const int dmo = lab.Add(kKindDmo, "WMV DMO", {{false, {VideoOf("WMV3")}}, {true, {kYuy2}}}, {}, "wmvdmod.dll");
    const int wrapper = lab.Add(kKindVfwWrapper, "AVI Decompressor", {}, {}, "quartz.dll");
    const int renderer = lab.VideoRenderer({kRgb32});
    ChainInventory inv = lab.Build();
    // Any audio is taken by every renderer with an input pin, so no search
    // puts a filter behind an ACM codec: the chain is laid out by hand.
    CFilterChain chain;
    chain.inventory = inv.Shared();
    // Each row is a stage's record and the type it gives. The last row, with record 0 and no
    // output, closes the chain at the renderer.
    const struct {
        int record;
        std::optional<MediaTypePair> out;
    } stages[] = {
        {acm, MediaTypePair{kAudio, kGuidNull}}, {dsh, kRgb32}, {vfw, kYuy2}, {dmo, kYuy2}, {wrapper, kYuy2}, {0, {}}};
    for (size_t i = 0; i < std::size(stages); ++i) {
        chain.stages[i].nRecord = stages[i].record;
        chain.stages[i].pOutput = stages[i].out;
        chain.stages[i].nTarget = renderer;
    }
    // The first connection line shows this input; every later one shows the output of the stage
    // before it, which is why the other stages need no input here.
    chain.stages[0].pInput = AudioTag(0x55);
    LinesPane pane;
    EXPECT_EQ(AddChainLines(chain, inv, lab.Codecs(), pane, "clip.wav", ChainKind::Video, 2), 0);
    // The prefix comes from the kind of each record, not from the stage before: ACM, VFW and DMO
    // have one, a DirectShow filter and the VFW wrapper have none. The DivX record has no driver
    // text, so its right side is empty.
    EXPECT_EQ(
        pane.Texts(),
        (std::vector<std::string>{
            "(Src)-->|clip.wav", ">--(A)-->|FmtTag: 0x0055    ", "[ACM:MP3 decoder ]|msacm32.drv --> l3codeca.acm",
            ">--(B)-->|{ * }", "[Visualizer ]|vis.dll", ">--(C)-->|MEDIASUBTYPE_RGB32", "[VFW:DivX ]|",
            ">--(D)-->|4cc: YUY2    ", "[DMO:WMV DMO ]|wmvdmod.dll", ">--(E)-->|4cc: YUY2    ",
            "[AVI Decompressor ]|quartz.dll", ">--(F)-->|4cc: YUY2    ", "[Video Renderer ]|quartz.dll"}));
    // What the render pane's menu needs of each line.
    const std::vector<int> types = {1, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 4};
    // Only filter and renderer lines name a record; the source and the connections have -1. The
    // renderer's line gets its number from the chain's target, as the closing stage itself holds
    // 0. The types above follow the same order: 1 for the source, 3 for a connection, 2 for a
    // filter and 4 for the renderer.
    const std::vector<int> records = {-1, -1, acm, -1, dsh, -1, vfw, -1, dmo, -1, wrapper, -1, renderer};
    // The loop below indexes the pane's lines by the expected count, so a different size has to
    // end the test here.
    ASSERT_EQ(pane.lines.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(pane.lines[i].lineType, types[i]) << i;
        EXPECT_EQ(pane.lines[i].record, records[i]) << i;
        EXPECT_EQ(pane.lines[i].chainNumber, 2) << i;
    }
}

TEST(ChainSearch, AStageGivesTheSplittersOutputPinThatListsTheStreamType) {
    ChainLab lab;
    lab.Add(
        kKindDirectShow, "MPEG splitter",
        {{false, {{kStream, media::kSubtypeMpeg1System}}}, {true, {{kAudio, kGuidNull}}}, {true, {VideoOf("MPG1")}}});
    lab.Add(kKindDirectShow, "MPEG decoder", {{false, {VideoOf("MPG1")}}, {true, {kYuy2}}});
    lab.VideoRenderer({kYuy2});
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, {kStream, media::kSubtypeMpeg1System}, VideoOf("MPG1"), ChainKind::Video));
    // Pins count from 0 over inputs and outputs together: the input is 0, the audio output 1 and
    // the video output 2. Taking the first output pin would give 1.
    EXPECT_EQ(chain.stages[0].nPin, 2);
    // The decoder has an output pin too, but its stage keeps -1: the pin is noted for the
    // splitter's stage.
    EXPECT_EQ(chain.stages[1].nPin, -1);
}

// Twenty converters, each taking and giving sixteen raw formats, behind a
// decoder: a search that tried every path again at every depth would not end
// (or end out of steps) before finding the one five-filter chain.
TEST(ChainSearch, ManyConvertersOfManyFormatsDoNotHoldTheSearch) {
    ChainLab lab;
    std::vector<MediaTypePair> raw;
    for (int i = 0; i < 16; ++i) {
        // Gives RWA0 to RWA9 and then RWB0 to RWB5: for i = 13 the last two characters are B and
        // 3. The closing 0 makes it a C string.
        char code[5] = {'R', 'W', static_cast<char>('A' + i / 10), static_cast<char>('0' + i % 10), 0};
        raw.push_back(VideoOf(code));
    }
    const int splitter = lab.AviSplitter();
    const int decoder = lab.Add(kKindDirectShow, "Decoder", {{false, {VideoOf("XVID")}}, {true, raw}});
    for (int i = 0; i < 20; ++i)
        lab.Add(kKindDirectShow, "Converter " + std::to_string(i), {{false, raw}, {true, raw}});
    // Only the last raw format, RWB5, leads on to the renderer. The decoder gives it directly, so
    // the shortest chain needs none of the converters.
    const int y = lab.Add(kKindDirectShow, "To Y", {{false, {raw.back()}}, {true, {VideoOf("YYYY")}}});
    const int z = lab.Add(kKindDirectShow, "Y to Z", {{false, {VideoOf("YYYY")}}, {true, {VideoOf("ZZZZ")}}});
    const int w = lab.Add(kKindDirectShow, "Z to W", {{false, {VideoOf("ZZZZ")}}, {true, {VideoOf("WWWW")}}});
    lab.VideoRenderer({VideoOf("WWWW")});
    ChainInventory inv = lab.Build();
    CFilterChain chain;
    ASSERT_TRUE(Search(chain, inv, kAviSource, VideoOf("XVID"), ChainKind::Video));
    // Splitter, decoder and three more filters. With twenty converters to choose from at each of
    // three places there are already 20 * 20 * 20 = 8000 orders, before the sixteen formats are
    // counted.
    EXPECT_EQ(Filters(chain), (std::vector<int>{splitter, decoder, y, z, w}));

    // Without a way to the renderer the whole search ends too.
    ChainLab dead;
    dead.AviSplitter();
    dead.Add(kKindDirectShow, "Decoder", {{false, {VideoOf("XVID")}}, {true, raw}});
    for (int i = 0; i < 20; ++i)
        dead.Add(kKindDirectShow, "Converter " + std::to_string(i), {{false, raw}, {true, raw}});
    // Nothing gives ZZZZ here, so the search has no early success to stop at and must run through
    // everything it can reach.
    dead.VideoRenderer({VideoOf("ZZZZ")});
    ChainInventory deadInv = dead.Build();
    EXPECT_FALSE(Search(chain, deadInv, kAviSource, VideoOf("XVID"), ChainKind::Video));
}

}  // namespace
}  // namespace zimra
