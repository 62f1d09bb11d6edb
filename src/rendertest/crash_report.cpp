/*
 * Words the messages about an intercepted crash and restarts the program in place.
 * ComposeCrashReport describes the crash from its record, PostCrashText tells what was done to the
 * settings, and RestartProgram replaces the running process with a new start of the same
 * executable.
 */
#include "rendertest/crash_report.h"

#include <cctype>
#include <unistd.h>
#include <vector>

namespace zimra {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for most negative values, which plain char can
    // hold for bytes above 127.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string ComposeCrashReport(const CrashRecord& record, std::string_view ownProgram) {
    std::string text;
    if (record.nCrashState == kCrashRendering)
        text = "Warning: DirectShow crashed while attempting to render this file.\r\n\r\n";
    else if (record.nCrashState == kCrashReporting || record.nCrashState == kCrashCollecting)
        text = "Warning: DirectShow crashed while Zimra was attempting to obtain information about a codec.\r\n\r\n";
    else text = "Warning: Zimra has intercepted a crash condition.\r\n\r\n";
    text +=
        "This is usually due to damaged, misconfigured, conflicting, or poorly written codec drivers.  It is "
        "possible, perhaps even likely, that other media players will crash when they attempt to play this file as "
        "well, as most of them will also use DirectShow.  ";
    std::string module = record.szCrashModule;
    // When the crash module is the program itself it is dropped, since it names no codec. An empty
    // program name skips the comparison.
    if (!ownProgram.empty() && SameIgnoringCase(module, ownProgram)) module.clear();
    // Either name alone is enough for the second text: with the module dropped and a codec name
    // present, only the codec is listed.
    if (module.empty() && record.szCrashCodec.empty()) {
        text +=
            "Although Zimra was able to intercept the crash, attempts to identify the codec which caused it have "
            "failed. Unfortunately, no additional information is available at this time.";
    } else {
        text +=
            "Zimra was able to intercept the crash, and has attempted to identify the codec or filter involved; "
            "uninstalling or reinstalling this codec or filter may solve the problem.\r\n\r\nThe codec was "
            "tentatively identified as:\r\n\r\n";
        if (!module.empty()) text += module + "\r\n";
        text += record.szCrashCodec;
    }
    return text;
}

std::string PostCrashText(bool saved) {
    std::string text =
        saved ? "To help avoid further unexpected crashes, collection of system codec information and rendering of "
                "files has been temporarily set to \"disabled\" in the preferences (\"settings\") dialog.\r\n\r\nYou "
                "may easily restore this setting at any time by re-ticking the \"enable\" checkbox near the top of "
                "the dialog. The settings dialog is displayed by choosing \"Options > General\" from the main menu."
              : "Zimra could not store the setting that disables the collection of system codec information and "
                "the rendering of files, so it is disabled for the next start only. You may switch it off in the "
                "settings dialog (\"Options > General\").";
    return text + "\r\n\r\nZimra will now restart to regain stability.";
}

// On success this does not return, because execv replaces the process image; if it does return,
// the exec failed and the caller still runs in the old program.
void RestartProgram(const std::string& file) {
    std::vector<std::string> args = {"zimra", std::string(kSafeModeOption)};
    if (!file.empty()) {
        // By common convention the double dash ends the options, so a file name that begins with a
        // dash is not taken for one.
        args.push_back("--");
        args.push_back(file);
    }
    // The pointers are taken after args is complete, because adding to it could move the strings.
    // The closing null is how execv finds the end.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
}

}  // namespace zimra
