// A help link as its window shows it: underlined text that hands its address
// to the window when clicked.
#pragma once

#include <string_view>

class QLabel;
class QWidget;

namespace zimra {

// `text` as stored for a dialog control: "&&" stands for one "&".
QLabel* MakeLinkLabel(std::string_view text, std::string_view address, QWidget* parent);

}  // namespace zimra
