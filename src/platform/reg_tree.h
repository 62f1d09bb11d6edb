// The registry's data in memory: keys with subkeys and typed values, names
// compared ignoring ASCII letter case (the spelling first written is kept).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zimra {

// The roots a caller names.
enum class RegRoot { CurrentUser, LocalMachine, ClassesRoot };

// The roots that hold data. HKEY_CLASSES_ROOT is a view of
// HKEY_LOCAL_MACHINE\Software\Classes, as registrations made through it land there.
enum class RegStoredRoot { CurrentUser, LocalMachine };

// Value types, with their Windows type codes.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;

// Limits: Windows' own for names and depth; a bound of ours on the data of one value.
inline constexpr size_t kMaxKeyNameBytes = 255;
inline constexpr size_t kMaxValueNameBytes = 16383;
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxValueDataBytes = 1024 * 1024;

// One value: its type and its data, as Windows keeps them. A REG_DWORD holds
// four bytes, low byte first; a REG_SZ holds its text's bytes (UTF-8 on this
// platform, any bytes allowed) without a terminating zero.
struct RegValue {
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;

    static RegValue Dword(uint32_t value);
    static RegValue Sz(std::string_view text);
    static RegValue Binary(std::vector<uint8_t> bytes);
    static RegValue Raw(uint32_t type, std::vector<uint8_t> bytes);

    // The number when this is a REG_DWORD of four bytes.
    std::optional<uint32_t> AsDword() const;
    // The text when this is a REG_SZ.
    std::optional<std::string> AsText() const;
    friend bool operator==(const RegValue&, const RegValue&) = default;
};

struct RegNamedValue {
    std::string name;  // empty for the default value
    RegValue value;
    friend bool operator==(const RegNamedValue&, const RegNamedValue&) = default;
};

// Name comparison as the registry does it: ASCII letters compare without case.
bool RegNamesEqual(std::string_view a, std::string_view b);
// The key by which names sort and are found: ASCII letters upper-cased, the
// way Windows orders subkeys.
std::string RegFoldName(std::string_view name);

// The length of the valid UTF-8 sequence starting at `at` (1 for ASCII), or 0
// when the bytes there are not one (overlong forms and surrogates included).
size_t Utf8SequenceLength(std::string_view text, size_t at);

// A key name: 1 to 255 bytes of valid UTF-8, no backslash, no control character.
bool IsValidKeyName(std::string_view name);
// A value name: at most 16,383 bytes, any bytes (the empty name is the default value).
bool IsValidValueName(std::string_view name);

class RegKeyNode {
public:
    explicit RegKeyNode(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    RegKeyNode* FindSubkey(std::string_view name);
    const RegKeyNode* FindSubkey(std::string_view name) const;
    // The subkey of that name, created when missing.
    RegKeyNode& CreateSubkey(std::string_view name);
    // Removes the subkey with everything below it; false when there is none.
    bool RemoveSubkey(std::string_view name);
    bool HasSubkeys() const { return !subkeys_.empty(); }
    // Subkeys in their stable order (case-folded name order).
    std::vector<const RegKeyNode*> Subkeys() const;

    const RegValue* FindValue(std::string_view name) const;
    // Sets or replaces a value; a replaced value keeps its spelling and place.
    void SetValue(std::string_view name, RegValue value);
    bool RemoveValue(std::string_view name);
    // Values in the order they were first set.
    const std::vector<RegNamedValue>& Values() const { return values_; }

private:
    std::string name_;
    std::vector<RegNamedValue> values_;
    std::map<std::string, std::unique_ptr<RegKeyNode>> subkeys_;  // by RegFoldName
};

// A key named from a stored root: the root and the key names below it.
struct RegKeyPath {
    RegStoredRoot root = RegStoredRoot::CurrentUser;
    std::vector<std::string> parts;
    // How many leading parts name the caller's root itself (2 for the
    // classes view, 0 otherwise): that key always exists and cannot be deleted.
    size_t rootParts = 0;
    bool IsRoot() const { return parts.size() == rootParts; }
};

// Splits "Software\Zimra Labs\..." below a root; empty gives the root itself.
// Fails on an empty or invalid key name, or a path deeper than kMaxKeyDepth.
bool ResolveKeyPath(RegRoot root, std::string_view path, RegKeyPath& out);

class RegTree {
public:
    RegTree();
    RegKeyNode& Root(RegStoredRoot root);
    const RegKeyNode& Root(RegStoredRoot root) const;

    RegKeyNode* Find(const RegKeyPath& path);
    const RegKeyNode* Find(const RegKeyPath& path) const;
    RegKeyNode& Create(const RegKeyPath& path);
    // Removes the key at the path (not a root) with everything below it.
    bool Remove(const RegKeyPath& path);

private:
    RegKeyNode currentUser_;
    RegKeyNode localMachine_;
};

// The root's name as the registry file writes it.
std::string_view StoredRootName(RegStoredRoot root);

}  // namespace zimra
