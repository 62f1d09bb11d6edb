// Line-by-line edits of mimeapps.list: this program's associations come and
// go, and everything of every other application stays byte for byte.
#include "platform/shell/mimeapps_list.h"

#include <gtest/gtest.h>

namespace zimra {
namespace {

// Hands whole mimeapps.list texts to AddAssociations and RemoveAssociations as strings and
// compares what they return byte for byte, so no list on disk takes part. The first test chains
// the two and wants the starting text back, with NamesAssociation checking each stage; the others
// hold each function against fixed results. The id passed to the calls is also spelled out in the
// expected texts, so both must change together.
constexpr std::string_view kId = "zimra-open-with.desktop";

TEST(MimeAppsList, AddingAndRemovingGivesBackTheFileAsItWas) {
    const struct {
        const char* what;
        const char* before;
    } cases[] = {
        {"no file", ""},
        {"other groups only",
         "[Default Applications]\nvideo/mpeg=vlc.desktop\ntext/plain=org.gnome.TextEditor.desktop;\n"},
        {"other groups and a blank line at the end", "[Default Applications]\nvideo/mpeg=vlc.desktop\n\n"},
        {"no line break at the end",
         "[Default Applications]\nvideo/mpeg=vlc.desktop\n[Added Associations]\n"
         "video/mpeg=mpv.desktop;"},
        {"a type already associated, with and without a closing semicolon",
         "[Added Associations]\nvideo/mpeg=vlc.desktop;mpv.desktop;\naudio/mpeg=vlc.desktop\n"
         "[Removed Associations]\nvideo/x-msvideo=totem.desktop;\n"},
        {"comments, spaces around the equals sign, CR LF line ends",
         "# my associations\r\n[Added Associations]\r\n# keep this\r\nvideo/mpeg = vlc.desktop;\r\n\r\n"
         "[Default Applications]\r\nimage/png=eog.desktop\r\n"},
        {"two groups of added associations",
         "[Added Associations]\nvideo/mpeg=a.desktop;\n[Default Applications]\nvideo/mpeg=a.desktop\n"
         "[Added Associations]\naudio/mpeg=b.desktop;\n"},
    };
    // In the case with and without a closing semicolon these three differ: video/mpeg extends a
    // closed list, audio/mpeg an open one, and video/x-msvideo, named only under Removed
    // Associations, needs a new line.
    const std::vector<std::string> types = {"video/mpeg", "audio/mpeg", "video/x-msvideo"};
    for (const auto& c : cases) {
        std::string added = AddAssociations(c.before, kId, types);
        EXPECT_TRUE(NamesAssociation(added, kId)) << c.what;
        // The starting text must not hold the id already, or removal would take more than was
        // added and could not give the text back.
        EXPECT_FALSE(NamesAssociation(c.before, kId)) << c.what;
        // Adding twice changes nothing more.
        EXPECT_EQ(AddAssociations(added, kId, types), added) << c.what;
        std::string removed = RemoveAssociations(added, kId);
        std::string expected = c.before;
        // A last line without its line break gets one when lines follow it.
        if (!expected.empty() && expected.back() != '\n') expected += '\n';
        // Where the text ends in "mpv.desktop;" without a line break, expected has gained one. The
        // empty text stays empty, so the group made for it must go again, header included.
        EXPECT_EQ(removed, expected) << c.what << "\n--- added:\n" << added;
        EXPECT_FALSE(NamesAssociation(removed, kId)) << c.what;
    }
}

TEST(MimeAppsList, AddedEntriesFollowTheOtherApplications) {
    std::string text =
        "[Default Applications]\nvideo/mpeg=vlc.desktop\n\n"
        "[Added Associations]\nvideo/mpeg=vlc.desktop;mpv.desktop;\naudio/mpeg=vlc.desktop\n\n"
        "[Removed Associations]\nvideo/x-msvideo=totem.desktop;\n";
    // The audio/mpeg list has no closing semicolon and gets none after the new id. The type
    // audio/ac3 has no line yet, so one is added after the group's last entry, before the blank
    // line.
    EXPECT_EQ(AddAssociations(text, kId, {"video/mpeg", "audio/mpeg", "audio/ac3"}),
              "[Default Applications]\nvideo/mpeg=vlc.desktop\n\n"
              "[Added Associations]\nvideo/mpeg=vlc.desktop;mpv.desktop;zimra-open-with.desktop;\n"
              "audio/mpeg=vlc.desktop;zimra-open-with.desktop\naudio/ac3=zimra-open-with.desktop;\n\n"
              "[Removed Associations]\nvideo/x-msvideo=totem.desktop;\n");
    EXPECT_EQ(AddAssociations("", kId, {"video/mpeg"}), "[Added Associations]\nvideo/mpeg=zimra-open-with.desktop;\n");
}

TEST(MimeAppsList, RemovalTakesOnlyThisProgramsEntries) {
    // Entries the user made by hand, or other programs, in every position.
    std::string text =
        "[Added Associations]\n"
        "video/mpeg=zimra-open-with.desktop;vlc.desktop;\n"
        "audio/mpeg=vlc.desktop;zimra-open-with.desktop;mpv.desktop;\n"
        "audio/ac3=zimra-open-with.desktop;\n"
        "audio/x-wav=zimra-open-with.desktop.bak;\n"
        "[Default Applications]\n"
        "video/mpeg=zimra-open-with.desktop\n";
    // The audio/ac3 line held nothing but the id, so the whole line goes. The .bak entry stays
    // because an entry must match in full, not just at its start, and the last line stays because
    // it is in another group.
    EXPECT_EQ(RemoveAssociations(text, kId),
              "[Added Associations]\n"
              "video/mpeg=vlc.desktop;\n"
              "audio/mpeg=vlc.desktop;mpv.desktop;\n"
              "audio/x-wav=zimra-open-with.desktop.bak;\n"
              "[Default Applications]\n"
              "video/mpeg=zimra-open-with.desktop\n");
    // A group that this program emptied goes; one with a comment stays.
    EXPECT_EQ(RemoveAssociations("[Default Applications]\na/b=x.desktop\n[Added Associations]\n"
                                 "video/mpeg=zimra-open-with.desktop;\n",
                                 kId),
              "[Default Applications]\na/b=x.desktop\n");
    EXPECT_EQ(RemoveAssociations("[Added Associations]\n# mine\nvideo/mpeg=zimra-open-with.desktop;\n", kId),
              "[Added Associations]\n# mine\n");
}

}  // namespace
}  // namespace zimra
