/*
 * Looks for a codec command among the arguments and replaces the running process with the codec
 * program.
 */
#include "app/cli/codec_command.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace zimra {

bool IsCodecCommand(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        // Arguments after "--" are not options, so a file named "--codecs" can follow it.
        if (a == "--") return false;
        if (a == "--codecs" || a == "--set-merit" || a == "--unregister" || a == "--reregister") return true;
    }
    return false;
}

int RunCodecProgram(const std::string& programDir, char** argv) {
    // No separator is added: programDir must end with a slash.
    const std::string program = programDir + kCodecProgramName;
    ::execv(program.c_str(), argv);
    std::cerr << "zimra-cli: cannot start " << program << ": " << std::strerror(errno) << "\n";
    return 1;
}

}  // namespace zimra
