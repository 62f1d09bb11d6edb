// zimra --screenshot: the program analyses a file, draws its window without a
// display and writes the picture.
#include <QImage>
#include <gtest/gtest.h>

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

// The program with its codec registrations in a fresh folder, without a display.
CommandResult ZimraWithFreshConfig(const TempDir& config, const std::string& args) {
    return RunCommand("env -u QT_QPA_PLATFORM -u DISPLAY XDG_CONFIG_HOME=" + ShellQuote(config.path().string()) + " " +
                      Zimra() + " " + args);
}

// Pixels of the picture inside the rectangle for which `match` holds.
template <typename Match>
int CountPixels(const QImage& shot, const QRect& r, Match match) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += match(shot.pixelColor(x, y));
    return n;
}

// Where the window shows the container pane or the test monitor (right of
// the boxes, above the tag pane).
const QRect kMonitorPlace(540, 70, 630, 330);

TEST(Screenshot, TheMonitorPlaysTheSystemsOwnTestBeforeThePicture) {
    std::string path = Sample("mpeg4-mp3.avi");
    ZIMRA_REQUIRE(path);
    TempDir dir, config;
    std::string out = (dir.path() / "monitor.png").string();
    CommandResult r =
        ZimraWithFreshConfig(config, "--screenshot " + ShellQuote(out) + " --monitor 1.5 " + ShellQuote(path));
    ASSERT_EQ(r.status, 0) << r.err;
    QImage shot(QString::fromStdString(out));
    ASSERT_EQ(shot.size(), QSize(1180, 780));
    // The test picture's yellow and magenta bars are on the screen.
    auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 70; };
    auto magenta = [](QColor c) { return c.red() > 200 && c.green() < 70 && c.blue() > 200; };
    EXPECT_GT(CountPixels(shot, kMonitorPlace, yellow), 2000);
    EXPECT_GT(CountPixels(shot, kMonitorPlace, magenta), 2000);
    // The render pane's good lines.
    EXPECT_GT(CountPixels(shot, QRect(0, 0, 1180, 780), [](QColor c) { return c == QColor(224, 255, 224); }), 1000);

    // Without --monitor the same place shows the container pane.
    std::string plain = (dir.path() / "plain.png").string();
    ASSERT_EQ(ZimraWithFreshConfig(config, "--screenshot " + ShellQuote(plain) + " " + ShellQuote(path)).status, 0);
    EXPECT_LT(CountPixels(QImage(QString::fromStdString(plain)), kMonitorPlace, yellow), 100);
}

TEST(Screenshot, AnAudioFilePlaysWithTheLoudspeakerAndAFileThatCannotPlaySaysWhy) {
    std::string wav = Sample("pcm.wav");
    ZIMRA_REQUIRE(wav);
    TempDir dir, config;
    std::string out = (dir.path() / "audio.png").string();
    CommandResult r =
        ZimraWithFreshConfig(config, "--screenshot " + ShellQuote(out) + " --monitor 0.5 " + ShellQuote(wav));
    ASSERT_EQ(r.status, 0) << r.err;
    QImage shot(QString::fromStdString(out));
    EXPECT_GT(CountPixels(shot, kMonitorPlace, [](QColor c) { return c == QColor(24, 24, 28); }), 20000);

    // Bytes no framework can render: the picture is drawn all the same, with
    // the render pane's failure, and the run ends with status 5.
    std::string noise = dir.Write("noise.avi", std::string(4096, '\x5a'));
    std::string failed = (dir.path() / "failed.png").string();
    r = ZimraWithFreshConfig(config, "--screenshot " + ShellQuote(failed) + " --monitor 1 " + ShellQuote(noise));
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("zimra: the system render test failed"), std::string::npos) << r.err;
    EXPECT_FALSE(QImage(QString::fromStdString(failed)).isNull());
}

}  // namespace
}  // namespace zimra::test
