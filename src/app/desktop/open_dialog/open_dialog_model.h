// The Open dialog's filters, where it starts, and what its selection does to
// the settings and the queue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zimra {

class CAppSettings;
class CCodecDataFile;

inline constexpr std::string_view kOpenDialogTitle = "Select file(s) to be checked..";

struct FileFilter {
    std::string text;                   // what the dialog shows
    std::vector<std::string> patterns;  // the name patterns it matches
};

// "Supported Media (...)" with the codec data file's extensions (the four
// classic ones when the file names none), then "ALL Files (*.*)".
std::vector<FileFilter> OpenDialogFilters(const CCodecDataFile& codecs);

// The filter the dialog starts with: FileMaskIndex counts from 1, as the
// dialog reports it; 0 or a value out of range is the first filter.
int InitialFilterIndex(const CAppSettings& settings, size_t filterCount);

struct OpenSelection {
    std::vector<std::string> files;  // full paths, in the dialog's order
    int filterIndex = 1;             // counted from 1
};

// Stores the dialog's filter and its folder (the folder of the files, or the
// path of a single file), and gives the files to queue (at most 1,000).
std::vector<std::string> AcceptOpenSelection(const OpenSelection& selection, CAppSettings& settings);

}  // namespace zimra
