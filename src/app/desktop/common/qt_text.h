// The program's texts are UTF-8; Qt's are QStrings.
#pragma once

#include <QString>
#include <string_view>

namespace zimra {

inline QString QtText(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace zimra
