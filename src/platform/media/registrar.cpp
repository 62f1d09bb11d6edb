/*
 * Plans registrations from GStreamer's element factories and writes them to the registry.
 * PlanRegistration turns factories into filters, adds the built-in ones and assigns codes and tags
 * to decoders; the Write functions store the parts of that plan. RegisterMediaFilters does this
 * for plugins that are new or changed, RegisterServerFile for one named file, whatever its state.
 * Both take the registration lock before starting GStreamer and write the plan within one registry
 * batch. The book entries written beside the filters are what the next run compares with, both for
 * changes and for merits the user set.
 */
#include "platform/media/registrar.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gst/gst.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/ascii_text.h"
#include "core/message_sink.h"
#include "platform/media/caps_mapping.h"
#include "platform/media/filter_data.h"
#include "platform/media/fourcc_text.h"
#include "platform/media/gst_session.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/media/merit.h"
#include "platform/media/name_guid.h"
#include "platform/media/plugin_book.h"
#include "platform/media/registration_lock.h"
#include "platform/media/riff_index.h"
#include "platform/media/user_ranks.h"
#include "platform/registry.h"

namespace zimra::media {

namespace {

// The size of a WAVEFORMATEX, as the ACM driver cache gives it per tag.
constexpr uint32_t kWaveFormatExBytes = 18;
// One below MERIT_NORMAL, 0x5FFFFF, so that a decoder of rank SECONDARY, which has 0x600000, comes
// before the wrappers, while one of rank MARGINAL comes after them.
constexpr uint32_t kMeritWrapper = kMeritNormal - 1;

// ---------------------------------------------------------------- the plan

struct Klass {
    bool codec = false, demuxer = false, parser = false, decoder = false, sink = false;
    bool video = false, audio = false, image = false, bin = false, subtitle = false;
};

Klass ParseKlass(const char* text) {
    Klass k;
    // The klass text is a list split at slashes, and whole words count: Codec/Decoder/Video sets
    // codec, decoder and video, while a word such as Hardware sets nothing. A null text gives a
    // Klass with no flag set.
    std::istringstream in(text ? text : "");
    for (std::string token; std::getline(in, token, '/');) {
        if (token == "Codec") k.codec = true;
        else if (token == "Demuxer") k.demuxer = true;
        else if (token == "Parser") k.parser = true;
        else if (token == "Decoder") k.decoder = true;
        else if (token == "Sink") k.sink = true;
        else if (token == "Video") k.video = true;
        else if (token == "Audio") k.audio = true;
        else if (token == "Image") k.image = true;
        else if (token == "Bin") k.bin = true;
        else if (token == "Subtitle") k.subtitle = true;
    }
    return k;
}

// A null path, which a plugin built into a program has, gives an empty string, and the planning
// and registering loops skip such plugins since there is no file to register. A path that cannot
// be resolved is kept as given.
std::string CanonicalPath(const char* path) {
    if (!path) return {};
    std::error_code ec;
    std::filesystem::path c = std::filesystem::canonical(path, ec);
    return ec ? std::string(path) : c.string();
}

std::string PluginFileOf(GstPluginFeature* feature) {
    GstPlugin* plugin = gst_plugin_feature_get_plugin(feature);
    if (!plugin) return {};
    std::string file = CanonicalPath(gst_plugin_get_filename(plugin));
    gst_object_unref(plugin);
    return file;
}

// The template tells how many pads can appear: a sometimes pad named src_%u gives output, zero and
// many, one named video gives output and zero alone. A request pad counts as many whatever its
// name, and an ever-present one has neither flag.
uint32_t PinFlags(const GstStaticPadTemplate* t, bool renderer) {
    uint32_t flags = t->direction == GST_PAD_SRC ? kPinFlagOutput : 0;
    const bool several = std::string_view(t->name_template).find('%') != std::string_view::npos;
    if (t->presence == GST_PAD_SOMETIMES) flags |= kPinFlagZero | (several ? kPinFlagMany : 0);
    if (t->presence == GST_PAD_REQUEST) flags |= kPinFlagZero | kPinFlagMany;
    if (renderer && t->direction == GST_PAD_SINK) flags |= kPinFlagRenderer;
    return flags;
}

// Audio types whose subtype carries a wave format tag, such as 0x0055. Tag 1 is left out, as are
// subtypes of 0x10000 and more, since a tag has 16 bits.
bool IsTagType(const MediaTypePair& t) {
    return t.major == kMajorAudio && IsFourccSubtype(t.minor) && t.minor.data1 < 0x10000 && t.minor.data1 != 1;
}
bool IsFourccType(const MediaTypePair& t) {
    return t.major == kMajorVideo && IsFourccSubtype(t.minor) && t.minor.data1 >= 0x10000;
}

// The planned filter of a factory, when the factory is one the system can use.
bool PlanFactory(GstElementFactory* factory, const std::string& plugin, const std::string& file, PlannedFilter& out) {
    const Klass k = ParseKlass(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS));
    // The factory's own rank: a user's choice applied in this process is no
    // part of what the factory registers with.
    const uint32_t rank = OwnRankOf(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)),
                                    gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)));
    FilterRole role;
    PlannedKind kind;
    // Sinks are tested before the rank, so that a video or audio sink is planned at whatever rank
    // it has; the other kinds need rank MARGINAL or more, the codec word and no Bin. The order
    // decides a klass with several words: demuxer comes before parser, parser before decoder.
    if (k.sink && (k.video || k.audio)) {
        role = FilterRole::Sink;
        kind = PlannedKind::Renderer;
    } else if (k.bin || !k.codec || rank < kRankMarginal) {
        return false;
    } else if (k.demuxer) {
        role = FilterRole::Demuxer;
        kind = PlannedKind::Demuxer;
    } else if (k.parser && !k.subtitle) {
        role = FilterRole::Parser;
        kind = PlannedKind::Parser;
    } else if (k.decoder && (k.video || k.audio || k.image)) {
        role = FilterRole::Decoder;
        kind = PlannedKind::Decoder;
    } else {
        return false;
    }

    // The mapped types keep their origin here, which the planned pins lose; the container and
    // compressed tests and the renderer's selection below need it.
    struct Pin {
        bool input;
        uint32_t flags;
        std::vector<MappedType> types;
    };
    std::vector<Pin> pins;
    bool takesContainer = false, takesCompressed = false;
    for (const GList* l = gst_element_factory_get_static_pad_templates(factory); l; l = l->next) {
        auto* t = static_cast<GstStaticPadTemplate*>(l->data);
        if (t->direction == GST_PAD_UNKNOWN) continue;
        GstCaps* caps = gst_static_pad_template_get_caps(t);
        const bool input = t->direction == GST_PAD_SINK;
        Pin pin{input, PinFlags(t, kind == PlannedKind::Renderer),
                MapCaps(caps, input ? PinSide::Input : PinSide::Output, role)};
        gst_caps_unref(caps);
        if (input) {
            for (const MappedType& m : pin.types) {
                takesContainer = takesContainer || IsContainer(m);
                takesCompressed = takesCompressed || IsKnownCompressed(m);
            }
        }
        pins.push_back(std::move(pin));
    }
    // Without a recognised input type a filter would be registered for streams the system cannot
    // name, so it is not planned. The test uses the full type lists, before the limits below
    // shorten them, and out has not been touched yet, so a refusal leaves it as it was.
    if (role == FilterRole::Demuxer && !takesContainer) return false;
    if ((role == FilterRole::Parser || role == FilterRole::Decoder) && !takesCompressed) return false;

    out = {};
    out.factory = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    const char* longName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
    out.longName = longName ? longName : out.factory;
    out.plugin = plugin;
    out.serverFile = file;
    // Derived from the factory name alone, so a new registration overwrites the same class key,
    // and RegistrationTakes finds the class by the same computation.
    out.clsid = NameBasedGuid(kNamespaceFactory, out.factory);
    out.merit = MeritFromRank(rank);
    out.kind = kind;
    // Inputs first, each side in the templates' order.
    std::stable_partition(pins.begin(), pins.end(), [](const Pin& p) { return p.input; });
    for (const Pin& p : pins) {
        // With the inputs in front, this limit drops outputs before it drops an input.
        if (out.pins.size() == kMaxPinsPerFilter) break;
        PlannedPin planned;
        planned.flags = p.flags;
        for (const MappedType& m : p.types) {
            if (planned.types.size() == kMaxTypesPerPin) break;
            // A renderer renders what decoders give: a sink that also takes
            // compressed streams (to pass them to a device) must not pass for
            // the codec of such a stream.
            if (kind == PlannedKind::Renderer && m.origin != TypeOrigin::Uncompressed) continue;
            planned.types.push_back(m.type);
        }
        if (p.input && kind == PlannedKind::Decoder) {
            // Codes and tags are gathered from the pin's whole type list, without repeats, while
            // keptFourccs takes just the codes that fit in the planned pin. Were the limit three
            // and five codes mapped, fourccs would hold five and keptFourccs three.
            for (const MappedType& m : p.types) {
                if (IsFourccType(m.type) &&
                    std::find(out.fourccs.begin(), out.fourccs.end(), m.type.minor.data1) == out.fourccs.end())
                    out.fourccs.push_back(m.type.minor.data1);
                // The cast cuts data1 to 16 bits before the type is tested; the result is used
                // just for types IsTagType accepts, whose value fits, as 0x0055 does.
                const uint16_t tag = static_cast<uint16_t>(m.type.minor.data1);
                if (IsTagType(m.type) && std::find(out.tags.begin(), out.tags.end(), tag) == out.tags.end())
                    out.tags.push_back(tag);
            }
            for (const MediaTypePair& t : planned.types)
                if (IsFourccType(t)) out.keptFourccs.push_back(t.minor.data1);
        }
        out.pins.push_back(std::move(planned));
    }
    const RiffIndex& riff = RiffIndex::Get();
    std::stable_sort(out.fourccs.begin(), out.fourccs.end(),
                     [&](uint32_t a, uint32_t b) { return riff.VideoPriority(a) < riff.VideoPriority(b); });
    return true;
}

std::string PluginFileOfFactory(const char* name) {
    GstPluginFeature* f = gst_registry_find_feature(gst_registry_get(), name, GST_TYPE_ELEMENT_FACTORY);
    if (!f) return {};
    std::string file = PluginFileOf(f);
    gst_object_unref(f);
    return file;
}

PlannedPin Pin(uint32_t flags, std::vector<MediaTypePair> types) { return {flags, std::move(types)}; }

// The filters of this system's own: the renderers the chain search ends at,
// the splitter of elementary files, and the two wrappers of drivers.
void PlanBuiltins(const std::string& programFile, std::vector<PlannedFilter>& out) {
    std::vector<MediaTypePair> video = {{kMajorVideo, kGuidNull}};
    for (const char* fcc : {"IYUV", "YV12", "YUY2", "UYVY", "YVYU", "AYUV", "Y41P", "Y411", "Y211", "YVU9", "IF09"})
        video.push_back({kMajorVideo, FourccSubtype(FourccCode(fcc))});
    for (const Guid& rgb : {kSubtypeRgb32, kSubtypeRgb24, kSubtypeRgb565, kSubtypeRgb555})
        video.push_back({kMajorVideo, rgb});
    const std::string videoSink = PluginFileOfFactory("appsink");
    const uint32_t in = kPinFlagRenderer;
    // The built-in filters have an empty plugin name: no list of unregistered plugins removes
    // them, and the registering functions pick them by kind instead. Both video renderer classes
    // share the same pin types and one server file, that of the plugin holding appsink.
    out.push_back({"zimra:video-renderer-default",
                   "Video Renderer",
                   "",
                   videoSink,
                   kClsidVideoRendererDefault,
                   kMeritPreferred,
                   PlannedKind::Builtin,
                   {Pin(in, video)},
                   {},
                   {},
                   {}});
    out.push_back({"zimra:video-renderer",
                   "Video Renderer",
                   "",
                   videoSink,
                   kClsidVideoRenderer,
                   kMeritPreferred,
                   PlannedKind::Builtin,
                   {Pin(in, video)},
                   {},
                   {},
                   {}});
    out.push_back({"zimra:audio-renderer",
                   "Audio Renderer",
                   "",
                   PluginFileOfFactory("autoaudiosink"),
                   kClsidDSoundRender,
                   kMeritPreferred,
                   PlannedKind::Builtin,
                   {Pin(in, {{kMajorAudio, kSubtypePcm}})},
                   {},
                   {},
                   {}});
    // The input takes whole elementary streams; an output may be absent, hence the zero flag on
    // both, since such a stream holds either video or audio.
    out.push_back(
        {"zimra:elementary-stream-splitter",
         "Elementary Stream Splitter",
         "",
         PluginFileOfFactory("parsebin"),
         kClsidElementaryStreamSplitter,
         kMeritNormal,
         PlannedKind::Builtin,
         {Pin(0, {{kMajorStream, kSubtypeMpeg1Audio},
                  {kMajorStream, kSubtypeMpeg1Video},
                  {kMajorStream, kSubtypeMpeg2Video}}),
          Pin(kPinFlagOutput | kPinFlagZero, {{kMajorVideo, kSubtypeMpeg1Payload}, {kMajorVideo, kSubtypeMpeg2Video}}),
          Pin(kPinFlagOutput | kPinFlagZero, {{kMajorAudio, FourccSubtype(0x0050)},
                                              {kMajorAudio, FourccSubtype(0x0055)},
                                              {kMajorAudio, kSubtypeDolbyAc3},
                                              {kMajorAudio, kSubtypeDts},
                                              {kMajorAudio, FourccSubtype(0x00FF)}})},
         {},
         {},
         {}});
    // Null subtypes on both pins leave the format open, because which ones work depends on the
    // driver being wrapped; the merit keeps direct decoders of rank SECONDARY ahead.
    out.push_back({"zimra:avi-decompressor",
                   "AVI Decompressor",
                   "",
                   programFile,
                   kClsidAviDecompressor,
                   kMeritWrapper,
                   PlannedKind::Builtin,
                   {Pin(0, {{kMajorVideo, kGuidNull}}), Pin(kPinFlagOutput, {{kMajorVideo, kGuidNull}})},
                   {},
                   {},
                   {}});
    out.push_back({"zimra:acm-wrapper",
                   "ACM Wrapper",
                   "",
                   programFile,
                   kClsidAcmWrapper,
                   kMeritWrapper,
                   PlannedKind::Builtin,
                   {Pin(0, {{kMajorAudio, kGuidNull}}), Pin(kPinFlagOutput, {{kMajorAudio, kGuidNull}})},
                   {},
                   {},
                   {}});
}

// ---------------------------------------------------------------- writing

class Writer {
public:
    // The setters drop the result of a single write; the registering functions ask the batch for
    // the outcome once, through Finish, after the last write. DwordOf and TextOf give nothing both
    // for a missing value and for one of another type.
    explicit Writer(Registry& reg) : reg_(reg) {}
    void Sz(RegRoot root, const std::string& key, std::string_view name, std::string_view text) {
        (void)reg_.SetValue(root, key, name, RegValue::Sz(text));
    }
    void Dword(RegRoot root, const std::string& key, std::string_view name, uint32_t v) {
        (void)reg_.SetValue(root, key, name, RegValue::Dword(v));
    }
    void Binary(RegRoot root, const std::string& key, std::string_view name, std::vector<uint8_t> bytes) {
        (void)reg_.SetValue(root, key, name, RegValue::Binary(std::move(bytes)));
    }
    std::optional<uint32_t> DwordOf(RegRoot root, const std::string& key, std::string_view name) {
        RegQueryResult q = reg_.QueryValue(root, key, name);
        return q.ok() ? q.value.AsDword() : std::nullopt;
    }
    std::optional<std::string> TextOf(RegRoot root, const std::string& key, std::string_view name) {
        RegQueryResult q = reg_.QueryValue(root, key, name);
        return q.ok() ? q.value.AsText() : std::nullopt;
    }
    // The merit the instance's FilterData holds now, when it parses.
    std::optional<uint32_t> RegisteredMerit(const std::string& instance) {
        RegQueryResult q = reg_.QueryValue(RegRoot::ClassesRoot, instance, kFilterDataValue);
        if (!q.ok()) return std::nullopt;
        FilterDataParse p = ParseFilterData(q.value.data);
        return p.ok ? std::optional<uint32_t>(p.filter.merit) : std::nullopt;
    }
    Registry& reg() { return reg_; }
    // A merit the user changed is kept, except where a filter is registered
    // anew by its own request (which restores its defaults).
    bool keepUserMerits = true;

private:
    Registry& reg_;
};

std::string FactoryBookKey(const std::string& factory) { return std::string(kFactoriesKey) + "\\" + factory; }

// The merit to write: the planned one, unless the user changed the one the
// registrar wrote last time.
uint32_t MeritToWrite(Writer& w, const std::string& instance, const std::string& factory, uint32_t planned) {
    if (!w.keepUserMerits) return planned;
    // Say the last run wrote 0x600000: an instance that now holds 0x800000 was changed by the user
    // and keeps that, while one still at 0x600000 takes the planned merit, even a new one. If
    // either value is absent, as at a first registration, the planned merit is used.
    std::optional<uint32_t> now = w.RegisteredMerit(instance);
    std::optional<uint32_t> written = w.DwordOf(RegRoot::LocalMachine, FactoryBookKey(factory), "Merit");
    if (now && written && *now != *written) return *now;
    return planned;
}

std::vector<uint8_t> FilterDataOf(uint32_t merit, const std::vector<PlannedPin>& pins) {
    RegFilter2 f;
    f.merit = merit;
    for (const PlannedPin& p : pins) {
        RegFilterPins2 pin;
        pin.flags = p.flags;
        for (const MediaTypePair& t : p.types) pin.mediaTypes.push_back({t.major, t.minor});
        f.pins2.push_back(std::move(pin));
    }
    // Pins and types keep the plan's order. When the data cannot be built the result is an empty
    // vector, and the value is then written empty.
    FilterDataBuild built = CreateFilterData(f);
    return built.ok ? built.bytes : std::vector<uint8_t>{};
}

void WriteClass(Writer& w, const std::string& clsidText, const std::string& name, const std::string& server) {
    w.Sz(RegRoot::ClassesRoot, ClassKey(clsidText), "", name);
    const std::string inproc = ClassKey(clsidText) + "\\" + std::string(kInprocServerKey);
    w.Sz(RegRoot::ClassesRoot, inproc, "", server);
    w.Sz(RegRoot::ClassesRoot, inproc, "ThreadingModel", "Both");
}

void WriteFilter(Writer& w, const PlannedFilter& f) {
    const std::string clsidText = GuidText(f.clsid);
    WriteClass(w, clsidText, f.longName, f.serverFile);
    const std::string instance = InstancesKey(kCategoryDirectShowFilters) + "\\" + clsidText;
    // This has to come before the FilterData and the book's merit are written, since it compares
    // the two values that the last registration left.
    const uint32_t merit = MeritToWrite(w, instance, f.factory, f.merit);
    w.Sz(RegRoot::ClassesRoot, instance, kFriendlyName, f.longName);
    w.Sz(RegRoot::ClassesRoot, instance, kClsidValue, clsidText);
    w.Binary(RegRoot::ClassesRoot, instance, kFilterDataValue, FilterDataOf(merit, f.pins));
    const std::string book = FactoryBookKey(f.factory);
    w.Sz(RegRoot::LocalMachine, book, "CLSID", clsidText);
    // The book receives the planned merit, not the one just written to FilterData: the difference
    // between the two marks a user's choice, and storing the user's merit here would lose it at
    // the next run.
    w.Dword(RegRoot::LocalMachine, book, "Merit", f.merit);
    w.Sz(RegRoot::LocalMachine, book, "Plugin", f.plugin);
}

void WriteVfw(Writer& w, const PlannedVfw& v, const PlannedFilter& decoder) {
    // One lower-case text serves as driver name, instance key and book entry, so XVID gives
    // vidc.xvid and an instance named xvid.
    const std::string fcc = AsciiLowerText(FourccText(v.fourcc));
    w.Sz(RegRoot::LocalMachine, std::string(kDrivers32Key), "vidc." + fcc, decoder.serverFile);
    const std::string instance = InstancesKey(kCategoryVideoCompressors) + "\\" + fcc;
    const uint32_t merit = MeritToWrite(w, instance, decoder.factory, decoder.merit);
    w.Sz(RegRoot::ClassesRoot, instance, kFriendlyName, decoder.longName);
    w.Sz(RegRoot::ClassesRoot, instance, kClsidValue, "{D76E2820-1563-11cf-AC98-00AA004C0FA9}");
    w.Sz(RegRoot::ClassesRoot, instance, kFccHandlerValue, fcc);
    w.Binary(RegRoot::ClassesRoot, instance, kFilterDataValue,
             FilterDataOf(merit, {Pin(0, {{kMajorVideo, FourccSubtype(v.fourcc)}}),
                                  Pin(kPinFlagOutput, {{kMajorVideo, kGuidNull}})}));
    w.Sz(RegRoot::LocalMachine, std::string(kVfwBookKey), fcc, decoder.factory);
}

void WriteAcm(Writer& w, const PlannedAcm& a, const PlannedFilter& decoder) {
    w.Sz(RegRoot::LocalMachine, std::string(kDrivers32Key), a.alias, decoder.serverFile);
    const std::string cache = std::string(kDriverCacheKey) + "\\" + a.alias;
    std::vector<uint8_t> tags;
    // A cache entry is two little-endian 32-bit numbers, the tag and the format size: tag 0x0055
    // gives 55 00 00 00 12 00 00 00. Two tags make 16 bytes, and cFormatTags has to give the same
    // count.
    for (uint16_t tag : a.tags) {
        for (uint32_t v : {uint32_t{tag}, kWaveFormatExBytes})
            for (int i = 0; i < 4; ++i) tags.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    w.Dword(RegRoot::LocalMachine, cache, "cFormatTags", static_cast<uint32_t>(a.tags.size()));
    w.Binary(RegRoot::LocalMachine, cache, "aFormatTagCache", std::move(tags));
    w.Dword(RegRoot::LocalMachine, cache, "fdwSupport", 1);
    w.Dword(RegRoot::LocalMachine, cache, "cFilterTags", 0);
    const RiffIndex& riff = RiffIndex::Get();
    for (uint16_t tag : a.tags) {
        const std::string instance = InstancesKey(kCategoryAudioCompressors) + "\\" + AcmInstanceName(a.alias, tag);
        const uint32_t merit = MeritToWrite(w, instance, decoder.factory, decoder.merit);
        std::string name = riff.TagName(tag);
        w.Sz(RegRoot::ClassesRoot, instance, kFriendlyName, name.empty() ? decoder.longName : name);
        w.Sz(RegRoot::ClassesRoot, instance, kClsidValue, "{6a08cf80-0e18-11cf-a24d-0020afd79767}");
        w.Dword(RegRoot::ClassesRoot, instance, kAcmIdValue, tag);
        // No pins are described here, so the data carries the merit alone; the tag is told by the
        // value above.
        w.Binary(RegRoot::ClassesRoot, instance, kFilterDataValue, FilterDataOf(merit, {}));
    }
    w.Sz(RegRoot::LocalMachine, std::string(kAcmBookKey), a.alias, decoder.factory);
}

// The built-in wrappers' server is the running program: a new program
// (another build, the desktop program after the console) takes them over.
void RefreshWrapperServers(Writer& w, const std::string& programFile) {
    if (programFile.empty()) return;
    for (const Guid& clsid : {kClsidAviDecompressor, kClsidAcmWrapper}) {
        const std::string inproc = ClassKey(GuidText(clsid)) + "\\" + std::string(kInprocServerKey);
        std::optional<std::string> now = w.TextOf(RegRoot::ClassesRoot, inproc, "");
        // Just an existing entry that differs is replaced. Before a first registration there is
        // none, and WriteFilter creates it with the rest of the class; an unchanged path causes no
        // write.
        if (now && *now != programFile) w.Sz(RegRoot::ClassesRoot, inproc, "", programFile);
    }
}

std::string FoldersText(const std::set<std::string>& folders) {
    std::string text;
    // A folder that does not exist is recorded as missing, so that its creation later counts as a
    // change. RegistrationNeeded splits the line at the tab and compares the rest with a fresh
    // stamp.
    for (const std::string& f : folders) text += f + "\t" + FolderStampOf(f) + "\n";
    return text;
}

// The folders GStreamer finds plugins in, beyond those of the plugins found.
void AddPluginPathFolders(std::set<std::string>& folders) {
    for (const char* name :
         {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_SYSTEM_PATH_1_0"}) {
        const char* value = std::getenv(name);
        if (!value) continue;
        std::istringstream in(value);
        for (std::string dir; std::getline(in, dir, ':');)
            if (!dir.empty()) folders.insert(CanonicalPath(dir.c_str()));
    }
    folders.insert(std::string(g_get_user_data_dir()) + "/gstreamer-1.0/plugins");
}

// What one registration run knows of a plugin. The pointer is borrowed from GStreamer's plugin
// list, so that list has to outlive the last WritePluginEntry.
struct PluginState {
    std::string name, file, stamp;
    bool known = false;      // in the book
    bool registered = true;  // not marked unregistered
    bool work = false;       // its entries are written this time
    GstPlugin* plugin = nullptr;
};

// The plugin's entry in the book: its file, stamp and texts; a plugin seen
// for the first time is registered.
void WritePluginEntry(Writer& w, const PluginState& s) {
    const std::string key = std::string(kPluginsKey) + "\\" + s.name;
    w.Sz(RegRoot::LocalMachine, key, "File", s.file);
    w.Sz(RegRoot::LocalMachine, key, "Stamp", s.stamp);
    // A known plugin's mark is left alone, so that one the user unregistered stays so when its
    // file changes. RegisterServerFile writes the mark itself.
    if (!s.known) w.Dword(RegRoot::LocalMachine, key, "Registered", 1);
    auto text = [](const gchar* t) { return std::string(t ? t : ""); };
    w.Sz(RegRoot::LocalMachine, key, "Description", text(gst_plugin_get_description(s.plugin)));
    w.Sz(RegRoot::LocalMachine, key, "Version", text(gst_plugin_get_version(s.plugin)));
    w.Sz(RegRoot::LocalMachine, key, "License", text(gst_plugin_get_license(s.plugin)));
    w.Sz(RegRoot::LocalMachine, key, "Source", text(gst_plugin_get_source(s.plugin)));
    w.Sz(RegRoot::LocalMachine, key, "Package", text(gst_plugin_get_package(s.plugin)));
    w.Sz(RegRoot::LocalMachine, key, "Origin", text(gst_plugin_get_origin(s.plugin)));
}

}  // namespace

// Builds the plan in memory without writing the registry. It covers the plugins not listed as
// unregistered, whether or not they changed, because the assignment of codes and tags looks at the
// whole set of filters.
RegistrationPlan PlanRegistration(const std::vector<std::string>& unregisteredPlugins, const std::string& programFile,
                                  int capacityLimit, const RegistrarProgress& progress) {
    RegistrationPlan plan;
    GstRegistry* registry = gst_registry_get();
    GList* features = gst_registry_get_feature_list(registry, GST_TYPE_ELEMENT_FACTORY);
    const int total = static_cast<int>(g_list_length(features));
    int done = 0;
    for (GList* l = features; l; l = l->next) {
        // With three factories the calls are 0, 1 and 2 of 3, and then 3 of 3 after the loop; the
        // count moves on before the tests that skip a factory.
        if (progress) progress(done++, total);
        auto* factory = GST_ELEMENT_FACTORY(l->data);
        const char* pluginName = gst_plugin_feature_get_plugin_name(GST_PLUGIN_FEATURE(factory));
        if (!pluginName) continue;
        if (std::find(unregisteredPlugins.begin(), unregisteredPlugins.end(), pluginName) != unregisteredPlugins.end())
            continue;
        const std::string file = PluginFileOf(GST_PLUGIN_FEATURE(factory));
        if (file.empty()) continue;
        PlannedFilter f;
        if (PlanFactory(factory, pluginName, file, f)) plan.filters.push_back(std::move(f));
    }
    gst_plugin_feature_list_free(features);
    if (progress) progress(total, total);
    // A stable order whatever the registry's: by factory name.
    std::stable_sort(plan.filters.begin(), plan.filters.end(),
                     [](const PlannedFilter& a, const PlannedFilter& b) { return a.factory < b.factory; });
    // Added after the sort, the built-in filters keep the end of the list. The handlers and
    // drivers refer to filters by index into this vector, so its order has to be settled before
    // they are assigned, and the capacity guard comes last because it is given the complete plan.
    PlanBuiltins(programFile, plan.filters);
    AssignVfwHandlers(plan);
    AssignAcmDrivers(plan);
    ApplyCapacityGuard(plan, capacityLimit);
    return plan;
}

RegistrationResult RegisterMediaFilters(Registry& registry, const RegistrarOptions& options,
                                        const RegistrarProgress& progress) {
    RegistrationResult result;
    Writer w(registry);
    {
        // Done ahead of the check below, because RegistrationNeeded does not look at the program's
        // path: a moved program with unchanged plugins would otherwise leave the old path in
        // place.
        RegistryBatch batch(registry);
        RefreshWrapperServers(w, options.programFile);
    }
    if (!RegistrationNeeded(registry)) return result;
    RegistrationLock lock;
    if (!lock.Acquire(options.lockFolder, options.lockWait)) {
        result.ok = false;
        result.error = "the codec registration of another program did not end in time";
        return result;
    }
    // The other program may have done the work while this one waited.
    if (!RegistrationNeeded(registry)) return result;
    FrameworkStart start = StartMediaFramework();
    if (!start.ok) {
        result.ok = false;
        result.error = start.error;
        return result;
    }
    result.ran = true;
    // Only registrars write these hives, and this one holds their lock.
    RegistryView view(registry);

    // Which plugins have work: new ones, changed ones, all when the layout changed.
    RegQueryResult layout = registry.QueryValue(RegRoot::LocalMachine, kPlatformKey, kBookLayout);
    const bool relayout = !layout.ok() || layout.value.AsDword() != kRegistrationLayout;
    std::map<std::string, PluginEntry> book;
    for (PluginEntry& e : ReadPluginBook(registry)) book[e.name] = std::move(e);
    std::vector<PluginState> plugins;
    std::vector<std::string> unregistered;
    std::set<std::string> folders;
    GList* list = gst_registry_get_plugin_list(gst_registry_get());
    for (GList* l = list; l; l = l->next) {
        auto* plugin = GST_PLUGIN(l->data);
        const std::string file = CanonicalPath(gst_plugin_get_filename(plugin));
        if (file.empty()) continue;
        PluginState s;
        s.name = gst_plugin_get_name(plugin);
        s.file = file;
        // Taken before the plan is made and written: a file replaced meanwhile differs from the
        // recorded stamp and is registered next time.
        s.stamp = FileStampOf(file);
        s.plugin = plugin;
        auto known = book.find(s.name);
        s.known = known != book.end();
        s.registered = !s.known || known->second.registered;
        // Work arises from a new plugin, a changed layout, another stamp or another path; the path
        // counts by itself, since a copy can keep size and time. A plugin marked unregistered has
        // none, even when its file changed.
        s.work = s.registered && (!s.known || relayout || known->second.stamp != s.stamp || known->second.file != file);
        if (!s.registered) unregistered.push_back(s.name);
        folders.insert(std::filesystem::path(file).parent_path().string());
        plugins.push_back(std::move(s));
    }
    AddPluginPathFolders(folders);

    RegistrationPlan plan = PlanRegistration(unregistered, options.programFile, options.capacityLimit, progress);
    result.dropped = plan.dropped;
    std::set<std::string> work;
    for (const PluginState& s : plugins)
        if (s.work) work.insert(s.name);

    {
        RegistryBatch batch(registry);
        // The built-in filters are rewritten in each run that gets here, having no stamp to
        // compare. The others are written when their plugin has work, so entries of unchanged
        // plugins are not touched, and what the user edited in them stays.
        for (const PlannedFilter& f : plan.filters)
            if (f.kind == PlannedKind::Builtin || work.count(f.plugin)) WriteFilter(w, f);
        for (const PlannedVfw& v : plan.vfw)
            if (work.count(plan.filters[v.filter].plugin)) WriteVfw(w, v, plan.filters[v.filter]);
        for (const PlannedAcm& a : plan.acm)
            if (work.count(plan.filters[a.filter].plugin)) WriteAcm(w, a, plan.filters[a.filter]);

        for (const PluginState& s : plugins) {
            // Written for plugins without work and unregistered ones too, as their stamps have to
            // match the files or the next start would register again. Erasing the name leaves in
            // the book those GStreamer did not list.
            WritePluginEntry(w, s);
            book.erase(s.name);
            if (s.work) ++result.pluginsRegistered;
        }
        // Plugins GStreamer no longer has keep their entries; their stamp
        // records that they are gone, so that this is not looked at again.
        for (const auto& [name, e] : book)
            w.Sz(RegRoot::LocalMachine, std::string(kPluginsKey) + "\\" + name, "Stamp", FileStampOf(e.file));

        const std::string platform(kPlatformKey);
        w.Dword(RegRoot::LocalMachine, platform, kBookLayout, kRegistrationLayout);
        w.Sz(RegRoot::LocalMachine, platform, kBookPluginPath, PluginPathSignature());
        w.Sz(RegRoot::LocalMachine, platform, kBookFolders, FoldersText(folders));
        std::string dropped;
        for (const std::string& d : plan.dropped) dropped += d + "\n";
        w.Sz(RegRoot::LocalMachine, platform, kBookDropped, dropped);
        // Counts the runs that registered at least one plugin; one caused by a folder's new time
        // alone, say, leaves the number as it was. A missing count starts from 0, so the first
        // gives 1.
        if (result.pluginsRegistered > 0)
            w.Dword(RegRoot::LocalMachine, platform, kBookRegistrations,
                    w.DwordOf(RegRoot::LocalMachine, platform, kBookRegistrations).value_or(0) + 1);
        RegResult written = batch.Finish();
        if (!written.ok()) {
            result.ok = false;
            result.error = "the codec registrations could not be written: " + SystemErrorText(written.error);
        }
    }
    // Not earlier, as the plugin pointers used by WritePluginEntry come from this list.
    gst_plugin_list_free(list);
    return result;
}

// Registers one file on request, changed or not: the program itself, for its wrappers, or a
// GStreamer plugin. The statuses tell apart a file that cannot be a server, a failed call and a
// file that GStreamer knows no plugin for. The layout, folder stamps and plugin path in the book
// are left as they are, so RegistrationNeeded still judges them.
ServerResult RegisterServerFile(Registry& registry, const std::string& file, const ServerCallOptions& options) {
    ServerResult result;
    if (!IsServerFile(file)) {
        result.status = ServerStatus::NoModule;
        return result;
    }
    RegistrationLock lock;
    if (!LockForServerCall(lock, options, result)) return result;
    FrameworkStart start = StartMediaFramework();
    if (!start.ok) {
        result.status = ServerStatus::CallFailed;
        result.error = start.error;
        return result;
    }
    const std::string wanted = CanonicalPath(file.c_str());
    const bool program = !options.programFile.empty() && CanonicalPath(options.programFile.c_str()) == wanted;

    PluginState state;
    GList* list = gst_registry_get_plugin_list(gst_registry_get());
    for (GList* l = list; l && !program; l = l->next) {
        auto* plugin = GST_PLUGIN(l->data);
        if (CanonicalPath(gst_plugin_get_filename(plugin)) != wanted) continue;
        state.name = gst_plugin_get_name(plugin);
        state.file = wanted;
        state.stamp = FileStampOf(wanted);
        state.plugin = plugin;
        break;
    }
    if (!program && !state.plugin) {
        gst_plugin_list_free(list);
        result.status = ServerStatus::NoEntryPoint;
        return result;
    }

    RegistryView view(registry);
    std::vector<std::string> unregistered;
    // The plugin asked for is left out of the exclusions even when it is marked unregistered, or
    // PlanRegistration would pass over it and nothing would be written for it.
    for (const PluginEntry& e : ReadPluginBook(registry))
        if (!e.registered && e.name != state.name) {
            unregistered.push_back(e.name);
        } else if (e.name == state.name) {
            state.known = true;
        }
    RegistrationPlan plan = PlanRegistration(unregistered, options.programFile);
    // For the program these are the built-in filters it serves itself, the two wrappers; the
    // renderers and the splitter have plugin files as servers and fail the path test. For a plugin
    // the name decides.
    auto served = [&](const PlannedFilter& f) {
        return program ? f.kind == PlannedKind::Builtin && CanonicalPath(f.serverFile.c_str()) == wanted
                       : f.plugin == state.name;
    };
    Writer w(registry);
    w.keepUserMerits = false;
    {
        RegistryBatch batch(registry);
        for (const PlannedFilter& f : plan.filters)
            if (served(f)) WriteFilter(w, f);
        for (const PlannedVfw& v : plan.vfw)
            if (served(plan.filters[v.filter])) WriteVfw(w, v, plan.filters[v.filter]);
        for (const PlannedAcm& a : plan.acm)
            if (served(plan.filters[a.filter])) WriteAcm(w, a, plan.filters[a.filter]);
        if (!program) {
            WritePluginEntry(w, state);
            // Written after WritePluginEntry, which sets the mark for a new plugin alone; this
            // turns an unregistered one back on for later runs.
            w.Dword(RegRoot::LocalMachine, std::string(kPluginsKey) + "\\" + state.name, "Registered", 1);
        }
        RegResult written = batch.Finish();
        if (!written.ok()) {
            result.status = ServerStatus::CallFailed;
            result.error = "the codec registrations could not be written: " + SystemErrorText(written.error);
        }
    }
    gst_plugin_list_free(list);
    return result;
}

}  // namespace zimra::media
