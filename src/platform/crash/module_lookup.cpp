/*
 * Names the file of the loaded module that contains a code address, falling back on the process's
 * executable link when the loader gives no absolute path.
 */
#include "platform/crash/module_lookup.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace zimra {

std::string OwnProgramFile() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    // readlink neither terminates nor reports a cut, so a completely filled buffer counts as
    // failure.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
    return std::string(buf, static_cast<size_t>(n));
}

bool ModuleOfAddress(uintptr_t address, std::string& pathOut) {
    Dl_info info{};
    if (address == 0 || ::dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_fbase) return false;
    std::string path = info.dli_fname ? info.dli_fname : "";
    // The program itself is named as it was started (or not at all).
    if (path.empty() || path.front() != '/') {
        // An equal load base shows that the address lies in the same module as this code.
        Dl_info self{};
        if (::dladdr(reinterpret_cast<void*>(&OwnProgramFile), &self) != 0 && self.dli_fbase == info.dli_fbase)
            path = OwnProgramFile();
    }
    // `pathOut` is untouched on failure.
    if (path.empty()) return false;
    pathOut = path;
    return true;
}

}  // namespace zimra
