// zimra --screenshot: the program analyses a file, draws its window without a
// display and writes the picture.
#include <gtest/gtest.h>

#include <QImage>

#include "app/desktop/app/desktop_app.h"
#include "desktop_fixture.h"

namespace zimra::test {
namespace {

std::string Zimra() { return ShellQuote(ProgramDirectory() + "zimra"); }

TEST(DesktopOptions, ScreenshotFilesAndUsageErrors) {
    DesktopOptions o = ParseDesktopOptions({"--screenshot", "out.png", "clip.avi"});
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.args, (std::vector<std::string>{"clip.avi"}));
    o = ParseDesktopOptions({"-x", "a.avi", "/b.avi"});
    EXPECT_TRUE(o.screenshot.empty());
    EXPECT_EQ(o.args, (std::vector<std::string>{"-x", "a.avi", "/b.avi"}));
    EXPECT_FALSE(ParseDesktopOptions({"--screenshot"}).error.empty());
    EXPECT_TRUE(ParseDesktopOptions({"--help"}).help);
}

TEST(DesktopOptions, MonitorSecondsGoWithAScreenshot) {
    DesktopOptions o = ParseDesktopOptions({"--screenshot", "out.png", "--monitor", "2.5", "clip.avi"});
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.monitorSeconds, 2.5);
    EXPECT_EQ(o.args, (std::vector<std::string>{"clip.avi"}));
    EXPECT_EQ(ParseDesktopOptions({"--monitor=3", "--screenshot=o.png", "f"}).monitorSeconds, 3);
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--screenshot", "o.png", "--monitor"},
             {"--screenshot", "o.png", "--monitor", "0", "f"},
             {"--screenshot", "o.png", "--monitor", "-1", "f"},
             {"--screenshot", "o.png", "--monitor", "1e3", "f"},
             {"--screenshot", "o.png", "--monitor", "two", "f"},
             {"--screenshot", "o.png", "--monitor", "3601", "f"},
             {"--screenshot", "o.png", "--monitor", "1.2.3", "f"},
             {"--monitor", "2", "f"},
         })
        EXPECT_FALSE(ParseDesktopOptions(bad).error.empty()) << bad[bad.size() > 3 ? 3 : bad.size() - 1];
    EXPECT_NE(DesktopUsage().find("--monitor SECONDS"), std::string::npos);
}

TEST(Screenshot, DrawsTheReportOfAFile) {
    std::string path = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(path);
    TempDir dir;
    std::string out = (dir.path() / "shot.png").string();
    // Without a display: the program picks the offscreen platform itself.
    CommandResult r = RunCommand("env -u QT_QPA_PLATFORM -u DISPLAY " + Zimra() + " --screenshot " + ShellQuote(out) +
                                 " " + ShellQuote(path));
    ASSERT_EQ(r.status, 0) << r.err;
    QImage shot(QString::fromStdString(out));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1180, 780));
    // Somewhere the container pane's good line ("File Length Correct") is
    // drawn on the good tone, and the empty pane on the normal tone.
    int good = 0, normal = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            QRgb p = shot.pixel(x, y);
            good += p == qRgb(224, 255, 224);
            normal += p == qRgb(249, 248, 231);
        }
    EXPECT_GT(good, 100);
    EXPECT_GT(normal, 10000);
}

TEST(Screenshot, UsageErrorsAndUnwritablePictures) {
    EXPECT_EQ(RunCommand(Zimra() + " --screenshot").status, 2);
    std::string path = Sample("pcm.wav");
    ZIMRA_REQUIRE(path);
    CommandResult r = RunCommand(Zimra() + " --screenshot /nonexistent-folder/shot.png " + ShellQuote(path));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write /nonexistent-folder/shot.png"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zimra::test
