/*
 * Keeps the registry in memory as two root keys with their subkeys and values, and sets the rules
 * for names and paths. A textual path first goes through ResolveKeyPath, which checks it and maps
 * the classes view onto its stored place; RegTree then follows the resulting parts node by node.
 * Names are looked up without regard to ASCII case but keep the spelling they were first given.
 * Nodes belong to their parent, so removing a key ends every pointer into what lies below it.
 */
#include "platform/reg_tree.h"

#include <algorithm>

namespace zimra {

namespace {

// ASCII letters alone are folded, whatever the locale, so names that differ in the case of an
// accented letter are different names.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The classes view lives under this key of HKEY_LOCAL_MACHINE.
constexpr std::string_view kClassesParts[] = {"Software", "Classes"};

}  // namespace

// Stored low byte first on any host: 0x12345678 becomes 78 56 34 12, which AsDword puts together
// again.
RegValue RegValue::Dword(uint32_t value) {
    return {kRegDword,
            {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
             static_cast<uint8_t>(value >> 24)}};
}

// The bytes are kept as given, with no terminating zero added, and AsText hands them back
// unchanged.
RegValue RegValue::Sz(std::string_view text) { return {kRegSz, std::vector<uint8_t>(text.begin(), text.end())}; }

RegValue RegValue::Binary(std::vector<uint8_t> bytes) { return {kRegBinary, std::move(bytes)}; }

// Does not check that the bytes suit the type. UTF-16 data for a text must be converted first,
// since AsText would return it byte for byte.
RegValue RegValue::Raw(uint32_t type, std::vector<uint8_t> bytes) { return {type, std::move(bytes)}; }

std::optional<uint32_t> RegValue::AsDword() const {
    if (type != kRegDword || data.size() != 4) return std::nullopt;
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
           static_cast<uint32_t>(data[3]) << 24;
}

std::optional<std::string> RegValue::AsText() const {
    if (type != kRegSz) return std::nullopt;
    return std::string(data.begin(), data.end());
}

// Agrees with RegFoldName: two names are equal here exactly when their folded forms are, so values
// and subkeys follow one rule.
bool RegNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string RegFoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = FoldAscii(c);
    return folded;
}

// Length of the valid UTF-8 sequence starting at `at`, or 0 when there is none, the end of the
// text included. E2 82 AC gives 3; ED A0 80 gives 0, as A0 lies above the 9F allowed after ED.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Comes before the reads below, which would otherwise run past the end on a cut-off sequence.
    if (text.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

// The limit counts bytes, not characters. A backslash is refused because it separates the parts of
// a path.
bool IsValidKeyName(std::string_view name) {
    if (name.empty() || name.size() > kMaxKeyNameBytes) return false;
    for (size_t i = 0; i < name.size();) {
        auto c = static_cast<uint8_t>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '\\') return false;
        size_t n = Utf8SequenceLength(name, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Any bytes will do, and so will an empty name, which is the default value's.
bool IsValidValueName(std::string_view name) { return name.size() <= kMaxValueNameBytes; }

RegKeyNode* RegKeyNode::FindSubkey(std::string_view name) {
    auto it = subkeys_.find(RegFoldName(name));
    return it == subkeys_.end() ? nullptr : it->second.get();
}

const RegKeyNode* RegKeyNode::FindSubkey(std::string_view name) const {
    auto it = subkeys_.find(RegFoldName(name));
    return it == subkeys_.end() ? nullptr : it->second.get();
}

// Returns the existing node when the name differs in ASCII case only: "SOFTWARE" after "Software"
// finds the same key, still spelled "Software". The name is not checked here.
RegKeyNode& RegKeyNode::CreateSubkey(std::string_view name) {
    std::unique_ptr<RegKeyNode>& slot = subkeys_[RegFoldName(name)];
    if (!slot) slot = std::make_unique<RegKeyNode>(std::string(name));
    return *slot;
}

bool RegKeyNode::RemoveSubkey(std::string_view name) { return subkeys_.erase(RegFoldName(name)) > 0; }

std::vector<const RegKeyNode*> RegKeyNode::Subkeys() const {
    std::vector<const RegKeyNode*> out;
    out.reserve(subkeys_.size());
    for (const auto& [folded, node] : subkeys_) out.push_back(node.get());
    return out;
}

const RegValue* RegKeyNode::FindValue(std::string_view name) const {
    for (const RegNamedValue& v : values_)
        if (RegNamesEqual(v.name, name)) return &v.value;
    return nullptr;
}

// Replacing a value keeps its place and its first spelling; a new one goes to the end, which
// preserves the order of setting.
void RegKeyNode::SetValue(std::string_view name, RegValue value) {
    for (RegNamedValue& v : values_) {
        if (RegNamesEqual(v.name, name)) {
            v.value = std::move(value);
            return;
        }
    }
    values_.push_back({std::string(name), std::move(value)});
}

bool RegKeyNode::RemoveValue(std::string_view name) {
    auto it = std::find_if(values_.begin(), values_.end(),
                           [&](const RegNamedValue& v) { return RegNamesEqual(v.name, name); });
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

// For the classes root, "CLSID\x" resolves to the local machine root with the parts Software,
// Classes, CLSID, x and rootParts 2. When it returns false, `out` may hold the parts accepted so
// far and must not be used.
bool ResolveKeyPath(RegRoot root, std::string_view path, RegKeyPath& out) {
    out = RegKeyPath{};
    if (root == RegRoot::ClassesRoot) {
        out.root = RegStoredRoot::LocalMachine;
        for (std::string_view part : kClassesParts) out.parts.emplace_back(part);
        out.rootParts = out.parts.size();
    } else {
        out.root = root == RegRoot::CurrentUser ? RegStoredRoot::CurrentUser : RegStoredRoot::LocalMachine;
    }
    if (path.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('\\', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        // The empty part left by a doubled or trailing backslash fails the name check. The depth
        // limit counts the two parts of the classes view as well.
        if (!IsValidKeyName(part) || out.parts.size() >= kMaxKeyDepth) return false;
        out.parts.emplace_back(part);
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

RegTree::RegTree() : currentUser_("HKEY_CURRENT_USER"), localMachine_("HKEY_LOCAL_MACHINE") {}

RegKeyNode& RegTree::Root(RegStoredRoot root) {
    return root == RegStoredRoot::CurrentUser ? currentUser_ : localMachine_;
}

const RegKeyNode& RegTree::Root(RegStoredRoot root) const {
    return root == RegStoredRoot::CurrentUser ? currentUser_ : localMachine_;
}

RegKeyNode* RegTree::Find(const RegKeyPath& path) {
    RegKeyNode* node = &Root(path.root);
    for (const std::string& part : path.parts) {
        node = node->FindSubkey(part);
        if (!node) return nullptr;
    }
    return node;
}

const RegKeyNode* RegTree::Find(const RegKeyPath& path) const {
    const RegKeyNode* node = &Root(path.root);
    for (const std::string& part : path.parts) {
        node = node->FindSubkey(part);
        if (!node) return nullptr;
    }
    return node;
}

// Adds whatever levels are missing and checks no names, so the path should come from
// ResolveKeyPath.
RegKeyNode& RegTree::Create(const RegKeyPath& path) {
    RegKeyNode* node = &Root(path.root);
    for (const std::string& part : path.parts) node = &node->CreateSubkey(part);
    return *node;
}

bool RegTree::Remove(const RegKeyPath& path) {
    // A root cannot be removed, and the pop_back below needs at least one part.
    if (path.parts.empty()) return false;
    RegKeyPath parent = path;
    parent.parts.pop_back();
    RegKeyNode* node = Find(parent);
    return node && node->RemoveSubkey(path.parts.back());
}

// These spellings must stay among the names the text reader knows, or a written file could not be
// read back.
std::string_view StoredRootName(RegStoredRoot root) {
    return root == RegStoredRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

}  // namespace zimra
