// The user's choices read from a registry written by hand, and applied to
// the machine's GStreamer in this process.
#include "platform/media/user_ranks.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "platform/media/filter_data.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/media/media_test_env.h"
#include "platform/media/merit.h"
#include "platform/media/name_guid.h"
#include "platform/media/registrar.h"
#include "platform/registry.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace zimra::media {
namespace {

constexpr RegRoot HKCR = RegRoot::ClassesRoot;
constexpr RegRoot HKLM = RegRoot::LocalMachine;

// Gives the bytes of a FilterData value whose only varying part is the merit. The single audio
// input pin is the same in each blob, so two blobs differ just when their merits do.
std::vector<uint8_t> Blob(uint32_t merit) {
    RegFilter2 f;
    f.merit = merit;
    RegFilterPins2 in;
    in.mediaTypes = {{kMajorAudio, FourccSubtype(0x0055)}};
    f.pins2.push_back(in);
    return CreateFilterData(f).bytes;
}

// The lookup hands back a reference of its own, so it is released after the rank is read. A
// missing factory gives 0, the same as one ranked NONE; use Installed to tell the two apart.
uint32_t RankOf(const char* factory) {
    GstPluginFeature* f = gst_registry_find_feature(gst_registry_get(), factory, GST_TYPE_ELEMENT_FACTORY);
    uint32_t rank = f ? gst_plugin_feature_get_rank(f) : 0;
    if (f) gst_object_unref(f);
    return rank;
}

bool Installed(const char* factory) {
    GstPluginFeature* f = gst_registry_find_feature(gst_registry_get(), factory, GST_TYPE_ELEMENT_FACTORY);
    if (f) gst_object_unref(f);
    // The pointer is only compared with null here, since its reference has already been given
    // back.
    return f != nullptr;
}

// A registry as the registrar leaves it, for factories named by the test.
class Choices : public ::testing::Test {
protected:
    void Set(RegRoot root, const std::string& key, std::string_view name, RegValue v) {
        // A failed ASSERT leaves this helper only, not the calling test, which runs on with the
        // value missing.
        ASSERT_TRUE(reg.SetValue(root, key, name, std::move(v)).ok());
    }
    // A factory registered with `written` as its merit, whose DirectShow
    // instance holds `now`.
    void Factory(const std::string& factory, const std::string& plugin, uint32_t written, uint32_t now) {
        const std::string book = std::string(kFactoriesKey) + "\\" + factory;
        // The GUID is derived from the factory's name, so a second call for the same factory lands
        // on the same instance key and overwrites its merit. AChoiceTakenBackRestoresTheOwnRank
        // depends on that.
        const std::string text = GuidText(NameBasedGuid(kNamespaceFactory, factory));
        Set(HKLM, book, "CLSID", RegValue::Sz(text));
        Set(HKLM, book, "Merit", RegValue::Dword(written));
        Set(HKLM, book, "Plugin", RegValue::Sz(plugin));
        Set(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\" + text, kFilterDataValue,
            RegValue::Binary(Blob(now)));
    }
    void Plugin(const std::string& name, bool registered) {
        const std::string key = std::string(kPluginsKey) + "\\" + name;
        Set(HKLM, key, "File", RegValue::Sz("/usr/lib/" + name + ".so"));
        Set(HKLM, key, "Registered", RegValue::Dword(registered ? 1 : 0));
    }

    test::TempDir dir;
    test::RecordingMessages messages;
    // Built from `dir` and `messages`, so it must stay declared after both: members are made in
    // this order and destroyed in reverse.
    Registry reg{dir.path() / "zimra", messages};
};

TEST_F(Choices, ChangedMeritsAreTheInstancesThatDifferFromWhatWasRegistered) {
    Plugin("libav", true);
    Plugin("mpg123", false);
    Plugin("a52dec", true);
    // Registered with 0x400000 and now at 0x200000: the two differ, so the current value is the
    // user's choice.
    Factory("avdec_mp3", "libav", 0x400000, 0x200000);
    // Both merits are 0x808000, so this factory must not appear in the result.
    Factory("avdec_ac3", "libav", 0x808000, 0x808000);
    Factory("mpg123audiodec", "mpg123", 0x400000, 0x400000);
    Factory("a52dec", "a52dec", 0x400000, 0x400000);
    // Only its VFW entry changed, and of its two ACM entries the second.
    Set(HKLM, std::string(kVfwBookKey), "xvid", RegValue::Sz("a52dec"));
    // Holds 0x400000, the merit a52dec was registered with, so this entry gives no choice.
    Set(HKCR, InstancesKey(kCategoryVideoCompressors) + "\\xvid", kFilterDataValue, RegValue::Binary(Blob(0x400000)));
    Set(HKLM, std::string(kAcmBookKey), "msacm.a52dec", RegValue::Sz("a52dec"));
    Set(HKCR, InstancesKey(kCategoryAudioCompressors) + "\\" + AcmInstanceName("msacm.a52dec", 0x2000),
        kFilterDataValue, RegValue::Binary(Blob(0x400000)));
    // The entry for tag 0x2001 holds 0x640000 against the registered 0x400000; this is the merit
    // expected for a52dec below.
    Set(HKCR, InstancesKey(kCategoryAudioCompressors) + "\\" + AcmInstanceName("msacm.a52dec", 0x2001),
        kFilterDataValue, RegValue::Binary(Blob(0x640000)));
    // Another driver's entry of the same tag, named like it but not its.
    Set(HKCR, InstancesKey(kCategoryAudioCompressors) + "\\" + AcmInstanceName("msacm.a52decx", 0x2000),
        kFilterDataValue, RegValue::Binary(Blob(0x100000)));
    // The built-ins are no GStreamer factories.
    Set(HKLM, std::string(kFactoriesKey) + "\\zimra:audio-renderer", "Merit", RegValue::Dword(0x800000));

    MeritChoices c = ReadMeritChoices(reg);
    EXPECT_EQ(c.unregisteredPlugins, (std::vector<std::string>{"mpg123"}));
    using P = std::pair<std::string, uint32_t>;
    // One pair for each changed factory, with the merit it holds now. a52dec comes first although
    // avdec_mp3 was registered before it, so the order is not that of registration.
    EXPECT_EQ(c.changedMerits, (std::vector<P>{{"a52dec", 0x640000}, {"avdec_mp3", 0x200000}}));
}

TEST_F(Choices, TheDirectShowInstanceOfAFactoryCountsBeforeItsDriverEntries) {
    // Both the DirectShow instance (0x700000) and the VFW entry (0x300000) differ from the
    // registered 0x400000, so the test shows which one wins and that the factory is listed once.
    Factory("avdec_mpeg4", "libav", 0x400000, 0x700000);
    Set(HKLM, std::string(kVfwBookKey), "xvid", RegValue::Sz("avdec_mpeg4"));
    Set(HKCR, InstancesKey(kCategoryVideoCompressors) + "\\xvid", kFilterDataValue, RegValue::Binary(Blob(0x300000)));
    MeritChoices c = ReadMeritChoices(reg);
    ASSERT_EQ(c.changedMerits.size(), 1u);
    EXPECT_EQ(c.changedMerits[0].second, 0x700000u);
}

TEST(RankText, NamesTheFourRanksAndWritesOthersAsNumbers) {
    EXPECT_EQ(RankText(0), "NONE");
    EXPECT_EQ(RankText(64), "MARGINAL");
    EXPECT_EQ(RankText(128), "SECONDARY");
    EXPECT_EQ(RankText(256), "PRIMARY");
    // A rank next to a named one is not rounded to it: 257 stays a number although 256 is PRIMARY.
    EXPECT_EQ(RankText(257), "257");
    EXPECT_EQ(RankText(65), "65");
    EXPECT_EQ(FeatureRankText({}), "");
    // Pairs of name and rank joined by commas, the form GStreamer reads from
    // GST_PLUGIN_FEATURE_RANK.
    EXPECT_EQ(FeatureRankText({{"avdec_mpeg4", 0}, {"avdec_h264", 257}}), "avdec_mpeg4:NONE,avdec_h264:257");
}

// Against the machine's GStreamer: the two MP3 decoders of libav and mpg123.
class AppliedRanks : public Choices {
protected:
    void SetUp() override {
        test::RequireMediaFramework();
        for (const char* f : {"avdec_mp3", "mpg123audiodec", "avdec_mp3float"})
            if (!Installed(f)) GTEST_SKIP() << f << " is not installed";
        // Ranks live in GStreamer's registry, which the whole process shares, so they are noted
        // before the test body changes them and compared again in TearDown.
        ownMp3 = RankOf("avdec_mp3");
        ownMpg123 = RankOf("mpg123audiodec");
        ownFloat = RankOf("avdec_mp3float");
    }
    void TearDown() override {
        // No choices: every factory gets its own rank back.
        test::TempDir empty;
        Registry none(empty.path() / "zimra", messages);
        EXPECT_TRUE(ApplyUserRanks(none));
        EXPECT_EQ(RankOf("avdec_mp3"), ownMp3);
        EXPECT_EQ(RankOf("mpg123audiodec"), ownMpg123);
        EXPECT_EQ(RankOf("avdec_mp3float"), ownFloat);
    }
    uint32_t ownMp3 = 0, ownMpg123 = 0, ownFloat = 0;
};

TEST_F(AppliedRanks, AChangedMeritGivesItsRankAndAnUnregisteredPluginNone) {
    // Neither libav decoder gets a key of its own here; the plugin's Registered value of 0 alone
    // must bring both down to NONE.
    Plugin("libav", false);
    // A merit 0x4000 above kMeritNormal comes out one rank above SECONDARY: 128 + 1 = 129.
    Factory("mpg123audiodec", "mpg123", MeritFromRank(ownMpg123), kMeritNormal + 0x4000);
    ASSERT_TRUE(ApplyUserRanks(reg));
    EXPECT_EQ(RankOf("mpg123audiodec"), kRankSecondary + 1);
    EXPECT_EQ(RankOf("avdec_mp3"), kRankNone);
    EXPECT_EQ(RankOf("avdec_mp3float"), kRankNone);
    // What the registrar registers with stays the factory's own rank.
    EXPECT_EQ(OwnRankOf("mpg123audiodec", RankOf("mpg123audiodec")), ownMpg123);
    // Planned after the ranks were applied. If the plan took the live rank 129, the user's choice
    // would be recorded as the registered merit and would no longer count as a change.
    RegistrationPlan plan = PlanRegistration({}, "/usr/bin/zimra-test");
    bool planned = false;
    for (const PlannedFilter& f : plan.filters) {
        if (f.factory != "mpg123audiodec") continue;
        planned = true;
        EXPECT_EQ(f.merit, MeritFromRank(ownMpg123));
    }
    // Without this the loop would pass unnoticed if the factory were not planned at all.
    EXPECT_TRUE(planned);

    std::vector<RankChoice> choices = UserRankChoices(reg);
    bool mp3 = false, mpg123 = false;
    for (const RankChoice& c : choices) {
        mp3 = mp3 || (c.factory == "avdec_mp3" && c.rank == kRankNone);
        mpg123 = mpg123 || (c.factory == "mpg123audiodec" && c.rank == kRankSecondary + 1);
    }
    EXPECT_TRUE(mp3 && mpg123);
    EXPECT_NE(FeatureRankText(choices).find("mpg123audiodec:129"), std::string::npos);
}

TEST_F(AppliedRanks, AChoiceTakenBackRestoresTheOwnRank) {
    Factory("avdec_mp3", "libav", MeritFromRank(ownMp3), kMeritPreferred);
    ASSERT_TRUE(ApplyUserRanks(reg));
    EXPECT_EQ(RankOf("avdec_mp3"), kRankPrimary);
    // The user sets it back to what was registered: no choice any more.
    Factory("avdec_mp3", "libav", MeritFromRank(ownMp3), MeritFromRank(ownMp3));
    // The live rank is PRIMARY by now, so the own rank has to come from what was remembered before
    // the first change.
    ASSERT_TRUE(ApplyUserRanks(reg));
    EXPECT_EQ(RankOf("avdec_mp3"), ownMp3);
}

}  // namespace
}  // namespace zimra::media
