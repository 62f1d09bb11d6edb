// The settings' profile functions over the registry: integers as REG_DWORD
// and texts as REG_SZ values of one key. A value stored with another type
// reads as absent, so the setting takes its default.
#pragma once

#include <string>
#include <string_view>

#include "platform/registry.h"
#include "session/settings.h"

namespace zimra {

// The key of the program's settings below HKEY_CURRENT_USER: the company
// key, the application name and the settings section.
inline constexpr std::string_view kSettingsKeyPath = "Software\\Zimra Labs\\zimra\\v2.5 Settings";

class RegistryProfileStore : public ProfileStore {
public:
    RegistryProfileStore(Registry& registry, RegRoot root, std::string keyPath)
        : registry_(registry), root_(root), keyPath_(std::move(keyPath)) {}

    std::optional<uint32_t> GetInt(std::string_view name) override;
    // The text up to its first zero byte, as a C string would hold it.
    std::optional<std::string> GetString(std::string_view name) override;
    bool WriteInt(std::string_view name, uint32_t value) override;
    bool WriteString(std::string_view name, std::string_view value) override;
    // A group of writes goes to the file once, as one registry batch.
    void BeginWrites() override { registry_.BeginBatch(); }
    bool EndWrites() override { return Written(registry_.EndBatch()); }
    // The errno of the last write that failed (0 when none is known).
    int LastWriteError() const { return lastWriteError_; }

private:
    bool Written(const RegResult& result);

    Registry& registry_;
    RegRoot root_;
    std::string keyPath_;
    int lastWriteError_ = 0;
};

// The store of the program's settings: HKEY_CURRENT_USER\Software\Zimra Labs\zimra\v2.5 Settings.
RegistryProfileStore SettingsProfileStore(Registry& registry);

}  // namespace zimra
