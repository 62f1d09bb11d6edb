/*
 * Moves the preferences between the settings object and a profile store through two tables that
 * pair a stored name with a member. A load reads the rows and remembers their values; a later save
 * writes the rows that differ from what was remembered, plus the version stamps. Once all writes
 * succeed, the new values are remembered in turn. The window placement bypasses the tables: it is
 * a single text in the store of the last load, so LoadSettings must have run before it can be read
 * or written.
 */
#include "session/settings.h"

#include <charconv>
#include <cstdio>
#include <iterator>

namespace zimra {

namespace {

// The integers a save writes, in the order it writes them, with their defaults.
struct IntSetting {
    std::string_view name;
    // A pointer to member, applied as this->*value, lets load, comparison and save share one
    // table.
    int CAppSettings::*value;
    int fallback;
};
// Row k here belongs to storedInts_[k], so both are walked in the same order. ExportEnabled is not
// a row because a save writes it only on request.
constexpr IntSetting kSavedInts[] = {
    {"ExportMode", &CAppSettings::ExportMode, 1},
    {"ExportFormatSrc", &CAppSettings::ExportFormatSrc, 0},
    {"UseCodecInfo", &CAppSettings::UseCodecInfo, 1},
    {"ExportOverwriteOk", &CAppSettings::ExportOverwriteOk, 0},
    {"PreloadCodecInfo", &CAppSettings::PreloadCodecInfo, 1},
    {"ExpertMode", &CAppSettings::ExpertMode, 0},
    {"AllowOpenWith", &CAppSettings::AllowOpenWith, 1},
    {"FileMaskIndex", &CAppSettings::FileMaskIndex, 0},
    {"SaveWindowSize", &CAppSettings::SaveWindowSize, 1},
    {"StaticLogo", &CAppSettings::StaticLogo, 0},
    {"MonochromeBackground", &CAppSettings::MonochromeBackground, 0},
};
// The texts a save writes, in order; the format file's default is made at load.
constexpr std::pair<std::string_view, std::string CAppSettings::*> kSavedTexts[] = {
    {"ExportFile", &CAppSettings::ExportFile},
    {"ExportPath", &CAppSettings::ExportPath},
    {"LastMediaFile", &CAppSettings::LastMediaFile},
    {"ExportNameOfFileForFormat", &CAppSettings::ExportNameOfFileForFormat},
};

// The store holds unsigned 32-bit values; the cast restores negatives, so -1, saved as 4294967295,
// is read as -1 again.
int ReadInt(ProfileStore& store, std::string_view name, int fallback) {
    std::optional<uint32_t> v = store.GetInt(name);
    return v ? static_cast<int>(*v) : fallback;
}

std::string ReadText(ProfileStore& store, std::string_view name, std::string fallback) {
    std::optional<std::string> v = store.GetString(name);
    return v ? *v : std::move(fallback);
}

}  // namespace

void CAppSettings::LoadSettings(ProfileStore& store, std::string_view programDir) {
    store_ = &store;
    AppVersion = ReadInt(store, "AppVersion", 0);
    AppBuild = ReadInt(store, "AppBuild", 0);
    ExportEnabled = ReadInt(store, "ExportEnabled", 0);
    for (const IntSetting& i : kSavedInts) this->*i.value = ReadInt(store, i.name, i.fallback);
    for (const auto& [name, value] : kSavedTexts) {
        std::string fallback;
        // With a programDir of "/opt/z/" the default becomes "/opt/z/ExportFormat.txt"; the other
        // texts default to empty.
        if (value == &CAppSettings::ExportNameOfFileForFormat) fallback = std::string(programDir) + "ExportFormat.txt";
        this->*value = ReadText(store, name, std::move(fallback));
    }
    // Must come before the adjustment below: a stored 0 for PreloadCodecInfo is remembered as 0,
    // so the 1 set afterwards counts as a change. A value missing from the store is remembered as
    // its default and stays unwritten until it changes.
    RememberStored();
    // Settings from before the version stamp, or none at all, start with
    // preloading on (a change of this run, which a save stores).
    if (AppVersion == 0) PreloadCodecInfo = 1;
}

void CAppSettings::RememberStored() {
    storedInts_.clear();
    storedTexts_.clear();
    for (const IntSetting& i : kSavedInts) storedInts_.push_back(this->*i.value);
    // As a save writes them: the texts are held in buffers of 260 bytes.
    for (const auto& [name, value] : kSavedTexts) storedTexts_.push_back(this->*value);
}

bool CAppSettings::SaveSettings(bool writeExportEnabled) {
    if (bRegistryCleared) return true;
    if (!store_) return false;
    return SaveSettings(*store_, writeExportEnabled);
}

bool CAppSettings::SaveSettings(ProfileStore& store, bool writeExportEnabled) {
    if (bRegistryCleared) return true;
    // Only RememberStored fills this list, so an empty one means that no load has happened.
    const bool known = !storedInts_.empty();
    auto u = [](int v) { return static_cast<uint32_t>(v); };
    store.BeginWrites();
    bool ok = true;
    for (size_t k = 0; k < std::size(kSavedInts); ++k) {
        const int value = this->*kSavedInts[k].value;
        // The &= evaluates the write even when ok is already false, so one failed value does not
        // keep the later ones from being tried.
        if (!known || value != storedInts_[k]) ok &= store.WriteInt(kSavedInts[k].name, u(value));
    }
    for (size_t k = 0; k < std::size(kSavedTexts); ++k) {
        const std::string& text = this->*kSavedTexts[k].second;
        if (!known || text != storedTexts_[k]) ok &= store.WriteString(kSavedTexts[k].first, text);
    }
    ok &= store.WriteInt("AppVersion", kAppVersionStamp);
    ok &= store.WriteInt("AppBuild", kAppBuildStamp);
    if (writeExportEnabled) ok &= store.WriteInt("ExportEnabled", u(ExportEnabled));
    ok &= store.EndWrites();
    // What failed stays a change, and the next save tries it again.
    if (ok && known) RememberStored();
    return ok;
}

std::optional<CAppSettings::WindowPlacement> CAppSettings::ParseWindowPlacement(std::string_view text) {
    constexpr size_t kCount = 6;
    int v[kCount] = {};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < kCount; ++i) {
        if (i > 0) {
            // One comma must stand before each number but the first. "1,,2" fails because
            // from_chars meets a comma, and "1, 2" because it does not skip blanks.
            if (p == end || *p != ',') return std::nullopt;
            ++p;
        }
        // Decimal digits with an optional minus sign; a number that does not fit fails.
        auto [next, ec] = std::from_chars(p, end, v[i]);
        if (ec != std::errc()) return std::nullopt;
        p = next;
    }
    // Refuses a seventh number or any trailing character.
    if (p != end) return std::nullopt;
    return WindowPlacement{v[0], v[1], v[2], v[3], v[4], v[5]};
}

std::string CAppSettings::FormatWindowPlacement(const WindowPlacement& p) {
    // Six ints of at most 11 characters, five commas and the terminator need 72 bytes.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d", p.left, p.top, p.right, p.bottom, p.showState, p.flags);
    return buf;
}

std::optional<CAppSettings::WindowPlacement> CAppSettings::LoadWindowPlacement() {
    if (!store_) return std::nullopt;
    std::optional<std::string> text = store_->GetString(kWindowPlacementName);
    return text ? ParseWindowPlacement(*text) : std::nullopt;
}

bool CAppSettings::SaveWindowPlacement(const WindowPlacement& placement) {
    if (bRegistryCleared) return true;
    if (!store_) return false;
    return store_->WriteString(kWindowPlacementName, FormatWindowPlacement(placement));
}

}  // namespace zimra
