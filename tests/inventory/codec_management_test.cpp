// Codec management over a registry written by hand: what a merit change, a
// type removal and a server call write, and what they leave alone.
#include "inventory/codec_management.h"

#include <deque>
#include <gtest/gtest.h>

#include "inventory/directshow_enumeration.h"
#include "inventory/record_instances.h"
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

const Guid kMp3 = FourccSubtype(0x0055);
const Guid kXvid = FourccSubtype(FourccCode("XVID"));
constexpr const char* kFilterClsid = "{F0000000-0000-0000-0000-000000000001}";

// The direction rests on one flag bit, so an input pin is simply one with flags 0. Stored filter
// data is compared through these flags in the dummy filter's test.
RegFilterPins2 Pin(bool output, std::vector<RegPinType> types) {
    return {output ? kPinFlagOutput : 0u, 0, std::move(types), {}, {}};
}
// Only the merit and the pins are set and the rest keeps its defaults, so two filters built here
// differ in nothing but these two.
RegFilter2 Filter(uint32_t merit, std::vector<RegFilterPins2> pins) {
    RegFilter2 f;
    f.merit = merit;
    f.pins2 = std::move(pins);
    return f;
}
RegPinType Type(const Guid& major, const Guid& minor) { return {major, minor}; }
// The major type is fixed to video, so an audio type or an "any" subtype has to go through Type
// instead.
RegPinType Fcc(const char* code) { return {kMajorVideo, FourccSubtype(FourccCode(code))}; }

// Answers the merit question as a test tells.
class ScriptedPrompts : public ManagementPrompts {
public:
    // The current merit is noted before the answer is given. An empty shownMerit therefore proves
    // that SetMerit stopped before it asked, which the Cancel and refusal tests rely on.
    std::optional<uint32_t> AskMerit(uint32_t current) override {
        shownMerit = current;
        return merit;
    }
    std::optional<uint32_t> merit;
    std::optional<uint32_t> shownMerit;
};

// The OK / Cancel questions asked, as "caption: text", and the other messages.
std::vector<std::string> Questions(const test::RecordingMessages& m) {
    // The order of asking is kept, so a test can compare the whole list and catch a question too
    // many as well as a wrong one.
    std::vector<std::string> out;
    for (const auto& s : m.shown)
        if (s.question) out.push_back(s.caption + ": " + s.text);
    return out;
}
std::vector<test::RecordingMessages::Message> Boxes(const test::RecordingMessages& m) {
    std::vector<test::RecordingMessages::Message> out;
    for (const auto& s : m.shown)
        if (!s.question) out.push_back(s);
    return out;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own temporary
// folder, an empty message list and a rank count of 0. The helpers write registry entries,
// SetMerit and its siblings change them through Context, and Stored reads the result back from the
// same registry.
class Management : public ::testing::Test {
protected:
    void SetUp() override {
        // The program is a real file in the temporary folder, because its path is what the dummy
        // filter's InprocServer32 key must name later.
        program = dir.Write("zimra-cli-codecs", "the program");
        options.lockFolder = dir.path() / "zimra";
        options.programFile = program;
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The test is marked as
    // failed but runs on with the value missing, so later failures may only follow from this one.
    void Set(RegRoot root, const std::string& key, std::string_view name, RegValue v) {
        ASSERT_TRUE(reg.SetValue(root, key, name, std::move(v)).ok());
    }
    // Writes the plain values first and the packed filter data last, and hands back the key so
    // that the test can pass it to Stored. The root is a parameter because the device enumerator's
    // cache lies under the current user, not under the classes root.
    std::string Instance(RegRoot root, const std::string& parent, const std::string& name,
                         const std::vector<std::pair<std::string, RegValue>>& values, const RegFilter2& filter) {
        const std::string key = parent + "\\" + name;
        for (const auto& [n, v] : values) Set(root, key, n, v);
        Set(root, key, kFilterDataValue, RegValue::Binary(CreateFilterData(filter).bytes));
        return key;
    }
    std::string DirectShow(const Guid& category, const std::string& name, const std::string& friendly,
                           const std::string& clsid, const RegFilter2& filter) {
        return Instance(
            HKCR, InstancesKey(category), name,
            {{std::string(kFriendlyName), RegValue::Sz(friendly)}, {std::string(kClsidValue), RegValue::Sz(clsid)}},
            filter);
    }
    // All entries made here share one class and one friendly name. Only the alias and the format
    // tag tell them apart, both in the instance name and, for the tag, in a value of its own.
    std::string AcmEntry(const std::string& alias, uint32_t tag, uint32_t merit) {
        return Instance(HKCR, InstancesKey(kCategoryAudioCompressors), AcmInstanceName(alias, tag),
                        {{std::string(kFriendlyName), RegValue::Sz("MPEG Layer-3")},
                         {std::string(kClsidValue), RegValue::Sz("{6a08cf80-0e18-11cf-a24d-0020afd79767}")},
                         {std::string(kAcmIdValue), RegValue::Dword(tag)}},
                        Filter(merit, {}));
    }
    // The checks are EXPECT because ASSERT needs a function that returns void. After a failed
    // query the parser still runs on whatever data came back, so read the first failure of a key,
    // not the last.
    RegFilter2 Stored(RegRoot root, const std::string& key) {
        RegQueryResult q = reg.QueryValue(root, key, kFilterDataValue);
        EXPECT_TRUE(q.ok()) << key;
        FilterDataParse p = ParseFilterData(q.value.data);
        EXPECT_TRUE(p.ok) << key;
        return p.filter;
    }
    // The pins come from the filter through CopyFilterData, which keeps at most 16 types of a pin.
    // A record is thus a shortened view of what is registered, and the type removal tests build on
    // that difference.
    CodecRecord DirectShowRecord(const std::string& friendly, const std::string& clsid, const RegFilter2& filter) {
        CodecRecord r;
        r.nKind = kKindDirectShow;
        r.szFriendlyName = r.szName = friendly;
        r.szClsid = clsid;
        CopyFilterData(filter, r);
        return r;
    }
    // The rank step is replaced by a counter, so a test can tell whether it was asked for. The
    // lambda holds the fixture's address, so the context must not outlive the test. Prompts and
    // messages are the fixture's own objects: answers set after this call still count.
    ManagementContext Context() {
        ManagementSteps steps;
        steps.applyRanks = [this](Registry&) { ++rankSteps; };
        return {reg, messages, prompts, options, steps};
    }

    // Members are built in the order they are declared. The folder and the messages must stay
    // above the registry, whose initialiser uses both.
    test::TempDir dir;
    test::RecordingMessages messages;
    Registry reg{dir.path() / "zimra", messages};
    ScriptedPrompts prompts;
    ServerCallOptions options;
    std::string program;
    int rankSteps = 0;
};

TEST(MeritTexts, TheDialogsReaderAndWhatOkAccepts) {
    // Two parsers read the same text. The reader yields a number for anything, with 0xFFFFFFFF for
    // a character it cannot take, while the merit parser yields no value, so that a typing mistake
    // cannot become a merit.
    struct Case {
        const char* text;
        uint32_t read;                  // ParseHexText
        std::optional<uint32_t> merit;  // what OK takes
    };
    // "123456789" shows the wrap: 0x123456789 needs 33 bits, and its low 32 bits are 0x23456789.
    // The merit parser refuses that text instead of taking the wrapped number. "0XFF" goes the
    // other way, refused by the reader but accepted as the merit 0xff.
    const Case cases[] = {
        {"0x600000", 0x600000, 0x600000},
        {"0x2000000", 0x2000000, 0x2000000},
        {"ff800001", 0xff800001, 0xff800001},
        {"0XFF", 0xFFFFFFFF, 0xff},  // the reader skips only "?x"
        {"", 0, std::nullopt},       // emptied: no merit 0 written
        {"0x", 0, std::nullopt},
        {"60x0000", 0xFFFFFFFF, std::nullopt},    // a stray x: not the highest merit
        {"123456789", 0x23456789, std::nullopt},  // more than eight digits wrap in the reader
        {"0x1 ", 0xFFFFFFFF, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseHexText(c.text), c.read) << c.text;
        EXPECT_EQ(ParseMeritText(c.text), c.merit) << c.text;
    }
}

TEST(CodecMenu, ServerCommandsForFiltersAndDmosAndChangesInExpertModeOnly) {
    struct Case {
        int kind;
        bool expert;
        CodecMenuState state;
    };
    // The DirectShow kind stands here in both modes, because expert mode turns one permitted
    // command into three. VFW and renderer records keep a single command even in expert mode, and
    // an ACM record outside it has none.
    const Case cases[] = {
        {kKindDirectShow, false, {true, false, false}}, {kKindDirectShow, true, {true, true, true}},
        {kKindDmo, true, {true, true, true}},           {kKindVfw, true, {false, false, true}},
        {kKindAcm, false, {false, false, false}},       {kKindRenderer, true, {false, false, true}},
    };
    for (const Case& c : cases) {
        // Nothing but the kind is set, so the menu state has to follow from the kind and the mode
        // alone, without a class or a path.
        CodecRecord r;
        r.nKind = c.kind;
        CodecMenuState s = EnableCodecMenu(r, c.expert);
        EXPECT_EQ(s.reregister, c.state.reregister) << c.kind;
        EXPECT_EQ(s.unregister, c.state.unregister) << c.kind;
        EXPECT_EQ(s.setMerit, c.state.setMerit) << c.kind;
    }
}

TEST_F(Management, AnAcmRecordsMeritChangesItsOwnDriversEntryOnly) {
    const std::string own = AcmEntry("msacm.avdec_mp3", 0x55, 0x400000);
    // Three entries come close to the right one, each in its own way: this has the same tag under
    // another alias, the next an alias that merely begins with the wanted one, and the last the
    // right alias with tag 0x50. A match on the tag, on a prefix or on the alias alone would
    // change one of them too.
    const std::string other = AcmEntry("msacm.mpg123audiodec", 0x55, 0x400000);
    const std::string similar = AcmEntry("msacm.avdec_mp3float", 0x55, 0x400000);
    const std::string ownOtherTag = AcmEntry("msacm.avdec_mp3", 0x50, 0x400000);
    // The wrapper's own filter, whose class the ACM entries name.
    const std::string wrapper = DirectShow(kCategoryDirectShowFilters, "{6A08CF80-0E18-11CF-A24D-0020AFD79767}",
                                           "ACM Wrapper", "{6A08CF80-0E18-11CF-A24D-0020AFD79767}",
                                           Filter(0x5fffff, {Pin(false, {Type(kMajorAudio, kGuidNull)})}));
    // The record carries no class. Its alias and format tag are all that can lead to the entry.
    CodecRecord r;
    r.nKind = kKindAcm;
    r.szAcmAlias = "msacm.avdec_mp3";
    r.acmFormatTag.dwFormatTag = 0x55;
    prompts.merit = 0x600000;
    // Without this answer the caution would not be scripted. ACM and VFW records ask it before the
    // merit prompt.
    messages.answers = {true};
    ManagementContext ctx = Context();
    ASSERT_EQ(SetMerit(ctx, r), ManagementOutcome::Done);
    EXPECT_EQ(Questions(messages).size(), 1u);  // the caution of VFW and ACM codecs
    EXPECT_EQ(Stored(HKCR, own).merit, 0x600000u);
    for (const std::string& key : {other, similar, ownOtherTag}) EXPECT_EQ(Stored(HKCR, key).merit, 0x400000u) << key;
    EXPECT_EQ(Stored(HKCR, wrapper).merit, 0x5fffffu);
    // A merit change rewrites packed data that also holds the pins, so the untouched wrapper is
    // checked for its pin as well as for its merit.
    EXPECT_EQ(Stored(HKCR, wrapper).pins2.size(), 1u);
    EXPECT_EQ(r.dwMerit, 0x600000u);
    EXPECT_EQ(r.szMerit, "0x00600000");
    EXPECT_EQ(rankSteps, 1);  // GStreamer's ranks follow
    const auto boxes = Boxes(messages);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Set Codec Merit");
    // The record was given no merit above, so the old value in this text must have been read from
    // the entry itself.
    EXPECT_EQ(boxes[0].text, "Successfully changed merit from 0x00400000 to 0x00600000\r\n");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
}

TEST_F(Management, AFilterInTwoCategoriesKeepsEachInstancesOwnPins) {
    // The two instances share class, name and merit but not their pins. If SetMerit wrote the
    // record's pins back into every match, the second instance would lose DX50 and DIVX and gain
    // XVID.
    const RegFilter2 first = Filter(0x600000, {Pin(false, {Fcc("XVID")}), Pin(true, {Type(kMajorVideo, kGuidNull)})});
    const RegFilter2 second = Filter(0x600000, {Pin(false, {Fcc("DX50"), Fcc("DIVX")})});
    const std::string a = DirectShow(kCategoryDirectShowFilters, "one", "Decoder", kFilterClsid, first);
    const std::string b = DirectShow(kCategoryVideoCompressors, "two", "Decoder", kFilterClsid, second);
    // The device enumerator's cache holds a copy of its own.
    const std::string cached = Instance(
        HKCU, std::string(kDeviceEnumeratorKey) + "\\" + kCategoryDirectShowFilters.RegistryText(), "Decoder",
        {{std::string(kFriendlyName), RegValue::Sz("Decoder")}, {std::string(kClsidValue), RegValue::Sz(kFilterClsid)}},
        first);
    // Another filter of the same class under another name is another record.
    const std::string otherName =
        DirectShow(kCategoryDirectShowFilters, "three", "Decoder (other)", kFilterClsid, second);
    // The record is built from the first instance only, so it knows nothing of the second one's
    // pins. They can survive only if each instance's own data is read, changed and written back.
    CodecRecord r = DirectShowRecord("Decoder", kFilterClsid, first);
    prompts.merit = 0x800000;
    ManagementContext ctx = Context();
    ASSERT_EQ(SetMerit(ctx, r), ManagementOutcome::Done);
    EXPECT_EQ(*prompts.shownMerit, 0x600000u);
    // A DirectShow filter gets no caution. Only the merit prompt stands between the command and
    // the write.
    EXPECT_TRUE(Questions(messages).empty());
    RegFilter2 want1 = first, want2 = second;
    // The merit lies outside pins2, so the pin comparisons below are against the untouched lists
    // and the merits are checked separately.
    want1.merit = want2.merit = 0x800000;
    EXPECT_EQ(Stored(HKCR, a).pins2, want1.pins2);
    EXPECT_EQ(Stored(HKCR, b).pins2, want2.pins2);
    EXPECT_EQ(Stored(HKCR, a).merit, 0x800000u);
    EXPECT_EQ(Stored(HKCR, b).merit, 0x800000u);
    EXPECT_EQ(Stored(HKCU, cached).merit, 0x800000u);
    // Same class, same category, other friendly name: the class alone must not be enough to match
    // an instance.
    EXPECT_EQ(Stored(HKCR, otherName).merit, 0x600000u);
    // The dummy filter came and went.
    EXPECT_FALSE(reg.OpenKey(HKCR, ClassKey(GuidText(kDummyFilterClsid))).ok());
    EXPECT_FALSE(reg.OpenKey(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\" + GuidText(kDummyFilterClsid)).ok());
}

TEST_F(Management, AVfwRecordsMeritChangesTheEntriesOfItsFourccNotTheWrapper) {
    // The three entries share this one filter, so neither pins nor merit can single out the right
    // one. The handler value has to do it.
    const RegFilter2 vfw = Filter(0x400000, {Pin(false, {Fcc("XVID")}), Pin(true, {Type(kMajorVideo, kGuidNull)})});
    const std::string xvid =
        Instance(HKCR, InstancesKey(kCategoryVideoCompressors), "xvid",
                 {{std::string(kClsidValue), RegValue::Sz("{D76E2820-1563-11cf-AC98-00AA004C0FA9}")},
                  {std::string(kFccHandlerValue), RegValue::Sz("xvid")}},
                 vfw);
    const std::string dx50 =
        Instance(HKCR, InstancesKey(kCategoryVideoCompressors), "dx50",
                 {{std::string(kClsidValue), RegValue::Sz("{D76E2820-1563-11cf-AC98-00AA004C0FA9}")},
                  {std::string(kFccHandlerValue), RegValue::Sz("dx50")}},
                 vfw);
    const std::string avidec = DirectShow(kCategoryDirectShowFilters, "avidec", "AVI Decompressor",
                                          "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}", vfw);
    CodecRecord r;
    r.nKind = kKindVfw;
    r.szFormat = "XVID";
    r.szClsid = "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}";  // a VFW record's class is the wrapper's
    prompts.merit = 0x300000;

    // Cancel at the caution: nothing is asked or written.
    messages.answers = {false, true};
    ManagementContext ctx = Context();
    EXPECT_EQ(SetMerit(ctx, r), ManagementOutcome::Cancelled);
    // The caution comes before the merit prompt, and Cancel there must keep the prompt from
    // showing.
    EXPECT_FALSE(prompts.shownMerit);
    EXPECT_EQ(Questions(messages),
              (std::vector<std::string>{std::string(kCautionCaption) + ": " + std::string(kCautionText)}));
    EXPECT_EQ(Stored(HKCR, xvid).merit, 0x400000u);

    ASSERT_EQ(SetMerit(ctx, r), ManagementOutcome::Done);
    EXPECT_EQ(Stored(HKCR, xvid).merit, 0x300000u);
    EXPECT_EQ(Stored(HKCR, dx50).merit, 0x400000u);
    // This filter has the very class that the record names. Its unchanged merit proves that a VFW
    // record is looked up by its FourCC and not by its class.
    EXPECT_EQ(Stored(HKCR, avidec).merit, 0x400000u);
}

TEST_F(Management, OkOnTheMeritShownWritesNothing) {
    // This merit has its top bit set, so it would turn negative as a signed 32-bit number. It must
    // come through the filter data, the prompt and the comparison unchanged to count as equal.
    const RegFilter2 f = Filter(0xff800001, {Pin(false, {Fcc("XVID")})});
    const std::string key = DirectShow(kCategoryDirectShowFilters, "one", "Decoder", kFilterClsid, f);
    CodecRecord r = DirectShowRecord("Decoder", kFilterClsid, f);
    prompts.merit = 0xff800001;
    ManagementContext ctx = Context();
    EXPECT_EQ(SetMerit(ctx, r), ManagementOutcome::Unchanged);
    EXPECT_EQ(*prompts.shownMerit, 0xff800001u);
    // An unchanged merit is neither a success nor a failure to report, so no box of either sort
    // appears.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Stored(HKCR, key).merit, 0xff800001u);
    // With nothing pending and the rank count at 0, the early return is shown to come before both
    // the write and the rank step.
    EXPECT_FALSE(reg.HasPendingChanges());
    EXPECT_EQ(rankSteps, 0);
}

TEST_F(Management, AMeritThatCannotBeWrittenIsNoSuccess) {
    // A registry without a file: what is set shows, but no write succeeds.
    Registry unwritable("", messages);
    const RegFilter2 f = Filter(0x400000, {Pin(false, {Fcc("XVID")})});
    const std::string key = InstancesKey(kCategoryDirectShowFilters) + "\\one";
    (void)unwritable.SetValue(HKCR, key, kFriendlyName, RegValue::Sz("Decoder"));
    (void)unwritable.SetValue(HKCR, key, kClsidValue, RegValue::Sz(kFilterClsid));
    (void)unwritable.SetValue(HKCR, key, kFilterDataValue, RegValue::Binary(CreateFilterData(f).bytes));
    // The writes above may leave messages of their own. The list is cleared so that the last
    // message can only come from SetMerit.
    messages.shown.clear();
    CodecRecord r = DirectShowRecord("Decoder", kFilterClsid, f);
    prompts.merit = 0x600000;
    // The steps are left empty here, and the context is built by hand because Context would hand
    // over the fixture's writable registry.
    ManagementContext ctx{unwritable, messages, prompts, options, {}};
    EXPECT_EQ(SetMerit(ctx, r), ManagementOutcome::Failed);
    ASSERT_FALSE(messages.shown.empty());
    // Only the beginning is compared, since further text may follow the first line.
    EXPECT_TRUE(messages.shown.back().text.starts_with("Failed to change merit.\r\n")) << messages.shown.back().text;
    // The record must go on showing the old merit when the write fails, or the list would claim a
    // change that was not saved.
    EXPECT_EQ(r.dwMerit, 0x400000u);
}

TEST_F(Management, AMeritWithoutARegistrationToChangeIsRefused) {
    // An instance whose FilterData does not parse, and a record of no instance.
    Set(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\bad", kFriendlyName, RegValue::Sz("Broken"));
    Set(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\bad", kClsidValue, RegValue::Sz(kFilterClsid));
    Set(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\bad", kFilterDataValue, RegValue::Binary({1, 2, 3}));
    ManagementContext ctx = Context();
    // The two names reach the same refusal by different ways: "Broken" finds an instance whose
    // three bytes do not parse, and "Nobody" finds no instance at all.
    for (const char* name : {"Broken", "Nobody"}) {
        // Cleared in each round, so that the count of one message below holds for this name alone.
        messages.shown.clear();
        CodecRecord r = DirectShowRecord(name, kFilterClsid, Filter(0, {}));
        prompts.merit = 0x600000;
        EXPECT_EQ(SetMerit(ctx, r), ManagementOutcome::Failed) << name;
        // The merit must be readable before it can be shown, so the refusal comes before the
        // prompt.
        EXPECT_FALSE(prompts.shownMerit) << name;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Failed to access codec merit value");
        EXPECT_EQ(messages.shown[0].caption, "Set Codec Merit");
    }
}

TEST_F(Management, ADmosMeritIsItsClasssMeritValue) {
    CodecRecord r;
    r.nKind = kKindDmo;
    r.szClsid = kFilterClsid;
    ManagementContext ctx = Context();
    prompts.merit = 0x600000;
    // A DMO has no filter data here. Its merit is a plain number under its class key, and SetMerit
    // does not create that value when it is absent.
    EXPECT_EQ(SetMerit(ctx, r), ManagementOutcome::Failed);  // the value must exist
    EXPECT_EQ(messages.shown.back().text, "Failed to access codec merit value");

    Set(HKCR, ClassKey(kFilterClsid), "Merit", RegValue::Dword(0x400000));
    EXPECT_EQ(SetMerit(ctx, r), ManagementOutcome::Done);
    EXPECT_EQ(reg.QueryValue(HKCR, ClassKey(kFilterClsid), "Merit").value.AsDword(), 0x600000u);
    EXPECT_EQ(messages.shown.back().text, "Successfully changed merit from 0x00400000 to 0x00600000\r\n");
    EXPECT_EQ(r.szMerit, "0x00600000");
}

TEST_F(Management, TheDummyFilterIsRegisteredWithTheProgramAsItsServer) {
    ManagementContext ctx = Context();
    // Called directly here, although SetMerit is expected to leave no trace of the same filter
    // behind. The class key and the category instance are written together and must go together.
    ASSERT_EQ(RegisterDummyFilter(ctx, true), kSOk);
    const std::string classKey = ClassKey(GuidText(kDummyFilterClsid));
    EXPECT_EQ(reg.QueryValue(HKCR, classKey, "").value.AsText(), "Riziv Izivoru");
    EXPECT_EQ(reg.QueryValue(HKCR, classKey + "\\InprocServer32", "").value.AsText(), program);
    EXPECT_EQ(reg.QueryValue(HKCR, classKey + "\\InprocServer32", "ThreadingModel").value.AsText(), "Both");
    const RegFilter2 f = Stored(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\" + GuidText(kDummyFilterClsid));
    EXPECT_EQ(f.merit, 0x200000u);
    ASSERT_EQ(f.pins2.size(), 2u);
    // Order matters in these two checks: the input pin is registered first and the output pin
    // second, each with a single pair of null types.
    EXPECT_EQ(f.pins2[0].flags & kPinFlagOutput, 0u);
    EXPECT_NE(f.pins2[1].flags & kPinFlagOutput, 0u);
    for (const RegFilterPins2& p : f.pins2) EXPECT_EQ(p.mediaTypes, (std::vector<RegPinType>{{kGuidNull, kGuidNull}}));
    // Registering again replaces it; unregistering takes all of it away.
    ASSERT_EQ(RegisterDummyFilter(ctx, true), kSOk);
    ASSERT_EQ(RegisterDummyFilter(ctx, false), kSOk);
    EXPECT_FALSE(reg.OpenKey(HKCR, classKey).ok());
    EXPECT_FALSE(reg.OpenKey(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\" + GuidText(kDummyFilterClsid)).ok());
    ASSERT_EQ(RegisterDummyFilter(ctx, false), kSOk);  // none there: no failure
}

// A decoder whose first pin registers more types than a record holds.
class TypeRemoval : public Management {
protected:
    // The base set-up must run first, as it writes the program file and fills the options.
    // GoogleTest does not call it by itself once SetUp is overridden.
    void SetUp() override {
        Management::SetUp();
        std::vector<RegPinType> many;
        for (const char* code : {"XVID", "DIVX", "DX50", "FMP4", "MP4V", "3IV2", "M4S2", "UMP4", "SMP4", "RMP4", "MP43",
                                 "MP42", "MP41", "DIV3", "DIV4", "MPG4", "H264", "AVC1"})
            many.push_back(Fcc(code));
        // Pin 0 registers 18 types, two more than a record keeps. If a removal wrote the record's
        // pins back, those two would vanish without a word, so it has to edit the registered data.
        filter = Filter(0x600000, {Pin(false, many), Pin(false, {Fcc("MJPG"), Fcc("JPEG"), Fcc("WMV1")}),
                                   Pin(true, {Type(kMajorVideo, kGuidNull), Fcc("YV12")})});
        key = DirectShow(kCategoryDirectShowFilters, "dec", "Decoder", kFilterClsid, filter);
        record = DirectShowRecord("Decoder", kFilterClsid, filter);
    }
    RegFilter2 filter;
    std::string key;
    CodecRecord record;
};

TEST_F(TypeRemoval, TheSelectedPairGoesFromItsOwnPinAndNothingElse) {
    ASSERT_EQ(record.pins[0].nTypes, 16);
    ASSERT_EQ(record.pins[1].types[1].minor, FourccSubtype(FourccCode("JPEG")));
    ManagementContext ctx = Context();
    // The arguments are pin 1 and type 1, both counted from 0, which is JPEG between MJPG and
    // WMV1.
    ASSERT_TRUE(RemoveMediaType(ctx, record, 1, 1));
    RegFilter2 want = filter;
    want.pins2[1].mediaTypes.erase(want.pins2[1].mediaTypes.begin() + 1);
    // The whole pin list is compared, so the 18 types of pin 0 and both types of the output pin
    // are covered too.
    EXPECT_EQ(Stored(HKCR, key).pins2, want.pins2);
    // The record shows what is registered now.
    EXPECT_EQ(record.pins[1].nTypes, 2);
    // WMV1 has moved from place 2 to place 1, which is why a record must be refreshed before the
    // next removal.
    EXPECT_EQ(record.pins[1].types[1].minor, FourccSubtype(FourccCode("WMV1")));
    EXPECT_EQ(record.szMerit, "0x00600000");

    // The same row of a list not refreshed names a pair that is gone: refused,
    // not its successor removed.
    CodecRecord stale = DirectShowRecord("Decoder", kFilterClsid, filter);
    // Row 1 of pin 1 is JPEG in the stale record but WMV1 in the registry. The call therefore has
    // to compare the pair itself and not trust the place alone.
    EXPECT_FALSE(RemoveMediaType(ctx, stale, 1, 1));
    EXPECT_EQ(Stored(HKCR, key).pins2, want.pins2);
}

TEST_F(TypeRemoval, ATypeOfAnOutputPinIsRemovedThereEvenAfterEarlierRemovals) {
    ManagementContext ctx = Context();
    // Copied before the first removal, so it still counts three types on pin 1.
    CodecRecord stale = record;
    ASSERT_TRUE(RemoveMediaType(ctx, record, 1, 0));  // MJPG
    // A list opened before still names YV12 of the output pin as its type 1.
    ASSERT_TRUE(RemoveMediaType(ctx, stale, 2, 1));
    // Places are counted within a pin. Counted across all pins, YV12 would have stood at 18 + 3 +
    // 1 = 22 before MJPG went and at 21 afterwards, and the old list would have missed it.
    const RegFilter2 now = Stored(HKCR, key);
    EXPECT_EQ(now.pins2[2].mediaTypes, (std::vector<RegPinType>{Type(kMajorVideo, kGuidNull)}));
    EXPECT_EQ(now.pins2[1].mediaTypes, (std::vector<RegPinType>{Fcc("JPEG"), Fcc("WMV1")}));
    EXPECT_EQ(now.pins2[0].mediaTypes.size(), 18u);
}

TEST_F(TypeRemoval, RecordsWhoseTypesAreMadeUpHaveNoneToRemove) {
    ManagementContext ctx = Context();
    for (int kind : {kKindVfw, kKindAcm, kKindDmo}) {
        // Only the kind differs from a record whose removal works, so the refusal can rest on
        // nothing else.
        CodecRecord r = record;
        r.nKind = kind;
        EXPECT_FALSE(CanRemoveMediaTypes(r));
        EXPECT_FALSE(RemoveMediaType(ctx, r, 0, 0)) << kind;
    }
    for (int kind : {kKindDirectShow, kKindVfwWrapper, kKindRenderer}) {
        CodecRecord r = record;
        r.nKind = kind;
        EXPECT_TRUE(CanRemoveMediaTypes(r)) << kind;
    }
    // Out of range: nothing.
    EXPECT_FALSE(RemoveMediaType(ctx, record, 3, 0));
    // The pins run from 0 to 2 and the types of pin 1 from 0 to 2, so this call and the one before
    // are each one past the end.
    EXPECT_FALSE(RemoveMediaType(ctx, record, 1, 3));
    EXPECT_FALSE(RemoveMediaType(ctx, record, -1, 0));
    EXPECT_EQ(Stored(HKCR, key).pins2, filter.pins2);
}

TEST_F(Management, ServerCallsDeleteTheMeritOverrideAndSayWhyTheyFailed) {
    // This file exists but is no plugin. It must be told apart from a missing file: code 3 for a
    // missing entry point against code 2 for a module that cannot be loaded.
    const std::string notAPlugin = dir.Write("libnothing.so", "no plugin");
    struct Case {
        std::string path;
        bool unregister;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"", true, 1, "Function failed: No path to driver file available."},
        {(dir.path() / "gone.so").string(), false, 2, "Function failed: Unable to load module."},
        {notAPlugin, true, 3, "Function failed: No DllUnregisterServer entry point"},
    };
    ManagementContext ctx = Context();
    for (const Case& c : cases) {
        // Written anew in each round because the call deletes it. The deletion must happen even
        // though all three calls fail.
        Set(HKCR, ClassKey(kFilterClsid), "Merit", RegValue::Dword(0x800000));
        CodecRecord r = DirectShowRecord("Decoder", kFilterClsid, Filter(0, {}));
        r.szPath = c.path;
        EXPECT_EQ(RegisterServer(ctx, r, c.unregister), c.code) << c.path;
        EXPECT_FALSE(reg.QueryValue(HKCR, ClassKey(kFilterClsid), "Merit").ok()) << c.path;
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().caption, "Restore Defaults");
        EXPECT_EQ(messages.shown.back().text, c.text);
        EXPECT_EQ(messages.shown.back().icon, MessageIcon::Warning);
    }
    EXPECT_EQ(RegisterServerText(0, true), "Un-Register Operation Successful");
    EXPECT_EQ(RegisterServerText(0, false), "Re-Register Operation Successful");
    // The entry point's name follows the flag, so the same code 3 names DllRegisterServer here and
    // DllUnregisterServer in the table above.
    EXPECT_EQ(RegisterServerText(3, false), "Function failed: No DllRegisterServer entry point");
    EXPECT_EQ(RegisterServerText(4, true), "Function failed: DllUnregisterServer failed");
    // A code without a text of its own falls back to the internal error.
    EXPECT_EQ(RegisterServerText(7, true), "Function failed: Internal error.");
}

}  // namespace
}  // namespace zimra
