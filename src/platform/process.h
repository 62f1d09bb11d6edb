// Facts about the running program.
#pragma once

#include <string>

namespace zimra {

// The full path of the running executable; empty when it cannot be found.
std::string ProgramPath();

// The directory of the running executable, with a trailing slash; empty when
// it cannot be found.
std::string ProgramDirectory();

// The user's home folder: $HOME when it is set, else the password database's
// entry for this user; empty when neither gives one.
std::string HomeFolder();

// Lets the allocator keep freed memory for the next allocation instead of
// handing it back to the system: a batch analyses file after file with
// buffers of up to a few mebibytes, which would otherwise be mapped afresh
// and faulted in page by page for every file. Memory then stays at the
// largest file's need.
void KeepFreedMemoryForReuse();

}  // namespace zimra
