/*
 * Turns the arguments of the codec commands into one CodecOptions. ParseCodecOptions walks them
 * once, leaves conflicts between options for the end, and reports a failure through `error` in the
 * same struct, so its caller looks at `help` and `error` before `command`. A merit goes through
 * ParseMeritArgument, which is strict about what it accepts.
 */
#include "app/cli/codec_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace zimra {

bool ParseMeritArgument(const std::string& text, uint32_t& out) {
    // A bare "0x" is too short to count as hexadecimal, so it is checked as decimal and refused at
    // the 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty()) return false;
    // Checking each digit first keeps out what strtoull would accept by itself: leading blanks, a
    // sign ("-1" would wrap to a huge value) and trailing text.
    for (char c : digits) {
        const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number. With the base given, "010" is ten, not octal; "4294967296" parses but
    // is one above 32 bits and is refused.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno == ERANGE || value > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

CodecOptions ParseCodecOptions(const std::vector<std::string>& args) {
    CodecOptions o;
    bool list = false, ranks = false;
    int commands = 0;
    // Gives back the options read so far with the error set; the other fields are then not
    // meaningful.
    auto fail = [&](std::string why) {
        o.error = std::move(why);
        return o;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on to the operand so that the loop does not read it again as an option. It is
        // taken as it stands, even with a leading dash.
        auto operand = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--codecs") {
            list = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--gst-ranks") {
            ranks = true;
        } else if (a == "--register") {
            ++commands;
            o.command = CodecCommand::Register;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--set-merit") {
            ++commands;
            o.command = CodecCommand::SetMerit;
            const std::string* id = operand();
            const std::string* merit = id ? operand() : nullptr;
            if (!merit) return fail("--set-merit needs a codec's ID and the new MERIT");
            o.id = *id;
            if (!ParseMeritArgument(*merit, o.merit))
                return fail("not a merit (decimal, or hexadecimal after 0x, at most 32 bits): " + *merit);
        } else if (a == "--unregister" || a == "--reregister") {
            ++commands;
            o.command = a == "--unregister" ? CodecCommand::Unregister : CodecCommand::Reregister;
            const std::string* file = operand();
            if (!file) return fail(a + " needs the server FILE of the codecs");
            o.file = *file;
        } else {
            return fail((a.starts_with("-") ? "unknown option with the codec commands: "
                                            : "no files with the codec commands: ") +
                        a);
        }
    }
    // Help wins over the conflicts below, but an error met inside the loop has already returned.
    if (o.help) return o;
    if (commands > 1) return fail("one management command at a time");
    if (commands == 1 && (list || ranks || o.json))
        return fail("--set-merit, --unregister and --reregister take no other options");
    // No arguments at all also means the list; `list` itself matters only for the conflict check
    // above.
    if (commands == 0) {
        if (ranks && o.json) return fail("--gst-ranks prints one line, not JSON");
        o.command = ranks ? CodecCommand::GstRanks : CodecCommand::List;
    }
    return o;
}

std::string CodecUsage() {
    return "Usage: zimra-cli --codecs [--json | --gst-ranks]\n"
           "   or: zimra-cli --set-merit ID MERIT\n"
           "   or: zimra-cli --unregister FILE | --reregister FILE\n"
           "  --codecs        list the installed codecs and filters: index, type, format,\n"
           "                  name, merit, file and problem, one per line\n"
           "  --json          the list as one JSON array\n"
           "  --gst-ranks     print the merits changed here as a GST_PLUGIN_FEATURE_RANK\n"
           "                  value, for other GStreamer programs\n"
           "  --set-merit ID MERIT\n"
           "                  set the merit of the codec ID (its index, id or name as\n"
           "                  --codecs shows it) to MERIT (decimal, or hexadecimal after 0x)\n"
           "  --unregister FILE\n"
           "                  un-register every codec the server file FILE serves\n"
           "  --reregister FILE\n"
           "                  register them anew, with their default merits\n";
}

}  // namespace zimra
