// The ACM, DirectShow and DMO enumerations over a registry written by hand,
// with real files for the plugins that exist and none for those that do not.
#include <gtest/gtest.h>
#include <map>

#include "inventory/acm_enumeration.h"
#include "inventory/codec_predicates.h"
#include "inventory/directshow_enumeration.h"
#include "inventory/dmo_enumeration.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace media;
constexpr RegRoot HKCR = RegRoot::ClassesRoot;
constexpr RegRoot HKLM = RegRoot::LocalMachine;
constexpr RegRoot HKCU = RegRoot::CurrentUser;

// Makes the FilterData bytes of a filter: a renderer gets one input pin, any other filter an input
// for XVID and an output of any video subtype. The tests that expect nPins to be 2 rely on this
// second shape.
std::vector<uint8_t> Blob(uint32_t merit, bool renderer = false) {
    RegFilter2 f;
    f.merit = merit;
    RegFilterPins2 in;
    in.flags = renderer ? kPinFlagRenderer : 0;
    in.mediaTypes = {{kMajorVideo, FourccSubtype(FourccCode("XVID"))}};
    f.pins2.push_back(in);
    if (!renderer) {
        RegFilterPins2 out;
        out.flags = kPinFlagOutput;
        out.mediaTypes = {{kMajorVideo, kGuidNull}};
        f.pins2.push_back(out);
    }
    return CreateFilterData(f).bytes;
}

class Enumeration : public ::testing::Test {
protected:
    // Both files are really written, so a record that points at them has no missing-file problem.
    // The Plugins key ties the file to a description and a version, which the records later show
    // as their version texts.
    void SetUp() override {
        plugin = dir.Write("libgstplugin.so", "a plugin");
        program = dir.Write("zimra-cli-codecs", "the program");
        Sz(HKLM, std::string(kPluginsKey) + "\\plugin", "File", plugin);
        Sz(HKLM, std::string(kPluginsKey) + "\\plugin", "Description", "A plugin of decoders");
        Sz(HKLM, std::string(kPluginsKey) + "\\plugin", "Version", "1.22.0");
        Server("{CF49D4E0-1115-11CE-B03A-0020AF0BA770}", program);
        Server("{6A08CF80-0E18-11CF-A24D-0020AFD79767}", program);
        // The enumerations under test read these from the inventory, so the fixture sets path and
        // file name together; the name becomes the first part of the driver texts.
        inv.szAviDecServer = program;
        inv.pszAviDecFile = FileNamePart(program);
        inv.szAcmWrapperServer = program;
        inv.pszAcmWrapperFile = FileNamePart(program);
    }
    // An ASSERT in a helper returns from the helper only. The calling test goes on, with the
    // failure recorded.
    void Sz(RegRoot root, const std::string& key, std::string_view name, std::string_view text) {
        ASSERT_TRUE(reg.SetValue(root, key, name, RegValue::Sz(text)).ok());
    }
    void Server(const std::string& clsid, const std::string& file) {
        // The empty name is the key's default value, which holds the server's file.
        Sz(HKCR, "CLSID\\" + clsid + "\\InprocServer32", "", file);
    }
    // A filter instance of a category.
    void Instance(const Guid& category, const std::string& key, const std::string& name, const std::string& clsid,
                  std::optional<std::vector<uint8_t>> filterData, const std::string& fcc = "") {
        const std::string k = InstancesKey(category) + "\\" + key;
        Sz(HKCR, k, kFriendlyName, name);
        Sz(HKCR, k, kClsidValue, clsid);
        if (!fcc.empty()) Sz(HKCR, k, kFccHandlerValue, fcc);
        // No value and an empty value are different cases: nullopt writes no FilterData at all,
        // while an empty vector writes one of zero bytes.
        if (filterData) {
            ASSERT_TRUE(reg.SetValue(HKCR, k, kFilterDataValue, RegValue::Binary(*filterData)).ok());
        }
    }
    // Registers a driver in two places: its tags in the driver cache and its file in Drivers32.
    // The tags are stored as pairs of little-endian 32-bit numbers, the tag and 18, so 0x55
    // becomes 55 00 00 00 12 00 00 00. The count is in a value of its own and must agree with the
    // pairs.
    void AcmDriver(const std::string& alias, const std::string& file, std::vector<uint32_t> tags) {
        const std::string cache = std::string(kDriverCacheKey) + "\\" + alias;
        std::vector<uint8_t> bytes;
        for (uint32_t t : tags) {
            for (uint32_t v : {t, 18u})
                for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        ASSERT_TRUE(reg.SetValue(HKLM, cache, "cFormatTags", RegValue::Dword(static_cast<uint32_t>(tags.size()))).ok());
        ASSERT_TRUE(reg.SetValue(HKLM, cache, "aFormatTagCache", RegValue::Binary(bytes)).ok());
        Sz(HKLM, std::string(kDrivers32Key), alias, file);
    }
    // Searches the friendly names from record 1 and gives the first match, or null. CountNamed is
    // the one to use where duplicates matter.
    const CodecRecord* Named(std::string_view name) {
        for (int i = 1; i < inv.Count(); ++i)
            if (inv.records[static_cast<size_t>(i)].szFriendlyName == name) return &inv.records[static_cast<size_t>(i)];
        return nullptr;
    }
    int CountNamed(std::string_view name) {
        int n = 0;
        for (int i = 1; i < inv.Count(); ++i) n += inv.records[static_cast<size_t>(i)].szFriendlyName == name;
        return n;
    }

    test::TempDir dir;
    test::RecordingMessages messages;
    // Members are initialised in the order of their declaration, and this one uses dir and
    // messages, so it must stay below them.
    Registry reg{dir.path() / "zimra", messages};
    CCodecInventory inv;
    std::string plugin, program;
};

TEST_F(Enumeration, DirectShowRecordsCarryTheirRegistrationsProblems) {
    const std::string missing = (dir.path() / "libgone.so").string();
    // The four classes stand for four states: 1 has a server file that exists, 3 names a file that
    // does not, 4 has the key without a file, and 2 is not registered at all.
    Server("{00000000-0000-0000-0000-000000000001}", plugin);
    Server("{00000000-0000-0000-0000-000000000003}", missing);
    ASSERT_TRUE(reg.CreateKey(HKCR, "CLSID\\{00000000-0000-0000-0000-000000000004}\\InprocServer32").ok());
    // The same for VFW codecs: xvid has an existing driver, dx50 a missing one, and mp42 gets no
    // entry. The handler code of an instance is joined to "vidc." to find its driver here.
    Sz(HKLM, std::string(kDrivers32Key), "vidc.xvid", plugin);
    Sz(HKLM, std::string(kDrivers32Key), "vidc.dx50", missing);
    Sz(HKLM, std::string(kVfwBookKey), "xvid", "avdec_mpeg4");
    const Guid dsf = kCategoryDirectShowFilters;
    const Guid vfw = kCategoryVideoCompressors;
    Instance(dsf, "a", "Good decoder", "{00000000-0000-0000-0000-000000000001}", Blob(0x800000));
    Instance(dsf, "b", "Unregistered decoder", "{00000000-0000-0000-0000-000000000002}", Blob(0x700000));
    Instance(dsf, "c", "Decoder whose file is gone", "{00000000-0000-0000-0000-000000000003}", Blob(0x700000));
    Instance(dsf, "d", "Decoder without a server", "{00000000-0000-0000-0000-000000000004}", Blob(0x700000));
    Instance(vfw, "xvid", "VFW codec", "{D76E2820-1563-11cf-AC98-00AA004C0FA9}", Blob(0x600000), "xvid");
    Instance(vfw, "dx50", "VFW codec gone", "{D76E2820-1563-11cf-AC98-00AA004C0FA9}", Blob(0x600000), "dx50");
    Instance(vfw, "mp42", "VFW codec unknown", "{D76E2820-1563-11cf-AC98-00AA004C0FA9}", Blob(0x600000), "mp42");
    // The class, not the category, sets this record's kind: it is listed among the DirectShow
    // filters but becomes the VFW wrapper.
    Instance(dsf, "e", "AVI Decompressor", "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}", Blob(0x5FFFFF));
    // A filter of this class is left out of the filters pass; below, no record by its name is
    // expected.
    Instance(dsf, "f", "Kernel streaming proxy", "{17CCA71B-ECD7-11D0-B908-00A0C9223196}", Blob(0x600000));
    LoadContext ctx(reg, inv);
    EnumerateDirectShowFilters(ctx, kPassFilters);
    // An empty codec data file gives no type any name, so no format here depends on one.
    inv.FinishRecords(CCodecDataFile{});

    struct Case {
        const char* name;
        int kind;
        const char* problem;
        std::string driverText;
    };
    const Case cases[] = {
        {"Good decoder", kKindDirectShow, "", "libgstplugin.so"},
        {"Unregistered decoder", kKindDirectShow, "** Codec not registered", ""},
        {"Decoder without a server", kKindDirectShow, "** Codec not registered", ""},
        {"Decoder whose file is gone", kKindDirectShow, "** File Missing: ", "libgone.so"},
        {"VFW codec", kKindVfw, "", "zimra-cli-codecs --> libgstplugin.so"},
        {"VFW codec gone", kKindVfw, "** File Missing: ", "zimra-cli-codecs"},
        {"VFW codec unknown", kKindVfw, "** Unknown VFW Driver file missing", "zimra-cli-codecs"},
        {"AVI Decompressor", kKindVfwWrapper, "", "zimra-cli-codecs"},
    };
    for (const Case& c : cases) {
        const CodecRecord* r = Named(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->nKind, c.kind) << c.name;
        EXPECT_EQ(r->nProblem, *c.problem ? 2 : 0) << c.name;
        // An empty prefix fits any text, so for the records without a problem it is the nProblem
        // check above that counts.
        EXPECT_TRUE(r->szProblem.starts_with(c.problem)) << c.name << ": " << r->szProblem;
        EXPECT_EQ(r->szDriverText, c.driverText) << c.name;
    }
    // The table compares just the start of these texts, because the full path depends on the
    // temporary folder; here it is checked whole.
    EXPECT_EQ(Named("Decoder whose file is gone")->szProblem, "** File Missing: " + missing);
    EXPECT_EQ(Named("VFW codec gone")->szProblem, "** File Missing: " + missing);
    const CodecRecord* good = Named("Good decoder");
    // Taken from the Plugins key whose File is the record's path, not from the plugin file, which
    // holds plain text.
    EXPECT_EQ(good->version.FileDescription, "A plugin of decoders");
    EXPECT_EQ(good->version.FileVersion, "1.22.0");
    EXPECT_EQ(good->szMerit, "0x00800000");
    EXPECT_EQ(good->nPins, 2);
    const CodecRecord* codec = Named("VFW codec");
    EXPECT_EQ(codec->szFormat, "XVID");
    EXPECT_EQ(codec->szVfwName, "avdec_mpeg4");
    // The path is that of the codec's own driver, while the driver text names the program first
    // and the driver after the arrow.
    EXPECT_EQ(codec->szPath, plugin);
    // The instance was registered under another class; the record shows the AVI Decompressor's
    // instead.
    EXPECT_EQ(codec->szClsid, "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}");
    EXPECT_EQ(codec->szId, "vidc.xvid");
    EXPECT_EQ(Named("AVI Decompressor")->version.CompanyName, "[VFW wrapper]");
    EXPECT_EQ(Named("Kernel streaming proxy"), nullptr);
    // Merit first: the 0x800000 decoder leads.
    EXPECT_EQ(inv.records[1].szFriendlyName, "Good decoder");
}

TEST_F(Enumeration, AFilterInTwoCategoriesIsOneRecordAndARendererOfPassThreeIsNotListedAgain) {
    Server("{00000000-0000-0000-0000-000000000001}", plugin);
    // These two agree in class and name and become one record. The third has the same class under
    // another name and stays a record of its own, so the class alone does not make a duplicate.
    Instance(kCategoryDirectShowFilters, "1", "Twice", "{00000000-0000-0000-0000-000000000001}", Blob(0x600000));
    Instance(kCategoryVideoCompressors, "1", "Twice", "{00000000-0000-0000-0000-000000000001}", Blob(0x600000));
    Instance(kCategoryVideoCompressors, "2", "Twice, other name", "{00000000-0000-0000-0000-000000000001}",
             Blob(0x600000));
    // A renderer with an output pin too: found by both passes.
    RegFilter2 both;
    // One pin is flagged as a renderer and the other as an output, which makes the filter a
    // candidate for both passes.
    both.merit = 0x600000;
    both.pins2 = {{kPinFlagRenderer, 0, {{kMajorVideo, kGuidNull}}, {}, {}},
                  {kPinFlagOutput, 0, {{kMajorVideo, kGuidNull}}, {}, {}}};
    Instance(kCategoryDirectShowFilters, "3", "Renders and passes on", "{00000000-0000-0000-0000-000000000001}",
             CreateFilterData(both).bytes);
    Instance(kCategoryDirectShowFilters, "4", "A sink", "{00000000-0000-0000-0000-000000000001}", Blob(0x600000, true));
    Instance(kCategoryDirectShowFilters, "5", "Proxy sink", "{17CCA71B-ECD7-11D0-B908-00A0C9223196}",
             Blob(0x600000, true));
    // Both passes share one context and one inventory, and the filters pass goes first. The
    // renderer pass can then see what is already listed, and the filter found by both keeps the
    // DirectShow kind.
    LoadContext ctx(reg, inv);
    EnumerateDirectShowFilters(ctx, kPassFilters);
    EnumerateDirectShowFilters(ctx, kPassRenderers);
    EXPECT_EQ(CountNamed("Twice"), 1);
    EXPECT_EQ(CountNamed("Twice, other name"), 1);
    EXPECT_EQ(CountNamed("Renders and passes on"), 1);
    EXPECT_EQ(Named("Renders and passes on")->nKind, kKindDirectShow);
    EXPECT_EQ(Named("A sink")->nKind, kKindRenderer);
    // The kernel-streaming proxy is dropped from pass 3 only.
    ASSERT_NE(Named("Proxy sink"), nullptr);
    EXPECT_EQ(Named("Proxy sink")->nKind, kKindRenderer);
}

TEST_F(Enumeration, BadFilterDataGivesTheRecordAProblemAndNothingElseBreaks) {
    Server("{00000000-0000-0000-0000-000000000001}", plugin);
    std::vector<uint8_t> valid = Blob(0x600000);
    struct Case {
        const char* name;
        std::vector<uint8_t> blob;
        const char* problem;
    };
    // Read as a little-endian number, four bytes of A5 give 0xA5A5A5A5, which is the version
    // 2779096485 in the expected text.
    std::vector<uint8_t> garbage(valid.size(), 0xA5);
    std::vector<uint8_t> oversized = valid;
    // The bytes begin like valid data and are only padded with zeros, so it is the length of 9000
    // against the limit of 8192 that causes the refusal.
    oversized.resize(9000, 0);
    const Case cases[] = {
        {"Truncated", std::vector<uint8_t>(valid.begin(), valid.begin() + 30),
         "** Invalid FilterData: truncated (30 bytes)"},
        {"Empty", {}, "** Invalid FilterData: truncated (0 bytes)"},
        {"Oversized", oversized, "** Invalid FilterData: larger than 8192 bytes (9000)"},
        {"Garbage", garbage, "** Invalid FilterData: unknown version 2779096485"},
    };
    int n = 0;
    // The instances get the keys "0" to "3", and each case's name is the friendly name by which it
    // is found again.
    for (const Case& c : cases)
        Instance(kCategoryDirectShowFilters, std::to_string(n++), c.name, "{00000000-0000-0000-0000-000000000001}",
                 c.blob);
    Instance(kCategoryDirectShowFilters, "ok", "Fine", "{00000000-0000-0000-0000-000000000001}", valid);
    // Both passes run, because data that cannot be read does not tell whether a filter is a
    // renderer. The count of 1 below shows that the second pass does not list it again.
    LoadContext ctx(reg, inv);
    EnumerateDirectShowFilters(ctx, kPassFilters);
    EnumerateDirectShowFilters(ctx, kPassRenderers);
    inv.FinishRecords(CCodecDataFile{});
    for (const Case& c : cases) {
        const CodecRecord* r = Named(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->nProblem, 2) << c.name;
        EXPECT_EQ(r->szProblem, c.problem) << c.name;
        // Nothing of unreadable data is kept: no pins and a merit of 0, even where the first bytes
        // were valid.
        EXPECT_EQ(r->nPins, 0) << c.name;
        EXPECT_EQ(r->dwMerit, 0u) << c.name;
        EXPECT_EQ(ListClass(*r).name, "Problem");
        EXPECT_EQ(CountNamed(c.name), 1) << c.name;
    }
    // The bad entries come with a good one in the same category, which must still get its record
    // and both pins.
    ASSERT_NE(Named("Fine"), nullptr);
    EXPECT_EQ(Named("Fine")->nProblem, 0);
    EXPECT_EQ(Named("Fine")->nPins, 2);
}

TEST_F(Enumeration, AcmRecordsComeOnePerTagAndTheDriverCacheCompletesThem) {
    const std::string missing = (dir.path() / "foo.so").string();
    // Three tags, of which 0x01 is PCM and gets no record.
    AcmDriver("msacm.avdec_mp3", plugin, {0x55, 0x01, 0x50});
    AcmDriver("msacm.mpg123", plugin, {0x55});
    AcmDriver("msacm.foo", missing, {0x11});
    AcmDriver("msacm.off", plugin, {0x2000});
    // The leading 0 marks the driver as disabled; the number in the value's name, 1, becomes its
    // priority.
    Sz(HKCU, std::string(kAcmPriorityKey), "Priority1", "0, msacm.off");
    // The driver's long name is reached in three steps: from the alias to a factory name, from
    // there to a class, and from the class to its text.
    Sz(HKLM, std::string(kAcmBookKey), "msacm.avdec_mp3", "avdec_mp3");
    Sz(HKLM, std::string(kFactoriesKey) + "\\avdec_mp3", "CLSID", "{00000000-0000-0000-0000-0000000000F3}");
    Sz(HKCR, "CLSID\\{00000000-0000-0000-0000-0000000000F3}", "", "libav MP3 decoder");
    for (const char* tag : {"0055", "0050"}) {
        const std::string instance = InstancesKey(kCategoryAudioCompressors) + "\\msacm.avdec_mp3:" + tag;
        Sz(HKCR, instance, kFriendlyName, std::string("tag ") + tag);
        // The key name carries the tag as hexadecimal text, so it is converted with base 16:
        // "0055" is stored as 0x55.
        ASSERT_TRUE(reg.SetValue(HKCR, instance, kAcmIdValue, RegValue::Dword(std::stoul(tag, nullptr, 16))).ok());
        ASSERT_TRUE(reg.SetValue(HKCR, instance, kFilterDataValue,
                                 RegValue::Binary(CreateFilterData({2, 0x00612345, {}, {}}).bytes))
                        .ok());
    }
    LoadContext ctx(reg, inv);
    EnumerateAcmDrivers(ctx);
    // One record per tag that is not PCM, from the enabled drivers with files.
    ASSERT_EQ(inv.Count(), 4);
    EXPECT_EQ(inv.records[1].acmFormatTag.dwFormatTag, 0x55u);
    EXPECT_EQ(inv.records[1].acmFormatTag.szFormatTag, "tag 0055");
    EXPECT_EQ(inv.records[1].acmDriver.szLongName, "libav MP3 decoder");
    EXPECT_EQ(inv.records[2].acmFormatTag.dwFormatTag, 0x50u);
    EXPECT_EQ(inv.records[3].acmFormatTag.dwFormatTag, 0x55u);
    // Enumeration alone leaves the path empty; it is the cache walk below that fills it in.
    EXPECT_TRUE(inv.records[1].szPath.empty());

    // The walk has to follow the enumeration, whose records it completes, and FinishRecords comes
    // last, as it numbers the records and makes their pins.
    ASSERT_TRUE(WalkAcmDriverCache(ctx));
    inv.FinishRecords(CCodecDataFile{});
    // Finds a record by its alias, which needs the cache walk to have run. A tag of 0 accepts any
    // tag.
    auto byAlias = [&](std::string_view alias, uint32_t tag) -> const CodecRecord* {
        for (int i = 1; i < inv.Count(); ++i) {
            const CodecRecord& r = inv.records[static_cast<size_t>(i)];
            if (r.szAcmAlias == alias && (tag == 0 || r.acmFormatTag.dwFormatTag == tag)) return &r;
        }
        return nullptr;
    };
    const CodecRecord* mp3 = byAlias("msacm.avdec_mp3", 0x55);
    ASSERT_NE(mp3, nullptr);
    EXPECT_EQ(mp3->nIndex, 1);
    EXPECT_EQ(mp3->szPath, plugin);
    EXPECT_EQ(mp3->szName, "A plugin of decoders");
    EXPECT_EQ(mp3->szDriverText, "zimra-cli-codecs --> libgstplugin.so");
    EXPECT_EQ(mp3->dwMerit, 0x00612345u);  // from the DirectShow entry of the tag
    EXPECT_EQ(mp3->szId, "msacm.avdec_mp3");
    EXPECT_EQ(mp3->nPins, 2);
    // The second driver of the same tag completes the second record of it.
    EXPECT_EQ(byAlias("msacm.mpg123", 0x55)->nIndex, 3);
    // A driver whose file is gone, listed in Drivers32, is an orphan.
    const CodecRecord* orphan = byAlias("msacm.foo", 0);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->nProblem, 2);
    EXPECT_EQ(orphan->szProblem, "** Missing file: " + missing);
    EXPECT_EQ(orphan->acmDriver.szLongName, "[Orphaned Driver32 Entry]");
    // A driver the user disabled is not enumerated, but the cache walk still adds it, marked.
    const CodecRecord* off = byAlias("msacm.off", 0x2000);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->bAcmDisabled, 1);
    EXPECT_EQ(off->nAcmPriority, 1);
    // The warning is put together when the text is asked for; the stored field stays empty, as the
    // next check shows.
    EXPECT_EQ(DriverText(*off), "Warning: Codec is disabled");
    EXPECT_TRUE(off->szDriverText.empty());
}

TEST_F(Enumeration, AnAcmRecordsMeritIsItsOwnDriversEntrysForTheTag) {
    AcmDriver("msacm.avdec_mp3", plugin, {0x55});
    AcmDriver("msacm.mpg123audiodec", plugin, {0x55});
    // Two drivers share one tag but have different merits. A search by tag alone would give both
    // records the same one; the alias in the key name tells them apart.
    const std::pair<const char*, uint32_t> entries[] = {{"msacm.avdec_mp3:0055", 0x400000},
                                                        {"msacm.mpg123audiodec:0055", 0x600000}};
    for (const auto& [name, merit] : entries) {
        const std::string instance = InstancesKey(kCategoryAudioCompressors) + "\\" + name;
        ASSERT_TRUE(reg.SetValue(HKCR, instance, kAcmIdValue, RegValue::Dword(0x55)).ok());
        ASSERT_TRUE(
            reg.SetValue(HKCR, instance, kFilterDataValue, RegValue::Binary(CreateFilterData({2, merit, {}, {}}).bytes))
                .ok());
    }
    LoadContext ctx(reg, inv);
    // The walk runs here without the enumeration before it, so it adds the records itself instead
    // of completing existing ones.
    ASSERT_TRUE(WalkAcmDriverCache(ctx));
    // Comparing whole maps also catches a missing driver or one too many, not just a wrong merit.
    std::map<std::string, uint32_t> merits;
    for (int i = 1; i < inv.Count(); ++i)
        merits[inv.records[static_cast<size_t>(i)].szAcmAlias] = inv.records[static_cast<size_t>(i)].dwMerit;
    EXPECT_EQ(merits,
              (std::map<std::string, uint32_t>{{"msacm.avdec_mp3", 0x400000}, {"msacm.mpg123audiodec", 0x600000}}));
}

TEST_F(Enumeration, TheInstanceSearchFindsByClassTextInAnyCaseAndRewritesEveryMatch) {
    const std::string clsid = "{00000000-0000-0000-0000-0000000000AB}";
    // One instance has the class as its key name and the next has "xvid", so the search must
    // compare the CLSID value and not the name of the key.
    Instance(kCategoryDirectShowFilters, clsid, "Decoder", clsid, Blob(0x600000));
    Instance(kCategoryVideoCompressors, "xvid", "Decoder as VFW", clsid, Blob(0x500000), "xvid");
    Instance(kCategoryDirectShowFilters, "other", "Other", "{00000000-0000-0000-0000-0000000000AC}", Blob(0x400000));
    LoadContext ctx(reg, inv);
    RegFilter2 parsed;
    size_t size = 0;
    // Two parent keys match; the last match is what is given.
    EXPECT_EQ(FindFilterData(ctx, "CLSID", "{00000000-0000-0000-0000-0000000000ab}", nullptr, &parsed, &size, false, 0),
              2);
    // 0x500000 belongs to the video compressor entry, which shows that it was the last of the two
    // matches.
    EXPECT_EQ(parsed.merit, 0x500000u);
    // The size reported is that of the stored bytes of that same match.
    EXPECT_EQ(size, Blob(0x500000).size());
    EXPECT_EQ(FindFilterData(ctx, "CLSID", "{00000000-0000-0000-0000-0000000000AD}", nullptr, &parsed, &size, false, 0),
              0);

    parsed.merit = 0x00300000;
    // With the rewrite flag set, the changed merit goes to both matches, not just to the last one.
    // The size is not wanted here, and null is accepted for it.
    EXPECT_EQ(FindFilterData(ctx, "CLSID", clsid, nullptr, &parsed, nullptr, true, 0), 2);
    EXPECT_TRUE(parsed.pins2.empty());  // released after the rewrite
    for (const std::string& key : {InstancesKey(kCategoryDirectShowFilters) + "\\" + clsid,
                                   InstancesKey(kCategoryVideoCompressors) + "\\xvid"}) {
        FilterDataParse now = ParseFilterData(reg.QueryValue(HKCR, key, kFilterDataValue).value.data);
        ASSERT_TRUE(now.ok) << key;
        EXPECT_EQ(now.filter.merit, 0x00300000u) << key;
        // The rewritten data must still hold both pins; a rewrite that kept the merit alone would
        // lose the filter's media types.
        EXPECT_EQ(now.filter.pins2.size(), 2u) << key;
    }
    // The entry of another class lies in the same category and must keep its merit.
    FilterDataParse other = ParseFilterData(
        reg.QueryValue(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\other", kFilterDataValue).value.data);
    EXPECT_EQ(other.filter.merit, 0x400000u);
}

TEST_F(Enumeration, DmosComeFromTheirCategoriesAndAreMissingWithoutTheirServer) {
    LoadContext ctx(reg, inv);
    EnumerateDmos(ctx);
    // Without any DMO the inventory has just record 0, and an absent category key is no reason for
    // a message.
    EXPECT_EQ(inv.Count(), 1);  // none registered: nothing, and no message
    EXPECT_TRUE(messages.shown.empty());

    const std::string clsid = "{00000000-0000-0000-0000-0000000000D0}";
    // A DMO is spread over three places: the category holds a subkey named after its class, the
    // DMO key holds its name, and the CLSID key holds its server and merit.
    ASSERT_TRUE(
        reg.CreateKey(HKCR, std::string(kDmoCategoriesKey) + "\\" + GuidText(kDmoCategoryAudioDecoder) + "\\" + clsid)
            .ok());
    Sz(HKCR, std::string(kDmoKey) + "\\" + clsid, "", "A DMO decoder");
    const std::string gone = (dir.path() / "dmo.dll").string();
    Server(clsid, gone);
    ASSERT_TRUE(reg.SetValue(HKCR, "CLSID\\" + clsid, "Merit", RegValue::Dword(0x00600000)).ok());
    // A fresh inventory and context, so that the count of 2 is record 0 and the one DMO.
    CCodecInventory second;
    LoadContext again(reg, second);
    EnumerateDmos(again);
    ASSERT_EQ(second.Count(), 2);
    const CodecRecord& r = second.records[1];
    EXPECT_EQ(r.nKind, kKindDmo);
    EXPECT_EQ(r.szName, "A DMO decoder");
    EXPECT_EQ(r.szMerit, "0x00600000");
    // A server file that is gone does not drop the DMO: the record keeps its name and merit and
    // carries the problem with the missing path.
    EXPECT_EQ(r.nProblem, 2);
    EXPECT_EQ(r.szProblem, "** File Missing: " + gone);
}

}  // namespace
}  // namespace zimra
