/*
 * Builds a test graph along a proposed chain: first the source filter for the file, then for each
 * usable stage a filter that is created, added, connected to the previous output and searched for
 * an output of its own. The first failing call ends the build, with its result code in hrOut and a
 * readable message in errorText. Success needs a stage whose index is its target, the renderer, to
 * be connected; running out of stages or pins before that is a failure too.
 */
#include "rendertest/chain_graph.h"

#include <cstdio>

#include "inventory/codec_inventory.h"
#include "inventory/codec_record.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/codecdb/guid.h"
#include "platform/media/media_guids.h"

namespace zimra {

namespace {

constexpr size_t kResultTextSize = 256;
// A name of 24 characters is shown whole; one of 25 becomes its first 23 plus three dots, 26 in
// all.
constexpr size_t kFriendlyNameShown = 23;
constexpr size_t kFriendlyNameLimit = 24;

std::string ResultText(const CCodecDataFile& codecs, media::HResult hr) {
    return codecs.DescribeResultCode(static_cast<uint32_t>(hr), kResultTextSize);
}

std::string Cut(std::string text) {
    if (text.size() >= kBuildErrorSize) text.resize(kBuildErrorSize - 1);
    return text;
}

std::string Hex(const void* p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)));
    return buf;
}

// The file name and extension of a path.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ChainFilterName(const CodecRecord& record) {
    std::string prefix = record.nKind == kKindVfw ? "{ VFW }" : record.nKind == kKindAcm ? "{ ACM }" : "";
    std::string friendly = record.szFriendlyName;
    if (friendly.size() > kFriendlyNameLimit) friendly = friendly.substr(0, kFriendlyNameShown) + "...";
    return prefix + " " + friendly + " / " + FileNamePart(record.szPath);
}

// The first letters are left out so that FindPin, which heeds letter case, matches both "Video"
// and "video", "Stream 00" and "stream 00".
std::vector<std::string_view> PinPatterns(ChainKind kind) {
    if (kind == ChainKind::Video) return {"ideo", "tream 00"};
    return {"udio", "tream 01", "AC3", "DTS", "LPCM"};
}

std::string ChainEndedText(std::string_view filterName) {
    return "The chain ends at " + std::string(filterName) + " without reaching the renderer.";
}

// Pin order outranks pattern order: the first pin that matches any pattern wins. Null means the
// filter has no pin in that direction; the pin returned stays owned by the filter.
media::GraphPin* FindPin(media::GraphFilter& filter, media::PinDirection direction,
                         const std::vector<std::string_view>& patterns) {
    media::GraphPin* first = nullptr;
    for (auto& pin : filter.pins) {
        if (pin->direction != direction) continue;
        if (!first) first = pin.get();
        if (patterns.empty()) return first;
        for (std::string_view p : patterns)
            if (pin->name.find(p) != std::string::npos) return pin.get();
    }
    return first;
}

bool BuildChainGraph(CTestGraph& graphObj, ChainKind kind, const std::string& path, const CFilterChain& chain,
                     const CCodecDataFile& codecs, const ChainRendering& rendering, std::string& errorText,
                     media::HResult& hrOut) {
    errorText.clear();
    hrOut = media::kSOk;
    if (!chain.inventory) {
        hrOut = media::kEFail;
        errorText = ChainEndedText(FileNameOf(path));
        return false;
    }
    // A graph already present, such as a borrowed one, is reused with bOwnsGraph left as it was;
    // only a graph made here is marked as owned.
    if (!graphObj.pGraph) {
        graphObj.pGraph = media::MediaGraph::Create([](const CrashInfo& c) { media::RecordGraphCrash(c); });
        if (!graphObj.pGraph) {
            hrOut = media::kEFail;
            errorText = Cut("Failed to create the filter graph. Error: " + ResultText(codecs, hrOut));
            return false;
        }
        graphObj.bOwnsGraph = true;
    }
    // Each build starts with a new builder and a null renderer, so a failure from here on cannot
    // leave an earlier build's renderer behind. Filters added before a failure are not removed
    // here.
    graphObj.builder = std::make_unique<media::FilterGraph>(graphObj.pGraph, rendering.video, rendering.audio);
    graphObj.renderer = nullptr;
    media::FilterGraph& g = *graphObj.builder;
    const CCodecInventory& inventory = *chain.inventory;
    const int count = inventory.Count();

    // 1. The source filter.
    const std::string fileName = FileNameOf(path);
    media::GraphFilter* source = nullptr;
    media::HResult hr = g.AddSourceFilter(path, fileName, &source);
    if (media::Failed(hr)) {
        hrOut = hr;
        errorText = Cut("Failed to create the source filter for the input file " + path +
                        ".AddSourceFilter() failed. Error: " + ResultText(codecs, hr));
        return false;
    }
    media::GraphPin* outPin = FindPin(*source, media::PinDirection::Output);
    std::string currentName = fileName;
    bool goOn = true;
    bool reachedRenderer = false;

    // 2. The stages.
    for (int s = 0; s < kChainStageCount && goOn; ++s) {
        const ChainStage& stage = chain.stages[static_cast<size_t>(s)];
        // With nRecord 0 and nTarget 7 the index is 7, and the comparison with nTarget below ends
        // the chain as rendered. With nRecord 5 the index is 5 and the build goes on.
        const int index = stage.nRecord == 0 ? stage.nTarget : stage.nRecord;
        // With a count of 10 the usable indexes are 1 to 9. A stage outside them is skipped
        // without an error and leaves outPin alone, so the next stage connects to the same output.
        if (index < 1 || index > count - 1) continue;
        const CodecRecord& record = inventory.records[static_cast<size_t>(index)];
        // a. Create the filter.
        Guid clsid = record.clsid;
        // The wrapper kinds use the class id of the filter that hosts the codec instead of the
        // record's own. Any other kind needs an szClsid that parses, or the build stops before
        // creating this stage's filter.
        if (record.nKind == kKindVfw) clsid = media::kClsidAviDecompressor;
        else if (record.nKind == kKindAcm) clsid = media::kClsidAcmWrapper;
        else if (record.nKind == kKindDmo) clsid = media::kClsidDmoWrapper;
        else if (std::optional<Guid> parsed = Guid::Parse(record.szClsid)) clsid = *parsed;
        else {
            hrOut = media::kEInvalidArg;
            errorText =
                Cut("Failed to create instance of " + record.szName + " - Unable to create usable CLSID from string " +
                    record.szClsid + ". CLSIDFromString() failed. Error: " + ResultText(codecs, hrOut));
            return false;
        }
        media::GraphFilter* filter = nullptr;
        hr = g.CreateFilter(clsid, record.szPath, &filter);
        if (media::Failed(hr)) {
            hrOut = hr;
            if (record.nKind == kKindVfw)
                errorText = "Failed to create instance of VFW wrapper. CoCreateInstance() failed. Error: " +
                            ResultText(codecs, hr);
            else if (record.nKind == kKindAcm)
                errorText = "Failed to create instance of ACM wrapper. CoCreateInstance() failed.  Error: " +
                            ResultText(codecs, hr);
            else if (record.nKind == kKindDmo)
                errorText =
                    "Failed to create instance of DMO filter " + record.szName + ". Error: " + ResultText(codecs, hr);
            else
                errorText = "Failed to create instance of " + record.szName +
                            ". CoCreateInstance() failed. Error: " + ResultText(codecs, hr);
            errorText = Cut(errorText);
            return false;
        }
        // b. Name it and add it.
        hr = g.AddFilter(filter, ChainFilterName(record));
        if (media::Failed(hr)) {
            hrOut = hr;
            errorText = Cut("Failed to add an instance of " + record.szName +
                            " to the graph. AddFilter() failed. Error: " + ResultText(codecs, hr));
            return false;
        }
        // c. Connect its first input pin.
        media::GraphPin* inPin = FindPin(*filter, media::PinDirection::Input);
        // currentName still holds the previous filter here, so the closing message names the last
        // one connected, not the one just added.
        if (!inPin || !outPin) break;  // the chain ends here
        hr = g.ConnectDirect(outPin, inPin);
        if (media::Failed(hr)) {
            hrOut = hr;
            errorText =
                Cut("Failed to connect Output pin " + Hex(outPin) + " (\"" + outPin->name + "\") on " + currentName +
                    " to input pin " + Hex(inPin) + " (\"" + inPin->name + "\") on filter " + Hex(filter) + " (\"" +
                    record.szName + "\").ConnectDirect() failed. Error: " + ResultText(codecs, hr));
            return false;
        }
        // d. Go on from its output.
        currentName = record.szName;
        if (index == stage.nTarget) {
            reachedRenderer = true;
            graphObj.renderer = filter->element;
            goOn = true;
            break;
        }
        // A stage with a stream type has its output chosen by name: for audio, a pin "Audio" is
        // taken over an earlier "Video". Other stages take their first output.
        const bool patterned = stage.pStreamType.has_value();
        outPin = FindPin(*filter, media::PinDirection::Output,
                         patterned ? PinPatterns(kind) : std::vector<std::string_view>{});
        // A first stage without an output does not end the loop here; the next usable stage still
        // creates and adds its filter, then stops at the pin check above.
        goOn = outPin != nullptr || s == 0;
    }
    // 3. A chain that did not reach its renderer has not rendered.
    if (!reachedRenderer) {
        // A missing pin and a loop that ran out of stages both arrive here with no failed call, so
        // the result code is set explicitly.
        hrOut = media::kVfwECannotRender;
        errorText = Cut(ChainEndedText(currentName));
        return false;
    }
    return true;
}

}  // namespace zimra
