// The driver, filter mapper and DMO services over a registry written by hand.
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/media/dmo_services.h"
#include "platform/media/driver_services.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace zimra::media {
namespace {

constexpr RegRoot HKCR = RegRoot::ClassesRoot;
constexpr RegRoot HKLM = RegRoot::LocalMachine;
constexpr RegRoot HKCU = RegRoot::CurrentUser;

// Encodes with the program's own CreateFilterData, so the mapper reads the same format that
// registration writes.
std::vector<uint8_t> Blob(uint32_t merit, std::vector<RegFilterPins2> pins) {
    RegFilter2 f;
    f.merit = merit;
    f.pins2 = std::move(pins);
    return CreateFilterData(f).bytes;
}
// With flags at 0 this is a plain input pin; passing kPinFlagRenderer makes it one that a query
// for renderers can find.
RegFilterPins2 In(std::vector<RegPinType> types, uint32_t flags = 0) { return {flags, 0, std::move(types), {}, {}}; }
RegFilterPins2 Out(std::vector<RegPinType> types) { return {kPinFlagOutput, 0, std::move(types), {}, {}}; }

// Each test writes the registry entries itself and then asks a service about them, so no plugin
// has to be installed and no registration has to run first.
class Services : public ::testing::Test {
protected:
    // One name serves as both key and friendly name, which lets Names show which key was found.
    // The assertions return from this helper only; the calling test goes on after a failure.
    void Instance(const Guid& category, const std::string& name, const std::vector<uint8_t>& filterData) {
        const std::string key = InstancesKey(category) + "\\" + name;
        ASSERT_TRUE(reg.SetValue(HKCR, key, kFriendlyName, RegValue::Sz(name)).ok());
        ASSERT_TRUE(reg.SetValue(HKCR, key, kFilterDataValue, RegValue::Binary(filterData)).ok());
    }
    // Keeps the mapper's order, as the order is part of what is tested. The status is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<std::string> Names(const FilterQuery& q) {
        FilterMapper mapper(reg);
        std::vector<FilterMoniker> found;
        EXPECT_EQ(mapper.EnumMatchingFilters(q, found), kSOk);
        std::vector<std::string> names;
        for (const FilterMoniker& m : found)
            names.push_back(mapper.BindToStorage(m).ReadText(kFriendlyName).value_or("?"));
        return names;
    }
    // Returns the path of a file that really exists. Its content is a plain word and not a
    // library, so a test can rely on its path and presence alone.
    std::string File(const std::string& name) { return dir.Write(name, "plugin"); }

    // Must stay above reg, whose initializer uses the folder and the messages.
    zimra::test::TempDir dir;
    zimra::test::RecordingMessages messages;
    Registry reg{dir.path() / "zimra", messages};
};

TEST_F(Services, TheMapperListsMatchingInstancesByMeritThenCategoryThenName) {
    const Guid xvid = FourccSubtype(FourccCode("XVID"));
    // Written before "decoder a" on purpose: with equal merit and category the names decide, so
    // the result must not follow the order of writing.
    Instance(kCategoryDirectShowFilters, "decoder b",
             Blob(0x600000, {In({{kMajorVideo, xvid}}), Out({{kMajorVideo, kGuidNull}})}));
    Instance(kCategoryDirectShowFilters, "decoder a",
             Blob(0x600000, {In({{kMajorVideo, xvid}}), Out({{kMajorVideo, kGuidNull}})}));
    Instance(kCategoryVideoCompressors, "xvid",
             Blob(0x800000, {In({{kMajorVideo, xvid}}), Out({{kMajorVideo, kGuidNull}})}));
    // Has the merit of the two decoders but a later category. It is listed after "decoder b"
    // although its name sorts first, which shows that category counts before name.
    Instance(kCategoryVideoCompressors, "an equal",
             Blob(0x600000, {In({{kMajorVideo, xvid}}), Out({{kMajorVideo, kGuidNull}})}));
    Instance(kCategoryDirectShowFilters, "renderer",
             Blob(0x200000, {In({{kMajorVideo, kGuidNull}}, kPinFlagRenderer)}));
    // This entry has no input and the next one has no pins at all, so neither can satisfy a query
    // that needs both an input and an output.
    Instance(kCategoryDirectShowFilters, "source", Blob(0x600000, {Out({{kMajorStream, kSubtypeAvi}})}));
    Instance(kCategoryAudioCompressors, "acm tag", Blob(0x600000, {}));
    Instance(kCategoryDirectShowFilters, "broken", {1, 2, 3});
    // Without FilterData an instance has no pins and matches nothing.
    ASSERT_TRUE(
        reg.SetValue(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\bare", kFriendlyName, RegValue::Sz("bare"))
            .ok());

    FilterQuery transforms;
    // A pair of null GUIDs asks for any type, so only the presence of both directions counts. The
    // renderer drops out here for want of an output pin.
    transforms.inputNeeded = true;
    transforms.inputTypes = {{kGuidNull, kGuidNull}};
    transforms.outputNeeded = true;
    transforms.outputTypes = {{kGuidNull, kGuidNull}};
    // A FilterData that cannot be read is listed, so that its record can say so.
    EXPECT_EQ(Names(transforms), (std::vector<std::string>{"xvid", "decoder a", "decoder b", "an equal", "broken"}));

    // Asking for a renderer rules out the decoders, whose inputs lack the renderer flag. The
    // unreadable entry, listed by the query above, is not listed by this one.
    FilterQuery renderers;
    renderers.inputNeeded = true;
    renderers.inputTypes = {{kGuidNull, kGuidNull}};
    renderers.render = true;
    EXPECT_EQ(Names(renderers), std::vector<std::string>{"renderer"});

    FilterQuery takesXvid = transforms;
    takesXvid.inputTypes = {{kMajorVideo, xvid}};
    // Lies between the two merits in use: "xvid" at 0x800000 passes, while the decoders at
    // 0x600000 take the same type but fall below.
    takesXvid.minimumMerit = 0x700000;
    EXPECT_EQ(Names(takesXvid), std::vector<std::string>{"xvid"});

    // Exact matching: a registered "any subtype" does not take a subtype asked for, unless matching is loose.
    FilterQuery yuy2;
    yuy2.inputNeeded = true;
    yuy2.inputTypes = {{kMajorVideo, FourccSubtype(FourccCode("YUY2"))}};
    yuy2.render = true;
    EXPECT_TRUE(Names(yuy2).empty());
    yuy2.exactMatch = false;
    EXPECT_EQ(Names(yuy2), std::vector<std::string>{"renderer"});
}

TEST_F(Services, AcmDriversAreThoseWithACacheEntryAnExistingFileAndNoDisabledMark) {
    const std::string lib = File("libgstlibav.so");
    // Two of the five can be listed. The others each miss one condition: msacm.gone has no file,
    // msacm.off is marked as disabled below, and vidc.xvid is not an ACM alias although it has a
    // cache entry.
    for (const char* alias : {"msacm.zeta", "msacm.Alpha", "msacm.gone", "msacm.off", "vidc.xvid"}) {
        const std::string cache = std::string(kDriverCacheKey) + "\\" + alias;
        ASSERT_TRUE(reg.SetValue(HKLM, cache, "cFormatTags", RegValue::Dword(2)).ok());
        ASSERT_TRUE(reg.SetValue(HKLM, cache, "aFormatTagCache",
                                 RegValue::Binary({0x55, 0, 0, 0, 18, 0, 0, 0, 0x50, 0, 0, 0, 18, 0, 0, 0}))
                        .ok());
        // alias is a plain character pointer; without the string_view the comparison would be
        // between addresses and not text.
        const std::string file = std::string_view(alias) == "msacm.gone" ? (dir.path() / "missing.so").string() : lib;
        ASSERT_TRUE(reg.SetValue(HKLM, std::string(kDrivers32Key), alias, RegValue::Sz(file)).ok());
    }
    // The first link of the chain behind a driver's names. The alias leads to a factory, the
    // factory to a class ID and the class ID to its display text. The factory becomes the short
    // name and the display text the long one.
    ASSERT_TRUE(reg.SetValue(HKLM, std::string(kAcmBookKey), "msacm.Alpha", RegValue::Sz("avdec_alpha")).ok());
    ASSERT_TRUE(reg.SetValue(HKLM, std::string(kFactoriesKey) + "\\avdec_alpha", "CLSID", RegValue::Sz("{A}")).ok());
    ASSERT_TRUE(reg.SetValue(HKCR, "CLSID\\{A}", "", RegValue::Sz("libav Alpha decoder")).ok());
    ASSERT_TRUE(reg.SetValue(HKCR, InstancesKey(kCategoryAudioCompressors) + "\\msacm.Alpha:0050", kFriendlyName,
                             RegValue::Sz("MPEG-1 layer 2"))
                    .ok());
    // The number in the value's name is the priority and the leading 0 or 1 says whether the
    // driver is enabled. "Priority3" with "0, msacm.off" is therefore read back as 3 and disabled.
    ASSERT_TRUE(reg.SetValue(HKCU, std::string(kAcmPriorityKey), "Priority3", RegValue::Sz("0, msacm.off")).ok());
    ASSERT_TRUE(reg.SetValue(HKCU, std::string(kAcmPriorityKey), "Priority7", RegValue::Sz("1, msacm.zeta")).ok());

    AcmDrivers acm(reg);
    std::vector<std::string> seen;
    EXPECT_EQ(acm.DriverEnum([&](const AcmDriverId& id) {
        seen.push_back(id.alias);
        return true;
    }),
              kSOk);
    // msacm.zeta was written first, so the order seen is not the order of writing.
    EXPECT_EQ(seen, (std::vector<std::string>{"msacm.Alpha", "msacm.zeta"}));
    // The callback ends the enumeration by giving false.
    seen.clear();
    (void)acm.DriverEnum([&](const AcmDriverId& id) {
        seen.push_back(id.alias);
        return false;
    });
    EXPECT_EQ(seen.size(), 1u);

    AcmDriverDetails details;
    ASSERT_EQ(acm.DriverDetails({"msacm.Alpha"}, details), kSOk);
    EXPECT_EQ(details.cFormatTags, 2u);
    EXPECT_EQ(details.szShortName, "avdec_alpha");
    EXPECT_EQ(details.szLongName, "libav Alpha decoder");
    // Only the sign is checked: a negative result is a failure, whatever its code.
    EXPECT_LT(acm.DriverDetails({"msacm.none"}, details), 0);
    AcmDriverHandle handle;
    ASSERT_EQ(acm.DriverOpen({"msacm.Alpha"}, handle), kSOk);
    AcmFormatTagDetails tag;
    // The index counts from zero. Of the two cached tags index 1 is the second, and index 2 is
    // already out of range.
    ASSERT_EQ(acm.FormatTagDetails(handle, 1, tag), kSOk);
    EXPECT_EQ(tag.dwFormatTag, 0x50u);
    EXPECT_EQ(tag.szFormatTag, "MPEG-1 layer 2");
    EXPECT_LT(acm.FormatTagDetails(handle, 2, tag), 0);
    // The cache entry of this driver is complete; the missing file alone makes opening fail.
    EXPECT_LT(acm.DriverOpen({"msacm.gone"}, handle), 0);

    // Asked in capitals although the value holds small letters, so the alias is matched without
    // regard to case.
    EXPECT_EQ(AcmPriorityOf(reg, "MSACM.OFF"), std::make_pair(3, true));
    EXPECT_EQ(AcmPriorityOf(reg, "msacm.zeta"), std::make_pair(7, false));
    // A driver without a priority value gives 0 and counts as enabled.
    EXPECT_EQ(AcmPriorityOf(reg, "msacm.Alpha"), std::make_pair(0, false));

    InstallableDrivers drivers(reg);
    std::optional<DriverHandle> d = drivers.OpenDriver("msacm.zeta");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(drivers.DriverModuleFile(*d), lib);
    // An entry whose file is missing and an alias with no entry give the same empty result.
    EXPECT_FALSE(drivers.OpenDriver("msacm.gone").has_value());
    EXPECT_FALSE(drivers.OpenDriver("msacm.unknown").has_value());
}

TEST_F(Services, AVfwCodecOpensWhenItsDriverIsAKnownPluginFile) {
    const std::string lib = File("libgstlibav.so");
    // This file exists just as the other one does, but no plugin entry names it. That is the only
    // difference between DX50 and XVID in this test.
    const std::string stranger = File("libother.so");
    ASSERT_TRUE(reg.SetValue(HKLM, std::string(kPluginsKey) + "\\libav", "File", RegValue::Sz(lib)).ok());
    ASSERT_TRUE(reg.SetValue(HKLM, std::string(kDrivers32Key), "vidc.xvid", RegValue::Sz(lib)).ok());
    ASSERT_TRUE(reg.SetValue(HKLM, std::string(kDrivers32Key), "vidc.dx50", RegValue::Sz(stranger)).ok());
    // Longer than the name field of ICINFO, which holds 16 characters with the terminator, so the
    // name has to come back cut.
    ASSERT_TRUE(
        reg.SetValue(HKLM, std::string(kVfwBookKey), "xvid", RegValue::Sz("avdec_mpeg4_with_a_long_name")).ok());
    PluginVersions plugins(reg);
    VfwCodecs vfw(reg, plugins);
    // The code is given in capitals while the entry is vidc.xvid, so the lookup must turn it into
    // small letters or ignore case.
    std::optional<VfwCodecHandle> codec = vfw.ICOpen(kIcTypeVideo, FourccCode("XVID"), kIcModeQuery);
    ASSERT_TRUE(codec.has_value());
    IcInfo info;
    ASSERT_TRUE(vfw.ICGetInfo(*codec, info));
    EXPECT_EQ(info.szName, "avdec_mpeg4_wit");  // 15 characters
    EXPECT_EQ(info.szDriver, lib);
    EXPECT_FALSE(vfw.ICOpen(kIcTypeVideo, FourccCode("DX50"), kIcModeQuery).has_value());
    // H264 fails because it has no driver entry. The line after it fails for the type alone, since
    // XVID opened as video above.
    EXPECT_FALSE(vfw.ICOpen(kIcTypeVideo, FourccCode("H264"), kIcModeQuery).has_value());
    EXPECT_FALSE(vfw.ICOpen(FourccCode("auds"), FourccCode("XVID"), kIcModeQuery).has_value());
}

TEST_F(Services, DmosAreEnumeratedFromTheirCategoryWithAtMostTheTypesAskedFor) {
    DmoServices dmo(reg);
    std::vector<DmoEntry> found;
    // The category key does not exist yet. That is an empty result and not an error, so the status
    // is still success.
    EXPECT_EQ(dmo.DMOEnum(kDmoCategoryVideoDecoder, kDmoEnumIncludeKeyed, found), kSOk);
    EXPECT_TRUE(found.empty());

    const Guid clsid = GuidConstant("{12345678-1234-1234-1234-123456789ABC}");
    // The bare key under the category is what lists the object; its name and types are read from a
    // separate key named after the same class ID.
    ASSERT_TRUE(reg.CreateKey(HKCR, std::string(kDmoCategoriesKey) + "\\" + GuidText(kDmoCategoryVideoDecoder) + "\\" +
                                        GuidText(clsid))
                    .ok());
    const std::string key = std::string(kDmoKey) + "\\" + GuidText(clsid);
    ASSERT_TRUE(reg.SetValue(HKCR, key, "", RegValue::Sz("A DMO")).ok());
    std::vector<uint8_t> types;
    // Each type is two GUIDs of 16 bytes, major before minor, so 20 types make 640 bytes, four
    // types more than are asked for below.
    for (uint32_t i = 0; i < 20; ++i) {
        auto major = kMajorVideo.Bytes();
        auto minor = FourccSubtype(0x1000 + i).Bytes();
        types.insert(types.end(), major.begin(), major.end());
        types.insert(types.end(), minor.begin(), minor.end());
    }
    ASSERT_TRUE(reg.SetValue(HKCR, key, "InputTypes", RegValue::Binary(types)).ok());
    ASSERT_EQ(dmo.DMOEnum(kDmoCategoryVideoDecoder, kDmoEnumIncludeKeyed, found), kSOk);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].clsid, clsid);
    EXPECT_EQ(found[0].name, "A DMO");
    std::vector<MediaTypePair> in, out;
    ASSERT_EQ(dmo.DMOGetTypes(clsid, 16, in, 16, out), kSOk);
    ASSERT_EQ(in.size(), 16u);
    // The first 16 types are kept in their stored order, so the last one is number 15 with subtype
    // 0x100F. The output list is empty because no output types were written.
    EXPECT_EQ(in[15].minor, FourccSubtype(0x1000 + 15));
    EXPECT_TRUE(out.empty());
    EXPECT_LT(dmo.DMOGetTypes(GuidConstant("{00000000-0000-0000-0000-000000000001}"), 16, in, 16, out), 0);
}

}  // namespace
}  // namespace zimra::media
