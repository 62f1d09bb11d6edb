// The program's title and build texts, as the window and the About box show
// them.
#pragma once

#include <string>

namespace zimra {

// "Zimra v2.51 ß01": the version digits with a beta sign before the last two.
std::string ApplicationTitle();
// "Build 040819".
std::string BuildText();

}  // namespace zimra
