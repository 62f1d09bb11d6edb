/*
 * Writes chains as pane lines and runs the repeated searches behind the alternatives.
 * ProposeAlternatives searches, prints the chain through AddChainLines, bars its decoder and
 * searches again, until a search fails, a chain has no decoder or three are shown. The exclusions
 * live for one call, so each call starts afresh.
 */
#include "rendertest/chain_text.h"

#include <cstdio>

#include "inventory/codec_record.h"
#include "parsers/codecdb/guid_naming.h"
#include "platform/media/media_guids.h"
#include "rendertest/chain_inventory.h"

namespace zimra {

namespace {

// Names only the minor type; the major type is not shown.
std::string TypeName(const CCodecDataFile& codecs, const MediaTypePair& type) {
    GuidNameOptions options;
    options.codeForms = true;
    return NameGuid(codecs, type.minor, options).name;
}

// ">--(A)-->" with the next letter.
std::string TypeArrow(char& letter) {
    // The arrow takes 9 characters and the terminator, so 16 bytes are enough.
    char text[16];
    std::snprintf(text, sizeof text, ">--(%c)-->", letter);
    ++letter;
    return text;
}

// The kind's short name and a colon before ACM, VFW and DMO filters.
std::string FilterPrefix(int kind) {
    if (kind == kKindAcm || kind == kKindVfw || kind == kKindDmo) return std::string(KindName(kind)) + ":";
    return {};
}

}  // namespace

int AddChainLines(const CFilterChain& chain, const ChainInventory& inventory, const CCodecDataFile& codecs,
                  ChainPane& pane, std::string_view path, ChainKind kind, int chainNumber) {
    auto add = [&](std::string left, std::string right, int lineType, int record, std::optional<MediaTypePair> type) {
        return pane.AddChainLine({std::move(left), std::move(right), kind, chainNumber, lineType, record, type});
    };
    const int first = add("(Src)-->", std::string(path), kChainLineSource, -1, std::nullopt);
    char letter = 'A';
    for (size_t s = 0; s < chain.stages.size(); ++s) {
        const ChainStage& stage = chain.stages[s];
        if (stage.nRecord < 0) continue;
        // Only the first stage prints its input, as each later input is the output printed before
        // it. Splitter, decoder and renderer thus give letters A for the source type, B and C for
        // the two outputs.
        if (s == 0 && stage.pInput)
            add(TypeArrow(letter), TypeName(codecs, *stage.pInput), kChainLineMediaType, -1, stage.pInput);
        // Record 0 only marks the end, so the renderer's name comes from the stage's target, which
        // SearchChain may have changed to the older renderer. A target outside the inventory gets
        // no line.
        if (stage.nRecord == 0) {
            if (stage.nTarget > 0 && stage.nTarget < inventory.Count()) {
                const ChainRecord& r = inventory.Record(stage.nTarget);
                add("[" + r.szName + " ]", r.szDriverText, kChainLineRenderer, stage.nTarget, std::nullopt);
            }
            continue;
        }
        if (stage.nRecord >= inventory.Count()) continue;
        const ChainRecord& r = inventory.Record(stage.nRecord);
        add("[" + FilterPrefix(r.nKind) + r.szName + " ]", r.szDriverText, kChainLineFilter, stage.nRecord,
            std::nullopt);
        if (stage.pOutput)
            add(TypeArrow(letter), TypeName(codecs, *stage.pOutput), kChainLineMediaType, -1, stage.pOutput);
    }
    return first;
}

int ProposeAlternatives(ChainKind kind, std::array<CFilterChain, 3>& chains, ChainPane& pane,
                        const ChainInventory& inventory, const CCodecDataFile& codecs, const ChainTypes& types,
                        std::string_view path) {
    chains = {};
    ChainExclusions exclusions(inventory.Count());
    const Guid renderer = kind == ChainKind::Video ? inventory.VideoRendererClass() : media::kClsidDSoundRender;
    int shown = 0;
    for (int i = 0; i < 3; ++i) {
        CFilterChain& chain = chains[static_cast<size_t>(i)];
        // Without a source type no search runs. The pane gets the error line only if nothing was
        // shown yet; a later failure just ends the list.
        if (!types.source || !SearchChain(chain, inventory, exclusions, *types.source, types.stream, renderer, kind)) {
            if (shown == 0)
                pane.AddLine(kind == ChainKind::Video ? kUnableToRenderVideo : kUnableToRenderAudio, Tone::Bad);
            break;
        }
        chain.nFirstLine = AddChainLines(chain, inventory, codecs, pane, path, kind, i);
        ++shown;
        pane.AddLine(kChainNotRenderedYet, Tone::Normal);
        // The next alternative goes without this chain's decoder; a chain
        // without one would only be found again.
        std::optional<int> decoder = FirstDecoderStage(chain, inventory);
        if (!decoder) break;
        // Behind a splitter only the pair is barred: decoder 12 dropped after splitter 4 may still
        // be used after splitter 6.
        if (std::optional<int> splitter = FirstSplitterStage(chain, inventory))
            exclusions.ExcludeAfter(*decoder, *splitter);
        else exclusions.Exclude(*decoder);
    }
    return shown;
}

}  // namespace zimra
