// The registrar: writes GStreamer's usable demuxers, parsers, decoders and
// sinks into the registry the way Windows filters register themselves (class
// keys with the plugin file as server, filter instances with FilterData,
// Video for Windows and ACM driver entries for decoders of FourCCs and
// format tags), with the built-in filters the system looks for by class.
//
// A plugin is registered once; again when its file changes (new factories
// added, the pins of known ones rewritten, a merit the user changed kept);
// never while it is marked unregistered. The entries of a plugin that is gone
// stay behind, so that they show as problems. All changes of one run are
// written to the registry file at once. Two programs registering at the same
// time take turns: the second finds the work done.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/media/registration_plan.h"
#include "platform/media/server_unregistration.h"

namespace zimra {
class Registry;
}

namespace zimra::media {

// (element factories looked at, factories in all)
using RegistrarProgress = std::function<void(int, int)>;

struct RegistrarOptions {
    // Where the lock that keeps two registrations apart lives (the registry's folder).
    std::filesystem::path lockFolder;
    // The server file of the built-in wrappers: the running program.
    std::string programFile;
    // How long to wait for another program's registration to end.
    std::chrono::milliseconds lockWait{20000};
    int capacityLimit = kCapacityGuardRecords;
};

struct [[nodiscard]] RegistrationResult {
    bool ran = false;  // GStreamer was started and the registry looked through
    bool ok = true;
    std::string error;
    int pluginsRegistered = 0;         // plugins written this time
    std::vector<std::string> dropped;  // left out by the capacity guard
};

// Registers what changed since the last run; starts GStreamer only when
// something did (RegistrationNeeded). Refreshes the built-ins' server file
// when the program is another one than last time.
RegistrationResult RegisterMediaFilters(Registry& registry, const RegistrarOptions& options,
                                        const RegistrarProgress& progress = {});

// The plan of the whole registration of the GStreamer of this process, for
// the given plugins marked unregistered; needs a started media framework.
RegistrationPlan PlanRegistration(const std::vector<std::string>& unregisteredPlugins, const std::string& programFile,
                                  int capacityLimit = kCapacityGuardRecords, const RegistrarProgress& progress = {});

// Registers one server file anew, as its own registration would: a plugin
// (marked registered again, its filters, Video for Windows handlers and ACM
// drivers written as planned now, with the merits of its factories' own
// ranks, so a merit the user changed goes back to its default) or the
// running program (the built-ins it serves). Refused as in
// server_unregistration.h: a file that is not there, or that is neither the
// program nor a plugin GStreamer has.
ServerResult RegisterServerFile(Registry& registry, const std::string& file, const ServerCallOptions& options);

// The registry file name of the registration lock.
inline constexpr const char* kRegistrationLockName = "media-registration.lock";

}  // namespace zimra::media
