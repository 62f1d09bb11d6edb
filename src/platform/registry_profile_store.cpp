/*
 * Reads and writes settings as values of one registry key, turning registry results into optionals
 * and bools. Writes go through Written, which keeps the errno of a failure for later asking.
 */
#include "platform/registry_profile_store.h"

namespace zimra {

std::optional<uint32_t> RegistryProfileStore::GetInt(std::string_view name) {
    RegQueryResult r = registry_.QueryValue(root_, keyPath_, name);
    if (!r.ok()) return std::nullopt;
    return r.value.AsDword();
}

std::optional<std::string> RegistryProfileStore::GetString(std::string_view name) {
    RegQueryResult r = registry_.QueryValue(root_, keyPath_, name);
    if (!r.ok()) return std::nullopt;
    std::optional<std::string> text = r.value.AsText();
    if (text) {
        size_t zero = text->find('\0');
        // A stored text "ab\0cd" comes back as "ab".
        if (zero != std::string::npos) text->resize(zero);
    }
    return text;
}

bool RegistryProfileStore::Written(const RegResult& result) {
    // A success doesn't clear the stored errno, and a failure whose error is 0 doesn't replace it,
    // so the number can come from an earlier write.
    if (!result.ok() && result.error != 0) lastWriteError_ = result.error;
    return result.ok();
}

bool RegistryProfileStore::WriteInt(std::string_view name, uint32_t value) {
    return Written(registry_.SetValue(root_, keyPath_, name, RegValue::Dword(value)));
}

bool RegistryProfileStore::WriteString(std::string_view name, std::string_view value) {
    return Written(registry_.SetValue(root_, keyPath_, name, RegValue::Sz(value)));
}

RegistryProfileStore SettingsProfileStore(Registry& registry) {
    return RegistryProfileStore(registry, RegRoot::CurrentUser, std::string(kSettingsKeyPath));
}

}  // namespace zimra
