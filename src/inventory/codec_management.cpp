/*
 * Carries out the changes a user makes to an installed codec: its merit, its server's registration
 * and its registered media types. Each change goes to the registry through the ManagementContext,
 * which also supplies prompts, messages and replaceable steps, and the record is altered only
 * after the registry write has succeeded. DMO records keep their merit in a value of their class
 * key; the other kinds keep it in the FilterData of their instances, which are read, edited,
 * written back in a batch and read again. Ranks are applied anew after a FilterData merit change
 * or a successful server call.
 */
#include "inventory/codec_management.h"

#include <cstdio>

#include "inventory/directshow_enumeration.h"
#include "inventory/record_instances.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"

namespace zimra {

namespace {

// Eight hexadecimal digits fill 32 bits.
constexpr size_t kMaxMeritDigits = 8;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The step is optional; without one nothing happens.
void ApplyRanks(ManagementContext& ctx) {
    if (ctx.steps.applyRanks) ctx.steps.applyRanks(ctx.registry);
}

std::string MeritValueKey(const CodecRecord& record) { return media::ClassKey(record.szClsid); }

void SetRecordMerit(CodecRecord& record, uint32_t merit) {
    record.dwMerit = merit;
    record.szMerit = MeritText(merit);
}

ManagementOutcome SetDmoMerit(ManagementContext& ctx, CodecRecord& record) {
    RegQueryResult q = ctx.registry.QueryValue(RegRoot::ClassesRoot, MeritValueKey(record), "Merit");
    std::optional<uint32_t> current = q.ok() ? q.value.AsDword() : std::nullopt;
    // A record without a CLSID, or a class without a readable Merit value, has no starting merit
    // to offer, so the user is not asked at all.
    if (record.szClsid.empty() || !current) {
        ctx.messages.Show(kSetMeritCaption, kMeritAccessFailed, MessageIcon::Warning);
        return ManagementOutcome::Failed;
    }
    std::optional<uint32_t> chosen = ctx.prompts.AskMerit(*current);
    if (!chosen) return ManagementOutcome::Cancelled;
    if (*chosen == *current) return ManagementOutcome::Unchanged;
    if (!ctx.registry.SetValue(RegRoot::ClassesRoot, MeritValueKey(record), "Merit", RegValue::Dword(*chosen)).ok()) {
        ctx.messages.Show(kSetMeritCaption, kMeritChangeFailed, MessageIcon::Warning);
        return ManagementOutcome::Failed;
    }
    ctx.messages.Show(kSetMeritCaption, MeritChangedText(*current, *chosen), MessageIcon::Information);
    // Reached only after the value was written, so a failed write leaves the record showing the
    // old merit.
    SetRecordMerit(record, *chosen);
    return ManagementOutcome::Done;
}

ManagementOutcome SetFilterDataMerit(ManagementContext& ctx, CodecRecord& record) {
    std::vector<RecordInstance> instances = RecordInstances(ctx.registry, record);
    if (instances.empty()) {
        ctx.messages.Show(kSetMeritCaption, kMeritAccessFailed, MessageIcon::Warning);
        return ManagementOutcome::Failed;
    }
    // The first instance's merit stands for all of them in the prompt; a newly chosen value goes
    // to every instance.
    const uint32_t current = instances.front().filter.merit;
    std::optional<uint32_t> chosen = ctx.prompts.AskMerit(current);
    if (!chosen) return ManagementOutcome::Cancelled;
    if (*chosen == current) return ManagementOutcome::Unchanged;

    // Each instance keeps its own pins; only its merit changes.
    RegResult written;
    {
        // The single write results are dropped: Finish reports on the batch as a whole, and the
        // read-back below checks each instance. `written` is declared outside the block because it
        // is needed after the batch is gone.
        RegistryBatch batch(ctx.registry);
        for (RecordInstance& instance : instances) {
            instance.filter.merit = *chosen;
            (void)WriteInstanceFilterData(ctx.registry, instance);
        }
        written = batch.Finish();
    }
    if (!written.ok()) {
        // Not in the file: the change is not made, whatever this object shows.
        ctx.messages.Show(kSetMeritCaption, std::string(kMeritChangeFailed) + SystemErrorText(written.error),
                          MessageIcon::Warning);
        return ManagementOutcome::Failed;
    }
    // Every instance is read back: a change shows as made only when all took it.
    std::string failed;
    std::vector<RecordInstance> now = RecordInstances(ctx.registry, record);
    for (const RecordInstance& written : instances) {
        bool took = false;
        // Instances are matched by key, so one that has disappeared counts as failed just like one
        // that kept its old merit.
        for (const RecordInstance& n : now) took = took || (n.key == written.key && n.filter.merit == *chosen);
        if (!took) failed += written.key + "\r\n";
    }
    if (!failed.empty()) {
        ctx.messages.Show(kSetMeritCaption, std::string(kMeritChangeFailed) + failed, MessageIcon::Warning);
        return ManagementOutcome::Failed;
    }
    (void)RegisterDummyFilter(ctx, true);
    (void)RegisterDummyFilter(ctx, false);
    // Comes only after every instance was confirmed to hold the new merit; the failure paths above
    // return earlier.
    ApplyRanks(ctx);
    ctx.messages.Show(kSetMeritCaption, MeritChangedText(current, *chosen), MessageIcon::Information);
    SetRecordMerit(record, *chosen);
    return ManagementOutcome::Done;
}

// The type as the record holds it (a type without a subtype all zero).
MediaTypePair AsRecordType(const media::RegPinType& t) {
    // A missing subtype drops the major type too, so two such types with different majors compare
    // equal. RemovePair therefore tries the position first.
    if (!t.minor || !t.major) return {};
    return {*t.major, *t.minor};
}

// Removes the pair from the pin: the type at `position` when it is the
// pair, else the first type that is; false when the pin holds none.
bool RemovePair(media::RegFilterPins2& pin, const MediaTypePair& pair, size_t position) {
    auto& types = pin.mediaTypes;
    if (position < types.size() && AsRecordType(types[position]) == pair) {
        types.erase(types.begin() + static_cast<std::ptrdiff_t>(position));
        return true;
    }
    // An instance may list its types in another order than the record, so the position is only a
    // first try.
    for (auto t = types.begin(); t != types.end(); ++t) {
        if (AsRecordType(*t) == pair) {
            types.erase(t);
            return true;
        }
    }
    return false;
}

}  // namespace

CodecMenuState EnableCodecMenu(const CodecRecord& record, bool expertMode) {
    const bool server = record.nKind == kKindDirectShow || record.nKind == kKindDmo;
    return {server, server && expertMode, expertMode};
}

// Video for Windows and ACM records are among those refused: FinishRecords gives them made-up
// pins, whose indexes need not match registered ones.
bool CanRemoveMediaTypes(const CodecRecord& record) {
    return record.nKind == kKindDirectShow || record.nKind == kKindVfwWrapper || record.nKind == kKindRenderer;
}

// Reads hexadecimal text without a length limit. An empty text gives 0, a character that is no
// digit gives 0xFFFFFFFF, and beyond eight digits the leading ones are shifted out: "123456789"
// gives 0x23456789.
uint32_t ParseHexText(std::string_view text) {
    if (text.size() >= 2 && text[1] == 'x') text.remove_prefix(2);
    uint32_t value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return 0xFFFFFFFFu;
        value = value << 4 | static_cast<uint32_t>(d);
    }
    return value;
}

// The strict counterpart of ParseHexText: bad input gives no value instead of a special number.
// "0x00600000" loses its prefix, leaves eight digits and gives 0x600000.
std::optional<uint32_t> ParseMeritText(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    // Checked after the prefix is gone, so "0x" alone is refused, and with at most eight digits
    // the shifts below lose nothing.
    if (text.empty() || text.size() > kMaxMeritDigits) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | static_cast<uint32_t>(d);
    }
    return value;
}

std::string MeritChangedText(uint32_t from, uint32_t to) {
    char text[96];
    std::snprintf(text, sizeof text, "Successfully changed merit from 0x%08x to 0x%08x\r\n", from, to);
    return text;
}

// The codes are the media::ServerStatus values that RegisterServerFile casts to int, so texts and
// enumeration must stay in step. Code 1 is also its starting value, kept when there is no file.
std::string_view RegisterServerText(int code, bool unregister) {
    switch (code) {
    case 0: return unregister ? "Un-Register Operation Successful" : "Re-Register Operation Successful";
    case 1: return "Function failed: No path to driver file available.";
    case 2: return "Function failed: Unable to load module.";
    case 3:
        return unregister ? "Function failed: No DllUnregisterServer entry point"
                          : "Function failed: No DllRegisterServer entry point";
    case 4:
        return unregister ? "Function failed: DllUnregisterServer failed" : "Function failed: DllRegisterServer failed";
    default: return "Function failed: Internal error.";
    }
}

ManagementOutcome SetMerit(ManagementContext& ctx, CodecRecord& record) {
    if (record.nKind == kKindDmo) return SetDmoMerit(ctx, record);
    // These two kinds need the user's consent first; declining ends the change before anything is
    // read or written.
    if (record.nKind == kKindVfw || record.nKind == kKindAcm) {
        if (!AskOkCancel(ctx.messages, kCautionCaption, kCautionText, MessageIcon::Warning))
            return ManagementOutcome::Cancelled;
    }
    return SetFilterDataMerit(ctx, record);
}

// Only this record counts as served, so only its Merit value is deleted, even if the file serves
// other classes.
int RegisterServer(ManagementContext& ctx, const CodecRecord& record, bool unregister) {
    return RegisterServerFile(ctx, record.szPath, {&record}, unregister);
}

int RegisterServerFile(ManagementContext& ctx, const std::string& file, const std::vector<const CodecRecord*>& served,
                       bool unregister) {
    // The Merit values go first, whatever comes of the server call, so a merit written by
    // SetDmoMerit does not outlast it. A class without the value is no error here, hence the
    // ignored result.
    for (const CodecRecord* r : served)
        if (!r->szClsid.empty()) (void)ctx.registry.DeleteValue(RegRoot::ClassesRoot, MeritValueKey(*r), "Merit");
    int code = 1;
    if (!file.empty()) {
        media::ServerResult result;
        // Only registering goes through the replaceable step. Where that step is not set, nothing
        // is registered and the result is a failure: CallFailed for a server file, NoModule for
        // any other.
        if (unregister) result = media::UnregisterServerFile(ctx.registry, file, ctx.server);
        else if (ctx.steps.registerServer) result = ctx.steps.registerServer(ctx.registry, file, ctx.server);
        else
            result.status = media::IsServerFile(file) ? media::ServerStatus::CallFailed : media::ServerStatus::NoModule;
        code = static_cast<int>(result.status);
    }
    // A failed call leaves the ranks alone; the message is shown either way.
    if (code == 0) ApplyRanks(ctx);
    ctx.messages.Show(kRestoreDefaultsCaption, RegisterServerText(code, unregister),
                      code == 0 ? MessageIcon::Information : MessageIcon::Warning);
    return code;
}

// Removes one type from the matching pin of each instance that holds it, then refreshes the
// record. False means the request was refused, no instance held the type or a write failed; the
// record is then unchanged.
bool RemoveMediaType(ManagementContext& ctx, CodecRecord& record, int pin, int type) {
    if (!CanRemoveMediaTypes(record) || pin < 0 || pin >= record.nPins || pin >= static_cast<int>(kMaxRecordPins))
        return false;
    const PinTypes& held = record.pins[static_cast<size_t>(pin)];
    if (type < 0 || type >= held.nTypes || type >= static_cast<int>(kMaxPinTypes)) return false;
    const MediaTypePair pair = held.types[static_cast<size_t>(type)];
    const bool output = held.bOutput != 0;

    std::vector<RecordInstance> instances = RecordInstances(ctx.registry, record);
    // These point into `instances`, which must not be resized until the writes are done.
    std::vector<const RecordInstance*> changed;
    for (RecordInstance& instance : instances) {
        auto& pins = instance.filter.pins2;
        if (static_cast<size_t>(pin) >= pins.size()) continue;
        media::RegFilterPins2& p = pins[static_cast<size_t>(pin)];
        // The same index can be a pin of the other direction in another instance; such a pin is
        // left alone.
        if (((p.flags & media::kPinFlagOutput) != 0) != output) continue;
        if (RemovePair(p, pair, static_cast<size_t>(type))) changed.push_back(&instance);
    }
    if (changed.empty()) return false;
    bool written = true;
    {
        RegistryBatch batch(ctx.registry);
        // The write stands before the && so that one failure does not keep the remaining instances
        // from being written.
        for (const RecordInstance* instance : changed)
            written = WriteInstanceFilterData(ctx.registry, *instance) && written;
        // Finish is called first for the same reason: the batch is completed even after a failed
        // write.
        written = batch.Finish().ok() && written;
    }
    if (!written) return false;
    // The record shows its registration as it is now.
    std::vector<RecordInstance> now = RecordInstances(ctx.registry, record);
    if (!now.empty()) {
        // CopyFilterData takes over the whole registration, so the merit the record showed is
        // saved and put back; only the rest is refreshed.
        const std::string merit = record.szMerit;
        const uint32_t dwMerit = record.dwMerit;
        CopyFilterData(now.front().filter, record);
        record.dwMerit = dwMerit;
        record.szMerit = merit;
    }
    return true;
}

// Both directions begin by unregistering, so registering twice is harmless. SetFilterDataMerit
// calls it with true and then false, which ends with the filter's class key removed.
media::HResult RegisterDummyFilter(ManagementContext& ctx, bool registerIt) {
    const std::string program = ctx.server.programFile;
    // The program file is entered as the filter's in-process server; without it even unregistering
    // is refused.
    if (program.empty()) return media::kEFail;
    const std::string clsidText = media::GuidText(kDummyFilterClsid);
    const std::string classKey = media::ClassKey(clsidText);
    media::FilterMapper mapper(ctx.registry);
    media::HResult hr = media::kSOk;
    {
        RegistryBatch batch(ctx.registry);
        if (registerIt) {
            const std::string inproc = classKey + "\\" + std::string(media::kInprocServerKey);
            (void)ctx.registry.SetValue(RegRoot::ClassesRoot, classKey, "", RegValue::Sz(kDummyFilterName));
            (void)ctx.registry.SetValue(RegRoot::ClassesRoot, inproc, "", RegValue::Sz(program));
            (void)ctx.registry.SetValue(RegRoot::ClassesRoot, inproc, "ThreadingModel", RegValue::Sz("Both"));
        }
        hr = mapper.UnregisterFilter(kDummyFilterClsid);
        // A filter that was not registered is already in the wanted state, so this counts as
        // success.
        if (hr == media::kEFileNotFound) hr = media::kSOk;
        if (registerIt && media::Succeeded(hr)) {
            media::RegFilter2 filter;
            filter.version = 1;
            filter.merit = kDummyFilterMerit;
            // One input and one output pin, each with a single all-zero type.
            for (bool output : {false, true}) {
                media::RegFilterPins pin;
                pin.output = output;
                pin.mediaTypes.push_back({Guid{}, Guid{}});
                filter.pins1.push_back(pin);
            }
            hr = mapper.RegisterFilter(kDummyFilterClsid, kDummyFilterName, filter);
        }
        // The class key is deleted even when the mapper reported a failure.
        if (!registerIt) (void)ctx.registry.DeleteTree(RegRoot::ClassesRoot, classKey);
        RegResult written = batch.Finish();
        // A failed batch only replaces a success, so the mapper's own error code is kept.
        if (media::Succeeded(hr) && !written.ok()) hr = media::kEFail;
    }
    return hr;
}

}  // namespace zimra
