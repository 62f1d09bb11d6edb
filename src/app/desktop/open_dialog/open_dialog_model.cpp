/*
 * Builds the Open dialog's filter list, picks the starting filter and turns an accepted selection
 * into the files to queue, without touching any widget. Filter numbers count from 1 throughout,
 * and AcceptOpenSelection writes back the index that InitialFilterIndex reads the next time.
 */
#include "app/desktop/open_dialog/open_dialog_model.h"

#include <filesystem>

#include "parsers/codecdb/codec_data_file.h"
#include "session/file_queue.h"
#include "session/settings.h"

namespace zimra {

namespace {

constexpr std::string_view kClassicExtensions[] = {".avi", ".mpg", ".mpeg", ".vob"};

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::string Lower(std::string_view s) {
    std::string l(s);
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return l;
}

}  // namespace

std::vector<FileFilter> OpenDialogFilters(const CCodecDataFile& codecs) {
    std::vector<std::string> extensions;
    // Extensions are compared in lower case and the first of equals keeps its place: ".AVI",
    // ".mpg", ".avi" become ".avi", ".mpg".
    for (std::string_view e : codecs.FileNameExtensions()) {
        std::string lower = Lower(e);
        bool seen = false;
        for (const std::string& x : extensions) seen = seen || x == lower;
        if (!seen) extensions.push_back(lower);
    }
    if (extensions.empty())
        for (std::string_view e : kClassicExtensions) extensions.emplace_back(e);

    FileFilter media;
    media.text = "Supported Media (";
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (i) media.text += ", ";
        media.text += "*" + extensions[i];
        // File names on this system are case-sensitive: match both spellings.
        media.patterns.push_back("*" + extensions[i]);
        // ".avi" gives the patterns "*.avi" and "*.AVI", while the shown text lists it once.
        media.patterns.push_back("*" + Upper(extensions[i]));
    }
    media.text += ")";
    return {media, FileFilter{"ALL Files (*.*)", {"*"}}};
}

int InitialFilterIndex(const CAppSettings& settings, size_t filterCount) {
    int i = settings.FileMaskIndex;
    // With two filters, 1 and 2 are kept; 0, 3 or a negative number gives 1. The sign is tested
    // before the cast to size_t.
    return i >= 1 && static_cast<size_t>(i) <= filterCount ? i : 1;
}

std::vector<std::string> AcceptOpenSelection(const OpenSelection& selection, CAppSettings& settings) {
    std::vector<std::string> files;
    for (const std::string& f : selection.files) {
        if (static_cast<int>(files.size()) >= kMaxQueuedFiles) break;
        files.push_back(f);
    }
    // An empty selection returns before the settings are written, so the remembered filter and
    // place survive.
    if (files.empty()) return files;
    settings.FileMaskIndex = selection.filterIndex;
    // One file "/a/x.avi" is remembered whole; "/a/x.avi" with "/a/y.avi" leaves "/a".
    std::string where = files.size() == 1 ? files.front() : std::filesystem::path(files.front()).parent_path().string();
    settings.LastMediaFile = where;
    return files;
}

}  // namespace zimra
