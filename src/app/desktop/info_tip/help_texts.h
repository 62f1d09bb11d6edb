// The texts of the information tips of the main window and the About box.
#pragma once

#include <string_view>

namespace zimra {

// The aspect conversion section's help, with one link segment in braces.
std::string_view AspectHelpText();
// The outside page the aspect help links to.
std::string_view AspectHelpLink();
// The About box's notice.
std::string_view LegalNoticeText();

}  // namespace zimra
