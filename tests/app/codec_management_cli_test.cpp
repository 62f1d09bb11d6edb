// zimra-cli's codec management commands end to end, on fresh configurations,
// against the machine's GStreamer: a merit change kept for the next program
// and followed by GStreamer's own autoplugging, a plugin file un-registered
// and registered again, the ranks for other GStreamer programs, and the
// refusals.
#include <filesystem>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "inventory/codec_predicates.h"
#include "inventory/inventory_loader.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/data_file_builder.h"
#include "platform/media/gst_session.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/media/merit.h"
#include "platform/media/name_guid.h"
#include "platform/media/user_ranks.h"
#include "platform/registry.h"
#include "session/settings.h"
#include "support/cli_runner.h"
#include "support/ffmpeg_samples.h"
#include "support/json.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::CommandResult;
using test::Json;
using test::ShellQuote;

// Bound on a pipeline that reaches PAUSED in a moment.
constexpr GstClockTime kPrerollBound = 20 * GST_SECOND;

// The lookup hands back a reference that the caller owns, so it is released here. After the
// release the pointer is compared with null but no longer followed.
bool Installed(const char* factory) {
    GstPluginFeature* f = gst_registry_find_feature(gst_registry_get(), factory, GST_TYPE_ELEMENT_FACTORY);
    if (f) gst_object_unref(f);
    return f != nullptr;
}

// A factory that is missing reads as 0, the same number as GStreamer's rank NONE, so a 0 from here
// does not tell the two apart. The rank is read before the reference is given up.
uint32_t RankOf(const char* factory) {
    GstPluginFeature* f = gst_registry_find_feature(gst_registry_get(), factory, GST_TYPE_ELEMENT_FACTORY);
    uint32_t rank = f ? gst_plugin_feature_get_rank(f) : 0;
    if (f) gst_object_unref(f);
    return rank;
}

// Handler for "deep-element-added", which also reports elements added inside nested bins;
// uridecodebin builds its decoders in such bins. An element counts when its class text contains
// "Decoder" but not "Bin": "Codec/Decoder/Audio" is kept, while "Generic/Bin/Decoder", the class
// of decodebin itself, is passed over. The data pointer must be the vector that DecodersChosen
// returns.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory) return;
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (klass && std::string_view(klass).find("Decoder") != std::string_view::npos &&
        std::string_view(klass).find("Bin") == std::string_view::npos)
        static_cast<std::vector<std::string>*>(data)->push_back(
            gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)));
}

// The decoders GStreamer's own autoplugging (uridecodebin) takes for a file,
// read back from the elements it adds while it prerolls.
std::vector<std::string> DecodersChosen(const std::string& file) {
    // The signal handler fills this vector through a raw pointer, so it has to stay in place until
    // the pipeline has stopped.
    std::vector<std::string> decoders;
    GstElement* pipeline = gst_pipeline_new("probe");
    GstElement* decode = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    // The returned URI is a new string that belongs to the caller; it is freed once the property
    // has been set from it.
    gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
    g_object_set(decode, "uri", uri, nullptr);
    g_free(uri);
    // The bin takes over the floating references of both elements, which is why only the pipeline
    // is released at the end.
    gst_bin_add_many(GST_BIN(pipeline), decode, sink, nullptr);
    // uridecodebin has no source pads until it knows the streams, so the link to the sink is made
    // when a pad appears. fakesink has one sink pad: the first pad gets it and later ones stay
    // unlinked. The unary plus turns the lambda into a plain function pointer, which the
    // G_CALLBACK cast needs.
    g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer s) {
                         GstPad* sinkPad = gst_element_get_static_pad(GST_ELEMENT(s), "sink");
                         if (!gst_pad_is_linked(sinkPad)) (void)gst_pad_link(pad, sinkPad);
                         gst_object_unref(sinkPad);
                     }),
                     sink);
    // Connected before the state change, because the decoders are added while the pipeline goes to
    // PAUSED.
    g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(OnElementAdded), &decoders);
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    GstState state = GST_STATE_NULL;
    // The change to PAUSED finishes asynchronously, once the sink holds its first buffer. The wait
    // lasts at most 20 seconds, and a failure is recorded without leaving the function, so the
    // clean-up below still runs.
    EXPECT_EQ(gst_element_get_state(pipeline, &state, nullptr, kPrerollBound), GST_STATE_CHANGE_SUCCESS) << file;
    // An element must be in the NULL state before its last reference goes. The change also stops
    // the streaming threads, so nothing appends to the vector while it is being returned.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return decoders;
}

// Builds the codec data from the text of a default DataFileSections, so the inventory made in this
// process does not depend on a data file on disk. A failed load is recorded as a test failure, yet
// the object is still returned.
std::shared_ptr<const CCodecDataFile> Codecs() {
    auto codecs = std::make_shared<CCodecDataFile>();
    test::RecordingMessages messages;
    EXPECT_TRUE(codecs->LoadFromText(test::DataFileSections{}.Text(), messages, "test"));
    return codecs;
}

// Derives a codec's id from its factory name, so that a test can name a codec on the command line
// and find its record in the list without looking the id up first. It has to use the same
// namespace as the listed ids.
std::string Clsid(const char* factory) {
    return media::GuidText(media::NameBasedGuid(media::kNamespaceFactory, factory));
}

// Each test gets its own configuration folder, so the choices one test stores are not seen by the
// next. The ranks inside this process are shared between tests, however, and have to be put back
// after each. The commands run in child processes; their effect on GStreamer is checked here by
// reading the same folder again.
class CodecManagementCli : public ::testing::Test {
protected:
    // What the machine lacks leads to a skip, but a framework that does not start is a failure.
    // The framework has to be started before Installed or RankOf looks into GStreamer's registry.
    void SetUp() override {
        if (test::CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
        media::FrameworkStart start = media::StartMediaFramework();
        ASSERT_TRUE(start.ok) << start.error;
        for (const char* f : {"avdec_mp3", "mpg123audiodec", "avdec_mpeg4"})
            if (!Installed(f)) GTEST_SKIP() << f << " is not installed";
        if (!test::HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
        // One second of a 440 Hz sine at 64 kbit/s: a single audio stream, so autoplugging is
        // expected to choose exactly one decoder for it.
        mp3 = test::MakeWithFfmpeg(work.path().string(), "tone.mp3",
                                   "-f lavfi -i sine=frequency=440:duration=1 -c:a libmp3lame -b:a 64k");
        ASSERT_FALSE(mp3.empty());
        // Taken before the test stores or applies a choice, so it is the machine's own rank to
        // compare with after re-registering.
        ownMpeg4 = RankOf("avdec_mpeg4");
    }
    void TearDown() override {
        // The test process's GStreamer goes back to its own ranks.
        test::TempDir empty;
        // The registry is opened on an empty folder, so it holds no choices, and applying it
        // leaves no user rank in force.
        Registry none(empty.path() / "zimra", messages);
        (void)media::ApplyUserRanks(none);
    }
    // zimra-cli with this test's configuration and extra environment
    // settings ("NAME=value").
    CommandResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
        return test::RunCliIn(config.path(), args, env);
    }
    // Runs a separate console process for each call, so the result shows what was stored and not
    // what an earlier process remembers. The status is checked with EXPECT because a function that
    // returns a value cannot use ASSERT.
    Json List() {
        CommandResult r = Run({"--codecs", "--json"});
        EXPECT_EQ(r.status, 0) << r.err;
        return test::JsonOutput(r);
    }
    // Gives the first record with this id, or null when there is none. The pointer leads into the
    // list passed in, so callers keep that list in a variable for as long as they use the result.
    static const Json* WithId(const Json& list, const std::string& id) {
        for (const Json& r : list.array)
            if (r["id"].Str() == id) return &r;
        return nullptr;
    }
    std::filesystem::path Folder() const { return config.path() / "zimra"; }
    // What GStreamer's autoplugging in this process takes for the MP3 file,
    // with the choices the registry holds now (as a program reads it anew).
    std::vector<std::string> Mp3DecodersNow() {
        // A new Registry for each call picks up what the last console run wrote. The preparation
        // must come before the pipeline is built, since ranks decide the choice while it prerolls.
        // It also changes this process's ranks, so the RankOf checks in the tests follow a call of
        // this method.
        Registry registry(Folder(), messages);
        EXPECT_TRUE(media::PrepareMediaFrameworkForGraphs(registry));
        return DecodersChosen(mp3);
    }
    // The inventory a program loads now from this configuration.
    std::shared_ptr<const CCodecInventory> Inventory() {
        // The settings come from an empty store in memory, so no saved setting of the user's takes
        // part.
        MemoryProfileStore store;
        CAppSettings settings;
        settings.LoadSettings(store, "/nowhere/");
        InventorySources sources;
        sources.registryFolder = Folder();
        // The codec program's own file, as the console's runs register it.
        sources.programFile = (std::filesystem::path(test::CliPath()).parent_path() / "zimra-cli-codecs").string();
        sources.codecs = Codecs();
        InventoryLoader loader(sources, settings, messages);
        EXPECT_TRUE(loader.WaitForInventory(1));
        // The result is a shared pointer, so the inventory can still be used after the loader, a
        // local object, is gone.
        return loader.Inventory();
    }
    // Counts the records that both accept an XVID video stream and are decoders. A count above
    // zero before un-registering gives the later count of zero its meaning.
    static int XvidDecoders(const CCodecInventory& inventory) {
        const MediaTypePair xvid{media::kMajorVideo, FourccSubtype(FourccCode("XVID"))};
        int n = 0;
        // The count starts at index 1; the record at index 0 is not considered.
        for (int i = 1; i < inventory.Count(); ++i) {
            const CodecRecord& r = inventory.records[static_cast<size_t>(i)];
            n += AcceptsMediaType(r, xvid, 0, nullptr, nullptr) && IsDecoder(r);
        }
        return n;
    }

    // This becomes the console's configuration folder, while work holds the sample and other
    // files, so test input never lies among the stored choices.
    test::TempDir config;
    test::TempDir work;
    test::RecordingMessages messages;
    std::string mp3;
    uint32_t ownMpeg4 = 0;
    // Gives gst-inspect-1.0 and gst-launch-1.0 a registry cache of their own, so they neither read
    // nor rewrite the user's. It is built from work.path() and therefore has to be declared after
    // work, as members are initialised in the order of declaration.
    std::string gstRegistry = "GST_REGISTRY=" + (work.path() / "gst-registry.bin").string();
};

TEST_F(CodecManagementCli, AMeritChangeIsKeptForTheNextProgramAndDecidesGStreamersMp3Decoder) {
    Json list = List();
    const Json* mpg123 = WithId(list, Clsid("mpg123audiodec"));
    const Json* libav = WithId(list, Clsid("avdec_mp3"));
    ASSERT_NE(mpg123, nullptr);
    ASSERT_NE(libav, nullptr);
    // With unequal merits, a later change of decoder could not be put down to the new merit alone.
    ASSERT_EQ((*mpg123)["merit"].Str(), (*libav)["merit"].Str());  // two equal decoders of one stream
    const std::vector<std::string> before = Mp3DecodersNow();
    ASSERT_EQ(before.size(), 1u);
    // mpg123audiodec must not be the choice already, or the check after the merit change would
    // pass without the change having had an effect.
    ASSERT_NE(before[0], "mpg123audiodec");

    CommandResult set = Run({"--set-merit", Clsid("mpg123audiodec"), "0x600000"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err,
              "Set Codec Merit: Successfully changed merit from " + (*mpg123)["merit"].Str() + " to 0x00600000\n");
    // Another program reads it back...
    Json after = List();
    ASSERT_NE(WithId(after, Clsid("mpg123audiodec")), nullptr);
    EXPECT_EQ((*WithId(after, Clsid("mpg123audiodec")))["merit"].Str(), "0x00600000");
    // The other decoder keeps its merit: the command raises the one it names and lowers none to
    // make room.
    EXPECT_EQ((*WithId(after, Clsid("avdec_mp3")))["merit"].Str(), (*libav)["merit"].Str());
    // ...and GStreamer plugs the decoder the user preferred.
    EXPECT_EQ(Mp3DecodersNow(), (std::vector<std::string>{"mpg123audiodec"}));
    // This reads the rank that Mp3DecodersNow has just applied to this process. The console set
    // the merit in a process of its own, which cannot alter the ranks here.
    EXPECT_EQ(RankOf("mpg123audiodec"), media::kRankSecondary);

    // The same choice for other GStreamer programs.
    CommandResult ranks = Run({"--codecs", "--gst-ranks"});
    ASSERT_EQ(ranks.status, 0) << ranks.err;
    // The whole output is compared, so this also shows that avdec_mp3, whose merit was left alone,
    // is not written out.
    EXPECT_EQ(ranks.out, "mpg123audiodec:SECONDARY\n");
    // Drops the newline at the end, which would otherwise become part of the environment value.
    const std::string value = ranks.out.substr(0, ranks.out.size() - 1);
    CommandResult inspect =
        test::RunCommand("env " + ShellQuote(gstRegistry) + " " + ShellQuote("GST_PLUGIN_FEATURE_RANK=" + value) +
                         " gst-inspect-1.0 mpg123audiodec");
    ASSERT_EQ(inspect.status, 0) << inspect.err;
    EXPECT_NE(inspect.out.find("secondary (128)"), std::string::npos) << inspect.out;
    // Level 4 of this debug category logs each element as it is created, and the log goes to
    // standard error, so the decoder's name is looked for there.
    CommandResult launch = test::RunCommand(
        "env " + ShellQuote(gstRegistry) + " " + ShellQuote("GST_PLUGIN_FEATURE_RANK=" + value) +
        " GST_DEBUG=GST_ELEMENT_FACTORY:4 gst-launch-1.0 -q uridecodebin uri=" + ShellQuote("file://" + mp3) +
        " ! fakesink");
    EXPECT_EQ(launch.status, 0) << launch.err;
    EXPECT_NE(launch.err.find("creating element \"mpg123audiodec\""), std::string::npos);
    // The decoder chosen before must not even be created, which rules out its having been tried
    // first.
    EXPECT_EQ(launch.err.find("creating element \"" + before[0] + "\""), std::string::npos);

    // Set back: no choice is left, and GStreamer takes its own again.
    CommandResult back = Run({"--set-merit", Clsid("mpg123audiodec"), std::to_string(media::MeritFromRank(64))});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Mp3DecodersNow(), before);
    // With no choice stored the line is still printed, but empty.
    EXPECT_EQ(Run({"--codecs", "--gst-ranks"}).out, "\n");
}

TEST_F(CodecManagementCli, UnregisteringAPluginTakesItsCodecsAwayAndReregisteringBringsThemBack) {
    Json list = List();
    size_t libavRecords = 0;
    // The comparison adds 1 for each record whose file name matches; the folder is left out
    // because it differs between machines.
    for (const Json& r : list.array)
        libavRecords += std::filesystem::path(r["file"].Str()).filename() == "libgstlibav.so";
    // Guards the later checks: with few or no libav records, their disappearance would prove
    // little.
    ASSERT_GT(libavRecords, 50u);
    ASSERT_GT(XvidDecoders(*Inventory()), 0);
    // A changed merit, which re-registering sets back.
    ASSERT_EQ(Run({"--set-merit", Clsid("avdec_mpeg4"), "0x100000"}).status, 0);

    // The plugin is given by its bare file name here, not by a path, and the command has to find
    // the installed file from that.
    CommandResult off = Run({"--unregister", "libgstlibav.so"});
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(off.err, "Restore Defaults: Un-Register Operation Successful\n");
    Json without = List();
    for (const Json& r : without.array)
        EXPECT_NE(std::filesystem::path(r["file"].Str()).filename(), "libgstlibav.so") << r["name"].Str();
    // The difference must be exactly libav's records, so a record of another plugin that vanished
    // as well would be noticed.
    EXPECT_EQ(without.array.size(), list.array.size() - libavRecords);
    // No decoder of the XVID stream is left; MP3 still has mpg123's.
    EXPECT_EQ(XvidDecoders(*Inventory()), 0);
    EXPECT_NE(WithId(without, Clsid("mpg123audiodec")), nullptr);
    // GStreamer no longer plugs libav's elements in.
    EXPECT_EQ(Mp3DecodersNow(), (std::vector<std::string>{"mpg123audiodec"}));
    // Rank NONE is what keeps autoplugging away from the element. RankOf would also give 0 for a
    // factory that is missing, so the lines below check the names in the printed ranks too.
    EXPECT_EQ(RankOf("avdec_mpeg4"), media::kRankNone);
    CommandResult ranks = Run({"--codecs", "--gst-ranks"});
    EXPECT_NE(ranks.out.find("avdec_mpeg4:NONE"), std::string::npos);
    EXPECT_NE(ranks.out.find("avdec_mp3:NONE"), std::string::npos);
    // A second run does not bring them back.
    EXPECT_EQ(List().array.size(), without.array.size());

    CommandResult on = Run({"--reregister", "libgstlibav.so"});
    ASSERT_EQ(on.status, 0) << on.err;
    EXPECT_EQ(on.err, "Restore Defaults: Re-Register Operation Successful\n");
    Json again = List();
    EXPECT_EQ(again.array.size(), list.array.size());
    ASSERT_NE(WithId(again, Clsid("avdec_mpeg4")), nullptr);
    // The merit is compared with the first list, taken before it was set to 0x100000, so
    // re-registering must also have dropped that change.
    EXPECT_EQ((*WithId(again, Clsid("avdec_mpeg4")))["merit"].Str(),
              (*WithId(list, Clsid("avdec_mpeg4")))["merit"].Str());
    EXPECT_GT(XvidDecoders(*Inventory()), 0);
    EXPECT_EQ(Run({"--codecs", "--gst-ranks"}).out, "\n");
    EXPECT_EQ(Mp3DecodersNow().size(), 1u);
    // Mp3DecodersNow on the line before has applied the stored choices to this process; without it
    // the rank would still be NONE from the earlier call.
    EXPECT_EQ(RankOf("avdec_mpeg4"), ownMpeg4);
}

TEST_F(CodecManagementCli, RefusalsSayWhyAndExitWithOne) {
    // The file exists and has a library's name but holds plain text, so it gets past the check for
    // a missing file and fails for lack of an entry point.
    const std::string notAPlugin = work.Write("libnothing.so", "not a plugin");
    // Lists the codecs once so that the registration is written before its bytes are taken for
    // comparison.
    ASSERT_EQ(List().kind, Json::Kind::Array);
    const std::string machine = (Folder() / "machine.reg").string();
    const std::vector<uint8_t> hive = test::ReadFileBytes(machine);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // the start of standard error
    };
    // Status 1 stands for a command that was understood but could not be carried out, status 2 for
    // a faulty command line. 0x1x has a stray character after its digits, and 4294967296 is 2 to
    // the power of 32, one more than 32 bits can hold. A name that two codecs share is refused
    // rather than resolved to one of them.
    const Case cases[] = {
        {{"--unregister", (work.path() / "gone.so").string()},
         1,
         "Restore Defaults: Function failed: Unable to load module.\n"},
        {{"--unregister", notAPlugin}, 1, "Restore Defaults: Function failed: No DllUnregisterServer entry point\n"},
        {{"--reregister", notAPlugin}, 1, "Restore Defaults: Function failed: No DllRegisterServer entry point\n"},
        {{"--unregister", ""}, 1, "Restore Defaults: Function failed: No path to driver file available.\n"},
        {{"--set-merit", "no such codec", "0x600000"},
         1,
         "Set Codec Merit: no codec has the index, id or name no such codec\n"},
        {{"--set-merit", "libav MP3 (MPEG audio layer 3) decoder", "0x600000"},
         1,
         "Set Codec Merit: libav MP3 (MPEG audio layer 3) decoder names 2 codecs ("},
        {{"--set-merit", Clsid("avdec_mp3"), "0x1x"}, 2, "zimra-cli: not a merit"},
        {{"--set-merit", Clsid("avdec_mp3"), "4294967296"}, 2, "zimra-cli: not a merit"},
        {{"--set-merit", Clsid("avdec_mp3")}, 2, "zimra-cli: --set-merit needs"},
        {{"--unregister"}, 2, "zimra-cli: --unregister needs"},
        {{"--unregister", notAPlugin, "--json"}, 2, "zimra-cli: --set-merit, --unregister and --reregister take no"},
        {{"--codecs", "--json", "--gst-ranks"}, 2, "zimra-cli: --gst-ranks prints one line"},
    };
    for (const Case& c : cases) {
        CommandResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    }
    // Compared once after all the cases: no refusal may have changed a byte of the stored
    // registration.
    EXPECT_EQ(test::ReadFileBytes(machine), hive);
}

TEST_F(CodecManagementCli, AnAcmRecordIsNamedByItsIndexAndCautionedAbout) {
    Json list = List();
    const Json* acm = nullptr;
    // The id alone is not relied on; kind and format are compared as well, to reach the MP3 record
    // of this driver.
    for (const Json& r : list.array)
        if (r["kind"].Str() == "ACM" && r["id"].Str() == "msacm.mpg123audiodec" && r["format"].Str() == "MP3") acm = &r;
    ASSERT_NE(acm, nullptr);
    // JSON numbers are read as floating point, so the index goes through int to be written without
    // a fraction.
    const std::string index = std::to_string(static_cast<int>((*acm)["index"].number));
    // 6291456 is 0x600000 in decimal; the answer below shows it as eight hexadecimal digits.
    CommandResult r = Run({"--set-merit", index, "6291456"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The caution comes first and does not stop the change: the status is 0 and the success line
    // follows.
    EXPECT_EQ(r.err,
              "Merit Set: Caution: VFW and ACM codecs do not support register/unregister. Make a note of the current "
              "value so it can be manually restored if desired.\n"
              "Set Codec Merit: Successfully changed merit from 0x00400000 to 0x00600000\n");
    // Its driver's entry of that tag changed, nobody else's.
    Registry registry(Folder(), messages);
    media::MeritChoices choices = media::ReadMeritChoices(registry);
    using P = std::pair<std::string, uint32_t>;
    // The choice is stored under the bare factory name, without the "msacm." that the record's id
    // carries. Comparing the whole list shows that nothing else was stored.
    EXPECT_EQ(choices.changedMerits, (std::vector<P>{{"mpg123audiodec", 0x600000}}));
    // The list shows it on that record, and the other drivers' records of
    // the tag keep their own.
    for (const Json& r : List().array) {
        // Records of other kinds or formats are passed over. Among the MP3 ones a single driver is
        // expected at the new merit and the rest at 0x00400000.
        if (r["kind"].Str() != "ACM" || r["format"].Str() != "MP3") continue;
        EXPECT_EQ(r["merit"].Str(), r["id"].Str() == "msacm.mpg123audiodec" ? "0x00600000" : "0x00400000")
            << r["id"].Str();
    }
    // Setting what it has changes nothing.
    CommandResult same = Run({"--set-merit", Clsid("avdec_mp3"), (*WithId(list, Clsid("avdec_mp3")))["merit"].Str()});
    // Asking for the merit a codec already has counts as success, not as a refusal, although the
    // message differs.
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.err, "Set Codec Merit: The merit is " + (*WithId(list, Clsid("avdec_mp3")))["merit"].Str() +
                            " already; nothing was changed.\n");
}

}  // namespace
}  // namespace zimra
