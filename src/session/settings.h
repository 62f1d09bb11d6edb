// The one settings object: every user preference with its stored name and
// default, loaded at start and written back when the program says so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zimra {

// The profile functions the settings are kept through: integers and texts by
// value name, all under the program's settings key.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual std::optional<uint32_t> GetInt(std::string_view name) = 0;
    virtual std::optional<std::string> GetString(std::string_view name) = 0;
    [[nodiscard]] virtual bool WriteInt(std::string_view name, uint32_t value) = 0;
    [[nodiscard]] virtual bool WriteString(std::string_view name, std::string_view value) = 0;
    // Bracket a group of writes that a store may keep together (one file
    // write instead of one per value); EndWrites gives false when the group
    // could not be stored.
    virtual void BeginWrites() {}
    [[nodiscard]] virtual bool EndWrites() { return true; }
};

// A store held in memory: for runs that must not touch the user's settings,
// and for tests.
class MemoryProfileStore : public ProfileStore {
public:
    std::optional<uint32_t> GetInt(std::string_view name) override {
        for (const auto& [k, v] : ints)
            if (k == name) return v;
        return std::nullopt;
    }
    std::optional<std::string> GetString(std::string_view name) override {
        for (const auto& [k, v] : texts)
            if (k == name) return v;
        return std::nullopt;
    }
    bool WriteInt(std::string_view name, uint32_t value) override {
        for (auto& [k, v] : ints)
            if (k == name) {
                v = value;
                return true;
            }
        ints.emplace_back(std::string(name), value);
        return true;
    }
    bool WriteString(std::string_view name, std::string_view value) override {
        for (auto& [k, v] : texts)
            if (k == name) {
                v = value;
                return true;
            }
        texts.emplace_back(std::string(name), std::string(value));
        return true;
    }
    std::vector<std::pair<std::string, uint32_t>> ints;
    std::vector<std::pair<std::string, std::string>> texts;
};

// Stamps written by every save.
inline constexpr uint32_t kAppVersionStamp = 151809;  // 0x25101
inline constexpr uint32_t kAppBuildStamp = 67639552;  // 0x4081900
inline constexpr std::string_view kWindowPlacementName = "WindowPlacement";

class CAppSettings {
public:
    int AppVersion = 0;
    int AppBuild = 0;
    int ExportEnabled = 0;
    int ExportOverwriteOk = 0;
    int UseCodecInfo = 1;
    int PreloadCodecInfo = 1;
    int ExpertMode = 0;
    int AllowOpenWith = 1;
    int ExportMode = 1;
    int ExportFormatSrc = 0;
    int FileMaskIndex = 0;
    int SaveWindowSize = 1;
    int StaticLogo = 0;
    int MonochromeBackground = 0;
    // Paths, kept whole as UTF-8: a cut path would name another file.
    std::string ExportFile;
    std::string ExportPath;
    std::string LastMediaFile;
    std::string ExportNameOfFileForFormat;

    bool bRegistryCleared = false;
    // The loaded export format file; not stored.
    std::optional<std::string> FormatText;

    // `programDir` ends with a slash; it gives the default format file path.
    // Remembers the values as stored, so that a save can tell what changed.
    void LoadSettings(ProfileStore& store, std::string_view programDir);
    // Writes the values this run changed since the load (or the last
    // successful save), the version stamps, and ExportEnabled when asked;
    // values another program saved meanwhile stay as it saved them. Writes
    // nothing once the registry entries have been cleared. Uses the store of
    // the last load.
    [[nodiscard]] bool SaveSettings(bool writeExportEnabled);
    // Saves into a given store; without a load before, every value is written.
    [[nodiscard]] bool SaveSettings(ProfileStore& store, bool writeExportEnabled);

    // The main window placement text: "l,t,r,b,show,flags".
    struct WindowPlacement {
        int left, top, right, bottom, showState, flags;
        friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
    };
    // The placement when the text is exactly six decimal integers separated
    // by commas; nothing otherwise.
    static std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);
    static std::string FormatWindowPlacement(const WindowPlacement& placement);
    // Reads "WindowPlacement" from the store of the last load; nothing when
    // it is absent or not six integers.
    std::optional<WindowPlacement> LoadWindowPlacement();
    // Writes "WindowPlacement" to the store of the last load; writes nothing
    // (and gives success) once the registry entries have been cleared.
    [[nodiscard]] bool SaveWindowPlacement(const WindowPlacement& placement);

private:
    // The stored values as last loaded or saved, in save order; empty before
    // the first load.
    void RememberStored();
    std::vector<int> storedInts_;
    std::vector<std::string> storedTexts_;
    ProfileStore* store_ = nullptr;
};

}  // namespace zimra
