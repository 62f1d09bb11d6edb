// The command line of the console's codec program: the list of codecs, the
// user's ranks for other GStreamer programs, and the management commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zimra {

// Register: only bring the registrations up to date (zimra-cli's analysis
// runs the codec program so when the installed plugins changed).
enum class CodecCommand { List, GstRanks, SetMerit, Unregister, Reregister, Register };

struct CodecOptions {
    CodecCommand command = CodecCommand::List;
    bool json = false;
    std::string id;      // --set-merit: a record's index, id or name
    uint32_t merit = 0;  // --set-merit
    std::string file;    // --unregister, --reregister
    bool help = false;
    std::string error;  // a usage error
};

CodecOptions ParseCodecOptions(const std::vector<std::string>& args);
// A merit as the command line takes it: decimal, or hexadecimal after "0x";
// false for anything else or a value above 32 bits.
bool ParseMeritArgument(const std::string& text, uint32_t& out);

std::string CodecUsage();

}  // namespace zimra
