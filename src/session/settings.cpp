#include "session/settings.h"

#include <charconv>
#include <cstdio>

namespace zimra {

namespace {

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
    ExportOverwriteOk = ReadInt(store, "ExportOverwriteOk", 0);
    UseCodecInfo = ReadInt(store, "UseCodecInfo", 1);
    PreloadCodecInfo = ReadInt(store, "PreloadCodecInfo", 1);
    ExpertMode = ReadInt(store, "ExpertMode", 0);
    AllowOpenWith = ReadInt(store, "AllowOpenWith", 1);
    ExportMode = ReadInt(store, "ExportMode", 1);
    ExportFormatSrc = ReadInt(store, "ExportFormatSrc", 0);
    FileMaskIndex = ReadInt(store, "FileMaskIndex", 0);
    SaveWindowSize = ReadInt(store, "SaveWindowSize", 1);
    StaticLogo = ReadInt(store, "StaticLogo", 0);
    MonochromeBackground = ReadInt(store, "MonochromeBackground", 0);
    ExportFile = ReadText(store, "ExportFile", "");
    ExportPath = ReadText(store, "ExportPath", "");
    LastMediaFile = ReadText(store, "LastMediaFile", "");
    ExportNameOfFileForFormat =
        ReadText(store, "ExportNameOfFileForFormat", std::string(programDir) + "ExportFormat.txt");
    // Settings from before the version stamp, or none at all, start with preloading on.
    if (AppVersion == 0) PreloadCodecInfo = 1;
}

bool CAppSettings::SaveSettings(bool writeExportEnabled) {
    if (bRegistryCleared) return true;
    if (!store_) return false;
    return SaveSettings(*store_, writeExportEnabled);
}

bool CAppSettings::SaveSettings(ProfileStore& store, bool writeExportEnabled) {
    if (bRegistryCleared) return true;
    auto u = [](int v) { return static_cast<uint32_t>(v); };
    store.BeginWrites();
    bool ok = true;
    ok &= store.WriteInt("ExportMode", u(ExportMode));
    ok &= store.WriteInt("ExportFormatSrc", u(ExportFormatSrc));
    ok &= store.WriteInt("UseCodecInfo", u(UseCodecInfo));
    ok &= store.WriteInt("ExportOverwriteOk", u(ExportOverwriteOk));
    ok &= store.WriteInt("PreloadCodecInfo", u(PreloadCodecInfo));
    ok &= store.WriteInt("ExpertMode", u(ExpertMode));
    ok &= store.WriteInt("AllowOpenWith", u(AllowOpenWith));
    ok &= store.WriteInt("FileMaskIndex", u(FileMaskIndex));
    ok &= store.WriteInt("SaveWindowSize", u(SaveWindowSize));
    ok &= store.WriteInt("StaticLogo", u(StaticLogo));
    ok &= store.WriteInt("MonochromeBackground", u(MonochromeBackground));
    ok &= store.WriteString("ExportFile", ExportFile);
    ok &= store.WriteString("ExportPath", ExportPath);
    ok &= store.WriteString("LastMediaFile", LastMediaFile);
    ok &= store.WriteString("ExportNameOfFileForFormat", ExportNameOfFileForFormat);
    ok &= store.WriteInt("AppVersion", kAppVersionStamp);
    ok &= store.WriteInt("AppBuild", kAppBuildStamp);
    if (writeExportEnabled) ok &= store.WriteInt("ExportEnabled", u(ExportEnabled));
    ok &= store.EndWrites();
    return ok;
}

std::optional<CAppSettings::WindowPlacement> CAppSettings::ParseWindowPlacement(std::string_view text) {
    constexpr size_t kCount = 6;
    int v[kCount] = {};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < kCount; ++i) {
        if (i > 0) {
            if (p == end || *p != ',') return std::nullopt;
            ++p;
        }
        // Decimal digits with an optional minus sign; a number that does not fit fails.
        auto [next, ec] = std::from_chars(p, end, v[i]);
        if (ec != std::errc()) return std::nullopt;
        p = next;
    }
    if (p != end) return std::nullopt;
    return WindowPlacement{v[0], v[1], v[2], v[3], v[4], v[5]};
}

std::string CAppSettings::FormatWindowPlacement(const WindowPlacement& p) {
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
