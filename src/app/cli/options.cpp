/*
 * Turns the argument vector into a CliOptions in one pass from left to right, then checks the
 * combinations that can only be judged once the whole line is read. A bad argument ends the pass
 * with a text in `error`; the other fields are then half filled, so `error` has to be looked at
 * before them. IsRenderTestCommand scans the same arguments without parsing them, because the
 * choice of program comes before the parse. The help text is written by hand, so a new option or
 * target has to be added there as well.
 */
#include "app/cli/options.h"

#include <array>
#include <string_view>

namespace zimra {

namespace {

// The conversion targets in button order.
constexpr std::array<std::string_view, 5> kTargetNames = {"vcd", "svcd", "cvd", "dvd", "avi"};

// The position in the table is the value kept in CliOptions::target, so the order of the names
// matters. The match is exact: "cvd" gives 2, "CVD" gives -1.
int TargetIndex(std::string_view name) {
    for (size_t i = 0; i < kTargetNames.size(); ++i)
        if (kTargetNames[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Expects the arguments without the program name, since element 0 is read like any other. Files
// add up in the order given, while a repeated option with a value replaces the earlier one:
// "--target vcd --target dvd" leaves 3.
CliOptions ParseCliOptions(const std::vector<std::string>& args) {
    CliOptions o;
    // Set by "--" and never cleared. The branches above the file branch test it themselves; those
    // below need no test, because the file branch takes every argument once it is set.
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Both spellings are accepted, "--target dvd" and "--target=dvd". The "=" belongs to the
        // prefix so that a longer word such as "--targets" does not match here.
        if (!onlyFiles && (a == "--target" || a.starts_with("--target="))) {
            std::string name;
            if (a == "--target") {
                // Checked before the index moves on, so the read below stays inside the vector.
                // The next argument is taken as the value whatever it looks like: "--target
                // --json" reports --json as an unknown target.
                if (i + 1 >= args.size()) {
                    o.error = "--target needs one of vcd, svcd, cvd, dvd, avi";
                    return o;
                }
                name = args[++i];
            } else {
                // sizeof counts the literal's closing null, hence the 1 taken off: the prefix is 9
                // characters, and "--target=dvd" leaves "dvd". With nothing after the "=" the name
                // is empty and is refused as unknown.
                name = a.substr(sizeof "--target=" - 1);
            }
            o.target = TargetIndex(name);
            if (o.target < 0) {
                o.error = "unknown target: " + name + " (use vcd, svcd, cvd, dvd or avi)";
                return o;
            }
        } else if (!onlyFiles && (a == "--render-test" || a.starts_with("--render-test="))) {
            std::string name;
            if (a == "--render-test") {
                if (i + 1 >= args.size()) {
                    o.error = "--render-test needs one of video, audio, system";
                    return o;
                }
                name = args[++i];
            } else {
                name = a.substr(sizeof "--render-test=" - 1);
            }
            // The name is stored as typed, and GStreamerRenderTests::Run takes whatever is neither
            // "system" nor "video" for audio. Without this check a misspelt name would run the
            // audio test.
            if (name != "video" && name != "audio" && name != "system") {
                o.error = "unknown render test: " + name + " (use video, audio or system)";
                return o;
            }
            o.renderTest = name;
        } else if (!onlyFiles && (a == "--audio-stream" || a.starts_with("--audio-stream="))) {
            std::string n;
            if (a == "--audio-stream") {
                if (i + 1 >= args.size()) {
                    o.error = "--audio-stream needs a stream number from 1";
                    return o;
                }
                n = args[++i];
            } else {
                n = a.substr(sizeof "--audio-stream=" - 1);
            }
            int value = 0;
            // At most three characters keep the value at 999 or less, so the sum below cannot
            // overflow. Leading zeros count towards the length: "007" gives 7, "0007" is refused.
            bool digits = !n.empty() && n.size() <= 3;
            for (char c : n) {
                // Once false it stays false. "12x" stops adding at 12 and is still refused as a
                // whole.
                digits = digits && c >= '0' && c <= '9';
                if (digits) value = value * 10 + (c - '0');
            }
            // Refuses "0" and "000" too, as streams count from 1. There is no check against the
            // real number of streams here, because that differs from file to file; ChainTest makes
            // it.
            if (!digits || value < 1) {
                o.error = "--audio-stream needs a stream number from 1, not " + n;
                return o;
            }
            o.audioStream = value;
        } else if (!onlyFiles && (a == "--files-from" || a.starts_with("--files-from="))) {
            if (a == "--files-from") {
                if (i + 1 >= args.size()) {
                    o.error = "--files-from needs a list file (- for standard input)";
                    return o;
                }
                o.filesFrom = args[++i];
            } else {
                o.filesFrom = a.substr(sizeof "--files-from=" - 1);
            }
            // An empty name stands for "no list" in CliOptions, so "--files-from=" would otherwise
            // be dropped without a word.
            if (o.filesFrom.empty()) {
                o.error = "--files-from needs a list file (- for standard input)";
                return o;
            }
        } else if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
            // An empty argument and a lone "-" count as file names. This branch has to come before
            // the test for "--", so that a second "--" is taken as a file.
            o.files.push_back(a);
        } else if (a == "--") {
            onlyFiles = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--no-codecs") {
            o.noCodecs = true;
        } else if (a == "--chains") {
            o.chains = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a later bad argument can leave both `help` and
            // `error` set.
            o.help = true;
        } else if (ParseExportOption(args, i, o.exportOptions, o.error)) {
            // A true result means the argument belonged to the export options, even when its value
            // was bad; only the error text tells the two apart.
            if (!o.error.empty()) return o;
        } else {
            // Whatever starts with "-" and was not recognised ends here. A file with such a name
            // has to follow "--" or be written with a path, as in "./-a.avi".
            o.error = "unknown option: " + a;
            return o;
        }
    }
    // These checks wait for the end of the pass so that the order of the options makes no
    // difference: "--chains --no-codecs" fails just like "--no-codecs --chains". Each runs only
    // while `error` is empty, so the first problem found is the one reported.
    if (o.error.empty()) o.error = CheckExportOptions(o.exportOptions);
    if (o.error.empty() && o.chains && o.noCodecs)
        o.error = "--chains needs the codec inventory, which --no-codecs switches off";
    if (o.error.empty() && !o.renderTest.empty() && o.noCodecs)
        o.error = "--render-test needs codec interaction, which --no-codecs switches off";
    // Export text in the same stream would break up the JSON array for whoever reads it.
    if (o.error.empty() && o.json && o.exportOptions.toStdout)
        o.error = "--json and --export-stdout both write to standard output";
    // A list file or a request to save the settings is enough without a file on the command line.
    // The list is not opened here, so one that names no files still passes.
    if (!o.help && o.error.empty() && o.files.empty() && o.filesFrom.empty() && !o.exportOptions.save)
        o.error = "no files given";
    return o;
}

// Stops at the first "--", so a file called "--render-test" after it does not count. A missing or
// unknown test name still gives true; reporting that is left to ParseCliOptions.
bool IsRenderTestCommand(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") return false;
        if (a == "--render-test" || a.starts_with("--render-test=")) return true;
    }
    return false;
}

// Adjacent literals join into one text before and one after the call, and the export options' own
// help goes between them. The target and test names are repeated here and in the error messages,
// apart from kTargetNames.
std::string CliUsage() {
    return "Usage: zimra-cli [OPTION]... FILE...\n"
           "   or: zimra-cli --codecs [--json | --gst-ranks]\n"
           "   or: zimra-cli --set-merit ID MERIT | --unregister FILE | --reregister FILE\n"
           "Analyse media files and print what is inside them, or list the installed\n"
           "codecs and filters, or change their registration.\n"
           "\n"
           "  --json         print one JSON array with one object per file\n"
           "  --no-codecs    do not look at the installed codecs for this run: the codec\n"
           "                 statuses read \"n.a. (disabled in Zimra settings)\" (the\n"
           "                 saved setting UseCodecInfo, on by default, is kept)\n"
           "  --chains       also show each stream's proposed chains of installed\n"
           "                 filters, up to three each; with --json every report gets\n"
           "                 \"chains\": {\"video\": [TEXT, ...], \"audio\": [[TEXT, ...], ...]}\n"
           "  --target T     show the conversion advice for target T: vcd, svcd, cvd,\n"
           "                 dvd or avi (square pixels), as its button would\n"
           "  --render-test video|audio|system\n"
           "                 also run a render test on each file: video or audio builds\n"
           "                 the proposed chains (as the render test buttons [1] and [2]\n"
           "                 do) and plays the first that connects; system lets\n"
           "                 GStreamer choose the filters itself and plays what it\n"
           "                 built; each plays to its end without waiting for the clock.\n"
           "                 The report gets the render pane's lines and the frames (or\n"
           "                 audio buffers) that reached the renderer; with --json\n"
           "                 \"render_test\": {\"test\", \"lines\": [{\"text\", \"tone\"}],\n"
           "                 \"frames\", \"ok\"}. Exit status 5 when a test did not render\n"
           "                 or crashed; a crash report then goes to standard error, and\n"
           "                 codec interaction is switched off in the saved settings\n"
           "  --audio-stream N\n"
           "                 the audio stream the audio test plays, from 1 (default 1)\n"
           "  --files-from LIST\n"
           "                 also analyse the files named in LIST, one per line, after\n"
           "                 those on the command line (- reads standard input)\n"
           "  --help, -h     show this help\n"
           "  --             treat every later argument as a file\n"
           "\n" +
           ExportOptionsUsage() +
           "\n"
           "Exit status: 0 when every file was analysed, 1 when a file (or the file\n"
           "list) could not be opened or read, 2 for a usage error, 3 when the codec\n"
           "data file cannot be loaded, 4 when an export failed (exporting is then\n"
           "switched off), 5 when --save-settings could not save the settings or a\n"
           "render test failed, 6 when\n"
           "the report could not be written to standard output (this one whatever\n"
           "else happened; otherwise 1 comes before 4, and 4 before 5).\n"
           "\n"
           "  --codecs       list the installed codecs and filters (GStreamer's elements,\n"
           "                 registered at the first run and when plugins change): index,\n"
           "                 type, format, name, merit, file and problem, one per line;\n"
           "                 with --json one JSON array. Exit status 0, or 1 when the\n"
           "                 codec inventory could not be loaded.\n"
           "  --gst-ranks    with --codecs: print the merits changed here (and the\n"
           "                 un-registered plugins) as a GST_PLUGIN_FEATURE_RANK value,\n"
           "                 so that other GStreamer programs choose the same codecs\n"
           "\n"
           "Changing the codecs' registration (what the desktop program's codec list does\n"
           "in Expert Mode), for this program and, through --gst-ranks, for others; each\n"
           "exits with 1 when it could not be done:\n"
           "  --set-merit ID MERIT\n"
           "                 set the merit of the codec ID (its index, id or name as\n"
           "                 --codecs shows it) to MERIT (decimal, or hexadecimal after\n"
           "                 0x); GStreamer ranks the codec by it\n"
           "  --unregister FILE\n"
           "                 un-register every codec the plugin file FILE serves; its\n"
           "                 elements are no longer used\n"
           "  --reregister FILE\n"
           "                 register them anew, with their default merits\n";
}

}  // namespace zimra
