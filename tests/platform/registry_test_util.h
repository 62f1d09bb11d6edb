// Helpers shared by the registry tests: a message recorder and file helpers.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_sink.h"
#include "support/recording_messages.h"

namespace zimra::test {

// The names of the entries of a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The entries whose names start with `prefix`.
inline std::vector<std::string> EntriesStartingWith(const std::filesystem::path& folder, std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& name : FolderEntries(folder))
        if (name.starts_with(prefix)) out.push_back(name);
    return out;
}

}  // namespace zimra::test
