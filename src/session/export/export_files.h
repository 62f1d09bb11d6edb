// Export files: where an export goes for a media file, and the two ways it is
// written (a new file that replaces the old one whole, or whole records
// appended to one file).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zimra {

class CAppSettings;

// The export file modes.
enum ExportMode : int { kExportBeside = 1, kExportIntoFolder = 2, kExportAppend = 3 };

// The longest path and the longest file name the file system takes
// (PATH_MAX less its terminator, NAME_MAX).
inline constexpr size_t kExportPathMax = 4095;
inline constexpr size_t kExportNameMax = 255;

// Why an export file could not be named or written: the errno of the failing
// call, or a reason of our own that takes the place of the system's text.
struct ExportFault {
    int errorNumber = 0;
    std::string reason;
};

struct ExportPathResult {
    std::string path;                  // empty when no path could be made
    std::optional<ExportFault> fault;  // set when the export must not be written
};

// Reasons the export refuses to write.
inline constexpr std::string_view kReasonLeavesFolder =
    "The export file name would lead outside the chosen folder; nothing was written.";
inline constexpr std::string_view kReasonNoName =
    "The media file's name gives no name for an export file; nothing was written.";
inline constexpr std::string_view kReasonNoExportFile = "No export file has been chosen.";
inline constexpr std::string_view kReasonNoMode = "The export mode is not one of the three file modes.";
inline constexpr std::string_view kReasonIsMediaFile =
    "The export file is the analysed media file itself; it was left untouched.";
inline constexpr std::string_view kReasonIsQueuedFile =
    "The export file is one of the queued media files; it was left untouched.";
inline constexpr std::string_view kReasonNotRegular = "The export file is not a regular file; nothing was written.";

// `name` inside `folder` (which is empty, or ends with "/" or not): only a
// plain file name is accepted, never one that is absolute or climbs out.
ExportPathResult JoinInFolder(std::string_view folder, std::string_view name);

// The export file of `mediaPath` under the settings' export mode: beside the
// media file, in ExportPath, or ExportFile itself. A path is never cut.
ExportPathResult ExportFilePath(const CAppSettings& settings, std::string_view mediaPath);

// The media file's name without its folder and extension ("a.b" for
// "/x/a.b.avi"); a leading dot belongs to the name.
std::string MediaBaseName(std::string_view mediaPath);

// Whether two paths name the same existing file (device and inode).
bool SameExistingFile(const std::string& a, const std::string& b);

// Writes `bytes` as the whole content of `path`: into a temporary file in the
// same folder, flushed, then renamed over the old file, so an interrupted
// write leaves any earlier file as it was. Without `replaceAllowed` an
// existing file makes the write fail. With it, an existing file is replaced
// only when this user could write it (a file without any write permission is
// read-only, for root too), and the new file keeps its permissions.
[[nodiscard]] std::optional<ExportFault> WriteNewFile(const std::string& path, std::string_view bytes,
                                                      bool replaceAllowed);

// How long an append waits for another export that holds the file.
inline constexpr std::chrono::milliseconds kAppendLockWait{5000};

// Appends `bytes` to `path` (created when missing) as one whole record: the
// file is locked for the write (waiting up to `lockWait` while another
// export holds it), and a write that fails part way is cut back to the
// previous end.
[[nodiscard]] std::optional<ExportFault> AppendToFile(const std::string& path, std::string_view bytes,
                                                      std::chrono::milliseconds lockWait = kAppendLockWait);

}  // namespace zimra
