// The MIME types of the codec data file's extensions, from shared-mime-info's
// glob lists or the built-in table.
#include "platform/shell/mime_types.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace zimra {
namespace {

TEST(MimeTypeName, AcceptsOnlyTypeAndSubtypeNames) {
    for (const char* ok : {"video/mpeg", "audio/vnd.dts", "video/x-msvideo", "application/vnd.ms-asf", "audio/x-ms-wma",
                           "application/x-matroska+xml"})
        EXPECT_TRUE(IsMimeTypeName(ok)) << ok;
    for (const char* bad : {"", "video", "video/", "/mpeg", "video/mpeg;x", "video/mpeg\nExec=sh", "video/mp eg",
                            "video/mpeg=x", "vi deo/mpeg", "video/mpeg/x", "video/.mpeg", "\xC3\xA9/x"})
        EXPECT_FALSE(IsMimeTypeName(bad)) << bad;
}

TEST(MimeTypesForExtensions, TheGlobListsComeFirstThenTheTable) {
    const std::string user =
        "# user's own\n"
        "60:video/x-mine:*.avi\n";
    const std::string system =
        "# generated\n"
        "80:text/html:*.html\n"
        "50:video/x-msvideo:*.avi\n"
        "50:audio/mp2:*.mp2\n"
        "50:video/mpeg:*.mp2\n"
        "40:audio/x-low:*.mp2\n"
        "50:video/x-case-sensitive:*.VOB:cs\n"
        "50:application/x-evil;Exec=sh:*.wav\n"
        "50:audio/x-wav:*.WAV\n";
    const std::vector<std::string> extensions = {".avi", ".mp2", ".vob", ".wav", ".m2v", ".mpg", ".dat"};
    // The user's list decides for what it names; the highest weight wins,
    // with all of that weight; a case-sensitive glob does not match another
    // case; a type that is no type name is passed over.
    EXPECT_EQ(MimeTypesForExtensions(extensions, {user, system}),
              (std::vector<std::string>{"video/x-mine", "audio/mp2", "video/mpeg", "audio/x-wav"}));
    // Without glob lists the table answers for the media kinds it knows.
    EXPECT_EQ(MimeTypesForExtensions(extensions, {}),
              (std::vector<std::string>{"video/x-msvideo", "audio/mp2", "video/mpeg", "audio/x-wav"}));
}

TEST(MimeTypesForExtensions, TheShippedExtensionsFindTheirTypesOnThisSystem) {
    // The codec data file that comes with the program, against the system's
    // own MIME database where it has one.
    CCodecDataFile data;
    test::RecordingMessages messages;
    ASSERT_TRUE(data.LoadCodecDataFile(messages, std::string(ZIMRA_DATA_FOLDER) + "/"));
    std::vector<std::string> extensions;
    for (std::string_view e : data.FileNameExtensions()) extensions.emplace_back(e);
    ASSERT_FALSE(extensions.empty());
    test::DesktopHome home;
    std::vector<std::string> types = MimeTypesForExtensions(extensions, ReadMimeGlobLists(home.env));
    for (const char* expected :
         {"video/x-msvideo", "audio/x-wav", "video/mpeg", "audio/mpeg", "audio/ac3", "audio/vnd.dts", "audio/aac"})
        EXPECT_NE(std::find(types.begin(), types.end(), expected), types.end()) << expected;
    for (const std::string& t : types) EXPECT_TRUE(IsMimeTypeName(t)) << t;
}

}  // namespace
}  // namespace zimra
