// Facts about the running program.
#pragma once

#include <string>

namespace zimra {

// The directory of the running executable, with a trailing slash; empty when
// it cannot be found.
std::string ProgramDirectory();

}  // namespace zimra
