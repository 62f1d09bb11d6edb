// Edits of the user's mimeapps.list, the file every application shares for
// its default and added associations. Only this program's own entries of the
// "Added Associations" group are touched; every other line, comment and
// group is kept byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zimra {

inline constexpr std::string_view kAddedAssociationsGroup = "[Added Associations]";

// `text` with `entryId` added to the Added Associations of each type, after
// the applications already named there. A type that names it already is left
// as it is; a missing group is added at the end of the file.
std::string AddAssociations(std::string_view text, std::string_view entryId, const std::vector<std::string>& types);

// `text` with `entryId` taken out of every Added Associations line; a line
// that names nothing else is dropped, and so is a group left empty by that.
std::string RemoveAssociations(std::string_view text, std::string_view entryId);

// Whether an Added Associations line names `entryId`.
bool NamesAssociation(std::string_view text, std::string_view entryId);

}  // namespace zimra
