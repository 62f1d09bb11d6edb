// Un-registering a server file in a registry written by hand: everything the
// file serves goes, everything else stays.
#include "platform/media/server_unregistration.h"

#include <gtest/gtest.h>

#include "platform/media/filter_data.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/media/plugin_book.h"
#include "platform/media/registrar.h"
#include "platform/registry.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace zimra::media {
namespace {

// Class and category instance keys are written under ClassesRoot, while the plugin entries,
// Drivers32, the driver cache and both books go under LocalMachine. ExpectServed looks in the same
// roots, so an entry that moves must move in both places.
constexpr RegRoot HKCR = RegRoot::ClassesRoot;
constexpr RegRoot HKLM = RegRoot::LocalMachine;

// One audio input pin and no output pin. The video compressor entries carry this record too, since
// the tests below ask which keys and values exist and never look at pins.
std::vector<uint8_t> Blob() {
    RegFilter2 f;
    f.merit = 0x400000;
    RegFilterPins2 in;
    in.mediaTypes = {{kMajorAudio, FourccSubtype(0x0055)}};
    f.pins2.push_back(in);
    return CreateFilterData(f).bytes;
}

// The registry holds two plugin files with matching sets of entries, and the program's file with a
// single filter. Each test makes one kind of call, then uses ExpectServed to check that a file's
// set is wholly there or wholly gone. Since "a" and "b" share parent keys such as Drivers32 and
// the categories, removing too much for one shows up as a loss for the other.
class Unregistration : public ::testing::Test {
protected:
    // The files are written first because the entries store the paths that dir.Write gives back.
    void SetUp() override {
        fileA = dir.Write("libgsta.so", "plugin a");
        fileB = dir.Write("libgstb.so", "plugin b");
        program = dir.Write("zimra-cli-codecs", "the program");
        // The lock folder is the same path that reg is opened on.
        options.lockFolder = dir.path() / "zimra";
        options.programFile = program;
        Plugin("a", fileA);
        Plugin("b", fileB);
        Filter("{A0000000-0000-0000-0000-000000000001}", "Decoder a", fileA);
        Filter("{B0000000-0000-0000-0000-000000000001}", "Decoder b", fileB);
        // The program gets a filter but no Plugin() entry, so options.programFile is what ties
        // this path to the call under test.
        Filter(GuidText(kClsidAcmWrapper), "ACM Wrapper", program);
        Vfw("xvid", "fa", fileA);
        Vfw("dx50", "fb", fileB);
        Acm("msacm.fa", "fa", fileA);
        Acm("msacm.fb", "fb", fileB);
    }
    // A failed ASSERT leaves only this helper, not its caller, so SetUp goes on with its remaining
    // entries after a failure is recorded.
    void Set(RegRoot root, const std::string& key, std::string_view name, RegValue v) {
        ASSERT_TRUE(reg.SetValue(root, key, name, std::move(v)).ok());
    }
    void Plugin(const std::string& name, const std::string& file) {
        Set(HKLM, std::string(kPluginsKey) + "\\" + name, "File", RegValue::Sz(file));
        Set(HKLM, std::string(kPluginsKey) + "\\" + name, "Registered", RegValue::Dword(1));
    }
    // The file's path stands only in the class's InprocServer32 key. The instance under the
    // category names the class and not the file, so finding a file's instances means going from
    // path to class id to instance.
    void Filter(const std::string& clsid, const std::string& name, const std::string& file) {
        Set(HKCR, ClassKey(clsid), "", RegValue::Sz(name));
        Set(HKCR, ClassKey(clsid) + "\\InprocServer32", "", RegValue::Sz(file));
        const std::string instance = InstancesKey(kCategoryDirectShowFilters) + "\\" + clsid;
        Set(HKCR, instance, kFriendlyName, RegValue::Sz(name));
        Set(HKCR, instance, kClsidValue, RegValue::Sz(clsid));
        Set(HKCR, instance, kFilterDataValue, RegValue::Binary(Blob()));
    }
    // Only the Drivers32 value holds the path; the instance and the book entry are tied to it by
    // the code alone. Vfw("xvid", "fa", fileA) writes vidc.xvid = fileA, an instance "xvid" and
    // the book value xvid = fa.
    void Vfw(const std::string& fcc, const std::string& factory, const std::string& file) {
        Set(HKLM, std::string(kDrivers32Key), "vidc." + fcc, RegValue::Sz(file));
        const std::string instance = InstancesKey(kCategoryVideoCompressors) + "\\" + fcc;
        // Each video compressor instance gets this same class id, so the class cannot tell whose
        // instance it is.
        Set(HKCR, instance, kClsidValue, RegValue::Sz("{D76E2820-1563-11cf-AC98-00AA004C0FA9}"));
        Set(HKCR, instance, kFccHandlerValue, RegValue::Sz(fcc));
        Set(HKCR, instance, kFilterDataValue, RegValue::Binary(Blob()));
        Set(HKLM, std::string(kVfwBookKey), fcc, RegValue::Sz(factory));
    }
    // An ACM driver of format tag 0x55: the same tag for both drivers.
    void Acm(const std::string& alias, const std::string& factory, const std::string& file) {
        Set(HKLM, std::string(kDrivers32Key), alias, RegValue::Sz(file));
        Set(HKLM, std::string(kDriverCacheKey) + "\\" + alias, "cFormatTags", RegValue::Dword(1));
        // The name is made from alias and tag, which keeps the instances of msacm.fa and msacm.fb
        // apart although both have tag 0x55.
        const std::string instance = InstancesKey(kCategoryAudioCompressors) + "\\" + AcmInstanceName(alias, 0x55);
        Set(HKCR, instance, kClsidValue, RegValue::Sz("{6a08cf80-0e18-11cf-a24d-0020afd79767}"));
        Set(HKCR, instance, kAcmIdValue, RegValue::Dword(0x55));
        Set(HKCR, instance, kFilterDataValue, RegValue::Binary(Blob()));
        Set(HKLM, std::string(kAcmBookKey), alias, RegValue::Sz(factory));
    }
    bool Has(RegRoot root, const std::string& key) { return reg.OpenKey(root, key).ok(); }
    // Drivers32 and the two books are single keys shared by both files, so there the value has to
    // be looked up; the key's existence would prove nothing.
    bool HasValue(RegRoot root, const std::string& key, std::string_view name) {
        return reg.QueryValue(root, key, name).ok();
    }
    // Reads the book anew on each call. A plugin that is missing from the book gives false, just
    // like one that is there but marked as not registered.
    bool Registered(const std::string& plugin) {
        for (const PluginEntry& e : ReadPluginBook(reg))
            if (e.name == plugin) return e.registered;
        return false;
    }
    // What each file serves is there (true) or gone (false), all of it.
    void ExpectServed(const std::string& letter, const std::string& alias, const std::string& fcc, bool there) {
        const std::string clsid = "{" + letter + "0000000-0000-0000-0000-000000000001}";
        EXPECT_EQ(Has(HKCR, ClassKey(clsid)), there) << letter;
        EXPECT_EQ(Has(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\" + clsid), there) << letter;
        EXPECT_EQ(HasValue(HKLM, std::string(kDrivers32Key), "vidc." + fcc), there) << fcc;
        EXPECT_EQ(Has(HKCR, InstancesKey(kCategoryVideoCompressors) + "\\" + fcc), there) << fcc;
        EXPECT_EQ(HasValue(HKLM, std::string(kVfwBookKey), fcc), there) << fcc;
        EXPECT_EQ(HasValue(HKLM, std::string(kDrivers32Key), alias), there) << alias;
        EXPECT_EQ(Has(HKLM, std::string(kDriverCacheKey) + "\\" + alias), there) << alias;
        EXPECT_EQ(Has(HKCR, InstancesKey(kCategoryAudioCompressors) + "\\" + AcmInstanceName(alias, 0x55)), there)
            << alias;
        EXPECT_EQ(HasValue(HKLM, std::string(kAcmBookKey), alias), there) << alias;
    }

    test::TempDir dir;
    test::RecordingMessages messages;
    // Built from dir and messages, so it must be declared after them: members are initialised in
    // order of declaration and destroyed in reverse.
    Registry reg{dir.path() / "zimra", messages};
    ServerCallOptions options;
    std::string fileA, fileB, program;
};

TEST_F(Unregistration, APluginFileLosesEverythingItServesAndNothingElse) {
    ServerResult r = UnregisterServerFile(reg, fileA, options);
    ASSERT_EQ(r.status, ServerStatus::Ok) << r.error;
    ExpectServed("A", "msacm.fa", "xvid", false);
    // These entries sit beside the removed ones under the same parent keys, so this fails if a
    // shared key is deleted whole.
    ExpectServed("B", "msacm.fb", "dx50", true);
    EXPECT_FALSE(Registered("a"));
    EXPECT_TRUE(Registered("b"));
    // The wrapper's own filter stays, though driver entries name its class.
    EXPECT_TRUE(Has(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\" + GuidText(kClsidAcmWrapper)));
    // Written to the file: another object on it sees the same.
    Registry again(dir.path() / "zimra", messages);
    EXPECT_FALSE(again.OpenKey(HKCR, ClassKey("{A0000000-0000-0000-0000-000000000001}")).ok());
}

TEST_F(Unregistration, TheProgramsFileLosesItsBuiltInsButNotTheDriversThatNameThem) {
    ServerResult r = UnregisterServerFile(reg, program, options);
    ASSERT_EQ(r.status, ServerStatus::Ok);
    EXPECT_FALSE(Has(HKCR, ClassKey(GuidText(kClsidAcmWrapper))));
    EXPECT_FALSE(Has(HKCR, InstancesKey(kCategoryDirectShowFilters) + "\\" + GuidText(kClsidAcmWrapper)));
    // The audio compressor instances keep their class id value even when the wrapper's class is
    // gone; they belong to the files named in Drivers32.
    ExpectServed("A", "msacm.fa", "xvid", true);
    ExpectServed("B", "msacm.fb", "dx50", true);
}

TEST_F(Unregistration, FilesThatAreNoServersAreRefusedAndNothingChanges) {
    // The file exists, so it gets past the NoModule cases and is refused with NoEntryPoint for not
    // being in the book.
    const std::string stranger = dir.Write("libother.so", "no plugin of the book");
    struct Case {
        std::string file;
        ServerStatus status;
    };
    // A missing path, a folder and an empty path all count as no module; only an existing ordinary
    // file reaches the later check.
    const Case cases[] = {
        {(dir.path() / "gone.so").string(), ServerStatus::NoModule},
        {dir.path().string(), ServerStatus::NoModule},
        {"", ServerStatus::NoModule},
        {stranger, ServerStatus::NoEntryPoint},
    };
    for (const Case& c : cases) {
        // Both directions must refuse a file with the same status. They run on the same registry,
        // so the checks after the loop cover all eight calls together.
        EXPECT_EQ(UnregisterServerFile(reg, c.file, options).status, c.status) << c.file;
        EXPECT_EQ(RegisterServerFile(reg, c.file, options).status, c.status) << c.file;
    }
    ExpectServed("A", "msacm.fa", "xvid", true);
    ExpectServed("B", "msacm.fb", "dx50", true);
}

}  // namespace
}  // namespace zimra::media
