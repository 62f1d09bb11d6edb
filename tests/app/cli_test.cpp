// End-to-end runs of the console program.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "session/file_queue.h"
#include "support/audio_frames.h"
#include "support/cli_runner.h"
#include "support/iso_image.h"
#include "support/json.h"
#include "support/riff_writer.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using namespace std::literals;
using test::CliRunner;
using test::Json;
using test::TempDir;

// Runs the console program as a separate process on small files built in a temporary folder, then
// compares its exit status, error text and report with exact expectations. Most tests go through
// the fixture's JSON helper, which returns one array element per input file, in input order. Tests
// that need the error text or a particular standard input or output start the program themselves
// and parse the result afterwards. The statuses are part of what is tested: 0 for success, 1 when
// a file or file list cannot be read, 2 for wrong usage and 6 when the report cannot be written.
class Cli : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running, so without a program path the
    // tests count as skipped, not failed.
    void SetUp() override {
        if (test::CliPath().empty()) GTEST_SKIP() << "ZIMRA_CLI is not set; run through ctest";
    }
    // The status check is an EXPECT, so a wrong status is recorded with the program's error text
    // and the output is still parsed. Tests of runs with a failing file pass their own status or
    // call the runner directly.
    Json RunJson(const std::vector<std::string>& args, int expectedStatus = 0) {
        std::vector<std::string> all = {"--json"};
        all.insert(all.end(), args.begin(), args.end());
        test::CommandResult r = cli.Run(all);
        EXPECT_EQ(r.status, expectedStatus) << r.err;
        return test::JsonOutput(r);
    }
    CliRunner cli;
    TempDir dir;
};

TEST_F(Cli, EmptyFile) {
    std::string path = dir.Write("empty.mpg", ""sv);
    Json j = RunJson({path});
    const Json& f = j[0];
    EXPECT_EQ(f["path"].Str(), path);
    // An ASSERT, because the lines below index up to element 2.
    ASSERT_EQ(f["container"].array.size(), 3u);
    EXPECT_EQ(f["container"][0]["text"].Str(), "File is empty. Its length is zero bytes.");
    EXPECT_EQ(f["container"][2]["text"].Str(), "It is a degenerate case.");
    EXPECT_EQ(f["container"][0]["tone"].Str(), "normal");
    EXPECT_EQ(f["fields"]["FILE_SIZE"].Str(), "0");
    EXPECT_EQ(f["fields"]["CONT_BASETYPE"].Str(), "");
    EXPECT_EQ(f["boxes"]["file_size"].Str(), "0 bytes");
    // The title shows the name without its extension. The literal is split after \x9F because a
    // hex escape takes in as many hex digits as follow: joined, it would read \x9F01 instead of
    // the byte 9F followed by the text "01".
    EXPECT_EQ(f["title"].Str(),
              "Zimra v2.51 \xC3\x9F"
              "01: empty");
    EXPECT_EQ(f["audio_selector"][0].Str(), "disabled");
    EXPECT_EQ(f["lamps"]["MPG4"].number, 0);

    // The same file again without --json, as the text report is a separate form of output and must
    // carry the same message.
    test::CommandResult text = cli.Run({path});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("File is empty. Its length is zero bytes."), std::string::npos);
}

TEST_F(Cli, JsonHasEveryFieldBoxAndLamp) {
    // The file is nothing but the eight-byte PNG signature, which is enough for the type to be
    // named.
    Json j = RunJson({dir.Write("p.png", "\x89PNG\r\n\x1a\n"sv)});
    const Json& f = j[0];
    // The exact count catches a field that is added or lost, and has to change together with the
    // field table. The loops below test only that the listed keys exist, so an extra box or lamp
    // would pass them.
    EXPECT_EQ(f["fields"].object.size(), 81u);
    for (const char* key :
         {"FILE_NAME", "VIDEO_FPS", "AUDIO_CODEC_2", "AUDIO_CHANNEL_COUNT_4", "VIDEO_ASPECT_CONVERT_AVI_2"})
        EXPECT_TRUE(f["fields"].Has(key)) << key;
    for (const char* key :
         {"file_name", "file_size", "codec_type", "codec_name", "codec_status", "play_time", "frame_size", "frame_rate",
          "bit_rate", "sar", "dar", "quality_factor", "resize", "crop", "audio", "audio_codec", "audio_codec_status"})
        EXPECT_TRUE(f["boxes"].Has(key)) << key;
    for (const char* lamp :
         {"MPG4", "BVOP", "QPEL", "GMC", "MPG2", "I/L", "PROG", "TFF", "BFF", "PPF", "3:2", "PAL", "NTSC"})
        EXPECT_TRUE(f["lamps"].Has(lamp)) << lamp;
    EXPECT_EQ(f["audio_selector"].array.size(), 4u);
    EXPECT_EQ(f["container"][0]["text"].Str(), "File Type: PNG image (.PNG)");
    EXPECT_EQ(f["container"][1]["text"].Str(), "Mime Type: image/png");
    // Codec interaction is on (the setting's default): the render pane is the render tests'.
    EXPECT_EQ(f["render"].array.size(), 0u);
    EXPECT_FALSE(f.Has("chains"));
}

TEST_F(Cli, NamedOnlyAndUnknownKinds) {
    const struct {
        const char* name;
        // A string_view, with the table's literals marked sv, because the samples contain NUL
        // bytes. Built from a plain char pointer the view would end at the first NUL, and the
        // three .mov samples, which start with one, would become empty files.
        std::string_view bytes;
        const char* type;
        const char* mime;
    } cases[] = {
        {"z.zip", "PK\x03\x04\x14\0\0\0\0\0"sv, "ZIP file (.ZIP)", "application/zip"},
        {"q.mov",
         "\0\0\0\x14"
         "ftypqt  \0\0\0\0\0\0\0\x08wide"sv,
         "Unknown", "Unknown"},
        {"q2.mov", "\0\0\0\x08wide\0\0\0\x20mdat"sv, "Unknown", "Unknown"},
        {"q3.mov", "\0\0\0\x20moov\0\0\0\x00"sv, "Quicktime (.MOV/QT)", "video/quicktime"},
        {"t.txt", "hello world, this is text\n"sv, "Unknown", "Unknown"},
    };
    for (const auto& c : cases) {
        Json j = RunJson({dir.Write(c.name, c.bytes)});
        EXPECT_EQ(j[0]["container"][0]["text"].Str(), std::string("File Type: ") + c.type) << c.name;
        EXPECT_EQ(j[0]["container"][1]["text"].Str(), std::string("Mime Type: ") + c.mime) << c.name;
        EXPECT_EQ(j[0]["fields"]["CONT_BASETYPE"].Str(), c.type);
    }
}

TEST_F(Cli, CdImage) {
    test::IsoImageOptions o;
    o.sectorSize = 2048;
    Json j = RunJson({dir.Write("disc.iso", test::BuildIsoImage(o))});
    EXPECT_EQ(j[0]["container"][0]["text"].Str(), "CD image file, sec size = 2048");
}

TEST_F(Cli, Mp3WithAnId3v2Tag) {
    // A 4,096-byte tag (size field 00 00 1F 76 + header), then joint-stereo
    // MPEG-1 Layer III frames at 160 kb/s and 48 kHz.
    std::vector<uint8_t> file = {'I', 'D', '3', 3, 0, 0, 0x00, 0x00, 0x1F, 0x76};
    // An ID3v2 size holds seven bits per byte and leaves out the ten-byte header: 0x1F * 128 +
    // 0x76 = 3968 + 118 = 4086, plus 10 gives 4096. The first audio frame must start exactly
    // there, so the size bytes and this length have to change together.
    file.resize(4096, 0);
    test::MpegFrameParams frame;
    // These are header table indexes, not values: bitrate index 10 is the 160 and rate index 1 the
    // 48000 expected below. Mode 1, joint stereo, counts as two channels.
    frame.bitrateIndex = 10;
    frame.rateIndex = 1;
    frame.mode = 1;
    test::AppendRepeated(file, test::MpegAudioFrame(frame), 40);
    Json j = RunJson({dir.Write("tagged.mp3", file)});
    const Json& f = j[0];
    ASSERT_FALSE(f["container"].array.empty());
    EXPECT_EQ(f["container"][0]["text"].Str(), "MPEG Elementary Audio << { 1 aud }");
    EXPECT_EQ(f["fields"]["CONT_BASETYPE"].Str(), "MPEG (.MPG/.MPEG/.VOB)");
    EXPECT_EQ(f["fields"]["AUDIO_SAMPLE_RATE"].Str(), "48000");
    EXPECT_EQ(f["fields"]["AUDIO_BITRATE"].Str(), "160");
    EXPECT_EQ(f["fields"]["AUDIO_CHANNEL_COUNT"].Str(), "2");
    EXPECT_EQ(f["fields"]["CONT_AUDIO_STREAM_COUNT"].Str(), "1");
    EXPECT_EQ(f["audio_selector"][0].Str(), "selected");
    EXPECT_NE(f["fields"]["AUDIO_CODEC"].Str().find("MPEG-1 Layer 3"), std::string::npos)
        << f["fields"]["AUDIO_CODEC"].Str();
}

TEST_F(Cli, UnopenableFilesAreReportedAndTheOthersStillRun) {
    std::string good = dir.Write("p.png", "\x89PNG\r\n\x1a\n"sv);
    std::string missing = (dir.path() / "missing.avi").string();
    // The good file comes last, so its result proves that neither the missing file nor the folder
    // before it ended the run.
    test::CommandResult r = cli.Run({"--json", missing, dir.path().string(), good});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File Open Failure: Unable to open file " + missing + ": No such file or directory"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;
    std::optional<Json> j = test::ParseJson(r.out);
    ASSERT_TRUE(j);
    // Files that cannot be opened keep their place in the array with "opened" false, so results
    // can be matched to arguments by index.
    ASSERT_EQ(j->array.size(), 3u);
    EXPECT_FALSE((*j)[0]["opened"].boolean);
    EXPECT_FALSE((*j)[1]["opened"].boolean);
    EXPECT_TRUE((*j)[2]["opened"].boolean);
    EXPECT_EQ((*j)[2]["fields"]["CONT_BASETYPE"].Str(), "PNG image (.PNG)");
}

TEST_F(Cli, NamesThatAreNoRegularFilesAreRefusedAndTheBatchGoesOn) {
    // Opening a pipe for reading blocks while nobody writes to it, and /dev/zero has no end, so a
    // program that simply opened and read its arguments would hang on either.
    std::string fifo = (dir.path() / "pipe.wav").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string good = dir.Write("p.png", "\x89PNG\r\n\x1a\n"sv);
    // The time limit only keeps a hanging program from holding up the tests.
    test::CommandResult r = test::RunCommand(
        "timeout 120 env " + cli.Line({"--json", fifo, "/dev/zero", dir.path().string(), good}) + " </dev/null");
    // 124 is the status timeout gives when it had to stop the command. It is checked first so that
    // a hang is not mistaken for an ordinary wrong status.
    ASSERT_NE(r.status, 124) << "the program hung";
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("File Open Failure: Unable to open file " + fifo +
                         ": Not a regular file: it is a named pipe (FIFO)."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Unable to open file /dev/zero: Not a regular file: it is a character device."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Unable to open file " + dir.path().string() + ": Is a directory"), std::string::npos)
        << r.err;
    Json j = test::JsonOutput(r);
    ASSERT_EQ(j.array.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(j[i]["opened"].boolean) << i;
    EXPECT_EQ(j[3]["fields"]["CONT_BASETYPE"].Str(), "PNG image (.PNG)");
}

TEST_F(Cli, AReportThatCannotBeWrittenFailsTheRun) {
    std::string good = dir.Write("p.png", "\x89PNG\r\n\x1a\n"sv);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--json", good}, {good}, {"--json", good, good, good}, {"--help"}}) {
        // Each write to /dev/full fails as if the disk were full. Short output such as the help
        // text can stay in a buffer until the end, so a failure at the final flush has to count
        // too. Standard error is not redirected there, which leaves the message readable.
        test::CommandResult r = test::RunCommand("(" + cli.Line(args) + " >/dev/full) </dev/null");
        EXPECT_EQ(r.status, 6) << args[0];
        EXPECT_NE(r.err.find("zimra-cli: cannot write to standard output: No space left on device"), std::string::npos)
            << r.err;
    }
}

TEST_F(Cli, TheTextReportShowsControlCharactersEscaped) {
    // A tag that would clear the terminal, and a name with a line break and
    // an escape in it.
    test::AviSpec spec;
    spec.streams = {test::VideoStreamSpec(10)};
    spec.hdrlExtra = {test::TextChunk("ISFT",
                                      "\x1b[2Jgone\x7f\xc2\x9b"
                                      "1m")};
    std::string path = dir.Write("two\nlines\x1b.avi", test::BuildAvi(spec));
    test::CommandResult r = cli.Run({path});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string shown = (dir.path() / "two\\nlines\\x1b.avi").string();
    EXPECT_NE(r.out.find("== " + shown + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("File name: " + shown + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[ISFT]\t\\x1b[2Jgone\\x7f\\u009b1m\n"), std::string::npos) << r.out;
    for (char c : r.out) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the comparison,
        // hence the cast. The loop covers the controls below 0x20; DEL and U+009B are covered by
        // the tag line checked above.
        const unsigned char u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 0x20 || c == '\n' || c == '\t') << static_cast<int>(u);
    }
    // The JSON keeps the exact texts.
    Json j = RunJson({path});
    EXPECT_EQ(j[0]["path"].Str(), path);
}

TEST_F(Cli, ANameThatIsNotUtf8CanBeFoundFromTheJson) {
    const std::string name = "caf\xE9\xFF.png";
    std::string path = dir.Write(name, "\x89PNG\r\n\x1a\n"sv);
    std::string plain = dir.Write("plain.png", "\x89PNG\r\n\x1a\n"sv);
    Json j = RunJson({path, plain});
    // Each byte of such a name is shown as the character with the same number: E9 becomes U+00E9
    // (C3 A9) and FF becomes U+00FF (C3 BF). A file really named with those characters would show
    // the same text, so this path alone cannot lead back to the file.
    EXPECT_EQ(j[0]["path"].Str(), (dir.path() / "caf\xC3\xA9\xC3\xBF.png").string());
    const std::string hex = j[0]["path_bytes"].Str();
    ASSERT_EQ(hex.size(), path.size() * 2) << hex;
    std::string bytes;
    // Two hex digits make one byte, so the pair for E9 gives 233 and then the original char again.
    // The size check above guarantees that the pairs line up.
    for (size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(bytes, path);
    // A UTF-8 name is its own path.
    EXPECT_FALSE(j[1].Has("path_bytes"));
    EXPECT_EQ(j[1]["path"].Str(), plain);
}

TEST_F(Cli, MoreFilesThanTheQueueHoldsAreAllAnalysedInOrder) {
    // Three loads of the queue: two full ones and one of a single file, with
    // a file that cannot be opened in the second.
    const int count = 2 * kMaxQueuedFiles + 1;
    // Index 1007 of 0 to 2000, the eighth file of the second load. Its path is passed to the
    // program but the file is not created.
    const int missingAt = kMaxQueuedFiles + 7;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        std::string name = "f" + std::to_string(i) + ".png";
        paths.push_back(i == missingAt ? (dir.path() / name).string() : dir.Write(name, "\x89PNG\r\n\x1a\n"sv));
    }
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), paths.begin(), paths.end());
    test::CommandResult r = cli.Run(args);
    EXPECT_EQ(r.status, 1);
    std::optional<Json> j = test::ParseJson(r.out);
    ASSERT_TRUE(j);
    ASSERT_EQ(j->array.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ((*j)[i]["path"].Str(), paths[i]);
        EXPECT_EQ((*j)[i]["opened"].boolean, static_cast<int>(i) != missingAt) << i;
    }

    // Each file that opens is exported once, in order: one spreadsheet row
    // that starts with its name and path.
    std::vector<std::string> exportArgs = {"--export-stdout"};
    exportArgs.insert(exportArgs.end(), paths.begin(), paths.end());
    test::CommandResult e = cli.Run(exportArgs);
    std::vector<std::string> rows;
    // Cuts the output at each CR LF and steps over both characters. Text after the last line end
    // would not be counted as a row.
    for (size_t start = 0, end; (end = e.out.find("\r\n", start)) != std::string::npos; start = end + 2)
        rows.push_back(e.out.substr(start, end - start));
    ASSERT_EQ(rows.size(), paths.size() - 1);
    // The row index moves on only for files that exist, so from the missing file onwards it is one
    // behind: path 1008 is compared with row 1007.
    for (size_t i = 0, row = 0; i < paths.size(); ++i) {
        if (static_cast<int>(i) == missingAt) continue;
        std::string name = std::filesystem::path(paths[i]).filename().string();
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(rows[row++].rfind(name + "\t" + paths[i] + "\t", 0), 0u) << i;
    }
}

TEST_F(Cli, FilesFromAListAfterTheNamedOnes) {
    std::string a = dir.Write("a.png", "\x89PNG\r\n\x1a\n"sv);
    std::string b = dir.Write("b.zip", "PK\x03\x04\x14\0\0\0\0\0"sv);
    std::string missing = (dir.path() / "missing.avi").string();
    // The list has an empty line, which must not become an entry, and a last line without a line
    // end, which must. File a is also named as an argument and is expected twice, since repeats
    // are kept.
    std::string list = dir.Write("list.txt", b + "\n\n" + missing + "\n" + a);
    test::CommandResult r = cli.Run({"--json", "--files-from", list, a});
    EXPECT_EQ(r.status, 1);
    std::optional<Json> j = test::ParseJson(r.out);
    ASSERT_TRUE(j);
    ASSERT_EQ(j->array.size(), 4u);
    const std::string expected[] = {a, b, missing, a};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ((*j)[i]["path"].Str(), expected[i]);
    EXPECT_EQ((*j)[1]["fields"]["CONT_BASETYPE"].Str(), "ZIP file (.ZIP)");
    EXPECT_FALSE((*j)[2]["opened"].boolean);

    // "-" reads the list from standard input.
    test::CommandResult piped =
        test::RunCommand("XDG_CONFIG_HOME=" + test::ShellQuote(cli.config().path().string()) + " " +
                         test::ShellQuote(test::CliPath()) + " --json --files-from - < " + test::ShellQuote(list));
    EXPECT_EQ(piped.status, 1);
    std::optional<Json> pj = test::ParseJson(piped.out);
    ASSERT_TRUE(pj);
    // No file is named as an argument here, so just the list's three entries remain.
    ASSERT_EQ(pj->array.size(), 3u);
    EXPECT_EQ((*pj)[0]["path"].Str(), b);

    test::CommandResult none = cli.Run({"--json", "--files-from", missing});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("cannot read the file list " + missing + ": No such file or directory"), std::string::npos)
        << none.err;
    // On Linux a folder can often be opened for reading and fails only at the first read, so this
    // covers a different failure from the missing list above.
    test::CommandResult folder = cli.Run({"--json", "--files-from", dir.path().string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("cannot read the file list " + dir.path().string() + ": Is a directory"),
              std::string::npos)
        << folder.err;

    // A list written with CR LF line ends names the same files.
    std::string crlf = dir.Write("crlf.txt", b + "\r\n" + a + "\r\n\r\n");
    // A CR left on a line would become part of the path and the file would not be found. The list
    // ends with a line holding nothing but CR LF, which has to count as empty, so two entries
    // remain.
    Json cj = RunJson({"--files-from", crlf});
    ASSERT_EQ(cj.array.size(), 2u);
    EXPECT_EQ(cj[0]["path"].Str(), b);
    EXPECT_EQ(cj[1]["path"].Str(), a);
    EXPECT_TRUE(cj[1]["opened"].boolean);
}

TEST_F(Cli, UsageErrors) {
    // The first element spells out its type because the loop's element type is deduced from it;
    // the nested braces after it have none of their own.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--no-such-option", "x"}}) {
        test::CommandResult r = cli.Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Usage:"), std::string::npos);
    }
    test::CommandResult help = cli.Run({"--help"});
    // Help that was asked for goes to standard output with status 0, unlike the usage text above,
    // which goes to standard error with status 2.
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--json"), std::string::npos);
}

TEST_F(Cli, JsonStaysValidUtf8WhateverTheBytes) {
    // A name that is not UTF-8, and content with control and high bytes.
    std::string path = dir.Write("caf\xE9\x01.bin", "\x01\x02\xFF\xFE\x80\x81\"\\"sv);
    Json j = RunJson({path});
    // The byte E9 arrives as the UTF-8 character U+00E9, while the control byte 01 comes through
    // unchanged. JSON does not allow it raw inside a string, so it has to be written as an escape
    // that the parser turns back.
    EXPECT_EQ(j[0]["fields"]["FILE_NAME"].Str(), "caf\xC3\xA9\x01.bin");
}

}  // namespace
}  // namespace zimra
