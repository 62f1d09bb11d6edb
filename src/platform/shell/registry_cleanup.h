// "Clear Entries": takes away everything the program keeps in the registry,
// its settings and its application keys, and stops every further write for
// the run. The codec and filter registrations are the machine's, not the
// program's settings: they stay.
#pragma once

namespace zimra {

class CAppSettings;
class Registry;
class ShellIntegration;

// Deletes, in this order: the settings key and its two parents (each only
// when nothing else is below it), the program's application keys below
// HKEY_CLASSES_ROOT\Applications, its "Open With" entries and its
// application command; then sets bRegistryCleared. Failures are ignored.
void ClearRegistryEntries(Registry& registry, ShellIntegration& shell, CAppSettings& settings);

}  // namespace zimra
