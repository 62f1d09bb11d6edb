/*
 * Reads registry file bytes into a RegTree and writes a RegTree back as text. Reading settles the
 * encoding first, then one Parser walks the decoded text line by line, and the key of the latest
 * section line receives the value lines below it. The first fault ends the parse: the failing step
 * leaves its message in error_ and Run adds the line number, while keys and values stored before
 * the fault stay in the tree. Writing goes through the keys depth first and uses escapes that the
 * reader undoes.
 */
#include "platform/reg_text.h"

#include <array>
#include <optional>
#include <vector>

namespace zimra {

namespace {

// Binary lists are wrapped before a line would pass this many characters.
constexpr size_t kHexLineWidth = 78;
// The reader trims blanks off a continued line, so this indent never becomes data.
constexpr std::string_view kHexContinuationIndent = "  ";

constexpr std::array<uint8_t, 2> kUtf16LeMark = {0xFF, 0xFE};
constexpr std::array<uint8_t, 3> kUtf8Mark = {0xEF, 0xBB, 0xBF};

struct RootName {
    std::string_view name;
    RegRoot root;
};
// Names are matched without regard to ASCII case. All three are read, but HKEY_CLASSES_ROOT is not
// written, because its keys are stored under the local machine root.
constexpr std::array<RootName, 3> kRootNames = {{
    {"HKEY_CURRENT_USER", RegRoot::CurrentUser},
    {"HKEY_LOCAL_MACHINE", RegRoot::LocalMachine},
    {"HKEY_CLASSES_ROOT", RegRoot::ClassesRoot},
}};

constexpr char kHexDigits[] = "0123456789abcdef";

// Gives -1 for anything but a hex digit, so callers test the sign before they shift the result
// into a value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && RegNamesEqual(s.substr(0, prefix.size()), prefix);
}

// Expects a code point up to 0x10FFFF that is no surrogate; it does not check. U+20AC, for
// example, takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE to UTF-8; fails on an odd length or an unpaired surrogate.
bool Utf16LeToUtf8(std::span<const uint8_t> bytes, std::string& out) {
    if (bytes.size() % 2 != 0) return false;
    out.clear();
    out.reserve(bytes.size());
    // Low byte first. Reading bytes[i + 1] relies on the even length checked above.
    auto unit = [&](size_t i) { return static_cast<uint32_t>(bytes[i] | bytes[i + 1] << 8); };
    for (size_t i = 0; i < bytes.size(); i += 2) {
        uint32_t u = unit(i);
        // A low surrogate here has no high one before it, since a valid pair is consumed whole
        // below.
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= bytes.size()) return false;
            uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, u);
    }
    return true;
}

// Good for one Run. It keeps views into the text and a reference to the tree, so both must outlive
// it.
class Parser {
public:
    Parser(std::string_view text, RegTree& tree) : text_(text), tree_(tree) {}

    RegTextParse Run() {
        if (!NextLine() || Trim(line_) != kRegTextHeader)
            return Fail(std::string("the first line is not \"") + std::string(kRegTextHeader) + "\"");
        while (NextLine()) {
            std::string_view s = TrimLeft(line_);
            if (s.empty() || s.front() == ';') continue;
            // The first character after any indent decides the kind of line. Other characters give
            // false without a message, which is why the general one is filled in below.
            bool ok = s.front() == '[' ? Section(s) : (s.front() == '"' || s.front() == '@') ? Value(s) : false;
            if (!ok) {
                if (error_.empty()) error_ = "unexpected text";
                return Fail(error_);
            }
        }
        return {true, 0, {}};
    }

private:
    // The next line without its line end; false at the end of the text.
    bool NextLine() {
        // After a final line end pos_ equals the text size, and no extra empty line is reported.
        // Without one, pos_ ends one past the size. The lineNumber_ test lets an empty text
        // deliver its single line.
        if (pos_ > text_.size() || (pos_ == text_.size() && lineNumber_ > 0)) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line_ = text_.substr(pos_, end - pos_);
        if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
        pos_ = end + 1;
        ++lineNumber_;
        return true;
    }

    RegTextParse Fail(std::string what) const { return {false, lineNumber_, std::move(what)}; }

    bool Error(std::string what) {
        error_ = std::move(what);
        return false;
    }

    bool Section(std::string_view s) {
        if (s.size() > 1 && s[1] == '-') return Error("deletion entries are not kept in a registry file");
        // The last bracket closes the line, so a key name may itself hold "]":
        // [HKEY_CURRENT_USER\a]b] names the key "a]b".
        size_t close = s.rfind(']');
        if (close == std::string_view::npos || !Trim(s.substr(close + 1)).empty())
            return Error("a key line must end with \"]\"");
        std::string_view path = s.substr(1, close - 1);
        size_t slash = path.find('\\');
        std::string_view rootName = path.substr(0, slash);
        std::optional<RegRoot> root;
        for (const RootName& r : kRootNames)
            if (RegNamesEqual(rootName, r.name)) root = r.root;
        if (!root) return Error("unknown root \"" + std::string(rootName) + "\"");
        std::string_view below = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        RegKeyPath keyPath;
        // A root alone is a valid section and its values go to the root. A backslash with nothing
        // after it is refused here, because ResolveKeyPath would take the empty rest for the root
        // itself.
        if ((slash != std::string_view::npos && below.empty()) || !ResolveKeyPath(*root, below, keyPath))
            return Error("invalid key name");
        // A section that names an existing key continues it, so repeated sections merge. The
        // pointer stays good while more keys are added, as every subkey node is allocated on its
        // own.
        key_ = &tree_.Create(keyPath);
        return true;
    }

    bool Value(std::string_view s) {
        // Until a section line has been read there is no node to store into.
        if (!key_) return Error("a value before the first key");
        std::string name;
        size_t at = 0;
        // "@" leaves the name empty, which is how the default value is stored; a quoted empty name
        // reaches the same value.
        if (s.front() == '@') {
            at = 1;
        } else if (!Quoted(s, at, name)) {
            return false;
        }
        if (!IsValidValueName(name)) return Error("value name too long");
        std::string_view rest = TrimLeft(s.substr(at));
        if (rest.empty() || rest.front() != '=') return Error("\"=\" expected after the value name");
        rest = TrimLeft(rest.substr(1));
        std::optional<RegValue> value = Data(rest);
        if (!value) return false;
        if (value->data.size() > kMaxValueDataBytes) return Error("value data too large");
        // A later line with the same name, in any ASCII case, replaces the earlier data.
        key_->SetValue(name, std::move(*value));
        return true;
    }

    // Returns nullopt with error_ already set, so Value passes the failure on without a message of
    // its own.
    std::optional<RegValue> Data(std::string_view rest) {
        if (!rest.empty() && rest.front() == '"') {
            std::string text;
            size_t at = 0;
            if (!Quoted(rest, at, text)) return std::nullopt;
            if (!Trim(rest.substr(at)).empty()) return Invalid("text after the closing quote");
            return RegValue::Sz(text);
        }
        if (StartsWithNoCase(rest, "dword:")) {
            // Blanks are trimmed at the end only, so "dword: 1" is refused. Eight digits at most
            // keep the shifts below within 32 bits: "1f" runs 0x1, then 0x1f.
            std::string_view digits = TrimRight(rest.substr(6));
            if (digits.empty() || digits.size() > 8) return Invalid("a dword needs one to eight hex digits");
            uint32_t v = 0;
            for (char c : digits) {
                int h = HexValue(c);
                if (h < 0) return Invalid("a dword needs one to eight hex digits");
                v = v << 4 | static_cast<uint32_t>(h);
            }
            return RegValue::Dword(v);
        }
        if (StartsWithNoCase(rest, "hex")) {
            std::string_view after = rest.substr(3);
            uint32_t type = kRegBinary;
            if (!after.empty() && after.front() == '(') {
                size_t close = after.find(')');
                // Without a closing bracket the count is 0, so digits stays empty and the test
                // below refuses the line.
                std::string_view digits = after.substr(1, close == std::string_view::npos ? 0 : close - 1);
                if (close == std::string_view::npos || digits.empty() || digits.size() > 8)
                    return Invalid("a value type needs one to eight hex digits");
                type = 0;
                for (char c : digits) {
                    int h = HexValue(c);
                    if (h < 0) return Invalid("a value type needs one to eight hex digits");
                    type = type << 4 | static_cast<uint32_t>(h);
                }
                after = after.substr(close + 1);
            }
            if (after.empty() || after.front() != ':') return Invalid("\":\" expected after hex");
            std::vector<uint8_t> bytes;
            if (!HexList(after.substr(1), bytes)) return std::nullopt;
            if (type == kRegSz) {
                // The registry editor's form of a text: UTF-16LE with its terminating zero.
                if (bytes.size() >= 2 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0)
                    bytes.resize(bytes.size() - 2);
                // One terminating zero at most has been dropped: 41,00,42,00,00,00 becomes "AB",
                // while further zero units stay in the text as zero bytes.
                std::string text;
                if (!Utf16LeToUtf8(bytes, text)) return Invalid("hex(1) data is not UTF-16LE");
                return RegValue::Sz(text);
            }
            return RegValue::Raw(type, std::move(bytes));
        }
        if (Trim(rest) == "-") return Invalid("deletion entries are not kept in a registry file");
        return Invalid("unknown value data");
    }

    std::optional<RegValue> Invalid(std::string what) {
        error_ = std::move(what);
        return std::nullopt;
    }

    // Comma-separated bytes, continued on the next line after a trailing "\".
    bool HexList(std::string_view first, std::vector<uint8_t>& bytes) {
        std::string_view part = TrimRight(first);
        while (true) {
            bool more = !part.empty() && part.back() == '\\';
            if (more) part.remove_suffix(1);
            size_t start = 0;
            // Running up to and including the size lets the empty piece after a trailing comma
            // come through as the last item: "01,02," gives 01, 02 and an empty end. A bare "hex:"
            // gives no bytes in the same way.
            while (start <= part.size()) {
                size_t comma = part.find(',', start);
                std::string_view item =
                    Trim(part.substr(start, comma == std::string_view::npos ? part.npos : comma - start));
                bool last = comma == std::string_view::npos;
                if (item.empty()) {
                    // Only the end of a line (after a trailing comma, or an empty list) may be empty.
                    if (!last) return Error("empty item in a hex list");
                } else {
                    if (item.size() != 2 || HexValue(item[0]) < 0 || HexValue(item[1]) < 0)
                        return Error("a hex list item must be two hex digits");
                    // Tested before each byte is added, so a list continued over many lines cannot
                    // grow past the limit in memory.
                    if (bytes.size() >= kMaxValueDataBytes) return Error("value data too large");
                    bytes.push_back(static_cast<uint8_t>(HexValue(item[0]) << 4 | HexValue(item[1])));
                }
                if (last) break;
                start = comma + 1;
            }
            if (!more) return true;
            // This moves lineNumber_ on, so a fault in a continued line is reported at that line.
            // The earlier views stay valid, as they point into the text and not into line_.
            if (!NextLine()) return Error("the hex list continues past the end of the file");
            // Blank and ";" lines get no special treatment here: a blank one ends the list, and a
            // ";" fails as a hex item.
            part = Trim(line_);
        }
    }

    // A quoted text starting at s[at]; `at` ends after the closing quote.
    bool Quoted(std::string_view s, size_t& at, std::string& out) {
        ++at;  // the opening quote
        while (at < s.size()) {
            char c = s[at];
            if (c == '"') {
                ++at;
                return true;
            }
            if (out.size() >= kMaxValueDataBytes) return Error("text too long");
            if (c != '\\') {
                out += c;
                ++at;
                continue;
            }
            // A backslash as the last character escapes nothing and ends as a missing closing
            // quote.
            if (at + 1 >= s.size()) break;
            char e = s[at + 1];
            at += 2;
            switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Positions past the end count as bad digits, so a cut-off escape fails instead of
                // reading beyond the text.
                int hi = at < s.size() ? HexValue(s[at]) : -1;
                int lo = at + 1 < s.size() ? HexValue(s[at + 1]) : -1;
                if (hi < 0 || lo < 0) return Error("\\x needs two hex digits");
                out += static_cast<char>(hi << 4 | lo);
                at += 2;
                break;
            }
            default: return Error(std::string("unknown escape \\") + e);
            }
        }
        return Error("missing closing quote");
    }

    std::string_view text_;
    RegTree& tree_;
    size_t pos_ = 0;
    size_t lineNumber_ = 0;
    std::string_view line_;
    // The node the value lines go to; owned by the tree, null before the first section.
    RegKeyNode* key_ = nullptr;
    std::string error_;
};

void AppendHexByte(std::string& out, uint8_t b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0xF];
}

void AppendValue(std::string& out, const RegNamedValue& v) {
    std::string line = v.name.empty() ? std::string("@") : QuoteRegString(v.name);
    line += '=';
    const RegValue& value = v.value;
    // A dword type whose data is not four bytes long gives nothing here and is written below as
    // hex(4), which keeps its bytes.
    if (std::optional<uint32_t> d = value.AsDword()) {
        line += "dword:";
        for (int shift = 28; shift >= 0; shift -= 4) line += kHexDigits[(*d >> shift) & 0xF];
        out += line + "\n";
        return;
    }
    if (std::optional<std::string> text = value.AsText()) {
        out += line + QuoteRegString(*text) + "\n";
        return;
    }
    if (value.type == kRegBinary) {
        line += "hex:";
    } else {
        std::string digits;
        uint32_t t = value.type;
        // The digits come out lowest first, hence the insertion at the front. The body runs at
        // least once, so type 0 is written as hex(0).
        do {
            digits.insert(digits.begin(), kHexDigits[t & 0xF]);
            t >>= 4;
        } while (t != 0);
        line += "hex(" + digits + "):";
    }
    size_t onLine = 0;
    for (size_t i = 0; i < value.data.size(); ++i) {
        std::string item;
        AppendHexByte(item, value.data[i]);
        if (i + 1 < value.data.size()) item += ',';
        // The extra 1 is room for the backslash. With a three-character item such as "0a," a line
        // of 74 still takes it (74 + 3 + 1 = 78), one of 75 wraps. onLine gives each line at least
        // one item even where a long name already passes the width.
        if (onLine > 0 && line.size() + item.size() + 1 > kHexLineWidth) {
            out += line + "\\\n";
            line = kHexContinuationIndent;
            onLine = 0;
        }
        line += item;
        ++onLine;
    }
    out += line + "\n";
}

// Writes the key, then its subkeys, each under its full path. The path is not escaped; it reads
// back because ResolveKeyPath admits no backslash or control byte in a name.
void AppendKey(std::string& out, const RegKeyNode& key, const std::string& path, bool isRoot) {
    if (!isRoot || !key.Values().empty()) {
        out += "[" + path + "]\n";
        for (const RegNamedValue& v : key.Values()) AppendValue(out, v);
        out += "\n";
    }
    // Depth is bounded by kMaxKeyDepth, which every key path is checked against.
    for (const RegKeyNode* sub : key.Subkeys()) AppendKey(out, *sub, path + "\\" + sub->Name(), false);
}

}  // namespace

RegTextParse ParseRegText(std::span<const uint8_t> bytes, RegTree& tree) {
    std::string decoded;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (bytes.size() >= 2 && bytes[0] == kUtf16LeMark[0] && bytes[1] == kUtf16LeMark[1]) {
        if (!Utf16LeToUtf8(bytes.subspan(2), decoded)) return {false, 0, "the file is not valid UTF-16LE"};
        // The Parser keeps views into this string, so decoded is declared outside the branch to
        // live until Run returns.
        text = decoded;
    } else if (bytes.size() >= 3 && bytes[0] == kUtf8Mark[0] && bytes[1] == kUtf8Mark[1] && bytes[2] == kUtf8Mark[2]) {
        text.remove_prefix(3);
    }
    return Parser(text, tree).Run();
}

std::string FormatRegText(const RegTree& tree) {
    std::string out(kRegTextHeader);
    out += "\n\n";
    for (RegStoredRoot root : {RegStoredRoot::CurrentUser, RegStoredRoot::LocalMachine})
        AppendKey(out, tree.Root(root), std::string(StoredRootName(root)), true);
    return out;
}

std::string QuoteRegString(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<uint8_t>(text[i]);
        const char* escape = c == '\\'   ? "\\\\"
                             : c == '"'  ? "\\\""
                             : c == '\n' ? "\\n"
                             : c == '\r' ? "\\r"
                             : c == '\t' ? "\\t"
                                         : nullptr;
        if (escape) {
            out += escape;
            ++i;
            continue;
        }
        // Control bytes and 0x7F are valid one-byte UTF-8, so they are singled out before the
        // sequence check. A zero length escapes just this byte and resumes at the next: C3 A9 is
        // copied whole, while a C3 followed by a plain letter becomes \xc3 and the letter.
        size_t n = (c < 0x20 || c == 0x7F) ? 0 : Utf8SequenceLength(text, i);
        if (n == 0) {
            out += "\\x";
            AppendHexByte(out, c);
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out + "\"";
}

}  // namespace zimra
