// Small file operations shared by the platform services: folders made on
// demand, whole writes, and files replaced whole by a rename so that a reader
// never sees half a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zimra {

// Creates the folder and its missing parents with `mode`; 0 or an errno
// (ENOTDIR when a part of the path is not a folder).
[[nodiscard]] int MakeFolders(const std::filesystem::path& folder, mode_t mode);

// Flushes a folder's entries to disk after a rename; best effort.
void SyncFolder(const std::filesystem::path& folder);

// Writes all of `data` to `fd`; 0 or the errno of the failed write.
[[nodiscard]] int WriteAll(int fd, std::string_view data);

// Replaces `path` with a file holding `text`: written to a temporary file in
// the same folder, flushed, given `mode`, and renamed over `path`. The folder
// must exist. 0 or an errno; on failure `path` is unchanged.
[[nodiscard]] int ReplaceFile(const std::filesystem::path& path, std::string_view text, mode_t mode);

// A file's whole text, at most `maxBytes` bytes; nothing when the file cannot
// be read, is not a regular file or is larger (errno tells which, ENOENT for
// a missing file, EFBIG for a larger one).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes);

}  // namespace zimra
