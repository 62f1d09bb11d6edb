/*
 * Finds a chain by depth-first search under a rising filter limit, writing each attempt straight
 * into the caller's stages, so that on success they already hold the answer. SearchChain looks up
 * the renderer, stamps it on the stages, runs one Search and may afterwards re-target a video
 * chain. For each step Search takes candidates from ChainInventory and asks ChainExclusions
 * whether they may be used.
 */
#include "rendertest/chain_search.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "core/ascii_text.h"
#include "inventory/codec_record.h"
#include "platform/media/media_guids.h"
#include "rendertest/chain_inventory.h"

namespace zimra {

namespace {

// A filter whose server is DirectShow's own file and that wraps no driver:
// its video goes to the older renderer.
constexpr std::string_view kQuartzFile = "quartz.dll";

// What a failed step depends on: the type it was given, the splitter behind
// it and the splitters already on the chain.
using StepKey = std::tuple<std::array<uint8_t, 16>, std::array<uint8_t, 16>, int, std::vector<int>>;

// Holds the state of one search. Remembered failures are true only for this target, stream type
// and set of exclusions, so an object must not serve a second search with others.
class Search {
public:
    Search(CFilterChain& chain, const ChainInventory& inventory, const ChainExclusions& exclusions, int target,
           const MediaTypePair& stream)
        : chain_(chain),
          inventory_(inventory),
          exclusions_(exclusions),
          target_(target),
          stream_(stream),
          onChain_(static_cast<size_t>(inventory.Count()), 0) {}

    // Depth is the number of filters allowed before the renderer: 0 tries the source directly on
    // the renderer, 5 is the last limit. Rising limits make the first chain found one with the
    // fewest filters. Failures and the step count carry over from one limit to the next.
    bool Run(const MediaTypePair& source) {
        for (int depth = 0; depth <= kMaxChainDepth; ++depth) {
            if (Extend(0, source, depth, -1)) return true;
            if (exhausted_) return false;
        }
        return false;
    }

private:
    bool RendererAccepts(const MediaTypePair& type) const {
        return exclusions_.Admits(target_, -1, onChain_) && inventory_.Accepts(target_, type);
    }

    // The output pin on which a splitter gives the stream type, or -1.
    int ProducingPin(const ChainRecord& r) const {
        const bool anyAudio = stream_.major == kMediaTypeAudio && stream_.minor.IsNull();
        for (const ChainRecord::Output& o : r.outputs)
            if (o.registered && (anyAudio || o.type == stream_)) return o.pin;
        // No matching pin does not reject the splitter: Extend goes on with the stream type and
        // the stage just keeps -1.
        return -1;
    }

    static void Clear(ChainStage& stage) {
        stage.nRecord = -1;
        stage.nPin = -1;
        stage.pInput.reset();
        stage.pOutput.reset();
        stage.pszName = kUnassignedStage;
    }

    bool Failed(const StepKey& key, int depth) const {
        auto it = failed_.find(key);
        // Failure with more filters left implies failure with fewer: a step that failed with 3
        // left is skipped at 2, but searched again at 4.
        return it != failed_.end() && it->second >= depth;
    }

    // Fills stage s for data of the given type, with depth filters still allowed and after as the
    // last splitter placed, or -1. On success it leaves this stage and the later ones filled. On
    // failure it clears what it wrote to its own stage, so no leftovers of a dropped branch remain
    // behind a shorter chain found later.
    bool Extend(int s, const MediaTypePair& type, int depth, int after) {
        if (exhausted_ || ++steps_ > kSearchStepBudget) {
            exhausted_ = true;
            return false;
        }
        ChainStage& stage = chain_.stages[static_cast<size_t>(s)];
        stage.pInput = type;
        if (RendererAccepts(type)) {
            stage.nRecord = 0;
            return true;
        }
        // The stages hold at most kMaxChainDepth filters and the renderer.
        if (depth <= 0 || s + 1 >= kChainStageCount) {
            Clear(stage);
            return false;
        }
        // Sorting makes the key independent of placing order: splitters 3, 7, 9 and 7, 3, 9 both
        // end at 9 and admit the same filters, so they share one entry.
        std::vector<int> splitters = splitters_;
        std::sort(splitters.begin(), splitters.end());
        StepKey key{type.major.Bytes(), type.minor.Bytes(), after, std::move(splitters)};
        if (Failed(key, depth)) {
            Clear(stage);
            return false;
        }
        for (int candidate : inventory_.Accepting(type)) {
            if (!exclusions_.Admits(candidate, after, onChain_)) continue;
            const ChainRecord& r = inventory_.Record(candidate);
            stage.nRecord = candidate;
            stage.nPin = -1;
            stage.pszName = r.szName;
            // With no stream type known, a splitter is handled like other filters: its listed
            // outputs are followed, and it is neither counted on the chain nor passed on as the
            // last splitter.
            if (r.splitter && !stream_.major.IsNull()) {
                // A splitter is taken to produce the stream type.
                stage.nPin = ProducingPin(r);
                stage.pOutput = stream_;
                ++onChain_[static_cast<size_t>(candidate)];
                splitters_.push_back(candidate);
                const bool found = Extend(s + 1, stream_, depth - 1, candidate);
                // The list and the count are undone together before the result is looked at, so
                // they match again whichever way the call ends.
                splitters_.pop_back();
                --onChain_[static_cast<size_t>(candidate)];
                if (found) return true;
            } else {
                for (const ChainRecord::Output& out : inventory_.Outputs(candidate)) {
                    stage.pOutput = out.type;
                    if (Extend(s + 1, out.type, depth - 1, after)) return true;
                    if (exhausted_) break;
                }
            }
            if (exhausted_) break;
        }
        // A search cut off by the budget has not tried everything, so it proves no failure and
        // must not be remembered.
        if (!exhausted_) {
            int& known = failed_[key];
            known = std::max(known, depth);
        }
        Clear(stage);
        return false;
    }

    CFilterChain& chain_;
    const ChainInventory& inventory_;
    const ChainExclusions& exclusions_;
    const int target_;
    const MediaTypePair stream_;
    std::vector<int> onChain_;
    std::vector<int> splitters_;
    std::map<StepKey, int> failed_;  // the greatest depth at which the step failed
    long steps_ = 0;
    bool exhausted_ = false;
};

// The first stage holding a Video for Windows codec or a filter of
// DirectShow's own file that wraps no driver.
bool UsesOlderRenderer(const CFilterChain& chain, const ChainInventory& inventory) {
    for (const ChainStage& stage : chain.stages) {
        if (stage.nRecord < 0 || stage.nRecord >= inventory.Count()) continue;
        const ChainRecord& r = inventory.Record(stage.nRecord);
        if (r.nKind == kKindVfw || (!r.splitter && EqualsIgnoreCase(r.szDriverText, kQuartzFile))) return true;
    }
    return false;
}

template <typename Test>
std::optional<int> FirstStage(const CFilterChain& chain, const ChainInventory& inventory, Test test) {
    for (const ChainStage& stage : chain.stages)
        if (stage.nRecord >= 0 && stage.nRecord < inventory.Count() && test(inventory.Record(stage.nRecord)))
            return stage.nRecord;
    return std::nullopt;
}

}  // namespace

// A negative count becomes 0, and Admits then refuses every record.
ChainExclusions::ChainExclusions(int count) : count_(std::max(count, 0)), excluded_(static_cast<size_t>(count_), 0) {}

void ChainExclusions::Exclude(int record) {
    if (record >= 0 && record < count_) excluded_[static_cast<size_t>(record)] = 1;
}

void ChainExclusions::ExcludeAfter(int record, int splitter) {
    if (record < 0 || record >= count_ || splitter < 0 || splitter >= count_) return;
    if (failedAfter_.empty()) failedAfter_.assign(static_cast<size_t>(count_) * static_cast<size_t>(count_), 0);
    // One row per record, one column per splitter: with 10 records, record 4 behind splitter 2 is
    // entry 42.
    failedAfter_[static_cast<size_t>(record) * static_cast<size_t>(count_) + static_cast<size_t>(splitter)] = 1;
}

bool ChainExclusions::Admits(int record, int after, const std::vector<int>& onChain) const {
    if (record < 0 || record >= count_) return false;
    if (excluded_[static_cast<size_t>(record)]) return false;
    if (static_cast<size_t>(record) < onChain.size() && onChain[static_cast<size_t>(record)] != 0) return false;
    if (after >= 0 && after < count_ && !failedAfter_.empty() &&
        failedAfter_[static_cast<size_t>(record) * static_cast<size_t>(count_) + static_cast<size_t>(after)])
        return false;
    return true;
}

bool SearchChain(CFilterChain& chain, const ChainInventory& inventory, const ChainExclusions& exclusions,
                 const MediaTypePair& source, const MediaTypePair& stream, const Guid& rendererClsid, ChainKind kind) {
    // Resetting first means a failed search leaves no filters of an earlier chain; the inventory
    // is kept with the chain because the stages hold only indexes.
    chain = CFilterChain{};
    chain.inventory = inventory.Shared();
    const int target = inventory.Find(rendererClsid);
    if (target < 0) return false;
    for (ChainStage& stage : chain.stages) {
        stage.nTarget = target;
        stage.pStreamType = stream;
    }
    Search search(chain, inventory, exclusions, target, stream);
    if (!search.Run(source)) return false;
    // The audio renderer stays the target of an audio chain, whatever it runs through.
    if (kind == ChainKind::Video && UsesOlderRenderer(chain, inventory)) {
        const int older = inventory.Find(media::kClsidVideoRenderer);
        for (ChainStage& stage : chain.stages) stage.nTarget = older;
    }
    return true;
}

std::optional<int> FirstDecoderStage(const CFilterChain& chain, const ChainInventory& inventory) {
    return FirstStage(chain, inventory, [](const ChainRecord& r) { return r.decoder; });
}

std::optional<int> FirstSplitterStage(const CFilterChain& chain, const ChainInventory& inventory) {
    return FirstStage(chain, inventory, [](const ChainRecord& r) { return r.splitter; });
}

}  // namespace zimra
