// The console program's loads of files: the named files, then a list.
#include "app/cli/file_loads.h"

#include <gtest/gtest.h>
#include <sstream>

#include "app/cli/options.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using Loads = std::vector<std::vector<std::string>>;

// Drains a CliFileLoads into one vector of loads, so a case can compare the whole sequence at
// once. It also checks the end of the sequence: the call that returns false leaves the vector
// empty, and a further call returns false again.
Loads AllLoads(const std::vector<std::string>& named, std::istream* list, size_t loadSize) {
    CliFileLoads loads(named, list, loadSize);
    Loads all;
    // The vector starts with an entry no case contains, so a Next that appended instead of
    // replacing would show up in the first load.
    std::vector<std::string> load = {"stale"};
    while (loads.Next(load)) all.push_back(load);
    EXPECT_TRUE(load.empty());
    EXPECT_FALSE(loads.Next(load));
    return all;
}

TEST(CliFileLoads, NamedFilesThenTheListInLoadsOfTheGivenSize) {
    // Names and list form one sequence that is cut into loads, so a load can span both: with a, b,
    // c named, "x\ny" listed and a size of 2, c is left over from the names and is joined by x,
    // and y comes alone.
    const struct {
        std::vector<std::string> named;
        const char* list;  // null: no list
        size_t loadSize;
        Loads expected;
    } cases[] = {
        {{"a", "b", "c"}, nullptr, 2, {{"a", "b"}, {"c"}}},
        {{"a", "b"}, nullptr, 2, {{"a", "b"}}},
        {{}, nullptr, 2, {}},
        {{}, "x\ny\nz\n", 2, {{"x", "y"}, {"z"}}},
        // The last line needs no line break; empty lines name nothing.
        {{"a"}, "\nx\n\n\ny", 2, {{"a", "x"}, {"y"}}},
        {{"a", "b", "c"}, "x\ny", 2, {{"a", "b"}, {"c", "x"}, {"y"}}},
        {{}, "", 2, {}},
        {{}, "\n\n", 2, {}},
        // Names keep their blanks and every other byte but the line break; a
        // CR before the LF belongs to the line break.
        {{}, " x \n-y\r\n", 5, {{" x ", "-y"}}},
        {{}, "a\r\nb\r\n\r\nc\r", 5, {{"a", "b", "c"}}},
        {{}, "a\r\r\n\rb\n", 5, {{"a\r", "\rb"}}},
    };
    for (const auto& c : cases) {
        // The stream is built even when there is no list, but then a null pointer is passed, so a
        // missing list and an empty one are separate cases.
        std::istringstream text(c.list ? c.list : "");
        Loads got = AllLoads(c.named, c.list ? &text : nullptr, c.loadSize);
        EXPECT_EQ(got, c.expected) << (c.list ? c.list : "(no list)");
    }
}

// The stream is shared with the caller, so its position after a load counts. A load of two takes x
// and y, and the caller's own getline must then still get z; reading ahead would swallow it.
TEST(CliFileLoads, ReadsTheListOnlyAsFarAsTheLoadNeeds) {
    std::istringstream text("x\ny\nz\n");
    CliFileLoads loads({}, &text, 2);
    std::vector<std::string> load;
    ASSERT_TRUE(loads.Next(load));
    std::string rest;
    std::getline(text, rest);
    EXPECT_EQ(rest, "z");
}

TEST(CliFileLoads, AReadErrorEndsTheListAndIsReported) {
    std::istringstream text("x\ny\n");
    CliFileLoads loads({"a"}, &text, 5);
    // The error is set after construction and before the first Next. The named file must still be
    // delivered, in a load shorter than 5, and the failure shows only through ListFailed.
    text.setstate(std::ios::badbit);
    std::vector<std::string> load;
    ASSERT_TRUE(loads.Next(load));
    EXPECT_EQ(load, std::vector<std::string>{"a"});
    EXPECT_TRUE(loads.ListFailed());

    std::istringstream whole("x\n");
    CliFileLoads ended({}, &whole, 5);
    while (ended.Next(load)) {}
    // Reaching the end of a stream also makes a read fail, so ListFailed has to tell a plain end
    // from a read error.
    EXPECT_FALSE(ended.ListFailed());
}

// NamesFile gets the result of stat, not a path, so a file has to be recognised by its identity.
// The look comes before the first Next and has to read the list, yet the names read must still
// come out of Next afterwards.
TEST(CliFileLoads, ALookForAFileSeesEveryLoadAndLeavesTheLoadsWhole) {
    test::TempDir dir;
    std::string target = dir.Write("target.avi", "x");
    std::string other = dir.Write("other.avi", "x");
    struct stat wanted {};
    ASSERT_EQ(::stat(target.c_str(), &wanted), 0);
    // The same file under another spelling, after the first load.
    std::string spelled = (dir.path() / "." / "target.avi").string();
    // With one named file and loads of two, the wanted file is the fourth name and falls in the
    // second load. CR LF, an empty line and a last line without a break are mixed in, so the look
    // must split lines just as Next does.
    const std::string text = other + "\n" + other + "\r\n\n" + spelled + "\r\n" + other;
    const struct {
        std::vector<std::string> named;
        std::string list;
        bool found;
    } cases[] = {
        {{other}, text, true},
        {{target}, "", true},
        {{other}, other + "\n" + other, false},
        {{}, "", false},
    };
    for (const auto& c : cases) {
        std::istringstream list(c.list);
        CliFileLoads loads(c.named, &list, 2);
        EXPECT_EQ(loads.NamesFile(wanted), c.found) << c.list;
        // The loads are what they would have been without the look.
        std::istringstream again(c.list);
        // A new object over the same text gives the reference, and the lambda, called on the spot,
        // drains the object that has already been searched.
        EXPECT_EQ(AllLoads(c.named, &again, 2), [&] {
            Loads all;
            std::vector<std::string> load;
            while (loads.Next(load)) all.push_back(load);
            return all;
        }()) << c.list;
        EXPECT_FALSE(loads.ListFailed());
    }

    // A list that fails while it is looked through fails the loads too.
    std::istringstream broken("x\n");
    broken.setstate(std::ios::badbit);
    CliFileLoads failing({other}, &broken, 2);
    // The named file is not the wanted one and the list cannot be read, so the answer is false.
    // The error met here must be remembered, because ListFailed is asked only after the loads have
    // been taken.
    EXPECT_FALSE(failing.NamesFile(wanted));
    std::vector<std::string> load;
    ASSERT_TRUE(failing.Next(load));
    EXPECT_EQ(load, std::vector<std::string>{other});
    EXPECT_FALSE(failing.Next(load));
    EXPECT_TRUE(failing.ListFailed());
}

// The value may follow as the next argument or after an equals sign, and "-" is kept as it stands.
// After "--" the option's own name is just another file.
TEST(CliOptions, FilesFrom) {
    CliOptions o = ParseCliOptions({"--files-from", "list.txt"});
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.filesFrom, "list.txt");
    EXPECT_TRUE(o.files.empty());
    o = ParseCliOptions({"--files-from=-", "a.mpg"});
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.filesFrom, "-");
    EXPECT_EQ(o.files, std::vector<std::string>{"a.mpg"});
    o = ParseCliOptions({"--", "--files-from", "x"});
    EXPECT_EQ(o.filesFrom, "");
    EXPECT_EQ(o.files, (std::vector<std::string>{"--files-from", "x"}));
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--files-from"}, {"--files-from="}})
        EXPECT_NE(ParseCliOptions(bad).error, "") << bad[0];
}

}  // namespace
}  // namespace zimra
