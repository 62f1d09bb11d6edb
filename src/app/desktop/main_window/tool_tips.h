// The tool tips of the main window's controls, by control identifier.
#pragma once

#include <string_view>

namespace zimra {

// The tip of a control: a display box (identifiers 28000 to 28998) uses the
// string of its identifier plus 1000. Empty for a control without a tip.
std::string_view ToolTipFor(int controlId);

// The tips of the two groups of render test buttons.
inline constexpr std::string_view kProposedTestsTip = "Zimra proposed solutions and rendering tests";
inline constexpr std::string_view kSystemTestsTip = "Microsoft standard rendering tests";

}  // namespace zimra
