/*
 * Fills ctx.inventory with records for the DMOs of the video decoder category and then the audio
 * decoder category, as far as room lasts. The class id of an entry leads to its server file,
 * merit, media types and version strings, and the record is committed once its problem text is
 * settled. Each category runs under its own Intercept call, whose handler shares the current
 * record pointer with the loop and so can name the codec being examined. A category that fails to
 * enumerate adds nothing.
 */
#include "inventory/dmo_enumeration.h"

#include <cstdio>

#include "inventory/directshow_enumeration.h"
#include "platform/crash/crash_record.h"
#include "platform/crash/intercept.h"
#include "platform/media/media_guids.h"
#include "platform/registry.h"

namespace zimra {

namespace {

constexpr size_t kDmoTypesAsked = 16;

void EnumerateCategory(LoadContext& ctx, const Guid& category) {
    CCodecInventory& inv = ctx.inventory;
    std::string wrapper;
    InprocServerPathOf(ctx, media::kClsidDmoWrapper, wrapper);
    // An empty wrapper path leaves this false, so the DMOs are marked for the wrapper only when
    // its path is known and the file is absent.
    const bool wrapperMissing = !wrapper.empty() && !FileExists(wrapper);
    std::vector<media::DmoEntry> dmos;
    if (media::Failed(ctx.dmo.DMOEnum(category, media::kDmoEnumIncludeKeyed, dmos))) return;
    const int start = inv.Count();
    const int room = inv.nCapacity - start;
    int added = 0;
    CodecRecord* r = nullptr;
    Intercept(
        [&] {
            for (const media::DmoEntry& dmo : dmos) {
                // With a capacity of 100 and 90 records at the start, room is 10 and the loop ends
                // after 9 additions; a null slot ends it too.
                if (added >= room - 1 || !(r = inv.Slot(inv.nCapacity - 1))) break;
                *r = CodecRecord{};
                r->szFriendlyName = CutToField(dmo.name, kNameTextSize);
                r->szName = r->szFriendlyName;
                r->szClsid = dmo.clsid.RegistryText();
                const int lookup = InprocServerPath(ctx, r->szClsid, r->szPath);
                r->szDriverText =
                    CutToField(FileNamePart(wrapper) + " --> " + FileNamePart(r->szPath), kDriverTextSize);
                RegQueryResult merit = ctx.registry.QueryValue(RegRoot::ClassesRoot, "CLSID\\" + r->szClsid, "Merit");
                if (merit.ok() && merit.value.AsDword()) r->dwMerit = *merit.value.AsDword();
                r->szMerit = MeritText(r->dwMerit);
                r->nProblem = RegistrationProblem(lookup, r->szPath, r->szProblem);
                std::vector<MediaTypePair> inputs, outputs;
                if (media::Succeeded(ctx.dmo.DMOGetTypes(dmo.clsid, kDmoTypesAsked, inputs, kDmoTypesAsked, outputs))) {
                    r->nPins = 2;
                    r->pins[0].bOutput = 0;
                    r->pins[0].nTypes = static_cast<int>(std::min(inputs.size(), kMaxPinTypes));
                    for (int t = 0; t < r->pins[0].nTypes; ++t)
                        r->pins[0].types[static_cast<size_t>(t)] = inputs[static_cast<size_t>(t)];
                    r->pins[1].bOutput = 1;
                    r->pins[1].nTypes = static_cast<int>(std::min(outputs.size(), kMaxPinTypes));
                    for (int t = 0; t < r->pins[1].nTypes; ++t)
                        r->pins[1].types[static_cast<size_t>(t)] = outputs[static_cast<size_t>(t)];
                }
                // The order ranks the problems: a missing wrapper replaces whatever
                // RegistrationProblem stored and skips the version strings. When the DMO's own
                // file exists, that earlier result stands.
                if (wrapperMissing) {
                    r->nProblem = 2;
                    r->szProblem = CutToField("** File Missing: " + wrapper, kProblemTextSize);
                } else if (r->szPath.empty()) {
                    r->nProblem = 2;
                    r->szProblem = "** Codec not registered";
                } else if (FileExists(r->szPath)) {
                    ReadVersionStrings(ctx, r->szPath, r->version);
                } else {
                    r->nProblem = 2;
                    r->szProblem = CutToField("** File Missing: " + r->szPath, kProblemTextSize);
                }
                r->nKind = kKindDmo;
                inv.Commit();
                ++added;
                // Keeps a crash that comes before the next slot is taken from being blamed on the
                // record just committed.
                r = nullptr;
            }
        },
        [&](const CrashInfo& crash) {
            RecordCrashIfNone(kCrashCollecting, r ? r->szName : std::string(),
                              r && !r->szPath.empty() ? r->szPath : crash.module);
            inv.ClearSlot();
        });
}

}  // namespace

void EnumerateDmos(LoadContext& ctx) {
    EnumerateCategory(ctx, media::kDmoCategoryVideoDecoder);
    EnumerateCategory(ctx, media::kDmoCategoryAudioDecoder);
}

}  // namespace zimra
