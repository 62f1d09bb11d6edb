/*
 * Checks how GStreamer element factories become a registration plan, how that plan is cut down to
 * a record limit and how it is written to a registry. The MachinePlan tests share one plan made
 * from the plugins of the machine and only read it. The CapacityGuard tests build small plans by
 * hand, so their record counts are exact on every machine. The Registration tests run
 * RegisterMediaFilters on a registry in a temporary folder; most of them then alter entries by
 * hand and run it again to see what is redone and what is left alone.
 */
#include "platform/media/registrar.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "parsers/codecdb/guid_naming.h"
#include "platform/media/caps_mapping.h"
#include "platform/media/filter_data.h"
#include "platform/media/fourcc_text.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/media/media_test_env.h"
#include "platform/media/merit.h"
#include "platform/media/name_guid.h"
#include "platform/media/plugin_book.h"
#include "platform/registry.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace zimra::media {
namespace {

// Goes through the same FourccSubtype as the other expected subtypes, so a text code and a numeric
// tag can be compared with a pin's types in one form.
Guid Fcc(const char* code) { return FourccSubtype(FourccCode(code)); }

// The pointer leads into plan.filters, so it holds only while the plan lives and its filter list
// stays unchanged. It is null when no filter carries the factory name.
const PlannedFilter* Find(const RegistrationPlan& plan, std::string_view factory) {
    for (const PlannedFilter& f : plan.filters)
        if (f.factory == factory) return &f;
    return nullptr;
}

// Looks for the very pair with ==. A null minor gets no wildcard treatment here: {kMajorVideo,
// kGuidNull} is found only when the pin lists that pair itself.
bool PinHas(const PlannedPin& pin, const MediaTypePair& t) {
    return std::find(pin.types.begin(), pin.types.end(), t) != pin.types.end();
}
// Every pin without the output flag counts as an input, so a renderer's pin is searched as well.
// One pin that lists the pair is enough.
bool InputHas(const PlannedFilter& f, const MediaTypePair& t) {
    for (const PlannedPin& p : f.pins)
        if (!(p.flags & kPinFlagOutput) && PinHas(p, t)) return true;
    return false;
}
bool OutputHas(const PlannedFilter& f, const MediaTypePair& t) {
    for (const PlannedPin& p : f.pins)
        if ((p.flags & kPinFlagOutput) && PinHas(p, t)) return true;
    return false;
}

// Reads the rank from the running GStreamer registry, so the merit a test expects follows the
// machine instead of a fixed number. A factory that is absent gives 0, the same as GStreamer's
// lowest rank.
uint32_t RankOf(const char* factory) {
    // The type argument keeps another kind of feature with the same name from being found. The
    // call hands over a reference, which has to be given back once the rank is read.
    GstPluginFeature* f = gst_registry_find_feature(gst_registry_get(), factory, GST_TYPE_ELEMENT_FACTORY);
    uint32_t rank = f ? gst_plugin_feature_get_rank(f) : 0;
    if (f) gst_object_unref(f);
    return rank;
}

// The plan of this machine, made once for the tests that read it.
class MachinePlan : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. ASSERT_TRUE returns from here when the
    // framework does not start, so planning is never tried without it.
    static void SetUpTestSuite() {
        ASSERT_TRUE(StartMediaFramework().ok);
        // The second argument is the program's own path. It comes back as the server file of the
        // filter the program itself serves, which a later test compares.
        plan_ = new RegistrationPlan(PlanRegistration({}, "/usr/bin/zimra-test"));
    }
    static void TearDownTestSuite() {
        delete plan_;
        plan_ = nullptr;
    }
    // Dereferences without a check, so it may be called only after SetUpTestSuite has made the
    // plan and before TearDownTestSuite deletes it.
    static const RegistrationPlan& plan() { return *plan_; }
    // Static because GoogleTest makes a new fixture object for each test; as a plain member the
    // plan would have to be made again every time.
    static RegistrationPlan* plan_;
};
RegistrationPlan* MachinePlan::plan_ = nullptr;

TEST_F(MachinePlan, DemuxersTakeTheirContainersAndServeTheirPlugin) {
    struct Case {
        const char* factory;
        std::vector<Guid> containers;
        const char* pluginFile;
    };
    const Case cases[] = {
        {"avidemux", {kSubtypeAvi}, "libgstavi.so"},
        {"wavparse", {kSubtypeWave}, "libgstwavparse.so"},
        {"mpegpsdemux", {kSubtypeMpeg1System, kSubtypeMpeg2Program}, "libgstmpegpsdemux.so"},
    };
    for (const Case& c : cases) {
        const PlannedFilter* f = Find(plan(), c.factory);
        ASSERT_NE(f, nullptr) << c.factory;
        EXPECT_EQ(f->kind, PlannedKind::Demuxer);
        // The class ID is worked out from the namespace and the factory name, so the test computes
        // it the same way and needs no list of literal GUIDs.
        EXPECT_EQ(f->clsid, NameBasedGuid(kNamespaceFactory, c.factory));
        EXPECT_EQ(f->merit, MeritFromRank(RankOf(c.factory))) << c.factory;
        // Only the file name is compared because the plugin folder differs between systems; the
        // next check still demands a full path.
        EXPECT_EQ(std::filesystem::path(f->serverFile).filename(), c.pluginFile);
        EXPECT_TRUE(std::filesystem::path(f->serverFile).is_absolute());
        // The listed containers must be there, but others are allowed: a demuxer may take more
        // than the case names.
        for (const Guid& g : c.containers) EXPECT_TRUE(InputHas(*f, {kMajorStream, g})) << c.factory;
        // What comes out is a stream, never a container again.
        for (const PlannedPin& p : f->pins) {
            if (!(p.flags & kPinFlagOutput)) continue;
            for (const MediaTypePair& t : p.types)
                for (const Guid& g :
                     {kSubtypeAvi, kSubtypeWave, kSubtypeMpeg1System, kSubtypeMpeg2Program, kSubtypeMpeg2Transport})
                    EXPECT_NE(t.minor, g) << c.factory;
        }
        // The PCM output is demanded of wavparse alone. For the other two factories the right-hand
        // side is already true, so this line asks nothing of them.
        EXPECT_TRUE(OutputHas(*f, {kMajorAudio, kSubtypePcm}) || f->factory != "wavparse");
    }
}

TEST_F(MachinePlan, DecodersTakeTheirStreamsAndGiveUncompressedOnes) {
    struct Case {
        const char* what;
        std::vector<const char*> factories;  // the first one installed is checked
        MediaTypePair input;
        Guid outputMajor;
    };
    // The cases ask more than one thing of the same decoder: avdec_mpeg4 must take both XVID and
    // DX50, and the AC-3 decoder must take its subtype under the audio major type and under
    // kMajorMpeg2Pes. Where two factories are named, either one will do, since installations
    // differ.
    const Case cases[] = {
        {"MPEG-4", {"avdec_mpeg4"}, {kMajorVideo, Fcc("XVID")}, kMajorVideo},
        {"MPEG-4 DivX 5", {"avdec_mpeg4"}, {kMajorVideo, Fcc("DX50")}, kMajorVideo},
        {"MPEG-2", {"avdec_mpeg2video", "mpeg2dec"}, {kMajorVideo, kSubtypeMpeg2Video}, kMajorVideo},
        {"AC-3", {"avdec_ac3", "a52dec"}, {kMajorAudio, kSubtypeDolbyAc3}, kMajorAudio},
        {"AC-3 in AVI", {"avdec_ac3", "a52dec"}, {kMajorMpeg2Pes, kSubtypeDolbyAc3}, kMajorAudio},
        {"MP3", {"avdec_mp3", "mpg123audiodec"}, {kMajorAudio, FourccSubtype(0x0055)}, kMajorAudio},
    };
    for (const Case& c : cases) {
        const PlannedFilter* f = nullptr;
        for (const char* name : c.factories)
            if (!f) f = Find(plan(), name);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(f->kind, PlannedKind::Decoder) << c.what;
        EXPECT_TRUE(InputHas(*f, c.input)) << c.what << ": " << f->factory;
        // Judges only the first type of each output pin, and the check for an empty list comes
        // before that index. A null minor passes as an open subtype. An output pin that starts
        // with {kMajorVideo, IYUV} satisfies a video case; one that starts with an H264 subtype
        // does not. One fitting pin is enough.
        bool uncompressedOut = false;
        for (const PlannedPin& p : f->pins)
            if ((p.flags & kPinFlagOutput) && !p.types.empty())
                uncompressedOut =
                    uncompressedOut || (p.types[0].major == c.outputMajor &&
                                        (p.types[0].minor.IsNull() || p.types[0].minor == kSubtypePcm ||
                                         p.types[0].minor == Fcc("IYUV") || p.types[0].minor == Fcc("YV12")));
        EXPECT_TRUE(uncompressedOut) << c.what << ": " << f->factory;
    }
    // libav's MPEG-4 decoder outputs I420 only, which is IYUV.
    EXPECT_TRUE(OutputHas(*Find(plan(), "avdec_mpeg4"), {kMajorVideo, Fcc("IYUV")}));
}

TEST_F(MachinePlan, NoDecoderOrParserClaimsAStreamType) {
    for (const PlannedFilter& f : plan().filters) {
        // Demuxers are left out on purpose, since their input is a stream type. A decoder or
        // parser that listed kMajorStream would claim whole files, which it cannot take apart.
        if (f.kind != PlannedKind::Decoder && f.kind != PlannedKind::Parser) continue;
        for (const PlannedPin& p : f.pins)
            for (const MediaTypePair& t : p.types) EXPECT_NE(t.major, kMajorStream) << f.factory;
    }
}

TEST_F(MachinePlan, RenderersTakeOnlyWhatNeedsNoCodec) {
    int renderers = 0;
    for (const PlannedFilter& f : plan().filters) {
        if (f.kind != PlannedKind::Renderer) continue;
        ++renderers;
        for (const PlannedPin& p : f.pins) {
            // Tests the bit, not the whole value, so a pin may carry further flags besides the
            // renderer one.
            EXPECT_TRUE(p.flags & kPinFlagRenderer) << f.factory;
            // Two kinds of type pass: the fully open pair with both GUIDs null, and a pair that
            // IsUncompressedMediaType accepts. A compressed type here would let a renderer be
            // picked with no decoder before it.
            for (const MediaTypePair& t : p.types)
                EXPECT_TRUE((t.major.IsNull() && t.minor.IsNull()) || IsUncompressedMediaType(t.major, t.minor))
                    << f.factory << " " << t.minor.RegistryText();
        }
    }
    // The loop above would also pass with no renderer at all, so at least four must have been
    // seen.
    EXPECT_GT(renderers, 3);
}

TEST_F(MachinePlan, PinsAndTypesKeepWithinWhatTheInventoryHolds) {
    for (const PlannedFilter& f : plan().filters) {
        EXPECT_LE(f.pins.size(), kMaxPinsPerFilter) << f.factory;
        for (const PlannedPin& p : f.pins) EXPECT_LE(p.types.size(), kMaxTypesPerPin) << f.factory;
    }
    // The whole registration stays under the guard's line with room to spare.
    EXPECT_LE(plan().ProjectedRecords(), kCapacityGuardRecords);
    // A plan that had been cut would also stay under the limit above. The empty list is what shows
    // that it fits with nothing left out.
    EXPECT_TRUE(plan().dropped.empty());
}

TEST_F(MachinePlan, TheBuiltInRenderersAreTheOnesTheChainSearchLooksFor) {
    struct Case {
        const char* factory;
        Guid clsid;
        const char* name;
        MediaTypePair type;
        const char* pluginFile;
    };
    // Both video renderers carry the same display name, so only the factory name and the class ID
    // tell them apart. These class IDs are fixed constants, not computed from the name as they are
    // for the demuxers.
    const Case cases[] = {
        {"zimra:video-renderer-default",
         kClsidVideoRendererDefault,
         "Video Renderer",
         {kMajorVideo, kGuidNull},
         "libgstapp.so"},
        {"zimra:video-renderer", kClsidVideoRenderer, "Video Renderer", {kMajorVideo, Fcc("YUY2")}, "libgstapp.so"},
        {"zimra:audio-renderer",
         kClsidDSoundRender,
         "Audio Renderer",
         {kMajorAudio, kSubtypePcm},
         "libgstautodetect.so"},
    };
    for (const Case& c : cases) {
        const PlannedFilter* f = Find(plan(), c.factory);
        ASSERT_NE(f, nullptr) << c.factory;
        EXPECT_EQ(f->clsid, c.clsid);
        EXPECT_EQ(f->longName, c.name);
        EXPECT_EQ(f->merit, kMeritPreferred);
        // Has to be an ASSERT: the lines after it index pins[0].
        ASSERT_EQ(f->pins.size(), 1u);
        // Equality, not a bit test: the renderer flag must stand alone, so the pin cannot be
        // marked as an output too.
        EXPECT_EQ(f->pins[0].flags, kPinFlagRenderer);
        EXPECT_TRUE(PinHas(f->pins[0], c.type)) << c.factory;
        EXPECT_EQ(std::filesystem::path(f->serverFile).filename(), c.pluginFile);
    }
    // The audio renderer takes PCM alone: a pass-through type could make a chain without a decoder.
    EXPECT_EQ(Find(plan(), "zimra:audio-renderer")->pins[0].types.size(), 1u);
    // This filter is served by the program itself, not by a plugin library, so its server file is
    // the path that was handed to PlanRegistration.
    const PlannedFilter* wrapper = Find(plan(), "zimra:avi-decompressor");
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->clsid, kClsidAviDecompressor);
    EXPECT_EQ(wrapper->serverFile, "/usr/bin/zimra-test");
    // The splitter's input is typed as a stream, while its outputs carry the audio or video major
    // type. That is the form in which the decoders above list their inputs, so the two can be
    // joined.
    const PlannedFilter* es = Find(plan(), "zimra:elementary-stream-splitter");
    ASSERT_NE(es, nullptr);
    EXPECT_TRUE(InputHas(*es, {kMajorStream, kSubtypeMpeg1Audio}));
    EXPECT_TRUE(OutputHas(*es, {kMajorAudio, kSubtypeDolbyAc3}));
    EXPECT_TRUE(OutputHas(*es, {kMajorVideo, kSubtypeMpeg2Video}));
}

TEST_F(MachinePlan, EveryCommonFourccAndTagHasADecoderWithinItsKeptTypesOrAHandler) {
    for (const char* code : {"XVID", "DIVX", "DX50", "MP42", "MP43", "MJPG", "H264", "MPG2", "M4S2", "UMP4"}) {
        // A code can be reached in two ways: a decoder lists it on an input pin, or a Video for
        // Windows handler stands for it. A pin holds at most kMaxTypesPerPin types, so a decoder
        // with many codes may need handlers for the rest.
        bool reachable = false;
        for (const PlannedFilter& f : plan().filters)
            reachable = reachable || (f.kind == PlannedKind::Decoder && InputHas(f, {kMajorVideo, Fcc(code)}));
        for (const PlannedVfw& v : plan().vfw) reachable = reachable || v.fourcc == FourccCode(code);
        EXPECT_TRUE(reachable) << code;
    }
    // Each FourCC has one handler at most.
    std::vector<uint32_t> handlers;
    for (const PlannedVfw& v : plan().vfw) handlers.push_back(v.fourcc);
    // adjacent_find sees only neighbours, so the list must be sorted first for duplicates to meet.
    std::sort(handlers.begin(), handlers.end());
    EXPECT_EQ(std::adjacent_find(handlers.begin(), handlers.end()), handlers.end());
    bool mp3 = false;
    for (const PlannedAcm& a : plan().acm) {
        EXPECT_LE(a.tags.size(), kMaxAcmTags);
        // The filter member is an index into plan.filters. Comparing the alias with the name found
        // there also shows that the index points at the right decoder.
        EXPECT_EQ(a.alias, "msacm." + plan().filters[a.filter].factory);
        mp3 = mp3 || std::find(a.tags.begin(), a.tags.end(), 0x0055) != a.tags.end();
    }
    EXPECT_TRUE(mp3);
}

// ------------------------------------------------------------ the guard

PlannedFilter Decoder(std::string name, uint32_t merit, std::vector<uint32_t> fourccs, std::vector<uint16_t> tags) {
    // Makes a decoder without pins or class ID, as the handler, driver and guard steps are tested
    // on names, merits, codes and tags alone.
    PlannedFilter f;
    f.factory = std::move(name);
    f.merit = merit;
    f.kind = PlannedKind::Decoder;
    f.fourccs = fourccs;
    // Every code counts as kept by the decoder itself, which makes a handler for it redundant and
    // the first thing the guard may drop. A test that wants overflow handlers narrows this list
    // afterwards.
    f.keptFourccs = fourccs;
    f.tags = std::move(tags);
    return f;
}

TEST(CapacityGuard, DropsRedundantHandlersThenSharedTagsThenTheWeakestDecoders) {
    RegistrationPlan plan;
    // Four codes give only three handlers: DX50 is kept by the decoder and gets none, as XVID
    // already has the one for this decoder. Tag 0x55 is shared with the weak decoder, while 0x50
    // belongs to this one alone.
    plan.filters.push_back(Decoder("strong", 0x800000, {FourccCode("XVID"), FourccCode("DX50")}, {0x55, 0x50}));
    plan.filters.push_back(Decoder("weak", 0x200000, {FourccCode("MJPG")}, {0x55}));
    plan.filters.push_back(Decoder("middle", 0x600000, {FourccCode("H264")}, {}));
    AssignVfwHandlers(plan);
    AssignAcmDrivers(plan);
    // 1 + 3 filters + 3 handlers + 3 tags
    ASSERT_EQ(plan.ProjectedRecords(), 10);

    // The guard changes the plan it is given, so each limit works on its own copy. Here the count
    // equals the limit, 10 of 10, and nothing may be dropped.
    RegistrationPlan untouched = plan;
    ApplyCapacityGuard(untouched, 10);
    EXPECT_EQ(untouched.ProjectedRecords(), 10);
    EXPECT_TRUE(untouched.dropped.empty());

    // From 10 to 8 takes two drops, in order of rising merit: MJPG of the decoder at 0x200000,
    // then H264 of the one at 0x600000.
    RegistrationPlan two = plan;
    ApplyCapacityGuard(two, 8);
    // The handlers of the two weakest decoders go first.
    EXPECT_EQ(two.dropped, (std::vector<std::string>{"VFW vidc.mjpg", "VFW vidc.h264"}));
    EXPECT_EQ(two.ProjectedRecords(), 8);

    // From 10 to 6 takes four drops. Once the third handler is gone, tag 0x55 is next because two
    // decoders offer it, and the weaker one loses it. Tag 0x50 stays, having a single decoder.
    RegistrationPlan four = plan;
    ApplyCapacityGuard(four, 6);
    EXPECT_EQ(four.dropped,
              (std::vector<std::string>{"VFW vidc.mjpg", "VFW vidc.h264", "VFW vidc.xvid", "ACM msacm.weak:0055"}));
    EXPECT_EQ(four.ProjectedRecords(), 6);

    // After the same four drops 6 records remain: 1, three filters and two tags. Only decoders are
    // left to give up: without weak there are 5, without middle 4, which fits. The strong decoder
    // and both its tags survive.
    RegistrationPlan tight = plan;
    ApplyCapacityGuard(tight, 4);
    ASSERT_LE(tight.ProjectedRecords(), 4);
    EXPECT_EQ(tight.dropped.back(), "decoder middle");
    EXPECT_EQ(Find(tight, "strong")->factory, "strong");
    // What stays keeps pointing at its own decoder.
    for (const PlannedAcm& a : tight.acm) EXPECT_EQ(a.alias, "msacm." + tight.filters[a.filter].factory);
}

TEST(CapacityGuard, AFourccNoDecoderKeepsGetsAnOverflowHandlerThatStays) {
    RegistrationPlan plan;
    PlannedFilter d = Decoder("dec", 0x600000, {FourccCode("XVID"), FourccCode("M4S2"), FourccCode("UMP4")}, {});
    // Stands for a decoder whose pin had room for XVID only, so the other two codes have to be
    // reached through handlers.
    d.keptFourccs = {FourccCode("XVID")};
    plan.filters.push_back(d);
    AssignVfwHandlers(plan);
    // Has to be an ASSERT because the next lines index the list. The handlers come in the order of
    // the decoder's codes.
    ASSERT_EQ(plan.vfw.size(), 3u);
    EXPECT_FALSE(plan.vfw[0].overflow);
    EXPECT_TRUE(plan.vfw[1].overflow);
    // The plan has 5 records: 1, one filter and three handlers. A limit of 4 asks for exactly one
    // drop.
    ApplyCapacityGuard(plan, 4);
    // The primary handler of XVID goes (the decoder keeps XVID); the overflow ones are the only way to M4S2 and UMP4.
    EXPECT_EQ(plan.dropped, std::vector<std::string>{"VFW vidc.xvid"});
}

// ------------------------------------------------------------ writing

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        zimra::test::RequireMediaFramework();
        // The same folder the registry member is built on, so the lock file and the registry both
        // stay inside the test's own temporary folder.
        options.lockFolder = dir.path() / "zimra";
        options.programFile = "/usr/bin/zimra-test";
    }
    // A value that is absent, unreadable or not text gives an empty string. An expected text
    // therefore proves that the value exists, but an empty result cannot tell absent from empty.
    std::string Text(RegRoot root, const std::string& key, std::string_view name) {
        RegQueryResult q = registry.QueryValue(root, key, name);
        return q.ok() ? q.value.AsText().value_or("") : "";
    }
    // Keeps absent apart from zero: a missing value gives nullopt, which compares unequal to every
    // number the tests expect.
    std::optional<uint32_t> Dword(RegRoot root, const std::string& key, std::string_view name) {
        RegQueryResult q = registry.QueryValue(root, key, name);
        return q.ok() ? q.value.AsDword() : std::nullopt;
    }
    // The order of these members matters: they are constructed from top to bottom, and the
    // registry's initializer uses both the folder and the messages.
    zimra::test::TempDir dir;
    zimra::test::RecordingMessages messages;
    Registry registry{dir.path() / "zimra", messages};
    RegistrarOptions options;
};

TEST_F(Registration, WritesClassesInstancesDriversAndItsBookOnce) {
    RegistrationResult first = RegisterMediaFilters(registry, options);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_TRUE(first.ran);
    // A loose lower bound, as the exact number depends on the plugins installed.
    EXPECT_GT(first.pluginsRegistered, 50);
    const std::string avi = GuidText(NameBasedGuid(kNamespaceFactory, "avidemux"));
    EXPECT_EQ(Text(RegRoot::ClassesRoot, ClassKey(avi), ""), "Avi demuxer");
    const std::string server = Text(RegRoot::ClassesRoot, ClassKey(avi) + "\\InprocServer32", "");
    EXPECT_EQ(std::filesystem::path(server).filename(), "libgstavi.so");
    const std::string instance = InstancesKey(kCategoryDirectShowFilters) + "\\" + avi;
    EXPECT_EQ(Text(RegRoot::ClassesRoot, instance, kFriendlyName), "Avi demuxer");
    EXPECT_EQ(Text(RegRoot::ClassesRoot, instance, kClsidValue), avi);
    RegQueryResult blob = registry.QueryValue(RegRoot::ClassesRoot, instance, kFilterDataValue);
    ASSERT_TRUE(blob.ok());
    // The binary value is parsed back instead of being compared byte by byte, so the test checks
    // the merit it carries and not its layout.
    FilterDataParse parsed = ParseFilterData(blob.value.data);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.filter.merit, MeritFromRank(RankOf("avidemux")));
    // Video for Windows and ACM entries for the decoders.
    EXPECT_EQ(std::filesystem::path(Text(RegRoot::LocalMachine, std::string(kDrivers32Key), "vidc.xvid")).filename(),
              "libgstlibav.so");
    EXPECT_EQ(Text(RegRoot::ClassesRoot, InstancesKey(kCategoryVideoCompressors) + "\\xvid", kFccHandlerValue), "xvid");
    EXPECT_EQ(Dword(RegRoot::LocalMachine, std::string(kDriverCacheKey) + "\\msacm.avdec_mp3", "fdwSupport"), 1u);
    // The instance is named after the driver alias, a colon and the tag as four hex digits, so tag
    // 0x55 ends in 0055.
    EXPECT_EQ(
        Dword(RegRoot::ClassesRoot, InstancesKey(kCategoryAudioCompressors) + "\\msacm.avdec_mp3:0055", kAcmIdValue),
        0x55u);
    // Counts the runs that did something. It must still be 1 after the second call below, which
    // shows that the call wrote no new registration.
    EXPECT_EQ(Dword(RegRoot::LocalMachine, std::string(kPlatformKey), kBookRegistrations), 1u);
    EXPECT_FALSE(RegistrationNeeded(registry));

    // Nothing changed: nothing is done, GStreamer is not even asked.
    RegistrationResult second = RegisterMediaFilters(registry, options);
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.ran);
    EXPECT_EQ(Dword(RegRoot::LocalMachine, std::string(kPlatformKey), kBookRegistrations), 1u);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Registration, AChangedPluginIsRegisteredAgainKeepingAMeritTheUserChanged) {
    ASSERT_TRUE(RegisterMediaFilters(registry, options).ok);
    const std::string avi = GuidText(NameBasedGuid(kNamespaceFactory, "avidemux"));
    const std::string instance = InstancesKey(kCategoryDirectShowFilters) + "\\" + avi;
    // The user sets the merit; the plugin's file then changes.
    RegFilter2 changed =
        ParseFilterData(registry.QueryValue(RegRoot::ClassesRoot, instance, kFilterDataValue).value.data).filter;
    // The parsed filter is changed in this one field and written back whole, so its pins stay as
    // they were registered.
    changed.merit = 0x00123456;
    ASSERT_TRUE(registry
                    .SetValue(RegRoot::ClassesRoot, instance, kFilterDataValue,
                              RegValue::Binary(CreateFilterData(changed).bytes))
                    .ok());
    // Alters the recorded stamp instead of the plugin file, which belongs to the system. Either
    // way the record and the file no longer agree.
    ASSERT_TRUE(
        registry.SetValue(RegRoot::LocalMachine, std::string(kPluginsKey) + "\\avi", "Stamp", RegValue::Sz("0:0.0"))
            .ok());
    // And a plugin the user unregistered stays unregistered.
    ASSERT_TRUE(
        registry
            .SetValue(RegRoot::LocalMachine, std::string(kPluginsKey) + "\\wavparse", "Registered", RegValue::Dword(0))
            .ok());
    const std::string wav = GuidText(NameBasedGuid(kNamespaceFactory, "wavparse"));
    // With the instance removed, a second registration of wavparse would show itself by creating
    // the key again.
    ASSERT_TRUE(registry.DeleteTree(RegRoot::ClassesRoot, InstancesKey(kCategoryDirectShowFilters) + "\\" + wav).ok());
    ASSERT_TRUE(RegistrationNeeded(registry));

    RegistrationResult again = RegisterMediaFilters(registry, options);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_TRUE(again.ran);
    // Only the plugin with the altered stamp is redone; the unchanged ones and the one marked as
    // unregistered are passed over.
    EXPECT_EQ(again.pluginsRegistered, 1);
    FilterDataParse now =
        ParseFilterData(registry.QueryValue(RegRoot::ClassesRoot, instance, kFilterDataValue).value.data);
    ASSERT_TRUE(now.ok);
    EXPECT_EQ(now.filter.merit, 0x00123456u);
    EXPECT_FALSE(now.filter.pins2.empty());
    EXPECT_EQ(registry.OpenKey(RegRoot::ClassesRoot, InstancesKey(kCategoryDirectShowFilters) + "\\" + wav).status,
              RegStatus::NotFound);
    EXPECT_EQ(Dword(RegRoot::LocalMachine, std::string(kPlatformKey), kBookRegistrations), 2u);
    EXPECT_FALSE(RegistrationNeeded(registry));
}

TEST_F(Registration, APluginThatIsGoneLeavesItsEntriesAndIsNotLookedAtAgain) {
    ASSERT_TRUE(RegisterMediaFilters(registry, options).ok);
    // A plugin registered before whose file has gone since.
    const std::string key = std::string(kPluginsKey) + "\\zimragone";
    // No file of this name is ever written to the folder, so the recorded path leads nowhere.
    ASSERT_TRUE(
        registry.SetValue(RegRoot::LocalMachine, key, "File", RegValue::Sz((dir.path() / "libgone.so").string())).ok());
    ASSERT_TRUE(registry.SetValue(RegRoot::LocalMachine, key, "Stamp", RegValue::Sz("100:1.0")).ok());
    // A class entry served by the missing file. It must outlive the run, since the file may come
    // back.
    ASSERT_TRUE(registry
                    .SetValue(RegRoot::ClassesRoot, "CLSID\\{00000000-0000-0000-0000-00000000A11E}\\InprocServer32", "",
                              RegValue::Sz((dir.path() / "libgone.so").string()))
                    .ok());
    ASSERT_TRUE(RegistrationNeeded(registry));
    RegistrationResult r = RegisterMediaFilters(registry, options);
    ASSERT_TRUE(r.ok);
    // The absence itself is recorded as the stamp. On the next check the file is still absent and
    // the record agrees, so the same plugin does not ask for a registration every time.
    EXPECT_EQ(Text(RegRoot::LocalMachine, key, "Stamp"), "missing");
    EXPECT_TRUE(registry.OpenKey(RegRoot::ClassesRoot, "CLSID\\{00000000-0000-0000-0000-00000000A11E}").ok());
    EXPECT_FALSE(RegistrationNeeded(registry));
}

TEST_F(Registration, WaitsABoundedTimeForAnotherProgramsRegistration) {
    // Another program holds the registration lock.
    std::filesystem::create_directories(options.lockFolder);
    // O_CREAT makes the file but not its folder, hence the step before. An flock lock belongs to
    // the open file description, so this descriptor competes with a second open of the file even
    // inside one process.
    int fd = ::open((options.lockFolder / kRegistrationLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    options.lockWait = std::chrono::milliseconds(50);
    RegistrationResult r = RegisterMediaFilters(registry, options);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.ran);
    EXPECT_NE(r.error.find("did not end in time"), std::string::npos);
    ::close(fd);
    // Closing the descriptor released the lock. That this call really runs shows that the attempt
    // that timed out left nothing behind that counts as done.
    options.lockWait = std::chrono::milliseconds(20000);
    EXPECT_TRUE(RegisterMediaFilters(registry, options).ran);
}

}  // namespace
}  // namespace zimra::media
