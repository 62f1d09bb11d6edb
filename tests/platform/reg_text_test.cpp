/*
 * Checks the text form of a registry in both directions and the quoting of texts. Parsing tests
 * hand a file's bytes to ParseRegText, which fills a RegTree and reports success or a line and an
 * error, and then look values up through the tree. Writing tests build a tree key by key and
 * compare the exact text from FormatRegText, and one test feeds that text back into the parser.
 * Trees are local to a test or a loop pass, so no state carries over between cases.
 */
#include "platform/reg_text.h"

#include <gtest/gtest.h>

#include "core/text_encoding.h"

namespace zimra {
namespace {

// The span borrows the characters and copies nothing, so the string behind it has to stay alive
// until the parse call returns.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Goes the same way as the code that creates keys: root and path are resolved to a RegKeyPath
// first, then the tree is searched. Null means a path that does not resolve, a missing key or a
// missing value alike.
const RegValue* Find(const RegTree& tree, RegRoot root, std::string_view path, std::string_view name) {
    RegKeyPath key;
    if (!ResolveKeyPath(root, path, key)) return nullptr;
    const RegKeyNode* node = tree.Find(key);
    return node ? node->FindValue(name) : nullptr;
}

// Writes the byte order mark FF FE, then each character as its byte followed by a zero high byte,
// so "A" becomes 41 00. This holds for ASCII input only. The zero is appended as a char because
// appending the literal "\0" would add nothing.
std::string Utf16Le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A file as the registry editor exports it: CR LF, upper-case hex, wrapped
// binary lists, UTF-16LE texts in hex(1), comments and a classes key.
constexpr std::string_view kEditorExport =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Test]\r\n"
    "\"Path\"=\"C:\\\\Program Files\\\\x \\\"y\\\"\"\r\n"
    "\"Count\"=dword:0000000A\r\n"
    "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
    "  17,18\r\n"
    "\"Expand\"=hex(2):25,00,41,00,00,00\r\n"
    "\"Wide\"=hex(1):68,00,e9,00,00,00\r\n"
    "@=\"default\"\r\n"
    "; a comment line\r\n"
    "\r\n"
    "[hkey_classes_root\\.avi]\r\n"
    "@=\"avifile\"\r\n";

TEST(RegText, ReadsTheRegistryEditorsExport) {
    RegTree tree;
    RegTextParse r = ParseRegText(Bytes(kEditorExport), tree);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    const std::string key = "Software\\Test";
    // One level of escaping belongs to C++ and one to the file: the file holds C:\\Program Files
    // with two backslashes, and the parsed text has one.
    EXPECT_EQ(*Find(tree, RegRoot::CurrentUser, key, "Path"), RegValue::Sz("C:\\Program Files\\x \"y\""));
    EXPECT_EQ(*Find(tree, RegRoot::CurrentUser, key, "Count"), RegValue::Dword(10));
    std::vector<uint8_t> blob;
    // 0x00 to 0x18 is 25 bytes: 23 stand before the backslash that continues the list and two on
    // the indented line after it. A parser that dropped the continuation would stop at 0x16.
    for (uint8_t b = 0; b <= 0x18; ++b) blob.push_back(b);
    EXPECT_EQ(*Find(tree, RegRoot::CurrentUser, key, "Blob"), RegValue::Binary(blob));
    // An expandable text keeps its type and its raw bytes, including the two zero bytes at the
    // end. Unlike hex(1) it is not turned into a UTF-8 text.
    EXPECT_EQ(*Find(tree, RegRoot::CurrentUser, key, "Expand"), RegValue::Raw(kRegExpandSz, {0x25, 0, 0x41, 0, 0, 0}));
    // The code units 0068 and 00E9 become "h" and the two bytes C3 A9, and the closing zero unit
    // is dropped.
    EXPECT_EQ(*Find(tree, RegRoot::CurrentUser, key, "Wide"), RegValue::Sz("h\xC3\xA9"));
    EXPECT_EQ(*Find(tree, RegRoot::CurrentUser, key, ""), RegValue::Sz("default"));
    // The classes view is kept under HKEY_LOCAL_MACHINE\Software\Classes.
    EXPECT_EQ(*Find(tree, RegRoot::LocalMachine, "Software\\Classes\\.avi", ""), RegValue::Sz("avifile"));
}

TEST(RegText, ReadsByteOrderMarks) {
    const std::string body =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=dword:00000002\r\n";
    // The same body once with the three-byte UTF-8 mark and once as UTF-16LE. The list of strings
    // lives until the loop ends, so the borrowed bytes stay valid.
    for (const std::string& file : {"\xEF\xBB\xBF" + body, Utf16Le(body)}) {
        RegTree tree;
        RegTextParse r = ParseRegText(Bytes(file), tree);
        ASSERT_TRUE(r.ok) << r.error;
        const RegValue* v = Find(tree, RegRoot::CurrentUser, "A", "v");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, RegValue::Dword(2));
    }
}

TEST(RegText, WritesTheExportFormat) {
    RegTree tree;
    RegKeyPath key;
    ASSERT_TRUE(ResolveKeyPath(RegRoot::CurrentUser, "Software\\Zimra Labs", key));
    RegKeyNode& node = tree.Create(key);
    node.SetValue("n", RegValue::Dword(10));
    node.SetValue("t", RegValue::Sz("a\\b\"c"));
    node.SetValue("", RegValue::Sz("d"));
    node.SetValue("b", RegValue::Binary({1, 0xAB}));
    // Type 0xB has no notation of its own here, so it is written as hex with the type number in
    // hexadecimal, hex(b).
    node.SetValue("q", RegValue::Raw(0xB, {1, 2}));
    // Creating the inner key also made its parent, which gets an empty section. Values come in the
    // order they were set, with the unnamed one as @ in its place, and the dword is padded to
    // eight lower-case digits.
    EXPECT_EQ(FormatRegText(tree),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Zimra Labs]\n"
              "\"n\"=dword:0000000a\n"
              "\"t\"=\"a\\\\b\\\"c\"\n"
              "@=\"d\"\n"
              "\"b\"=hex:01,ab\n"
              "\"q\"=hex(b):01,02\n"
              "\n");
}

TEST(RegText, WrapsLongBinaryListsAndReadsThemBack) {
    RegTree tree;
    RegKeyPath key;
    ASSERT_TRUE(ResolveKeyPath(RegRoot::LocalMachine, "K", key));
    std::vector<uint8_t> data(1000);
    // Since 7 is odd, the first 256 items already cover every byte value; item 37, for example, is
    // 259 cut to 3.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    tree.Create(key).SetValue("FilterData", RegValue::Binary(data));
    std::string text = FormatRegText(tree);
    size_t lines = 0, start = 0;
    while (start < text.size()) {
        // The loop relies on the last line ending in a line feed too: `end` is then a real
        // position and `start` finishes exactly at the text's size.
        size_t end = text.find('\n', start);
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
        start = end + 1;
        ++lines;
    }
    // 1000 bytes take 2000 digits and 999 commas. At 80 characters a line that needs at least 38
    // lines, so a count above 30 shows that the list was wrapped.
    EXPECT_GT(lines, 30u);
    RegTree back;
    ASSERT_TRUE(ParseRegText(Bytes(text), back).ok);
    EXPECT_EQ(*Find(back, RegRoot::LocalMachine, "K", "FilterData"), RegValue::Binary(data));
}

TEST(RegText, QuotingKeepsEveryByteOnOneLineAndValidUtf8) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    // Well-formed multi-byte characters pass through unchanged, while each byte that is not part
    // of one is escaped alone, so C3 at the end becomes \xc3. The control case gives its length of
    // 4 because a plain literal would end at its leading zero.
    const Case cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\\b", "\"a\\\\b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"l1\nl2\r\n", "\"l1\\nl2\\r\\n\""},
        {"\t", "\"\\t\""},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\x00\\x01\\x1f\\x7f\""},
        {"h\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "\"h\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80\""},
        {"\xFF\xFE", "\"\\xff\\xfe\""},
        {"\xC3", "\"\\xc3\""},                             // a cut-off character
        {"\xC0\xAF", "\"\\xc0\\xaf\""},                    // an overlong form
        {"\xED\xA0\x80", "\"\\xed\\xa0\\x80\""},           // a surrogate
        {"\xF4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        std::string q = QuoteRegString(c.text);
        EXPECT_EQ(q, c.quoted);
        EXPECT_TRUE(IsValidUtf8(q));
        EXPECT_EQ(q.find('\n'), std::string::npos);
        EXPECT_EQ(q.find('\r'), std::string::npos);
    }
}

struct BadFile {
    const char* what;
    std::string body;  // after the first line, unless `whole`
    size_t line;
    bool whole = false;
};

TEST(RegText, RejectsMalformedFilesNamingTheLine) {
    // The loop runs to kMaxKeyDepth inclusive and so makes one key name more than the limit
    // allows.
    const std::string deep = [] {
        std::string p = "[HKEY_CURRENT_USER";
        for (size_t i = 0; i <= kMaxKeyDepth; ++i) p += "\\k";
        return p + "]";
    }();
    const BadFile cases[] = {
        {"empty", "", 1, true},
        {"older format", "REGEDIT4\n", 1, true},
        {"value before a key", "\"a\"=dword:1\n", 2},
        {"unknown root", "[HKEY_USERS\\x]\n", 2},
        {"key deletion", "[-HKEY_CURRENT_USER\\x]\n", 2},
        {"no closing bracket", "[HKEY_CURRENT_USER\\a\n", 2},
        {"text after the bracket", "[HKEY_CURRENT_USER\\a] x\n", 2},
        {"empty key name", "[HKEY_CURRENT_USER\\a\\\\b]\n", 2},
        {"trailing backslash", "[HKEY_CURRENT_USER\\a\\]\n", 2},
        {"control in a key name", "[HKEY_CURRENT_USER\\a\x01z]\n", 2},
        {"invalid UTF-8 in a key name", "[HKEY_CURRENT_USER\\a\xFF]\n", 2},
        {"key name too long", "[HKEY_CURRENT_USER\\" + std::string(kMaxKeyNameBytes + 1, 'k') + "]\n", 2},
        {"key too deep", deep + "\n", 2},
        {"value deletion", "[HKEY_CURRENT_USER\\a]\n\"v\"=-\n", 3},
        {"dword of nine digits", "[HKEY_CURRENT_USER\\a]\n\"v\"=dword:123456789\n", 3},
        {"dword not hex", "[HKEY_CURRENT_USER\\a]\n\"v\"=dword:xyz\n", 3},
        {"empty dword", "[HKEY_CURRENT_USER\\a]\n\"v\"=dword:\n", 3},
        {"one hex digit", "[HKEY_CURRENT_USER\\a]\n\"v\"=hex:1,02\n", 3},
        {"empty hex item", "[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,,02\n", 3},
        {"hex list past the end", "[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,\\\n", 3},
        {"bad hex type", "[HKEY_CURRENT_USER\\a]\n\"v\"=hex(zz):00\n", 3},
        {"odd UTF-16 text", "[HKEY_CURRENT_USER\\a]\n\"v\"=hex(1):41\n", 3},
        {"missing closing quote", "[HKEY_CURRENT_USER\\a]\n\"v\"=\"abc\n", 3},
        {"unknown escape", "[HKEY_CURRENT_USER\\a]\n\"v\"=\"a\\qb\"\n", 3},
        {"short byte escape", "[HKEY_CURRENT_USER\\a]\n\"v\"=\"a\\x4\"\n", 3},
        {"text after a text", "[HKEY_CURRENT_USER\\a]\n\"v\"=\"abc\" junk\n", 3},
        {"no equals sign", "[HKEY_CURRENT_USER\\a]\n\"v\" \"abc\"\n", 3},
        {"unquoted name", "[HKEY_CURRENT_USER\\a]\nv=\"abc\"\n", 3},
        {"unknown data", "[HKEY_CURRENT_USER\\a]\n\"v\"=qword:1\n", 3},
        {"garbage after values", "[HKEY_CURRENT_USER\\a]\n\"v\"=dword:1\n\n\x01\x02\x03\n", 5},
    };
    for (const BadFile& c : cases) {
        std::string file = c.whole ? c.body : "Windows Registry Editor Version 5.00\n" + c.body;
        RegTree tree;
        RegTextParse r = ParseRegText(Bytes(file), tree);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.line, c.line) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(RegText, AcceptsWhatTheFormatAllows) {
    const std::string header = "Windows Registry Editor Version 5.00\n";
    struct Case {
        const char* what;
        std::string body;
        RegValue expected;
    };
    // hex(4) becomes a dword only with exactly four bytes, low byte first; three bytes stay raw
    // under the same type. A quoted "@" is an ordinary name, unlike the bare sign. In the last
    // case "V" names the same value as "v", so the later data replaces the earlier.
    const Case cases[] = {
        {"short dword", "\"v\"=dword:a\n", RegValue::Dword(10)},
        {"upper-case dword", "\"v\"=DWORD:FFFFFFFF\n", RegValue::Dword(0xFFFFFFFF)},
        {"empty binary", "\"v\"=hex:\n", RegValue::Binary({})},
        {"spaces in a list", "\"v\"=hex: 01 , 02\n", RegValue::Binary({1, 2})},
        {"spaces around equals", "\"v\" = \"x\"\n", RegValue::Sz("x")},
        {"hex(4) of four bytes", "\"v\"=hex(4):01,00,00,00\n", RegValue::Dword(1)},
        {"hex(4) of three bytes", "\"v\"=hex(4):01,00,00\n", RegValue::Raw(kRegDword, {1, 0, 0})},
        {"a value named @", "\"@\"=\"named\"\n", RegValue::Sz("named")},
        {"last of two wins", "\"v\"=dword:1\n\"V\"=dword:2\n", RegValue::Dword(2)},
    };
    for (const Case& c : cases) {
        RegTree tree;
        std::string file = header + "[HKEY_CURRENT_USER\\a]\n" + c.body;
        RegTextParse r = ParseRegText(Bytes(file), tree);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        // Takes the name between the first two quotes: for "v" the second quote is at index 2,
        // giving one character from index 1.
        std::string name = c.body.substr(1, c.body.find('"', 1) - 1);
        const RegValue* v = Find(tree, RegRoot::CurrentUser, "a", name == "V" ? "v" : name);
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(*v, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace zimra
