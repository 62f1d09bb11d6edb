#include "platform/shell/registry_cleanup.h"

#include <string>

#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "platform/shell/shell_integration.h"
#include "session/settings.h"

namespace zimra {

namespace {

// The key and its parents up to (not including) the root, deepest first.
std::vector<std::string> KeyAndParents(std::string_view key, size_t levels) {
    std::vector<std::string> out;
    std::string path(key);
    for (size_t i = 0; i < levels && !path.empty(); ++i) {
        out.push_back(path);
        size_t slash = path.find_last_of('\\');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return out;
}

}  // namespace

void ClearRegistryEntries(Registry& registry, ShellIntegration& shell, CAppSettings& settings) {
    {
        RegistryBatch batch(registry);
        // Software\Zimra Labs\<application>\v2.5 Settings, then its two parents;
        // a key with subkeys is not deleted.
        for (const std::string& key : KeyAndParents(kSettingsKeyPath, 3))
            (void)registry.DeleteKey(RegRoot::CurrentUser, key);
        // Applications\<program file>\shell\open\command, up to Applications\<program file>.
        const std::string& program = shell.Program().fileName;
        if (IsValidKeyName(program))
            for (const std::string& key : KeyAndParents(ApplicationCommandKey(program), 4))
                (void)registry.DeleteKey(RegRoot::ClassesRoot, key);
        (void)batch.Finish();
    }
    shell.RegisterOpenWithList(false);
    shell.RegisterApplicationCommand(AppCommand::Remove);
    settings.bRegistryCleared = 1;
}

}  // namespace zimra
