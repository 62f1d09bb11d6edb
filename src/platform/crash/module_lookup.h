// The module (the program or a shared library) that holds a code address.
#pragma once

#include <cstdint>
#include <string>

namespace zimra {

// True when a loaded module holds the address; `pathOut` then receives the
// module's file (the program's own as /proc/self/exe names it). Outside every
// module the result is false and `pathOut` is left as it was. Not for use in
// a signal handler.
bool ModuleOfAddress(uintptr_t address, std::string& pathOut);

// The running program's own file.
std::string OwnProgramFile();

}  // namespace zimra
