/*
 * Edits the text of a mimeapps.list in memory; reading and writing the file is left to the caller.
 * SplitLines cuts the text into lines that remember their own line breaks, AddedGroups finds the
 * index ranges to work in, the public functions change lines inside those ranges, and JoinLines
 * puts everything together again. The ranges are indices into the line vector, so whoever inserts
 * a line must move the end of its range. Adding works on the first matching group, while removing
 * and looking up go through all of them.
 */
#include "platform/shell/mimeapps_list.h"

#include <optional>

namespace zimra {

namespace {

// Each line keeps its own kind of break, so that a file mixing LF and CR LF, or lacking a break at
// its end, comes back unchanged.
struct Line {
    std::string text;   // without its line break
    bool ended = true;  // followed by a line break in the file
    bool cr = false;    // that line break is CR LF
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // Reached only for a last line without a break; a text ending in a line break gives no
        // extra empty line, so "a\n" is one line.
        if (end == std::string_view::npos) {
            lines.push_back({std::string(text), false});
            break;
        }
        std::string_view line = text.substr(0, end);
        bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        lines.push_back({std::string(line), true, cr});
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& l : lines) {
        out += l.text;
        if (l.ended) out += l.cr ? "\r\n" : "\n";
    }
    return out;
}

std::string_view Trimmed(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A leading "[" is enough, with or without a closing bracket, so any such line also ends the group
// before it.
bool IsGroupHeader(std::string_view line) {
    std::string_view t = Trimmed(line);
    return !t.empty() && t.front() == '[';
}

// One "key=value" line: where its value starts, and its key.
struct KeyLine {
    std::string_view key;
    size_t valueStart;
};

// The key is trimmed, but valueStart counts from the start of the untrimmed line, so that callers
// can cut the line itself there. In "a/b = x" the "=" is at 4 and valueStart is 6; the blanks
// around the "=" thus survive a rewrite of the value.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    std::string_view t = Trimmed(line);
    if (t.empty() || t.front() == '#' || t.front() == '[') return std::nullopt;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    size_t valueStart = eq + 1;
    while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t')) ++valueStart;
    return KeyLine{Trimmed(line.substr(0, eq)), valueStart};
}

// The value's items split at semicolons, empty pieces kept, so that
// joining them again gives the same text.
std::vector<std::string_view> Pieces(std::string_view value) {
    // "a;b;" gives "a", "b" and an empty piece, which stands for the final semicolon; an empty
    // value gives one empty piece.
    std::vector<std::string_view> out;
    while (true) {
        size_t semi = value.find(';');
        out.push_back(value.substr(0, semi));
        if (semi == std::string_view::npos) return out;
        value.remove_prefix(semi + 1);
    }
}

// Compares whole pieces, so "app.desktop" is not found inside "myapp.desktop".
bool ListsEntry(std::string_view value, std::string_view entryId) {
    for (std::string_view piece : Pieces(value))
        if (Trimmed(piece) == entryId) return true;
    return false;
}

// Indices of the lines of each Added Associations group: [header, end).
struct Group {
    size_t header, end;
};

std::vector<Group> AddedGroups(const std::vector<Line>& lines) {
    std::vector<Group> groups;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsGroupHeader(lines[i].text)) continue;
        // A group is open while its end is still the number of lines, and the next header of
        // whatever name closes it. This must come before the push below, or a second group of the
        // same name would leave the first one open.
        if (!groups.empty() && groups.back().end == lines.size()) groups.back().end = i;
        if (Trimmed(lines[i].text) == kAddedAssociationsGroup) groups.push_back({i, lines.size()});
    }
    return groups;
}

}  // namespace

// A line that already names the entry is not touched, so once all types are there the result
// equals the input, and a caller can compare the two to see whether a write is needed.
std::string AddAssociations(std::string_view text, std::string_view entryId, const std::vector<std::string>& types) {
    std::vector<Line> lines = SplitLines(text);
    std::vector<Group> groups = AddedGroups(lines);
    if (groups.empty()) {
        // Without this the new header would be glued to a last line that has no break.
        if (!lines.empty()) lines.back().ended = true;
        lines.push_back({std::string(kAddedAssociationsGroup), true});
        groups.push_back({lines.size() - 1, lines.size()});
    }
    Group& g = groups.front();
    for (const std::string& type : types) {
        bool done = false;
        // Stops at the first line with this key; a repeated key further down is left alone.
        for (size_t i = g.header + 1; i < g.end && !done; ++i) {
            std::optional<KeyLine> kl = ParseKeyLine(lines[i].text);
            if (!kl || kl->key != type) continue;
            std::string& line = lines[i].text;
            std::string_view value = std::string_view(line).substr(kl->valueStart);
            if (!ListsEntry(value, entryId)) {
                // Keep the line's own style: a list ending in ";" gets the
                // entry and a ";", one without it gets ";" and the entry.
                std::string_view v = Trimmed(value);
                // `v` points into `line` and is stale once the line has grown, so it is not read
                // after an append. Adding b.desktop to "a.desktop;" gives "a.desktop;b.desktop;",
                // and to "a.desktop" gives "a.desktop;b.desktop".
                if (v.empty()) line += std::string(entryId) + ";";
                else if (v.back() == ';') line += std::string(entryId) + ";";
                else line += ";" + std::string(entryId);
            }
            done = true;
        }
        if (done) continue;
        // After the group's last key line, so that blank lines before the
        // next group stay where they are.
        size_t at = g.end;
        while (at > g.header + 1 && Trimmed(lines[at - 1].text).empty()) --at;
        // The line before the new one may be the file's last, without a break; it needs one now.
        if (at > 0) lines[at - 1].ended = true;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                     Line{type + "=" + std::string(entryId) + ";", true});
        // The new line belongs to the group: with the header at 0 and one key line, the first new
        // type goes in at 2 and the next at 3, in the order of `types`.
        ++g.end;
    }
    return JoinLines(lines);
}

std::string RemoveAssociations(std::string_view text, std::string_view entryId) {
    std::vector<Line> lines = SplitLines(text);
    // Lines are marked here and left out only at the end, because erasing them at once would shift
    // the indices the groups hold.
    std::vector<bool> drop(lines.size(), false);
    for (const Group& g : AddedGroups(lines)) {
        bool changed = false;
        // Set by whatever is worth keeping the group for: a comment, another key line, or a value
        // that still names another application.
        bool keysLeft = false;
        for (size_t i = g.header + 1; i < g.end; ++i) {
            std::optional<KeyLine> kl = ParseKeyLine(lines[i].text);
            if (!kl) {
                if (!Trimmed(lines[i].text).empty()) keysLeft = true;  // a comment or another line
                continue;
            }
            std::string& line = lines[i].text;
            std::string_view value = std::string_view(line).substr(kl->valueStart);
            if (!ListsEntry(value, entryId)) {
                keysLeft = true;
                continue;
            }
            std::string kept;
            bool any = false;
            bool first = true;
            // Taking b.desktop out of "a;b.desktop;c;" leaves the pieces "a", "c" and an empty
            // one, joined to "a;c;". The final semicolon stays because its empty piece does.
            for (std::string_view piece : Pieces(value)) {
                if (Trimmed(piece) == entryId) continue;
                if (!first) kept += ';';
                kept += piece;
                first = false;
                any = any || !Trimmed(piece).empty();
            }
            changed = true;
            if (any) {
                // The pieces point into `line`, so it may be cut only now that `kept` holds its
                // own copy of them.
                line.resize(kl->valueStart);
                line += kept;
                keysLeft = true;
            } else {
                // Nothing but empty pieces was left, as with "b.desktop;", so the whole line goes.
                drop[i] = true;
            }
        }
        // `changed` spares a group that was already empty before: only one emptied by this call is
        // dropped, with its header and blank lines.
        if (changed && !keysLeft) {
            // Nothing of anyone else's stays in the group: it goes too.
            for (size_t i = g.header; i < g.end; ++i)
                if (Trimmed(lines[i].text).empty() || i == g.header) drop[i] = true;
        }
    }
    std::vector<Line> out;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!drop[i]) out.push_back(lines[i]);
    return JoinLines(out);
}

// Reads groups and values the same way as RemoveAssociations, so true means that a removal has
// something to take out.
bool NamesAssociation(std::string_view text, std::string_view entryId) {
    std::vector<Line> lines = SplitLines(text);
    for (const Group& g : AddedGroups(lines))
        for (size_t i = g.header + 1; i < g.end; ++i)
            if (std::optional<KeyLine> kl = ParseKeyLine(lines[i].text))
                if (ListsEntry(std::string_view(lines[i].text).substr(kl->valueStart), entryId)) return true;
    return false;
}

}  // namespace zimra
