/*
 * Exercises Registry against folders in a temporary directory: values and names, deletion, the two
 * hive files, views, batches, failed writes and broken files. Many tests change the registry
 * through one object and read it through a second on the same folder, so that the answer comes
 * from the file and not from the first object's memory. A RecordingMessages collects the warnings
 * a Registry shows, and an empty list stands for files that were accepted as they were. The
 * fixture's registry folder does not exist at first; tests that need a file in place before the
 * Registry is built create the folder themselves.
 */
#include "platform/registry.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>

#include "core/text_encoding.h"
#include "platform/registry_test_util.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::EntriesStartingWith;
using test::FolderEntries;
using test::ReadFileBytes;
using test::RecordingMessages;
using test::TempDir;

constexpr RegRoot HKCU = RegRoot::CurrentUser;
constexpr RegRoot HKLM = RegRoot::LocalMachine;
constexpr RegRoot HKCR = RegRoot::ClassesRoot;

// Starts 11, 48, 85 and wraps at 256. As 37 is odd, each run of 256 bytes holds every byte value
// once.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37 + 11);
    return v;
}

std::string FileText(const std::filesystem::path& p) {
    std::vector<uint8_t> b = ReadFileBytes(p.string());
    return std::string(b.begin(), b.end());
}

// `dir` has to stay the first member, because the initializer of `folder` uses it. The folder lies
// two levels below a directory that exists, so the first write has to create its parent as well.
// The aliases RegistryFile and CorruptFile share this set-up and differ in the name their tests
// run under.
struct Fixture : ::testing::Test {
    TempDir dir;
    std::filesystem::path folder = dir.path() / "config" / "zimra";
    RecordingMessages messages;
};

using RegistryFile = Fixture;

TEST_F(RegistryFile, EveryValueTypeRoundTripsThroughTheFile) {
    // The texts are picked to break a careless writer: quotes, a lone backslash, line breaks,
    // bytes that are not UTF-8, and the characters \x41, which must not come back as "A". The
    // empty name and the name "@" must remain two values. The text with controls passes its length
    // of 9 because it begins with a zero byte.
    const std::vector<RegNamedValue> values = {
        {"dword zero", RegValue::Dword(0)},
        {"dword max", RegValue::Dword(0xFFFFFFFF)},
        {"dword ten", RegValue::Dword(10)},
        {"empty text", RegValue::Sz("")},
        {"quotes", RegValue::Sz("say \"hi\" \"")},
        {"backslashes", RegValue::Sz("C:\\media\\")},
        {"only a backslash", RegValue::Sz("\\")},
        {"non-ASCII", RegValue::Sz("h\xC3\xA9llo \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80")},
        {"line breaks", RegValue::Sz("one\ntwo\r\nthree\r")},
        {"a fake section", RegValue::Sz("x\n[HKEY_CURRENT_USER\\Injected]\n\"v\"=dword:1")},
        {"controls", RegValue::Sz(std::string("\0\x01\t\x1b\x7f end", 9))},
        {"invalid UTF-8", RegValue::Sz("\xFF\xC3(\xC0\xAF\xED\xA0\x80")},
        {"an escape look-alike", RegValue::Sz("\\x41\\n")},
        {"binary empty", RegValue::Binary({})},
        {"binary one", RegValue::Binary({0})},
        {"binary many", RegValue::Binary(Pattern(8192))},
        {"other type", RegValue::Raw(kRegExpandSz, {0x25, 0, 0})},
        {"odd dword", RegValue::Raw(kRegDword, {1, 2})},
        {"", RegValue::Sz("the default value")},
        {"@", RegValue::Sz("not the default value")},
        {"name \"with\" \\ and\nbreak", RegValue::Dword(7)},
        {"n\xC3\xA4me", RegValue::Binary({1, 2, 3})},
    };
    {
        Registry reg(folder, messages);
        // The batch turns the many changes below into one write at Finish. It is declared after
        // `reg`, so it is destroyed first.
        RegistryBatch batch(reg);
        for (const RegNamedValue& v : values)
            ASSERT_TRUE(reg.SetValue(HKCU, "Software\\T", v.name, v.value).ok()) << v.name;
        ASSERT_TRUE(reg.SetValue(HKLM, "", "on the root", RegValue::Dword(5)).ok());
        ASSERT_TRUE(batch.Finish().ok());
    }
    std::string text = FileText(folder / "registry.reg");
    EXPECT_TRUE(IsValidUtf8(text));
    // The fake section sits inside a value. Its line break must be written as an escape, or the
    // next load would read a real key from it; the leading line feed in the search limits it to
    // the start of a line.
    EXPECT_EQ(text.find("\n[HKEY_CURRENT_USER\\Injected]"), std::string::npos);

    Registry back(folder, messages);
    RegValueList list = back.EnumValues(HKCU, "Software\\T");
    ASSERT_TRUE(list.ok());
    // Compares the whole list, so the order of the values has to survive as well as their data.
    EXPECT_EQ(list.values, values);
    for (const RegNamedValue& v : values) {
        RegQueryResult q = back.QueryValue(HKCU, "Software\\T", v.name);
        ASSERT_TRUE(q.ok()) << v.name;
        EXPECT_EQ(q.value, v.value) << v.name;
    }
    EXPECT_EQ(back.OpenKey(HKCU, "Injected").status, RegStatus::NotFound);
    EXPECT_EQ(back.QueryValue(HKLM, "", "on the root").value, RegValue::Dword(5));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RegistryFile, EnumeratesInAStableOrder) {
    {
        Registry reg(folder, messages);
        // The expected order depends on folding to upper case: "_" is 0x5F and comes after "Z" at
        // 0x5A, so "_x" is last. Folded to lower case it would come before "a" at 0x61.
        for (const char* k : {"b", "_x", "A", "c", "B2"})
            ASSERT_TRUE(reg.CreateKey(HKLM, std::string("Top\\") + k).ok());
        for (const char* v : {"z", "a", "M"}) ASSERT_TRUE(reg.SetValue(HKLM, "Top", v, RegValue::Dword(1)).ok());
        // Deleting and setting again moves a value to the end.
        ASSERT_TRUE(reg.DeleteValue(HKLM, "Top", "z").ok());
        ASSERT_TRUE(reg.SetValue(HKLM, "Top", "z", RegValue::Dword(2)).ok());
    }
    // Subkeys in upper-cased name order, as Windows keeps them; values in the order set.
    const std::vector<std::string> keys = {"A", "b", "B2", "c", "_x"};
    const std::vector<std::string> names = {"a", "M", "z"};
    // The first pass reads the file as written above, the second reads it after the first pass has
    // rewritten it for a change under another root.
    for (int pass = 0; pass < 2; ++pass) {
        Registry reg(folder, messages);
        RegKeyList k = reg.EnumKeys(HKLM, "Top");
        ASSERT_TRUE(k.ok());
        EXPECT_EQ(k.names, keys);
        RegValueList v = reg.EnumValues(HKLM, "Top");
        ASSERT_TRUE(v.ok());
        std::vector<std::string> got;
        for (const RegNamedValue& nv : v.values) got.push_back(nv.name);
        EXPECT_EQ(got, names);
        // Rewriting the file keeps the order.
        ASSERT_TRUE(reg.SetValue(HKCU, "Other", "x", RegValue::Dword(pass)).ok());
    }
    Registry reg(folder, messages);
    EXPECT_EQ(reg.EnumKeys(HKLM, "Missing").status, RegStatus::NotFound);
    EXPECT_EQ(reg.EnumValues(HKLM, "Missing").status, RegStatus::NotFound);
    // The key "Other" was made under the current user, so it must not turn up among the machine's
    // keys.
    RegKeyList roots = reg.EnumKeys(HKLM, "");
    ASSERT_TRUE(roots.ok());
    EXPECT_EQ(roots.names, std::vector<std::string>{"Top"});
}

TEST_F(RegistryFile, NamesCompareIgnoringAsciiCaseAndKeepTheirFirstSpelling) {
    {
        Registry reg(folder, messages);
        ASSERT_TRUE(reg.SetValue(HKCU, "Software\\Zimra Labs", "ExportMode", RegValue::Dword(1)).ok());
        ASSERT_TRUE(reg.SetValue(HKCU, "Software\\Zimra Labs", "Second", RegValue::Dword(2)).ok());
        // Finds the existing key and value in spite of the different case and replaces only the
        // data. The list below therefore still has two values, the first spelled ExportMode.
        ASSERT_TRUE(reg.SetValue(HKCU, "SOFTWARE\\zimra labs", "EXPORTMODE", RegValue::Dword(3)).ok());
        ASSERT_TRUE(reg.CreateKey(HKCU, "software\\ZIMRA LABS\\Sub").ok());
        ASSERT_TRUE(reg.SetValue(HKCU, "Software", "\xC3\x89t\xC3\xA9", RegValue::Dword(4)).ok());
        ASSERT_TRUE(reg.SetValue(HKCU, "Software", "\xC3\xA9t\xC3\xA9", RegValue::Dword(5)).ok());
    }
    Registry reg(folder, messages);
    RegQueryResult q = reg.QueryValue(HKCU, "sOfTwArE\\ZiMrA LaBs", "exportmode");
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q.value, RegValue::Dword(3));
    RegValueList v = reg.EnumValues(HKCU, "Software\\Zimra Labs");
    ASSERT_TRUE(v.ok());
    ASSERT_EQ(v.values.size(), 2u);
    EXPECT_EQ(v.values[0].name, "ExportMode");
    EXPECT_EQ(reg.EnumKeys(HKCU, "").names, std::vector<std::string>{"Software"});
    EXPECT_EQ(reg.EnumKeys(HKCU, "Software").names, std::vector<std::string>{"Zimra Labs"});
    EXPECT_EQ(reg.EnumKeys(HKCU, "Software\\Zimra Labs").names, std::vector<std::string>{"Sub"});
    // The subkey was created through a path in other capitals, yet its section header shows the
    // parents in their first spelling.
    EXPECT_NE(FileText(folder / "registry.reg").find("[HKEY_CURRENT_USER\\Software\\Zimra Labs\\Sub]\n"),
              std::string::npos);
    // Only ASCII letters fold: these two are different names.
    EXPECT_EQ(reg.QueryValue(HKCU, "Software", "\xC3\x89t\xC3\xA9").value, RegValue::Dword(4));
    EXPECT_EQ(reg.QueryValue(HKCU, "Software", "\xC3\xA9t\xC3\xA9").value, RegValue::Dword(5));
}

TEST_F(RegistryFile, DeletesValuesKeysAndTrees) {
    {
        Registry reg(folder, messages);
        ASSERT_TRUE(reg.SetValue(HKCU, "A\\B\\C", "v", RegValue::Dword(1)).ok());
        ASSERT_TRUE(reg.SetValue(HKCU, "A\\B", "w", RegValue::Dword(2)).ok());
        ASSERT_TRUE(reg.SetValue(HKCU, "A\\Sibling", "s", RegValue::Dword(3)).ok());
        ASSERT_TRUE(reg.SetValue(HKCU, "A", "keep", RegValue::Dword(4)).ok());

        // A missing value and a missing key give the same status, so a caller cannot tell them
        // apart by it.
        EXPECT_EQ(reg.DeleteValue(HKCU, "A\\B", "missing").status, RegStatus::NotFound);
        EXPECT_EQ(reg.DeleteValue(HKCU, "A\\Nowhere", "w").status, RegStatus::NotFound);
        EXPECT_TRUE(reg.DeleteValue(HKCU, "a\\b", "W").ok());
        EXPECT_EQ(reg.QueryValue(HKCU, "A\\B", "w").status, RegStatus::NotFound);

        // A refused deletion must leave the whole subtree in place, which the next line checks.
        EXPECT_EQ(reg.DeleteKey(HKCU, "A\\B").status, RegStatus::HasSubkeys);
        EXPECT_TRUE(reg.OpenKey(HKCU, "A\\B\\C").ok());
        // Values do not stand in the way of DeleteKey: this key still holds "s". Only subkeys make
        // it refuse.
        EXPECT_TRUE(reg.DeleteKey(HKCU, "A\\Sibling").ok());
        EXPECT_EQ(reg.DeleteKey(HKCU, "A\\Sibling").status, RegStatus::NotFound);

        ASSERT_TRUE(reg.SetValue(HKCU, "A\\Sibling2", "s", RegValue::Dword(5)).ok());
        // Unlike DeleteKey this also removes what lies below, so the key C is gone afterwards.
        EXPECT_TRUE(reg.DeleteTree(HKCU, "A\\B").ok());
        EXPECT_EQ(reg.DeleteTree(HKCU, "A\\B").status, RegStatus::NotFound);
        EXPECT_EQ(reg.OpenKey(HKCU, "A\\B\\C").status, RegStatus::NotFound);

        // A root cannot be deleted.
        EXPECT_EQ(reg.DeleteKey(HKCU, "").status, RegStatus::InvalidName);
        // The classes root is refused like the others, although it is a view of an ordinary key
        // below the machine's root.
        EXPECT_EQ(reg.DeleteTree(HKLM, "").status, RegStatus::InvalidName);
        EXPECT_EQ(reg.DeleteTree(HKCR, "").status, RegStatus::InvalidName);
    }
    // Repeats the checks from the file, so deletions that had happened in memory alone would show
    // up here.
    Registry reg(folder, messages);
    EXPECT_EQ(reg.OpenKey(HKCU, "A\\B").status, RegStatus::NotFound);
    EXPECT_EQ(reg.OpenKey(HKCU, "A\\Sibling").status, RegStatus::NotFound);
    EXPECT_EQ(reg.QueryValue(HKCU, "A\\Sibling2", "s").value, RegValue::Dword(5));
    EXPECT_EQ(reg.QueryValue(HKCU, "A", "keep").value, RegValue::Dword(4));
    EXPECT_EQ(reg.EnumKeys(HKCU, "A").names, std::vector<std::string>{"Sibling2"});
}

TEST_F(RegistryFile, ClearingKeysOneLevelAtATimeStopsAtAKeyWithSubkeys) {
    Registry reg(folder, messages);
    // One call creates all four levels of the path.
    ASSERT_TRUE(reg.SetValue(HKCU, "Software\\Zimra Labs\\zimra\\v2.5 Settings", "x", RegValue::Dword(1)).ok());
    ASSERT_TRUE(reg.CreateKey(HKCU, "Software\\Zimra Labs\\Other").ok());
    // Works from the innermost key outwards. Once the settings key is gone its parent has no
    // subkeys and can go too, but the next level still holds "Other" and stays.
    EXPECT_TRUE(reg.DeleteKey(HKCU, "Software\\Zimra Labs\\zimra\\v2.5 Settings").ok());
    EXPECT_TRUE(reg.DeleteKey(HKCU, "Software\\Zimra Labs\\zimra").ok());
    EXPECT_EQ(reg.DeleteKey(HKCU, "Software\\Zimra Labs").status, RegStatus::HasSubkeys);
    EXPECT_EQ(reg.EnumKeys(HKCU, "Software\\Zimra Labs").names, std::vector<std::string>{"Other"});
}

TEST_F(RegistryFile, RejectsInvalidNamesAndWritesNothing) {
    Registry reg(folder, messages);
    std::string deep;
    // Joins kMaxKeyDepth + 1 names, one too many. The first has no backslash before it, so that
    // the path is refused for its depth and not for a leading backslash.
    for (size_t i = 0; i <= kMaxKeyDepth; ++i) deep += i ? "\\k" : "k";
    struct Case {
        const char* what;
        std::string path;
    };
    const Case paths[] = {
        {"leading backslash", "\\Software"},
        {"empty name", "a\\\\b"},
        {"trailing backslash", "a\\"},
        {"control character", "a\nb"},
        {"invalid UTF-8", "a\xFF"},
        {"name too long", std::string(kMaxKeyNameBytes + 1, 'n')},
        {"too deep", deep},
    };
    // Names are checked before anything is looked up: opening or deleting such a path gives
    // InvalidName, not NotFound.
    for (const Case& c : paths) {
        EXPECT_EQ(reg.CreateKey(HKCU, c.path).status, RegStatus::InvalidName) << c.what;
        EXPECT_EQ(reg.SetValue(HKCU, c.path, "v", RegValue::Dword(1)).status, RegStatus::InvalidName) << c.what;
        EXPECT_EQ(reg.OpenKey(HKCU, c.path).status, RegStatus::InvalidName) << c.what;
        EXPECT_EQ(reg.DeleteTree(HKCU, c.path).status, RegStatus::InvalidName) << c.what;
    }
    EXPECT_EQ(reg.SetValue(HKCU, "k", std::string(kMaxValueNameBytes + 1, 'v'), RegValue::Dword(1)).status,
              RegStatus::InvalidName);
    // Data one byte over the limit has a status of its own, apart from the one for bad names.
    EXPECT_EQ(reg.SetValue(HKCU, "k", "v", RegValue::Binary(std::vector<uint8_t>(kMaxValueDataBytes + 1))).status,
              RegStatus::TooLarge);
    // A refused write must not even create the folder. This check has to come before the write at
    // the limits below, which does create it.
    EXPECT_FALSE(std::filesystem::exists(folder));
    // The limits themselves are allowed.
    std::string longest(kMaxKeyNameBytes, 'n');
    EXPECT_TRUE(reg.SetValue(HKCU, longest, std::string(kMaxValueNameBytes, 'v'),
                             RegValue::Binary(std::vector<uint8_t>(kMaxValueDataBytes, 0xAB)))
                    .ok());
    // Reading through a new object shows that names and data of the largest size also pass the
    // parser when the file is loaded.
    Registry back(folder, messages);
    EXPECT_EQ(back.QueryValue(HKCU, longest, std::string(kMaxValueNameBytes, 'v')).value.data.size(),
              kMaxValueDataBytes);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RegistryFile, ClassesRootIsTheClassesKeyOfTheMachine) {
    Registry reg(folder, messages);
    // The classes root opens and lists as empty even though nothing has created Software\Classes
    // yet.
    EXPECT_TRUE(reg.OpenKey(HKCR, "").ok());
    RegKeyList none = reg.EnumKeys(HKCR, "");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.names.empty());
    ASSERT_TRUE(reg.SetValue(HKCR, "CLSID\\{1}\\InprocServer32", "", RegValue::Sz("/lib/x.so")).ok());
    Registry back(folder, messages);
    // The value set through the classes view is found under the machine's root, here with another
    // spelling of "Software".
    EXPECT_EQ(back.QueryValue(HKLM, "SOFTWARE\\Classes\\CLSID\\{1}\\InprocServer32", "").value,
              RegValue::Sz("/lib/x.so"));
    EXPECT_EQ(back.EnumKeys(HKCR, "").names, std::vector<std::string>{"CLSID"});
    // The view works in the other direction too: a key deleted through the machine's root is gone
    // from the classes root.
    EXPECT_TRUE(back.DeleteTree(HKLM, "Software\\Classes\\CLSID").ok());
    EXPECT_EQ(back.OpenKey(HKCR, "CLSID").status, RegStatus::NotFound);
}

TEST_F(RegistryFile, EachRootKeepsAHiveFileOfItsOwn) {
    {
        Registry reg(folder, messages);
        RegistryBatch batch(reg);
        ASSERT_TRUE(reg.SetValue(HKCU, "Software\\Zimra Labs", "user", RegValue::Dword(1)).ok());
        ASSERT_TRUE(reg.SetValue(HKLM, "SOFTWARE\\Zimra Labs", "machine", RegValue::Dword(2)).ok());
        ASSERT_TRUE(reg.SetValue(HKCR, "CLSID\\{1}", "", RegValue::Sz("class")).ok());
        // One batch writes both hives when it ends.
        ASSERT_TRUE(batch.Finish().ok());
    }
    // The class value went to the machine's file, so two hives exist, each with its own lock file.
    EXPECT_EQ(FolderEntries(folder),
              (std::vector<std::string>{"machine.reg", "machine.reg.lock", "registry.reg", "registry.reg.lock"}));
    std::string user = FileText(folder / "registry.reg");
    std::string machine = FileText(folder / "machine.reg");
    EXPECT_NE(user.find("[HKEY_CURRENT_USER\\Software\\Zimra Labs]"), std::string::npos) << user;
    EXPECT_EQ(user.find("HKEY_LOCAL_MACHINE"), std::string::npos) << user;
    EXPECT_NE(machine.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zimra Labs]"), std::string::npos) << machine;
    // The classes path shows "SOFTWARE" in capitals because the machine's value was set first and
    // its spelling of that key was kept.
    EXPECT_NE(machine.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{1}]"), std::string::npos) << machine;
    EXPECT_EQ(machine.find("HKEY_CURRENT_USER"), std::string::npos) << machine;

    Registry back(folder, messages);
    EXPECT_EQ(back.QueryValue(HKCU, "Software\\Zimra Labs", "user").value, RegValue::Dword(1));
    EXPECT_EQ(back.QueryValue(HKLM, "Software\\Zimra Labs", "machine").value, RegValue::Dword(2));
    EXPECT_EQ(back.QueryValue(HKLM, "Software\\Classes\\CLSID\\{1}", "").value, RegValue::Sz("class"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RegistryFile, TheMachineHiveIsReadOnlyWhenItsRootIsUsed) {
    std::filesystem::create_directories(folder);
    const std::string broken = "not a registry file";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // Registry is built.
    std::ofstream(folder / "machine.reg") << broken;
    Registry reg(folder, messages);
    ASSERT_TRUE(reg.SetValue(HKCU, "a", "v", RegValue::Dword(1)).ok());
    EXPECT_EQ(reg.QueryValue(HKCU, "a", "v").value, RegValue::Dword(1));
    // Settings alone never look at the machine's file, broken or not.
    EXPECT_FALSE(reg.HiveLoaded(RegStoredRoot::LocalMachine));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(FileText(folder / "machine.reg"), broken);

    // The first use of the classes view reads it, and finds it broken.
    EXPECT_EQ(reg.OpenKey(HKCR, "CLSID").status, RegStatus::NotFound);
    EXPECT_TRUE(reg.HiveLoaded(RegStoredRoot::LocalMachine));
    ASSERT_EQ(messages.shown.size(), 1u);
    // Only the broken hive is moved aside; the user's file and its value stay as they were.
    EXPECT_EQ(EntriesStartingWith(folder, "machine.reg.corrupt-").size(), 1u);
    EXPECT_TRUE(EntriesStartingWith(folder, "registry.reg.corrupt-").empty());
    EXPECT_EQ(reg.QueryValue(HKCU, "a", "v").value, RegValue::Dword(1));
}

TEST_F(RegistryFile, SectionsOfTheOtherRootInAHiveFileAreKeptUnseen) {
    std::filesystem::create_directories(folder);
    // A user hive that also contains a section of the machine's root. That section must neither be
    // served nor be lost when the file is rewritten.
    std::ofstream(folder / "registry.reg") << "Windows Registry Editor Version 5.00\n\n"
                                              "[HKEY_CURRENT_USER\\a]\n\"v\"=dword:00000001\n\n"
                                              "[HKEY_LOCAL_MACHINE\\old]\n\"w\"=dword:00000002\n";
    Registry reg(folder, messages);
    // The machine's root is looked up in machine.reg, which does not exist here, so the section in
    // the user's file has no effect.
    EXPECT_EQ(reg.OpenKey(HKLM, "old").status, RegStatus::NotFound);
    ASSERT_TRUE(reg.SetValue(HKCU, "a", "x", RegValue::Dword(3)).ok());
    // The write above rebuilt the whole file for one value, and the section it does not serve had
    // to be carried along.
    EXPECT_NE(FileText(folder / "registry.reg").find("[HKEY_LOCAL_MACHINE\\old]"), std::string::npos);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RegistryFile, AViewKeepsOneStateOfTheFileUntilItEnds) {
    // Two objects on one folder act as two independent programs; they share nothing but the files.
    Registry reader(folder, messages);
    Registry writer(folder, messages);
    ASSERT_TRUE(writer.SetValue(HKLM, "k", "a", RegValue::Dword(1)).ok());
    {
        RegistryView view(reader);
        EXPECT_EQ(reader.QueryValue(HKLM, "k", "a").value, RegValue::Dword(1));
        ASSERT_TRUE(writer.SetValue(HKLM, "k", "a", RegValue::Dword(2)).ok());
        // Another writer's change waits for the view's end; this object's own show at once.
        EXPECT_EQ(reader.QueryValue(HKLM, "k", "a").value, RegValue::Dword(1));
        // Writing inside the view is the delicate case: the reader still shows a = 1 while the
        // file already holds a = 2, and its own change has to be added to the newer state.
        ASSERT_TRUE(reader.SetValue(HKLM, "k", "b", RegValue::Dword(3)).ok());
        EXPECT_EQ(reader.QueryValue(HKLM, "k", "b").value, RegValue::Dword(3));
    }
    // Had the reader saved the state it was showing, this would be 1 again and the other writer's
    // change would be lost.
    EXPECT_EQ(reader.QueryValue(HKLM, "k", "a").value, RegValue::Dword(2));
    EXPECT_EQ(reader.QueryValue(HKLM, "k", "b").value, RegValue::Dword(3));
    // Both changes are in the file.
    Registry back(folder, messages);
    EXPECT_EQ(back.EnumValues(HKLM, "k").values.size(), 2u);
}

TEST_F(RegistryFile, MissingFolderIsCreatedOnTheFirstWrite) {
    Registry reg(folder, messages);
    // A root opens even when there is no file, and reading alone must not create the folder.
    EXPECT_TRUE(reg.OpenKey(HKCU, "").ok());
    EXPECT_EQ(reg.QueryValue(HKCU, "a", "b").status, RegStatus::NotFound);
    EXPECT_FALSE(std::filesystem::exists(folder));
    ASSERT_TRUE(reg.SetValue(HKCU, "a", "b", RegValue::Dword(1)).ok());
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask removes the file type from the mode. What is left must give access to the owner
    // alone, 0700 for the folder and 0600 for the file.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder / "registry.reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryFile, NoTemporaryFileIsLeftAndStaleOnesAreRemoved) {
    Registry reg(folder, messages);
    for (uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(reg.SetValue(HKCU, "a", "v" + std::to_string(i), RegValue::Dword(i)).ok());
    // The lock file remains between writes and is expected beside the hive; a leftover temporary
    // file would appear as a third entry.
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
    // A writer that died between creating and renaming its temporary file.
    std::ofstream(folder / "registry.reg.tmp-Ab12Cd") << "Windows Registry Editor";
    // An ordinary write also clears away the leftover, which it can know only by its name, since
    // another writer is supposed to have made it.
    ASSERT_TRUE(reg.SetValue(HKCU, "a", "w", RegValue::Dword(9)).ok());
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(RegistryFile, ABatchIsWrittenOnceWhenItEnds) {
    Registry reg(folder, messages);
    {
        // Batches nest: finishing the inner one succeeds but writes nothing, and the file appears
        // when the outer one finishes.
        RegistryBatch outer(reg);
        ASSERT_TRUE(reg.SetValue(HKCU, "a", "one", RegValue::Dword(1)).ok());
        {
            RegistryBatch inner(reg);
            ASSERT_TRUE(reg.SetValue(HKCU, "a", "two", RegValue::Dword(2)).ok());
            ASSERT_TRUE(inner.Finish().ok());
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "registry.reg"));
        EXPECT_TRUE(reg.HasPendingChanges());
        // Inside the batch the changes show already.
        EXPECT_EQ(reg.QueryValue(HKCU, "a", "two").value, RegValue::Dword(2));
        ASSERT_TRUE(outer.Finish().ok());
    }
    EXPECT_FALSE(reg.HasPendingChanges());
    // Confirms that the single write held the changes of both the inner and the outer batch.
    Registry back(folder, messages);
    EXPECT_EQ(back.EnumValues(HKCU, "a").values.size(), 2u);
}

TEST_F(RegistryFile, AFailedWriteKeepsTheChangeAndWritesItLater) {
    // The registry's folder cannot be made while a file stands in its place.
    std::filesystem::path blocked = dir.path() / "blocked";
    std::ofstream(blocked) << "x";
    std::filesystem::path inside = blocked / "zimra";
    Registry reg(inside, messages);
    // The call reports the failure with a nonzero error code but does not undo the change. It
    // stays readable in memory and counts as pending.
    RegResult r = reg.SetValue(HKCU, "a", "first", RegValue::Dword(1));
    EXPECT_EQ(r.status, RegStatus::IoError);
    EXPECT_NE(r.error, 0);
    EXPECT_EQ(reg.QueryValue(HKCU, "a", "first").value, RegValue::Dword(1));
    EXPECT_TRUE(reg.HasPendingChanges());

    std::filesystem::remove(blocked);
    // With the obstacle gone, the next successful write also carries the pending change, so
    // "first" reaches the file without being set again.
    ASSERT_TRUE(reg.SetValue(HKCU, "a", "second", RegValue::Dword(2)).ok());
    EXPECT_FALSE(reg.HasPendingChanges());
    Registry back(inside, messages);
    EXPECT_EQ(back.QueryValue(HKCU, "a", "first").value, RegValue::Dword(1));
    EXPECT_EQ(back.QueryValue(HKCU, "a", "second").value, RegValue::Dword(2));
}

TEST_F(RegistryFile, WithoutAFolderLivesInMemoryAndReportsWrites) {
    // With an empty folder path a write reports IoError, yet its value can still be read from
    // memory.
    Registry reg(std::filesystem::path(), messages);
    EXPECT_EQ(reg.SetValue(HKCU, "a", "v", RegValue::Dword(1)).status, RegStatus::IoError);
    EXPECT_EQ(reg.QueryValue(HKCU, "a", "v").value, RegValue::Dword(1));
    // An empty folder joined with the file name would be a relative path, so a careless write
    // would land in the working directory.
    EXPECT_FALSE(std::filesystem::exists(kRegistryFileName));
}

TEST_F(RegistryFile, SeesWhatAnotherWriterWroteAndKeepsIt) {
    Registry a(folder, messages);
    Registry b(folder, messages);
    ASSERT_TRUE(a.SetValue(HKCU, "k", "fromA", RegValue::Dword(1)).ok());
    // `b` was built before this value existed. It still finds it, so an operation has to notice
    // that the file has changed since it was loaded.
    EXPECT_EQ(b.QueryValue(HKCU, "k", "fromA").value, RegValue::Dword(1));
    ASSERT_TRUE(b.SetValue(HKCU, "k", "fromB", RegValue::Dword(2)).ok());
    // A's next write starts from B's file, not from what A read before.
    ASSERT_TRUE(a.SetValue(HKCU, "k", "fromA2", RegValue::Dword(3)).ok());
    Registry c(folder, messages);
    // The three values are fromA, fromB and fromA2; a write from an outdated copy would have lost
    // fromB.
    EXPECT_EQ(c.EnumValues(HKCU, "k").values.size(), 3u);
    // A deletion by one writer reaches the other.
    ASSERT_TRUE(b.DeleteTree(HKCU, "k").ok());
    EXPECT_EQ(a.OpenKey(HKCU, "k").status, RegStatus::NotFound);
}

using CorruptFile = Fixture;

struct CorruptCase {
    const char* what;
    std::string bytes;
};

// The first entry gives its length of 12 because it contains zero bytes, the first of them at the
// very start. The cut-off case ends inside a quoted text, as a file would whose writing stopped
// halfway.
const CorruptCase kCorruptCases[] = {
    {"binary garbage", std::string("\x00\x01\xFF\xFEgarbage\x00", 12)},
    {"a bad line", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\a]\n\"v\"=dword:zz\n"},
    {"a cut-off write", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\a]\n\"v\"=\"half"},
    {"another format", "REGEDIT4\n\n[HKEY_CURRENT_USER\\a]\n"},
};

TEST_F(CorruptFile, IsMovedAsideByteForByteWithAWarningNamingIt) {
    for (const CorruptCase& c : kCorruptCases) {
        // Each case gets its own folder and message list, so the counts of moved files and
        // warnings start at zero.
        TempDir local;
        std::filesystem::path f = local.path();
        RecordingMessages msgs;
        local.Write("registry.reg", c.bytes);
        // Building the object is enough to load the user's hive and move it aside; no operation is
        // needed before the checks.
        Registry reg(f, msgs);
        std::vector<std::string> aside = EntriesStartingWith(f, "registry.reg.corrupt-");
        ASSERT_EQ(aside.size(), 1u) << c.what;
        // The name ends in eight digits, a dash and six digits, with nothing after them when it is
        // the first such file in the folder.
        EXPECT_TRUE(std::regex_match(aside[0], std::regex(R"(registry\.reg\.corrupt-\d{8}-\d{6})"))) << aside[0];
        std::vector<uint8_t> kept = ReadFileBytes((f / aside[0]).string());
        EXPECT_EQ(std::string(kept.begin(), kept.end()), c.bytes) << c.what;
        EXPECT_FALSE(std::filesystem::exists(f / "registry.reg")) << c.what;
        ASSERT_EQ(msgs.shown.size(), 1u) << c.what;
        EXPECT_EQ(msgs.shown[0].icon, MessageIcon::Warning);
        // The warning has to give the full path of the kept file, so that the user can find it.
        EXPECT_NE(msgs.shown[0].text.find((f / aside[0]).string()), std::string::npos) << msgs.shown[0].text;
        // The registry goes on empty, and writing does not touch the kept file.
        EXPECT_EQ(reg.OpenKey(HKCU, "a").status, RegStatus::NotFound);
        ASSERT_TRUE(reg.SetValue(HKCU, "b", "v", RegValue::Dword(1)).ok());
        kept = ReadFileBytes((f / aside[0]).string());
        EXPECT_EQ(std::string(kept.begin(), kept.end()), c.bytes) << c.what;
        // Loading the newly written file adds no warning, so the count stays at one.
        Registry back(f, msgs);
        EXPECT_EQ(back.QueryValue(HKCU, "b", "v").value, RegValue::Dword(1));
        EXPECT_EQ(msgs.shown.size(), 1u) << c.what;
    }
}

TEST_F(CorruptFile, ASecondCorruptFileNeverReplacesTheFirst) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "registry.reg") << "first broken file";
    // The first broken file is moved aside during construction, before the second is put in its
    // place.
    Registry one(folder, messages);
    // Another process leaves a broken file; this object notices it at its next operation.
    std::ofstream(folder / "registry.reg.new") << "second broken file";
    // Renaming puts the finished file in place in one step, so the registry cannot come upon it
    // half written.
    std::filesystem::rename(folder / "registry.reg.new", folder / "registry.reg");
    EXPECT_EQ(one.OpenKey(HKCU, "x").status, RegStatus::NotFound);

    std::vector<std::string> aside = EntriesStartingWith(folder, "registry.reg.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    // A set, because the folder listing need not follow the order of the two moves. If one file
    // had replaced the other, a content would be missing.
    std::set<std::string> contents;
    for (const std::string& name : aside) {
        std::vector<uint8_t> b = ReadFileBytes((folder / name).string());
        contents.insert(std::string(b.begin(), b.end()));
    }
    EXPECT_EQ(contents, (std::set<std::string>{"first broken file", "second broken file"}));
    ASSERT_EQ(messages.shown.size(), 2u);
    // Each warning names its own file, so the two texts cannot be equal.
    EXPECT_NE(messages.shown[0].text, messages.shown[1].text);
}

TEST_F(CorruptFile, ThatCannotBeMovedIsLeftAloneAndNotOverwritten) {
    std::filesystem::create_directories(folder);
    const std::string broken = "not a registry file";
    std::ofstream(folder / "registry.reg") << broken;
    // The lock cannot be taken while a folder stands where the lock file goes.
    std::filesystem::create_directory(folder / "registry.reg.lock");
    // Moving the file needs the lock, so without it the broken file stays and the warning says so.
    Registry reg(folder, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("could not be moved"), std::string::npos);
    // Writing would replace the only copy of the broken file, so it fails with IoError while the
    // value stays usable in memory.
    EXPECT_EQ(reg.SetValue(HKCU, "a", "v", RegValue::Dword(1)).status, RegStatus::IoError);
    EXPECT_EQ(reg.QueryValue(HKCU, "a", "v").value, RegValue::Dword(1));
    EXPECT_EQ(FileText(folder / "registry.reg"), broken);
    EXPECT_TRUE(EntriesStartingWith(folder, "registry.reg.corrupt-").empty());
    // One warning for this file, not one per operation.
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(CorruptFile, AnEmptyFileIsAnEmptyRegistry) {
    std::filesystem::create_directories(folder);
    // Creates a file of zero bytes. ParseRegText refuses an empty text, so the registry has to
    // treat such a file apart from a malformed one.
    std::ofstream(folder / "registry.reg").flush();
    Registry reg(folder, messages);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(EntriesStartingWith(folder, "registry.reg.corrupt-").empty());
    EXPECT_TRUE(reg.EnumKeys(HKCU, "").names.empty());
}

TEST(RegistryFolder, FollowsTheXdgConfigHome) {
    // A null pointer stands for a variable that is not set. `expected` is empty when no folder can
    // be found.
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // The first variable counts only as an absolute path; unset, empty or relative, it gives way
    // to .config below the home folder. If home is missing or relative as well, the result is the
    // empty path, with which a Registry keeps its values in memory.
    const Case cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/zimra"},
        {nullptr, "/home/u", "/home/u/.config/zimra"},
        {"", "/home/u", "/home/u/.config/zimra"},
        {"relative/cfg", "/home/u", "/home/u/.config/zimra"},
        {"/x/cfg", nullptr, "/x/cfg/zimra"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegistryFolderFor(c.xdg, c.home), std::filesystem::path(c.expected))
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

}  // namespace
}  // namespace zimra
