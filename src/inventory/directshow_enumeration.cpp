#include "inventory/directshow_enumeration.h"

#include <algorithm>
#include <cstdio>

#include "core/ascii_text.h"
#include "inventory/acm_enumeration.h"
#include "platform/crash/crash_record.h"
#include "platform/crash/intercept.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"

namespace zimra {

namespace {

constexpr std::string_view kAviDecText = "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}";
constexpr std::string_view kVfwCompressorText = "{D76E2820-1563-11cf-AC98-00AA004C0FA9}";
constexpr std::string_view kAcmWrapperText = "{6a08cf80-0e18-11cf-a24d-0020afd79767}";
constexpr std::string_view kKsProxyText = "{17CCA71B-ECD7-11D0-B908-00A0C9223196}";
constexpr std::string_view kVideoCompressorCacheKey = "{33D9A760-90C8-11D0-BD43-00A0C911CE86}";
constexpr std::string_view kAudioCompressorCacheKey = "{33D9A761-90C8-11D0-BD43-00A0C911CE86}";
// The instance's text value is read with a buffer of 39 bytes.
constexpr size_t kInstanceTextSize = 39;

// The kinds tested are those of the listed entries, not the new record's: a renderer sharing class
// id and friendly name with a listed DirectShow filter is dropped too, while listed DMOs, wrappers
// and renderers never count as duplicates.
bool IsDuplicate(const CCodecInventory& inv, const CodecRecord& r, int pass) {
    if (pass == kPassFilters && EqualsIgnoreCase(r.szClsid, kKsProxyText)) return true;
    for (int i = 0; i < inv.Count(); ++i) {
        const CodecRecord& e = inv.records[static_cast<size_t>(i)];
        if (e.nKind == kKindVfw && EqualsIgnoreCase(e.szVfwName, r.szVfwName) && EqualsIgnoreCase(e.szPath, r.szPath) &&
            EqualsIgnoreCase(e.szFormat, r.szFormat))
            return true;
        if (e.nKind == kKindDirectShow && EqualsIgnoreCase(e.szClsid, r.szClsid) &&
            EqualsIgnoreCase(e.szFriendlyName, r.szFriendlyName))
            return true;
    }
    return false;
}

void FillRecord(LoadContext& ctx, const media::PropertyBag& bag, CodecRecord& r, int pass) {
    r.nKind = pass;
    r.szFriendlyName = CutToField(bag.ReadText(media::kFriendlyName).value_or(""), kNameTextSize);
    r.szName = r.szFriendlyName;
    r.szClsid = CutToField(bag.ReadText(media::kClsidValue).value_or(""), kClsidTextSize);
    std::string problem;
    if (!ReadMonikerFilterData(bag, r, problem) && !problem.empty()) {
        r.nProblem = 2;
        r.szProblem = CutToField("** Invalid FilterData: " + problem, kProblemTextSize);
    }
    if (EqualsIgnoreCase(r.szClsid, kVfwCompressorText)) r.szClsid = kAviDecText;
    r.szFormat = CutToField(AsciiUpperText(bag.ReadText(media::kFccHandlerValue).value_or("")), kFormatTextSize);
    if (!r.szFormat.empty()) {
        r.nKind = kKindVfw;
        CompleteVfwRecord(ctx, r);
    }
    if (r.szClsid.empty()) return;
    std::string server;
    const bool registered = InprocServerPath(ctx, r.szClsid, server) == 0;
    if (!registered) {
        r.nProblem = 2;
        r.szProblem = "** Codec not registered";
    }
    if (!r.szPath.empty()) {
        r.szDriverText = CutToField(FileNamePart(server) + " --> " + FileNamePart(r.szPath), kDriverTextSize);
        return;
    }
    r.szPath = server;
    r.szDriverText = CutToField(FileNamePart(server), kDriverTextSize);
    if (!EqualsIgnoreCase(r.szClsid, kAviDecText)) {
        // An unregistered class has no file to miss: it keeps that problem.
        if (!registered) return;
        if (FileExists(r.szPath)) {
            ReadVersionStrings(ctx, r.szPath, r.version);
        } else {
            r.nProblem = 2;
            r.szProblem = CutToField("** File Missing: " + r.szPath, kProblemTextSize);
        }
    } else if (r.nKind == kKindVfw) {
        r.nProblem = 2;
        std::optional<std::string> driver = ReadDrivers32(ctx, "vidc." + r.szFormat);
        r.szProblem =
            driver ? CutToField("** File Missing: " + *driver, kProblemTextSize) : "** Unknown VFW Driver file missing";
    } else {
        r.nKind = kKindVfwWrapper;
        r.version.CompanyName = "[VFW wrapper]";
    }
}

// On a parse failure the block keeps what it had, so in FindFilterData an earlier match survives a
// later broken one.
bool ParsedCopy(const std::vector<uint8_t>& blob, CodecRecord& block) {
    media::FilterDataParse parsed = media::ParseFilterData(blob);
    if (!parsed.ok) return false;
    CopyFilterData(parsed.filter, block);
    return true;
}

}  // namespace

void CopyFilterData(const media::RegFilter2& filter, CodecRecord& block) {
    ClearFilterDataBlock(block);
    block.dwMerit = filter.merit;
    block.szMerit = MeritText(filter.merit);
    block.nPins = static_cast<int>(std::min(filter.pins2.size(), kMaxRecordPins));
    for (int p = 0; p < block.nPins; ++p) {
        const media::RegFilterPins2& in = filter.pins2[static_cast<size_t>(p)];
        PinTypes& out = block.pins[static_cast<size_t>(p)];
        out.bOutput = (in.flags & media::kPinFlagOutput) ? 1 : 0;
        // Entries left zero still count in nTypes, so index t in the record stays index t in the
        // registration.
        out.nTypes = static_cast<int>(std::min(in.mediaTypes.size(), kMaxPinTypes));
        for (int t = 0; t < out.nTypes; ++t) {
            const media::RegPinType& type = in.mediaTypes[static_cast<size_t>(t)];
            MediaTypePair& pair = out.types[static_cast<size_t>(t)];
            pair = {};
            if (!type.minor) continue;  // no subtype: the whole entry stays zero
            if (type.major) {
                pair.major = *type.major;
                pair.minor = *type.minor;
            }
        }
    }
}

bool ReadMonikerFilterData(const media::PropertyBag& bag, CodecRecord& block, std::string& problem) {
    ClearFilterDataBlock(block);
    problem.clear();
    std::optional<std::vector<uint8_t>> blob = bag.ReadBytes(media::kFilterDataValue);
    if (!blob) return false;
    media::FilterDataParse parsed = media::ParseFilterData(*blob);
    if (!parsed.ok) {
        problem = parsed.error;
        return false;
    }
    CopyFilterData(parsed.filter, block);
    return true;
}

void EnumerateDirectShowFilters(LoadContext& ctx, int pass) {
    CCodecInventory& inv = ctx.inventory;
    media::FilterQuery query;
    query.exactMatch = true;
    query.inputNeeded = true;
    query.inputTypes = {{kGuidNull, kGuidNull}};
    // The renderer pass asks for rendering filters and does not insist on an output pin; the
    // filter pass does the reverse.
    query.render = pass == kPassRenderers;
    query.outputNeeded = pass == kPassFilters;
    query.outputTypes = {{kGuidNull, kGuidNull}};
    std::vector<media::FilterMoniker> monikers;
    if (media::Failed(ctx.mapper.EnumMatchingFilters(query, monikers))) return;
    // A crash while a record is filled lands in the second function, which records the filter's
    // name and file, or the crashed module when the path is still empty, and then clears the
    // half-filled slot.
    Intercept(
        [&] {
            for (const media::FilterMoniker& m : monikers) {
                CodecRecord* r = inv.Slot(inv.nCapacity - 1);
                if (!r) break;
                *r = CodecRecord{};
                FillRecord(ctx, ctx.mapper.BindToStorage(m), *r, pass);
                // The check runs before Commit because a counted record would be found as its own
                // duplicate.
                if (IsDuplicate(inv, *r, pass)) inv.ClearSlot();
                else inv.Commit();
            }
        },
        [&](const CrashInfo& crash) {
            CodecRecord* r = inv.Slot(inv.nCapacity);
            std::string name = r ? r->szFriendlyName : std::string();
            std::string path = r && !r->szPath.empty() ? r->szPath : crash.module;
            RecordCrash(kCrashCollecting, name, path);
            inv.ClearSlot();
        });
}

// The count is of parents, not instances: three matches under one parent add 1. The walk does not
// stop at a match, which is why the last one decides what is read and a rewrite reaches them all.
int FindFilterData(LoadContext& ctx, const std::string& valueName, const std::string& textValue, CodecRecord* block,
                   media::RegFilter2* parsedOut, size_t* sizeOut, bool rewrite, uint32_t dwordValue) {
    int found = 0;
    for (const InstanceKeys::Parent& parent : ctx.Instances().parents) {
        // These per-user categories are passed over when the wrapper's own class is sought;
        // otherwise a rewrite would put one structure into every instance there that carries that
        // class. This compare heeds letter case, so textValue must be spelled as the constant.
        if (parent.root == RegRoot::CurrentUser) {
            if (parent.category == kAudioCompressorCacheKey && textValue == kAcmWrapperText) continue;
            if (parent.category == kVideoCompressorCacheKey && textValue == kVfwCompressorText) continue;
        }
        bool matched = false;
        for (const InstanceKeys::Instance& instance : parent.instances) {
            const RegValue* v = instance.Find(valueName);
            bool match = false;
            if (!textValue.empty()) {
                std::optional<std::string> text = v ? v->AsText() : std::nullopt;
                // Only 38 characters of the stored text are compared, the length of a braced class
                // id; a longer textValue matches nothing.
                match = text && EqualsIgnoreCase(text->substr(0, kInstanceTextSize - 1), textValue);
            } else if (dwordValue != 0) {
                std::optional<uint32_t> dword = v ? v->AsDword() : std::nullopt;
                match = dword && *dword == dwordValue;
            }
            if (!match) continue;
            const RegValue* blob = instance.Find(media::kFilterDataValue);
            if (!blob || blob->data.size() > media::kMaxFilterDataBytes) continue;
            if (parsedOut && rewrite) {
                // The bytes are built anew for each instance because they are moved into the
                // value. The value keeps its registry type, and a failed build or write does not
                // count as a match.
                media::FilterDataBuild built = media::CreateFilterData(*parsedOut);
                if (built.ok && ctx.registry
                                    .SetValue(parent.root, instance.key, media::kFilterDataValue,
                                              RegValue::Raw(blob->type, std::move(built.bytes)))
                                    .ok())
                    matched = true;
            } else if (parsedOut) {
                media::FilterDataParse parsed = media::ParseFilterData(blob->data);
                if (!parsed.ok) continue;
                *parsedOut = std::move(parsed.filter);
                if (sizeOut) *sizeOut = blob->data.size();
                matched = true;
            } else if (block) {
                if (ParsedCopy(blob->data, *block)) matched = true;
            }
        }
        if (matched) ++found;
    }
    // A rewrite empties the caller's structure, even when nothing matched, so a second rewrite
    // needs it filled again.
    if (parsedOut && rewrite) *parsedOut = media::RegFilter2{};
    return found;
}

int InprocServerPath(LoadContext& ctx, const std::string& clsidText, std::string& out) {
    // Clearing first means a non-zero result leaves the path empty, which FillRecord and the DMO
    // loader rely on.
    out.clear();
    const std::string key = "Software\\Classes\\CLSID\\" + clsidText;
    if (!ctx.registry.OpenKey(RegRoot::LocalMachine, key).ok()) return 2;
    const std::string inproc = key + "\\InProcServer32";
    if (!ctx.registry.OpenKey(RegRoot::LocalMachine, inproc).ok()) return 3;
    RegQueryResult q = ctx.registry.QueryValue(RegRoot::LocalMachine, inproc, "");
    std::optional<std::string> path = q.ok() ? q.value.AsText() : std::nullopt;
    if (!path) return 4;
    out = CutToField(*path, kPathTextSize);
    return 0;
}

int InprocServerPathOf(LoadContext& ctx, const Guid& clsid, std::string& out) {
    return InprocServerPath(ctx, clsid.RegistryText(), out);
}

// A lookup of 0 with an empty path passes as no problem. The 2 returned is the nProblem value, not
// the lookup's 2 for a missing class key.
int RegistrationProblem(int lookupResult, const std::string& path, std::string& out) {
    if (lookupResult == 2) {
        out = "** Codec not registered.";
    } else if (lookupResult == 3 || lookupResult == 4) {
        out = "** Codec improperly registered.";
    } else if (!path.empty() && !FileExists(path)) {
        out = CutToField("** File missing: " + path, kProblemTextSize);
    } else {
        out.clear();
        return 0;
    }
    return 2;
}

}  // namespace zimra
