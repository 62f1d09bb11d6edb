// zimra-cli --codecs end to end, against the machine's GStreamer, on fresh
// configurations.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/cli_runner.h"
#include "support/json.h"
#include "support/riff_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::CommandResult;
using test::Json;
using test::ShellQuote;

// Runs zimra-cli --codecs as a separate process and checks the list it prints and the
// registrations it keeps in machine.reg. Every test has its own configuration folder, so its first
// run registers the machine's codecs and later runs work from what that one stored. Several tests
// rely on this order: they list once, then remove or touch a plugin, or overwrite the
// registrations, and run again to see how the change shows. Files are read back whole, and one
// that does not exist reads as an empty string, which is why a test asserts that the registrations
// are not empty before comparing them.
std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// GoogleTest builds a new fixture for each test, so both folders are new as well. config is what
// the console sees as its configuration; work holds what the test itself makes, such as plugin
// copies, outputs and media files.
class CodecsCli : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the bodies can use the console
    // path without checking it.
    void SetUp() override {
        if (test::CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
    }
    // Runs zimra-cli with the arguments on this test's configuration, with
    // environment settings of its own ("NAME=value").
    CommandResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
        return test::RunCliIn(config.path(), args, env);
    }
    // The first call in a test also registers, so it is more than a read. Tests that use the
    // plugin copy must pass the same environment each time, or the runs would look at different
    // plugins and registries.
    Json List(const std::vector<std::string>& env = {}) {
        CommandResult r = Run({"--codecs", "--json"}, env);
        EXPECT_EQ(r.status, 0) << r.err;
        return test::JsonOutput(r);
    }
    // The file does not exist until a run has registered.
    std::filesystem::path MachineHive() const { return config.path() / "zimra" / "machine.reg"; }
    // A copy of the test plugin in a folder of its own, with a GStreamer registry of its own.
    std::vector<std::string> PluginEnvironment() {
        // Tests delete the plugin or change its time, so they work on a copy and leave the built
        // one alone. The returned settings point GStreamer at the copy and keep its registry out
        // of the user's own.
        std::filesystem::create_directories(plugins);
        std::filesystem::copy_file(ZIMRA_TEST_PLUGIN, plugin, std::filesystem::copy_options::overwrite_existing);
        return {"GST_PLUGIN_PATH=" + plugins.string(), "GST_REGISTRY=" + (work.path() / "gst-registry.bin").string()};
    }
    // Returns the first record of that name, or null. The pointer leads into the list passed in
    // and is valid only as long as that list, so a new listing needs a new lookup.
    static const Json* Named(const Json& list, std::string_view name) {
        for (const Json& r : list.array)
            if (r["name"].Str() == name) return &r;
        return nullptr;
    }

    test::TempDir config;
    test::TempDir work;
    // Members are initialised in the order of declaration: work must stay above plugins, and
    // plugins above plugin, as each is built from the one before.
    std::filesystem::path plugins = work.path() / "plugins";
    std::filesystem::path plugin = plugins / "libgstzimratestcrash.so";
};

TEST_F(CodecsCli, ListsTheInventoryAsJsonWithEveryRecordsFields) {
    Json list = List();
    ASSERT_EQ(list.kind, Json::Kind::Array);
    ASSERT_GT(list.array.size(), 100u);
    const std::regex guid(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    // The merit is a string of exactly eight lowercase hex digits, unlike the GUIDs, which are in
    // uppercase.
    const std::regex merit("0x[0-9a-f]{8}");
    std::set<std::string> kinds, clsids;
    std::set<std::vector<std::string>> seen;
    for (size_t i = 0; i < list.array.size(); ++i) {
        const Json& r = list.array[i];
        for (const char* key : {"index", "kind", "format", "name", "file", "id", "clsid", "merit", "problem", "pins"})
            ASSERT_TRUE(r.Has(key)) << i << " " << key;
        // Records are numbered from 1 in list order without gaps. The cast is there because the
        // parsed number is compared as a double.
        EXPECT_EQ(r["index"].number, static_cast<double>(i + 1));
        kinds.insert(r["kind"].Str());
        clsids.insert(r["clsid"].Str());
        EXPECT_TRUE(std::regex_match(r["merit"].Str(), merit)) << r["merit"].Str();
        EXPECT_EQ(r["problem"].Str(), "") << r["name"].Str();
        // insert reports false for a value already present. Kind, id, format and name together
        // must be unique; a single one of them may repeat.
        EXPECT_TRUE(seen.insert({r["kind"].Str(), r["id"].Str(), r["format"].Str(), r["name"].Str()}).second)
            << "twice: " << r["name"].Str();
        ASSERT_EQ(r["pins"].kind, Json::Kind::Array);
        for (const Json& pin : r["pins"].array) {
            EXPECT_EQ(pin["output"].kind, Json::Kind::Bool);
            for (const Json& t : pin["types"].array) {
                EXPECT_TRUE(std::regex_match(t["major"].Str(), guid)) << t["major"].Str();
                EXPECT_TRUE(std::regex_match(t["subtype"].Str(), guid)) << t["subtype"].Str();
            }
        }
    }
    // Compares whole sets, so a missing kind fails as well as an unknown one. The bytes C2 A4 are
    // the UTF-8 form of the currency sign, and the spaces around it belong to the kind.
    EXPECT_EQ(kinds, (std::set<std::string>{"ACM", "VFW", "DSH", " \xC2\xA4 ", "REND"}));
    // The renderers the chain search looks for.
    for (const char* clsid : {"{6BC1CFFA-8FC1-4261-AC22-CFB4CC38DB50}", "{70E102B0-5556-11CE-97C0-00AA0055595A}",
                              "{79376820-07D0-11CF-A24D-0020AFD79767}"})
        EXPECT_TRUE(clsids.count(clsid)) << clsid;
    const Json* xvid = nullptr;
    for (const Json& r : list.array)
        if (r["id"].Str() == "vidc.xvid") xvid = &r;
    ASSERT_NE(xvid, nullptr);
    EXPECT_EQ((*xvid)["kind"].Str(), "VFW");
    EXPECT_EQ((*xvid)["format"].Str(), "XVID");
    EXPECT_EQ((*xvid)["clsid"].Str(), "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}");
    ASSERT_EQ((*xvid)["pins"].array.size(), 2u);
    EXPECT_FALSE((*xvid)["pins"][0]["output"].boolean);
    // The first group is the FourCC read as a little-endian number: X, V, I, D are 58, 56, 49, 44
    // in hex, which gives 44495658. The remaining groups are the fixed tail shared by all GUIDs
    // made from FourCCs.
    EXPECT_EQ((*xvid)["pins"][0]["types"][0]["subtype"].Str(), "{44495658-0000-0010-8000-00AA00389B71}");
    EXPECT_TRUE((*xvid)["pins"][1]["output"].boolean);
    EXPECT_EQ((*xvid)["pins"][1]["types"][0]["subtype"].Str(), "{00000000-0000-0000-0000-000000000000}");
    const Json* avi = Named(list, "Avi demuxer");
    ASSERT_NE(avi, nullptr);
    EXPECT_EQ((*avi)["kind"].Str(), "DSH");
    // For a filter of this kind the id is the class id itself, whereas the Video for Windows
    // record above has an id of the form "vidc.xvid".
    EXPECT_EQ((*avi)["id"].Str(), (*avi)["clsid"].Str());
    // Only the file name is compared, since plugin folders differ between systems.
    EXPECT_EQ(std::filesystem::path((*avi)["file"].Str()).filename(), "libgstavi.so");
}

TEST_F(CodecsCli, TheTextListHasOneLinePerRecordAfterItsHeading) {
    // Listing first also registers, so the text run below works on the same registrations and its
    // line count can be compared with this one.
    size_t records = List().array.size();
    CommandResult r = Run({"--codecs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress shown: standard error is not a terminal
    std::istringstream lines(r.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "Index\tType\tFormat\tName\tMerit\tFile\tProblem");
    size_t n = 0;
    while (std::getline(lines, line)) {
        ++n;
        // Seven columns make six tabs. An empty problem column still has its tab, and a tab inside
        // a name would show up here as a seventh.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
        char index[8];
        // Pads to three digits: record 7 must start with "007" and a tab. The buffer has room for
        // six digits, the tab and the terminator.
        std::snprintf(index, sizeof index, "%03zu\t", n);
        EXPECT_TRUE(line.starts_with(index)) << line;
    }
    EXPECT_EQ(n, records);
}

TEST_F(CodecsCli, RegistersOnceAndThenOnlyReads) {
    Json first = List();
    // Kept as text so that the second run can be shown to leave the file unchanged byte for byte;
    // comparing the lists alone would miss a repeated registration with the same result.
    const std::string hive = FileText(MachineHive());
    ASSERT_FALSE(hive.empty());
    EXPECT_NE(hive.find("\"Registrations\"=dword:00000001"), std::string::npos);
    Json second = List();
    EXPECT_EQ(FileText(MachineHive()), hive);
    EXPECT_EQ(second.array.size(), first.array.size());
}

TEST_F(CodecsCli, TwoProgramsStartedTogetherRegisterOnceAndListTheSame) {
    // Written out by hand because Run waits for its process to end, and here both have to be
    // running in one shell at the same time.
    const std::string base = "env XDG_CONFIG_HOME=" + ShellQuote(config.path().string()) + " " +
                             ShellQuote(test::CliPath()) + " --codecs --json </dev/null";
    const std::string out1 = (work.path() / "one.json").string(), out2 = (work.path() / "two.json").string();
    // Each process writes to a file of its own, so the outputs cannot mix. The waits are joined by
    // &&, so the status is zero only if both runs succeeded.
    CommandResult both = test::RunCommand("(" + base + " >" + ShellQuote(out1) + " & " + base + " >" +
                                          ShellQuote(out2) + " & wait %1 && wait %2)");
    ASSERT_EQ(both.status, 0) << both.err;
    const std::string one = FileText(out1), two = FileText(out2);
    EXPECT_EQ(one, two);
    std::optional<Json> list = test::ParseJson(one);
    ASSERT_TRUE(list.has_value());
    const std::string hive = FileText(MachineHive());
    // The value is still 1 with two runs on an empty configuration, so just one of them
    // registered.
    EXPECT_NE(hive.find("\"Registrations\"=dword:00000001"), std::string::npos);
    // Every instance key once.
    std::set<std::string> sections;
    std::istringstream lines(hive);
    for (std::string line; std::getline(lines, line);) {
        // Only key headings start with a bracket. The same heading appearing twice would mean that
        // a key had been written more than once.
        if (!line.starts_with("[")) continue;
        EXPECT_TRUE(sections.insert(line).second) << line;
    }
    // And a later run lists exactly what they did.
    CommandResult later = Run({"--codecs", "--json"});
    EXPECT_EQ(later.out, one);
}

TEST_F(CodecsCli, APluginWhoseFileIsGoneShowsAsMissingAndTheRestLoads) {
    const std::vector<std::string> env = PluginEnvironment();
    Json before = List(env);
    const Json* decoder = Named(before, "Zimra crash test decoder");
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ((*decoder)["problem"].Str(), "");
    // The record holds the path with links resolved. canonical needs an existing file, so this
    // comparison must come before the removal; later checks use the path from the record instead.
    EXPECT_EQ((*decoder)["file"].Str(), std::filesystem::canonical(plugin).string());

    std::filesystem::remove(plugin);
    Json after = List(env);
    // The plugin's records stay in the list and are marked; they are not dropped.
    EXPECT_EQ(after.array.size(), before.array.size());
    // The earlier pointer leads into the first list, whose problem field is still empty, so the
    // record is looked up again in the new one.
    decoder = Named(after, "Zimra crash test decoder");
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ((*decoder)["problem"].Str(), "** File Missing: " + (*decoder)["file"].Str());
    // Only the records of the plugin that is gone (its decoder and the
    // Video for Windows handlers of its FourCCs) have a problem.
    int problems = 0;
    for (const Json& r : after.array) {
        if (r["problem"].Str().empty()) continue;
        ++problems;
        EXPECT_EQ(r["name"].Str(), "Zimra crash test decoder");
        EXPECT_EQ(r["problem"].Str(), "** File Missing: " + (*decoder)["file"].Str()) << r["file"].Str();
    }
    // The loop above would also pass with no problem record at all. The exact number is left open,
    // as it depends on how many handlers the decoder's FourCCs give.
    EXPECT_GE(problems, 1);
    EXPECT_NE(Named(after, "Avi demuxer"), nullptr);
}

TEST_F(CodecsCli, APluginThatCrashesWhileItIsLoadedIsNamedAndTheListGoesOn) {
    std::vector<std::string> env = PluginEnvironment();
    Json before = List(env);
    ASSERT_NE(Named(before, "Zimra crash test decoder"), nullptr);
    // The plugin changes, so both GStreamer and the registrar look at it again;
    // loaded in this process (no scanner process), it crashes.
    std::filesystem::last_write_time(plugin, std::filesystem::last_write_time(plugin) + std::chrono::seconds(10));
    // Added only now, after the first listing, so that the plugin was registered normally and the
    // records from before the crash are known.
    env.push_back("GST_REGISTRY_FORK=no");
    env.push_back("ZIMRA_TEST_CRASH=load");
    // What the crash abandoned is not freed: no leak check for this run.
    env.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    // Uses Run and not List because the message on standard error is checked too. The status must
    // be 0: the crash costs a warning, not the run.
    CommandResult r = Run({"--codecs", "--json"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("a crash was intercepted while collecting codec information in " +
                         std::filesystem::canonical(plugin).string()),
              std::string::npos)
        << r.err;
    std::optional<Json> after = test::ParseJson(r.out);
    ASSERT_TRUE(after.has_value()) << r.out;
    // An equal count shows that the crash removed neither the plugin's records nor any that come
    // after it.
    EXPECT_EQ(after->array.size(), before.array.size());
    EXPECT_NE(Named(*after, "Zimra crash test decoder"), nullptr);
}

TEST_F(CodecsCli, BadFilterDataInTheRegistryGivesThatRecordAProblem) {
    ASSERT_EQ(List().kind, Json::Kind::Array);
    // Replace one instance's FilterData with garbage, keeping the file well formed.
    std::string hive = FileText(MachineHive());
    // The newline and the quotes tie the match to the whole value at the start of a line, so a
    // longer name containing these words is not picked.
    const size_t avi = hive.find("\n\"FriendlyName\"=\"Avi demuxer\"");
    ASSERT_NE(avi, std::string::npos);
    const size_t data = hive.find("\"FilterData\"=hex:", avi);
    // The replaced stretch runs to the blank line that ends the key, which takes in hex data
    // continued over several lines. This relies on FilterData following FriendlyName and being the
    // last value of its key. If data was not found, this search finds nothing either, and the
    // ASSERT stops before the replacement.
    const size_t end = hive.find("\n\n", data);
    ASSERT_NE(data, std::string::npos);
    // Six bytes of valid hex: the registry file still parses, and only the decoding of this record
    // fails. The count returns in the message expected below, "truncated (6 bytes)".
    hive.replace(data, end - data, "\"FilterData\"=hex:02,00,00,00,ff,ff");
    std::ofstream(MachineHive(), std::ios::binary | std::ios::trunc) << hive;
    Json list = List();
    const Json* record = Named(list, "Avi demuxer");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)["problem"].Str(), "** Invalid FilterData: truncated (6 bytes)");
    // The pins come from FilterData, so the record stays in the list with its name but without any
    // pins.
    EXPECT_TRUE((*record)["pins"].array.empty());
    EXPECT_NE(Named(list, "WAV audio demuxer"), nullptr);
}

TEST_F(CodecsCli, TheCodecCommandTakesNoFilesAndNoOtherOptions) {
    // Covers a file name and an option that needs a value. Both are refused with status 2 and the
    // usage of this command on standard error.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--codecs", "movie.avi"}, std::vector<std::string>{"--codecs", "--target", "vcd"}}) {
        CommandResult r = Run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("Usage: zimra-cli --codecs"), std::string::npos) << r.err;
    }
    CommandResult help = Run({"--help"});
    EXPECT_NE(help.out.find("--codecs"), std::string::npos);
}

TEST_F(CodecsCli, AnAnalysisWithoutCodecsNeitherReadsTheCodecRegistrationsNorLoadsGStreamer) {
    // Registers first, so that there is a real file to spoil; the text written over it cannot be
    // read as a registry.
    ASSERT_EQ(List().kind, Json::Kind::Array);
    const std::string broken = "not a registry file";
    std::ofstream(MachineHive(), std::ios::trunc) << broken;
    // A 16-byte PCM format: tag 1, one channel, 8000 samples a second, 16000 bytes a second, 2
    // bytes a sample, 16 bits. The byte rate is 8000 times 2.
    test::ByteVec fmt = test::LeBytes().u16(1).u16(1).u32(8000).u32(16000).u16(2).u16(16);
    // The RIFF size counts everything after its own field: 4 for "WAVE", 8 + 16 for the format
    // chunk and 8 + 1600 for the data, 1636 in all. The 1600 zero bytes are a tenth of a second of
    // silence.
    const std::string wav =
        work.Write("tone.wav", test::Join({test::LeBytes().fourcc("RIFF").u32(4 + 8 + 16 + 8 + 1600).fourcc("WAVE"),
                                           test::Chunk("fmt ", fmt), test::Chunk("data", test::ByteVec(1600, 0))}));
    CommandResult r = Run({"--no-codecs", "--json", wav});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("registry"), std::string::npos) << r.err;
    // Untouched: not even looked at, so not moved aside as unreadable.
    EXPECT_EQ(FileText(MachineHive()), broken);
    // ldd lists the libraries the program is linked to, directly or through others. Finding no
    // libgst among them shows that starting the console does not bring GStreamer in, whatever the
    // options.
    CommandResult libraries = test::RunCommand("ldd " + ShellQuote(test::CliPath()));
    ASSERT_EQ(libraries.status, 0);
    EXPECT_EQ(libraries.out.find("libgst"), std::string::npos) << libraries.out;
}

}  // namespace
}  // namespace zimra
