/*
 * Carries out the codec management commands: text from the command line is resolved to a record or
 * a server file, the shared management functions do the change, and the outcome becomes exit
 * status 0 or 1. CommandLineAnswers takes the place of dialogs, showing each question and agreeing
 * to it. The lookups return pointers into the inventory, so it must stay alive and unchanged while
 * they are in use.
 */
#include "app/cli/codec_management_command.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include "core/ascii_text.h"
#include "inventory/codec_inventory.h"
#include "platform/media/plugin_book.h"

namespace zimra {

namespace {

bool IsFile(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts as a file.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Canonical(const std::string& path) {
    std::error_code ec;
    std::filesystem::path c = std::filesystem::canonical(path, ec);
    // A path that cannot be resolved, such as that of a missing file, is kept as given and then
    // matches by spelling alone.
    return ec ? path : c.string();
}

template <typename Each>
void ForEachRecord(const CCodecInventory& inventory, Each each) {
    const int count = std::min(inventory.Count(), inventory.nCapacity);
    for (int i = 1; i < count; ++i) each(inventory.records[static_cast<size_t>(i)]);
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool CommandLineAnswers::Ask(std::string_view caption, std::string_view text, MessageIcon icon) {
    Show(caption, text, icon);
    return true;
}

// The merit passed in is ignored; the answer is merit_ whatever the record holds.
std::optional<uint32_t> CommandLineAnswers::AskMerit(uint32_t) { return merit_; }

const CodecRecord* FindRecordById(const CCodecInventory& inventory, const std::string& id, std::string& error) {
    std::vector<const CodecRecord*> found;
    // At most nine digits, so the largest value, 999999999, fits an int and stoi cannot throw.
    // Longer digit strings are compared as an id or name instead.
    if (AllDigits(id) && id.size() < 10) {
        const int index = std::stoi(id);
        ForEachRecord(inventory, [&](const CodecRecord& r) {
            if (r.nIndex == index) found.push_back(&r);
        });
    } else {
        ForEachRecord(inventory, [&](const CodecRecord& r) {
            if (EqualsIgnoreCase(r.szId, id) || EqualsIgnoreCase(r.szName, id)) found.push_back(&r);
        });
    }
    // Several matches are refused rather than the first one taken, since a name can belong to more
    // than one record; the error lists their indexes to choose from.
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        error = "no codec has the index, id or name " + id;
    } else {
        error = id + " names " + std::to_string(found.size()) + " codecs (";
        for (size_t i = 0; i < found.size(); ++i) error += (i ? ", " : "") + found[i]->szIndex;
        error += "): name one by its index";
    }
    return nullptr;
}

std::string ResolveServerFile(const CCodecInventory& inventory, Registry& registry, const std::string& file) {
    // An existing file, or anything with a slash, is taken literally; only a bare name is looked
    // up, first in the inventory and then in the plugin book.
    if (IsFile(file) || file.find('/') != std::string::npos) return file;
    std::string found;
    ForEachRecord(inventory, [&](const CodecRecord& r) {
        if (found.empty() && !r.szPath.empty() && FileNamePart(r.szPath) == file) found = r.szPath;
    });
    if (!found.empty()) return found;
    for (const media::PluginEntry& e : media::ReadPluginBook(registry))
        if (FileNamePart(e.file) == file) return e.file;
    return file;
}

int RunSetMerit(ManagementContext& ctx, const CCodecInventory& inventory, const std::string& id) {
    std::string error;
    const CodecRecord* found = FindRecordById(inventory, id, error);
    if (!found) {
        ctx.messages.Show(kSetMeritCaption, error, MessageIcon::Warning);
        return 1;
    }
    // SetMerit gets a copy, so the inventory's record stays as it was; the old merit is read
    // before the call for the message below.
    CodecRecord record = *found;
    const uint32_t before = record.dwMerit;
    switch (SetMerit(ctx, record)) {
    case ManagementOutcome::Done: return 0;
    case ManagementOutcome::Unchanged:
        ctx.messages.Show(kSetMeritCaption, "The merit is " + MeritText(before) + " already; nothing was changed.",
                          MessageIcon::Information);
        return 0;
    case ManagementOutcome::Cancelled:
    case ManagementOutcome::Failed: break;
    }
    return 1;
}

int RunServerCommand(ManagementContext& ctx, const CCodecInventory& inventory, const std::string& file,
                     bool unregister) {
    const std::string path = ResolveServerFile(inventory, ctx.registry, file);
    const std::string canonical = Canonical(path);
    std::vector<const CodecRecord*> served;
    ForEachRecord(inventory, [&](const CodecRecord& r) {
        // The direct comparison comes first and spares resolving equal paths. Canonical forms also
        // match a file reached through a link, as /lib/x.so and /usr/lib/x.so do where /lib links
        // to /usr/lib.
        if (!r.szPath.empty() && (r.szPath == path || Canonical(r.szPath) == canonical)) served.push_back(&r);
    });
    return RegisterServerFile(ctx, path, served, unregister) == 0 ? 0 : 1;
}

}  // namespace zimra
