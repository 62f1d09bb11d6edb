/*
 * Turns file-name extensions into MIME type names, from the glob lists in the data folders with a
 * built-in table behind them. ReadMimeGlobLists loads the lists in order of precedence, the user's
 * first, and MimeTypesForExtensions has FindGlob search them in that order. The search for an
 * extension ends at the first list that knows it, so a user's list hides the system's; the table
 * is asked only when no list does. The lists travel between the two as plain strings, so the
 * lookup itself reads no files.
 */
#include "platform/shell/mime_types.h"

#include <array>
#include <charconv>
#include <optional>

#include "core/ascii_text.h"
#include "platform/file_ops.h"

namespace zimra {

namespace {

// A glob list larger than this is not read (the system's is about 60 KB).
constexpr size_t kMaxGlobListBytes = 8 * 1024 * 1024;
constexpr size_t kMaxMimeNamePart = 127;

struct FallbackType {
    std::string_view extension;  // without its dot
    std::string_view mimeType;
};
// The types shared-mime-info gives the media kinds this program reads, for
// systems without its database and for the extensions it has no glob for.
constexpr std::array kFallbackTypes = {
    FallbackType{"avi", "video/x-msvideo"}, FallbackType{"divx", "video/x-msvideo"},
    FallbackType{"wav", "audio/x-wav"},     FallbackType{"mpg", "video/mpeg"},
    FallbackType{"mpeg", "video/mpeg"},     FallbackType{"mpe", "video/mpeg"},
    FallbackType{"m1v", "video/mpeg"},      FallbackType{"m2v", "video/mpeg"},
    FallbackType{"mpv", "video/mpeg"},      FallbackType{"m2p", "video/mpeg"},
    FallbackType{"vob", "video/mpeg"},      FallbackType{"m1a", "audio/mpeg"},
    FallbackType{"m2a", "audio/mpeg"},      FallbackType{"mpa", "audio/mpeg"},
    FallbackType{"mp2", "audio/mp2"},       FallbackType{"mp3", "audio/mpeg"},
    FallbackType{"ac3", "audio/ac3"},       FallbackType{"dts", "audio/vnd.dts"},
    FallbackType{"aac", "audio/aac"},
};

bool IsNamePart(std::string_view part) {
    if (part.empty() || part.size() > kMaxMimeNamePart) return false;
    // The set below also holds punctuation that may not come first, so the first character has its
    // own test: "x-msvideo" passes, "-msvideo" does not.
    if (!IsAsciiAlnum(part.front())) return false;
    for (char c : part)
        if (!IsAsciiAlnum(c) && std::string_view("!#$&-^_.+").find(c) == std::string_view::npos) return false;
    return true;
}

struct GlobMatch {
    // Below zero, so that a first glob of weight 0 still counts as higher and sets the weight.
    int weight = -1;
    std::vector<std::string> types;
};

// The types of the highest weight that one glob list gives "*.ext"; none
// when it has no such glob.
std::optional<GlobMatch> FindGlob(std::string_view list, std::string_view extension) {
    std::optional<GlobMatch> found;
    while (!list.empty()) {
        size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // The last line may have no line break; npos + 1 would wrap to 0, remove nothing and keep
        // the loop running for good.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        // weight:type:glob[:flags]
        if (line.empty() || line.front() == '#') continue;
        size_t c1 = line.find(':');
        size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string_view::npos) continue;
        int weight = 0;
        auto [p, ec] = std::from_chars(line.data(), line.data() + c1, weight);
        // The whole field must be a number that fits an int: an empty field, "50x" or an
        // overflowing value skips the line.
        if (ec != std::errc() || p != line.data() + c1) continue;
        std::string_view type = line.substr(c1 + 1, c2 - c1 - 1);
        // For "50:video/x-msvideo:*.avi" c1 is 2 and c2 is 18, so the type is the 15 characters
        // from 3 on and the rest is "*.avi".
        std::string_view rest = line.substr(c2 + 1);
        size_t c3 = rest.find(':');
        std::string_view glob = rest.substr(0, c3);
        std::string_view flags = c3 == std::string_view::npos ? std::string_view() : rest.substr(c3 + 1);
        bool caseSensitive = flags.find("cs") != std::string_view::npos;
        // Only a plain "*." plus the extension can match: for "avi" the glob must be 5 characters
        // long, so "*.tar.avi" is passed over.
        if (glob.size() != extension.size() + 2 || glob.substr(0, 2) != "*.") continue;
        std::string_view tail = glob.substr(2);
        if (caseSensitive ? tail != extension : !EqualsIgnoreCase(tail, extension)) continue;
        // Tested before `found` is set: a list whose only globs for the extension carry malformed
        // type names counts as not knowing it, and the next list is asked.
        if (!IsMimeTypeName(type)) continue;
        if (!found) found.emplace();
        // Globs of weight 50, 60, 60 and 50 leave the two types of weight 60: a higher weight
        // discards what was collected, an equal one adds to it.
        if (weight > found->weight) {
            found->weight = weight;
            found->types.clear();
        }
        if (weight == found->weight) found->types.emplace_back(type);
    }
    return found;
}

void AddOnce(std::vector<std::string>& out, std::string_view type) {
    for (const std::string& t : out)
        if (t == type) return;
    out.emplace_back(type);
}

}  // namespace

// The first slash splits the name; a second one, as in "a/b/c", falls into the subtype, where
// IsNamePart rejects it.
bool IsMimeTypeName(std::string_view text) {
    size_t slash = text.find('/');
    if (slash == std::string_view::npos) return false;
    return IsNamePart(text.substr(0, slash)) && IsNamePart(text.substr(slash + 1));
}

std::vector<std::string> ReadMimeGlobLists(const ShellEnvironment& env) {
    std::vector<std::filesystem::path> folders;
    if (std::filesystem::path data = env.DataHome(); !data.empty()) folders.push_back(data);
    for (const std::filesystem::path& dir : env.DataDirs()) folders.push_back(dir);
    std::vector<std::string> lists;
    for (const std::filesystem::path& folder : folders)
        if (std::optional<std::string> text = ReadWholeFile(folder / "mime" / "globs2", kMaxGlobListBytes))
            lists.push_back(std::move(*text));
    return lists;
}

std::vector<std::string> MimeTypesForExtensions(const std::vector<std::string>& extensions,
                                                const std::vector<std::string>& globLists) {
    std::vector<std::string> out;
    for (const std::string& withDot : extensions) {
        // A dot and at least one character after it are required; "avi" and "." are skipped.
        if (withDot.size() < 2 || withDot.front() != '.') continue;
        std::string_view extension = std::string_view(withDot).substr(1);
        bool known = false;
        for (const std::string& list : globLists) {
            if (std::optional<GlobMatch> match = FindGlob(list, extension)) {
                for (const std::string& type : match->types) AddOnce(out, type);
                known = true;
                // Weights are compared within one list only: a later list is not asked even if it
                // has a higher one.
                break;
            }
        }
        if (known) continue;
        for (const FallbackType& f : kFallbackTypes)
            if (EqualsIgnoreCase(f.extension, extension)) AddOnce(out, f.mimeType);
    }
    return out;
}

}  // namespace zimra
