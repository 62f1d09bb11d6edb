/*
 * Decides whether a file may be played, hands it to an opener and turns a failure into a warning.
 * PlayFile first checks that the path can be reached, and calls the opener only then. Both kinds
 * of failure become one error code, whose text PlayErrorText looks up. PlayAllowed is a separate
 * question that PlayFile does not ask, so a caller has to ask it first.
 */
#include "app/desktop/play/play_command.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "core/message_sink.h"
#include "parsers/container/signatures.h"

namespace zimra {

namespace {

struct PlayErrorRow {
    int code;
    std::string_view text;
};

// Searched in this order; the first row with the code wins.
constexpr PlayErrorRow kPlayErrors[] = {
    {0, "The operating system is out of memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {11, "The .exe file is invalid (non-Win32\xC2\xAE .exe or error in .exe image)."},
    {5, "The operating system denied access to the specified file."},
    {27, "The file name association is incomplete or invalid."},
    {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
    {29, "The DDE transaction failed."},
    {28, "The DDE transaction could not be completed because the request timed out."},
    {32, "The specified dynamic-link library was not found."},
    {2, "The specified file was not found."},
    {31, "There is no application associated with the given file name extension."},
    {8, "There was not enough memory to complete the operation."},
    {3, "The specified path was not found."},
    {26, "A sharing violation occurred."},
    {-1, ""},
};

// Why a file cannot be opened at all, as an error code; 0 when it can.
int AccessError(const std::string& path) {
    struct stat st {};
    // stat needs no read permission on the file itself, so 0 means that the path resolves, not
    // that the contents can be read. A link whose target is gone fails with ENOENT.
    if (::stat(path.c_str(), &st) == 0) return 0;
    switch (errno) {
    case ENOENT: return kPlayFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPlayPathNotFound;
    case EACCES:
    case EPERM: return kPlayAccessDenied;
    case ENOMEM: return kPlayOutOfMemory;
    default: return kPlayFileNotFound;
    }
}

// Folds A to Z in `s` only, so `tail` must be given in lower case.
bool EndsWithIgnoringCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char a = s[s.size() - tail.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != tail[i]) return false;
    }
    return true;
}

}  // namespace

std::string_view PlayErrorText(int code) {
    for (const PlayErrorRow& row : kPlayErrors) {
        // The row with -1 ends the search, so a negative code gets the unknown text, never that
        // row's empty one.
        if (row.code < 0) break;
        if (row.code == code) return row.text;
    }
    return "Unknown Error.";
}

bool PlayAllowed(const std::string& path, int containerType) {
    if (path.empty() || containerType == kContainerUnknown || containerType == kContainerEmpty) return false;
    if (EndsWithIgnoringCase(path, ".desktop")) return false;
    // One execute bit for owner, group or others is enough to refuse: mode 0644 passes, 0755 does
    // not.
    struct stat st {};
    // A file that is gone is still offered: playing it tells the user so.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return false;
    return true;
}

void PlayFile(const std::string& path, const UrlOpener& open, MessageSink& messages) {
    if (path.empty()) return;
    int error = AccessError(path);
    // An opener that declines becomes code 31, the text about no associated application, whatever
    // its real reason was.
    if (error == 0 && !open(path)) error = kPlayNoAssociation;
    if (error == 0) return;
    ShowWarning(messages, kPlayFailedCaption,
                "Unable to play file " + path + "\r\nError text: \"" + std::string(PlayErrorText(error)) + "\"");
}

bool OpenWithDesktop(const std::string& path) {
    // fromLocalFile keeps characters such as '#' and '%' as part of the file name, where parsing
    // the path as a URL would give them a meaning. True says that the request was accepted, not
    // that the file plays.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace zimra
