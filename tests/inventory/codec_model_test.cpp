// The inventory's model: records, the finishing pass, predicates, lookups.
#include <gtest/gtest.h>

#include "inventory/codec_inventory.h"
#include "inventory/codec_predicates.h"
#include "inventory/inventory_lookups.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/data_file_builder.h"

namespace zimra {
namespace {

const Guid kVideo = kMediaTypeVideo;
const Guid kAudio = kMediaTypeAudio;
// The code must have four characters; shorter names are padded with a space, as in "MP3 ".
Guid Fcc(const char* code) { return FourccSubtype(FourccCode(code)); }

// Appends at index nPins and raises it. Nothing is checked against the fixed arrays, so callers
// must stay within kMaxRecordPins pins and kMaxPinTypes types.
void AddPin(CodecRecord& r, bool output, std::vector<MediaTypePair> types) {
    PinTypes& p = r.pins[static_cast<size_t>(r.nPins++)];
    p.bOutput = output;
    p.nTypes = static_cast<int>(types.size());
    for (size_t i = 0; i < types.size(); ++i) p.types[i] = types[i];
}

// The name goes into both szName and szFriendlyName, so these tests do not tell which of the two a
// lookup matched.
CodecRecord Record(int kind, std::string name = "") {
    CodecRecord r;
    r.nKind = kind;
    r.szName = name;
    r.szFriendlyName = name;
    return r;
}

CCodecDataFile Codecs(std::string guidRows) {
    test::DataFileSections s;
    s.guids = std::move(guidRows);
    CCodecDataFile codecs;
    test::RecordingMessages messages;
    EXPECT_TRUE(codecs.LoadFromText(s.Text(), messages, "test"));
    return codecs;
}

TEST(CodecRecord, KindsHaveTheirShortNames) {
    // Numbers outside 1 to 6, negative ones included, give "-" like the empty kind. The text of
    // kind 5 is the currency sign in UTF-8 between two spaces.
    const std::pair<int, std::string_view> cases[] = {
        {0, "-"}, {1, "ACM"}, {2, "VFW"}, {3, "DSH"}, {4, "DMO"}, {5, " \xC2\xA4 "}, {6, "REND"}, {7, "-"}, {-1, "-"}};
    for (auto [kind, name] : cases) EXPECT_EQ(KindName(kind), name) << kind;
}

TEST(CodecRecord, TextsAreCutToTheirFieldLessOneWithoutSplittingACharacter) {
    // A field of 4 leaves room for 3 bytes: "abcdef" becomes "abc", while "abc" already fits.
    EXPECT_EQ(CutToField("abcdef", 4), "abc");
    EXPECT_EQ(CutToField("abc", 4), "abc");
    EXPECT_EQ(CutToField("ab\xC3\xA9z", 4), "ab");  // the é would be split
    // A size of 0 must give an empty text; taking one from it unchecked would wrap round to a huge
    // length.
    EXPECT_EQ(CutToField("abc", 0), "");
    EXPECT_EQ(CutToField(std::string(500, 'x'), kProblemTextSize).size(), kProblemTextSize - 1);
}

class FinishingPass : public ::testing::Test {
protected:
    CCodecInventory inv;
    // These two GUIDs are the only ones with names, so the tests can use other GUIDs as unnamed
    // types. The names lose their MEDIATYPE_ or MEDIASUBTYPE_ prefix when they become a record's
    // format.
    CCodecDataFile codecs =
        Codecs(test::DataRow("{73646976-0000-0010-8000-00AA00389B71}", "major type", "MEDIATYPE_Video") +
               test::DataRow("{E06D8026-DB46-11CF-B4D1-00805F6CBBEA}", "MPEG subtype", "MEDIASUBTYPE_MPEG2_VIDEO"));
    // Slot hands out the next free record and Commit makes it count. FinishRecords has to run
    // after the last Add, since it works on the records present at that time.
    CodecRecord& Add(CodecRecord r) {
        CodecRecord* slot = inv.Slot(inv.nCapacity);
        *slot = std::move(r);
        inv.Commit();
        return *slot;
    }
};

TEST_F(FinishingPass, GivesIndexesClsidsAndTheSyntheticPinsOfAcmAndVfwRecords) {
    CodecRecord vfw = Record(kKindVfw, "DivX");
    vfw.szFormat = "dx50";
    Add(vfw);
    CodecRecord acm = Record(kKindAcm);
    acm.acmFormatTag.dwFormatTag = 0x0055;
    acm.szAcmAlias = "msacm.l3acm";
    // An ACM record's pins are made from its format tag, so this pin must be gone afterwards
    // instead of standing beside the synthetic two.
    AddPin(acm, true, {{kVideo, Fcc("JUNK")}});  // replaced
    Add(acm);
    CodecRecord dsh = Record(kKindDirectShow, "MPEG-2");
    dsh.szClsid = "{4d7f08a8-9a08-5620-ac1e-940a723b1021}";
    // The first type has a null subtype, meaning "any", and names no format. The pass must go on
    // to the second type instead of falling back to "Video" at once.
    AddPin(dsh, false, {{kVideo, kGuidNull}, {kVideo, GuidConstant("{E06D8026-DB46-11CF-B4D1-00805F6CBBEA}")}});
    Add(dsh);
    inv.FinishRecords(codecs);

    // Record 0 gets its index text too, three digits wide like the others.
    EXPECT_EQ(inv.records[0].szIndex, "000");
    const CodecRecord& v = inv.records[1];
    EXPECT_EQ(v.nIndex, 1);
    EXPECT_EQ(v.szIndex, "001");
    EXPECT_EQ(v.szId, "vidc.dx50");
    ASSERT_EQ(v.nPins, 2);
    EXPECT_EQ(v.pins[0].bOutput, 0);
    // The subtype is built from the upper-case code: "DX50" is the bytes 44 58 35 30, which read
    // as a little-endian number give 30355844. The id above keeps the lower-case spelling.
    EXPECT_EQ(v.pins[0].types[0], (MediaTypePair{kVideo, GuidConstant("{30355844-0000-0010-8000-00AA00389B71}")}));
    EXPECT_EQ(v.pins[1].bOutput, 1);
    EXPECT_EQ(v.pins[1].types[0], (MediaTypePair{kVideo, kGuidNull}));

    const CodecRecord& a = inv.records[2];
    EXPECT_EQ(a.szId, "msacm.l3acm");
    ASSERT_EQ(a.nPins, 2);
    // The format tag takes the first field of the subtype: 0x0055 gives 00000055, with the same
    // tail as the FourCC subtypes.
    EXPECT_EQ(a.pins[0].types[0], (MediaTypePair{kAudio, GuidConstant("{00000055-0000-0010-8000-00AA00389B71}")}));
    EXPECT_EQ(a.pins[1].types[0], (MediaTypePair{kAudio, kGuidNull}));
    // With no tag name on the record, the format text is made from the number. The four trailing
    // spaces are part of the value.
    EXPECT_EQ(a.szFormat, "FmtTag: 0x0055    ");

    const CodecRecord& d = inv.records[3];
    // The text was given in lower case; parsing it into the binary clsid ignores case, and szId
    // takes the text unchanged.
    EXPECT_EQ(d.clsid, GuidConstant("{4D7F08A8-9A08-5620-AC1E-940A723B1021}"));
    EXPECT_EQ(d.szId, d.szClsid);
    // The first input subtype that is not "any", named and shortened.
    EXPECT_EQ(d.szFormat, "MPEG2_VIDEO");
}

TEST_F(FinishingPass, FallsBackToTheMajorTypeAndLeavesUnnamedTypesOut) {
    CodecRecord majorOnly = Record(kKindDirectShow);
    AddPin(majorOnly, true, {{kVideo, Fcc("YUY2")}});  // output pins are never used
    AddPin(majorOnly, false, {{kVideo, kGuidNull}});
    Add(majorOnly);
    CodecRecord unnamed = Record(kKindDirectShow);
    // Neither the major type nor the subtype has a name here, so the format stays empty; no GUID
    // text is put in its place.
    AddPin(unnamed, false, {{GuidConstant("{11111111-2222-3333-4444-555555555555}"), kGuidNull}});
    Add(unnamed);
    CodecRecord unnamedSubtype = Record(kKindDirectShow);
    // The subtype is not "any" but has no name, so the major type's name is used, as if there were
    // no subtype.
    AddPin(unnamedSubtype, false, {{kVideo, GuidConstant("{11111111-2222-3333-4444-555555555555}")}});
    Add(unnamedSubtype);
    CodecRecord badClsid = Record(kKindDirectShow);
    // Text that does not parse leaves a null clsid, and the pass carries on with the record.
    badClsid.szClsid = "{not a clsid}";
    Add(badClsid);
    inv.FinishRecords(codecs);
    EXPECT_EQ(inv.records[1].szFormat, "Video");
    EXPECT_EQ(inv.records[2].szFormat, "");
    EXPECT_EQ(inv.records[3].szFormat, "Video");
    EXPECT_TRUE(inv.records[4].clsid.IsNull());
}

TEST(InventoryContainer, KeepsRecordZeroEmptyAndNeverGrowsPastItsCapacity) {
    CCodecInventory inv;
    EXPECT_EQ(inv.Count(), 1);
    EXPECT_EQ(inv.records[0].nKind, kKindEmpty);
    int added = 0;
    // The argument is the limit on the count, record 0 included; Slot returns null when it is
    // reached, which ends the loop.
    while (CodecRecord* r = inv.Slot(inv.nCapacity)) {
        r->nKind = kKindDirectShow;
        inv.Commit();
        ++added;
    }
    // 399 records were added, and with record 0 the count is 400.
    EXPECT_EQ(added, 399);
    EXPECT_EQ(inv.Count(), 400);
    // A Commit on a full inventory changes nothing, so the count cannot run past the records.
    inv.Commit();
    EXPECT_EQ(inv.Count(), 400);
    // A caller may pass a limit below the capacity to keep a slot free: with nCapacity - 1 the
    // filling stops at 399, record 0 included.
    CCodecInventory other;
    while (other.Slot(other.nCapacity - 1)) other.Commit();
    EXPECT_EQ(other.Count(), 399);
}

TEST(Predicates, PinTestsMatchExactlyExceptForAudioOfAnySubtype) {
    CodecRecord r = Record(kKindDirectShow);
    AddPin(r, false, {{kVideo, Fcc("XVID")}, {kAudio, Fcc("MP3 ")}});
    AddPin(r, true, {{kVideo, kGuidNull}});
    int pin = -1;
    // The third argument is the direction, 0 for input and 1 for output. The last receives the
    // index of the matching pin and may be null.
    EXPECT_TRUE(AcceptsMediaType(r, {kVideo, Fcc("XVID")}, 0, nullptr, &pin));
    EXPECT_EQ(pin, 0);
    EXPECT_FALSE(AcceptsMediaType(r, {kVideo, Fcc("DIVX")}, 0, nullptr, nullptr));
    // A registered "any subtype" is no wildcard; a wanted one matches only itself ...
    EXPECT_FALSE(AcceptsMediaType(r, {kVideo, Fcc("YUY2")}, 1, nullptr, nullptr));
    // The index given back counts all of the record's pins, not those of one direction: the sole
    // output pin is number 1.
    EXPECT_TRUE(AcceptsMediaType(r, {kVideo, kGuidNull}, 1, nullptr, &pin));
    EXPECT_EQ(pin, 1);
    EXPECT_FALSE(AcceptsMediaType(r, {kVideo, kGuidNull}, 0, nullptr, nullptr));
    // ... except audio of any subtype, which any registered type of the direction takes.
    EXPECT_TRUE(AcceptsMediaType(r, {kAudio, kGuidNull}, 0, nullptr, nullptr));
    // The output pin offers video only, and still the audio wish is taken. This exception looks
    // neither at the major type nor at the subtype, but it does need a registered type in that
    // direction.
    EXPECT_TRUE(AcceptsMediaType(r, {kAudio, kGuidNull}, 1, nullptr, nullptr));
    // HasMediaType has no such exception and compares both GUIDs exactly.
    EXPECT_FALSE(HasMediaType(r, {kAudio, kGuidNull}, 0));
    EXPECT_TRUE(HasMediaType(r, {kAudio, Fcc("MP3 ")}, 0));
    EXPECT_EQ(CountPins(r, 0), 1);
    EXPECT_EQ(CountPins(r, 1), 1);

    // The chain search's exclusions.
    CodecRecord splitter = Record(kKindDirectShow);
    splitter.nIndex = 7;
    // bFailedAfter is indexed by the nIndex of the filter that comes before. Record r is ruled out
    // after filter 7, but stays available when no preceding filter is given.
    r.bFailedAfter[7] = 1;
    EXPECT_FALSE(AcceptsMediaType(r, {kVideo, Fcc("XVID")}, 0, &splitter, nullptr));
    EXPECT_TRUE(AcceptsMediaType(r, {kVideo, Fcc("XVID")}, 0, nullptr, nullptr));
    // A record that is already on the chain is refused whatever comes before it.
    r.nOnChain = 1;
    EXPECT_FALSE(AcceptsMediaType(r, {kVideo, Fcc("XVID")}, 0, nullptr, nullptr));
    CodecRecord none = Record(kKindDirectShow);
    // With no pins there is no registered type, so even audio of any subtype is refused.
    EXPECT_FALSE(AcceptsMediaType(none, {kAudio, kGuidNull}, 0, nullptr, nullptr));
}

TEST(Predicates, SplittersAreNamedByClassPinsOrName) {
    CodecRecord avi = Record(kKindDirectShow, "x");
    // The name says nothing and there are no pins, so the class alone decides here.
    avi.clsid = GuidConstant("{1B544C20-FD0B-11CE-8C63-00AA0044B51E}");
    EXPECT_TRUE(IsSplitter(avi));

    // Outputs of two different major types make a splitter. The next record also has two outputs,
    // but both are video, and that is not enough.
    CodecRecord mixed = Record(kKindDirectShow, "Thing");
    AddPin(mixed, false, {{kMediaTypeVideo, kGuidNull}});
    AddPin(mixed, true, {{kVideo, Fcc("XVID")}});
    AddPin(mixed, true, {{kAudio, Fcc("MP3 ")}});
    EXPECT_TRUE(IsSplitter(mixed));
    CodecRecord twoVideo = Record(kKindDirectShow, "Thing");
    AddPin(twoVideo, false, {{kVideo, kGuidNull}});
    AddPin(twoVideo, true, {{kVideo, Fcc("XVID")}});
    AddPin(twoVideo, true, {{kVideo, Fcc("DIVX")}});
    EXPECT_FALSE(IsSplitter(twoVideo));
    // The words are found in any case and anywhere in the name, without any pins.
    for (const char* name : {"MPEG1 Audio PARSER", "Avi demuxer", "A Splitter", "mpeg demultiplexer"})
        EXPECT_TRUE(IsSplitter(Record(kKindDirectShow, name))) << name;
    EXPECT_FALSE(IsSplitter(Record(kKindDirectShow, "libav MPEG-4 decoder")));
}

TEST(Predicates, DecodersTurnCompressedIntoUncompressedAndEncodersTheReverse) {
    CodecRecord decoder = Record(kKindDirectShow, "dec");
    AddPin(decoder, false, {{kVideo, kGuidNull}, {kVideo, Fcc("XVID")}});
    AddPin(decoder, true, {{kVideo, Fcc("IYUV")}});
    EXPECT_TRUE(IsDecoder(decoder));
    EXPECT_FALSE(IsEncoder(decoder));
    CodecRecord encoder = Record(kKindDirectShow, "enc");
    AddPin(encoder, false, {{kAudio, kMediaSubtypePcm}});
    AddPin(encoder, true, {{kAudio, FourccSubtype(0x55)}});
    EXPECT_TRUE(IsEncoder(encoder));
    EXPECT_FALSE(IsDecoder(encoder));
    // Same pins as the decoder, but the name makes it a splitter, and a splitter is not counted as
    // a decoder.
    CodecRecord splitter = decoder;
    splitter.szName = "dec parser";
    EXPECT_FALSE(IsDecoder(splitter));
    EXPECT_FALSE(IsDecoder(Record(kKindDirectShow, "nothing")));
    // An input of a compressed type is not enough; without an output there is nothing it could
    // decode to.
    CodecRecord onlyIn = Record(kKindDirectShow, "in");
    AddPin(onlyIn, false, {{kVideo, Fcc("XVID")}});
    EXPECT_FALSE(IsDecoder(onlyIn));
    // The cache, once filled, is what counts.
    CacheClassification(decoder);
    decoder.pins = {};
    EXPECT_TRUE(IsDecoder(decoder));
}

TEST(Predicates, ListsClassAndColourRecordsInRuleOrder) {
    // This record would also qualify as a renderer and as disabled. The problem comes first, both
    // for its class and for its driver text.
    CodecRecord problem = Record(kKindRenderer, "r");
    problem.nProblem = 2;
    problem.szProblem = "** File Missing: /x";
    problem.bAcmDisabled = 1;
    // The name would make it a splitter, but the renderer kind is looked at earlier.
    CodecRecord renderer = Record(kKindRenderer, "parser");
    CodecRecord splitter = Record(kKindDirectShow, "demux");
    CodecRecord decoder = Record(kKindDirectShow, "dec");
    AddPin(decoder, false, {{kVideo, Fcc("XVID")}});
    AddPin(decoder, true, {{kVideo, Fcc("YV12")}});
    CodecRecord wrapper = Record(kKindVfwWrapper, "AVI Decompressor");
    CodecRecord other = Record(kKindDirectShow, "x");
    other.szDriverText = "x.so";
    // Being disabled replaces the driver text and leaves class and colour as they were.
    CodecRecord disabled = other;
    disabled.bAcmDisabled = 1;
    struct Case {
        // A reference, so the records above must live as long as the table.
        const CodecRecord& r;
        std::string_view name;
        Rgb color;
        std::string_view driverText;
    };
    const Case cases[] = {
        {problem, "Problem", {255, 128, 128}, "** File Missing: /x"},
        {renderer, "Renderer", {249, 248, 231}, ""},
        {splitter, "Splitter", {255, 224, 255}, ""},
        {decoder, "Decoder", {224, 255, 224}, ""},
        {wrapper, "Special", {192, 255, 255}, ""},
        {other, "Other", {255, 255, 255}, "x.so"},
        {disabled, "Other", {255, 255, 255}, "Warning: Codec is disabled"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListClass(c.r).name, c.name);
        EXPECT_EQ(ListClass(c.r).color, c.color) << c.name;
        EXPECT_EQ(DriverText(c.r), c.driverText) << c.name;
    }
}

class Lookups : public ::testing::Test {
protected:
    void SetUp() override {
        // Records 0 and 4 stay default-made and thus empty.
        records.resize(6);
        records[1] = Record(kKindVfw, "First XVID codec");
        AddPin(records[1], false, {{kVideo, Fcc("XVID")}});
        // The class is set as text alone and the binary clsid stays null. A lookup by class that
        // gives record 1 must therefore have compared the text.
        records[1].szClsid = "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}";
        records[2] = Record(kKindAcm);
        records[2].acmFormatTag = {0x55, "MPEG Layer-3"};
        records[2].acmDriver = {1, "Fraunhofer IIS MPEG Layer-3 Codec"};
        records[3] = Record(kKindDirectShow, "Later XVID decoder");
        records[3].szClsid = "{4D7F08A8-9A08-5620-AC1E-940A723B1021}";
        records[3].clsid = GuidConstant("{4D7F08A8-9A08-5620-AC1E-940A723B1021}");
        AddPin(records[3], false, {{kVideo, Fcc("XVID")}});
        // Record 4 is empty: walks that stop at an empty record stop here.
        records[5] = Record(kKindDirectShow, "Beyond the end");
        AddPin(records[5], false, {{kVideo, Fcc("DIVX")}});
    }
    std::vector<CodecRecord> records;
};

TEST_F(Lookups, TheLastRecordTakingTheFourccWinsAndTheWalkStopsAtAnEmptyRecord) {
    int index = -1;
    // Records 1 and 3 both take XVID and the later one replaces the earlier. Record 3 is a
    // DirectShow filter, so the walk does not limit itself to VFW records.
    EXPECT_TRUE(FindVfwCodecForFourcc(records, FourccCode("XVID"), index));
    EXPECT_EQ(index, 3);
    index = -1;
    // Only record 5 takes DIVX, and the empty record 4 ends the walk before it. A failed search
    // leaves the index as the caller set it.
    EXPECT_FALSE(FindVfwCodecForFourcc(records, FourccCode("DIVX"), index));
    EXPECT_EQ(index, -1);
}

TEST_F(Lookups, ChainEntriesOfTheAviDecompressorAreNamedAfterTheirCodec) {
    int record = 0;
    // The call changes the entry: its subtype is turned back into a codec, and the codec's name,
    // in brackets, replaces the general one.
    ChainFilterEntry xvid{"AVI Decompressor", kClsidAviDec, Fcc("XVID")};
    EXPECT_EQ(ResolveChainFilter(records, 6, xvid, record), 3);
    EXPECT_EQ(record, 3);
    EXPECT_EQ(xvid.name, "[VFW: Later XVID decoder]");
    ChainFilterEntry unknown{"AVI Decompressor", kClsidAviDec, Fcc("ZZZZ")};
    // No codec for the FourCC: renamed, then found by its class.
    EXPECT_EQ(ResolveChainFilter(records, 6, unknown, record), 1);
    EXPECT_EQ(unknown.name, "Unspecified VFW codec");
    ChainFilterEntry byName{"Later XVID decoder", kGuidNull, kGuidNull};
    EXPECT_EQ(ResolveChainFilter(records, 6, byName, record), 3);
    // Names are compared with case, and the null class matches no record, so both the result and
    // the record are -1.
    ChainFilterEntry wrongCase{"later xvid decoder", kGuidNull, kGuidNull};
    EXPECT_EQ(ResolveChainFilter(records, 6, wrongCase, record), -1);
    EXPECT_EQ(record, -1);
    // The name fits no record, so the class finds it.
    ChainFilterEntry byClass{"another name", GuidConstant("{4d7f08a8-9a08-5620-ac1e-940a723b1021}"), kGuidNull};
    EXPECT_EQ(ResolveChainFilter(records, 6, byClass, record), 3);
    // The walk ends at the count given.
    EXPECT_EQ(ResolveChainFilter(records, 3, byClass, record), -1);
}

TEST_F(Lookups, FiltersAreFoundByTagNameFriendlyNameDriverNameOrClass) {
    int record = -1;
    // The ACM record has no name of its own; its tag name finds it here and its driver's long name
    // in the next line.
    EXPECT_EQ(FindInventoryFilter(records, {"MPEG Layer-3", kGuidNull, kGuidNull}, record), 2);
    EXPECT_EQ(FindInventoryFilter(records, {"Fraunhofer IIS MPEG Layer-3 Codec", kGuidNull, kGuidNull}, record), 2);
    EXPECT_EQ(FindInventoryFilter(records, {"First XVID codec", kGuidNull, kGuidNull}, record), 1);
    EXPECT_EQ(FindInventoryFilter(records, {"Beyond the end", kGuidNull, kGuidNull}, record), -1);
    EXPECT_EQ(FindInventoryByClsid(records, 6, GuidConstant("{4D7F08A8-9A08-5620-AC1E-940A723B1021}")), 3);
    // A count of 3 covers records 0 to 2, so record 3 is out of reach.
    EXPECT_EQ(FindInventoryByClsid(records, 3, GuidConstant("{4D7F08A8-9A08-5620-AC1E-940A723B1021}")), -1);
    // Class texts are compared without regard to case: the record holds upper case, the search
    // lower case.
    EXPECT_EQ(FindInventoryByClsidText(records, 6, "{cf49d4e0-1115-11ce-b03a-0020af0ba770}"), 1);
}

}  // namespace
}  // namespace zimra
