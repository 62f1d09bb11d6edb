// The program on a real X display: started with two files on its command
// line, driven by keys sent through the X server, checked by the title the
// X server holds and by the panes.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "../wait_until.h"
#include "app/desktop/app/desktop_app.h"
#include "app/desktop/main_window/main_window.h"
#include "app/desktop/main_window/report_pane.h"
#include "app/desktop/main_window/window_widgets.h"
#include "app/desktop/monitor/video_screen.h"
#include "session/app_title.h"
#include "support/ffmpeg_samples.h"
#include "support/temp_dir.h"

namespace zimra::test {
namespace {

namespace fs = std::filesystem;

// Sends keys through the X server to the focused window (xdotool), or, where
// xdotool is missing, through Qt to the window.
void PressKey(QWidget& window, const char* xdotoolKey, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    static const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) {
        QTest::keyClick(&window, key, mods);
        return;
    }
    QProcess p;
    p.start(xdotool, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(xdotoolKey)});
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// The window's name as the X server holds it.
std::string XWindowName(QWidget& window) {
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_NAME")});
    if (!p.waitForFinished(10000)) return {};
    // _NET_WM_NAME(UTF8_STRING) = "title"
    std::string out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
    size_t q = out.find('"');
    return q == std::string::npos ? out : out.substr(q + 1, out.size() - q - 2);
}

std::vector<std::string> Lines(const CMainWindow& w, Pane pane) {
    std::vector<std::string> out;
    ReportPane* p = w.Widgets().panes[static_cast<size_t>(pane)];
    for (int i = 0; i < p->count(); ++i) out.push_back(p->LineText(i).toStdString());
    return out;
}

TEST(EndToEnd, TwoFilesFromTheCommandLineSteppedWithKeys) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    TempDir dir;
    std::string avi, mpg;
    for (const FfmpegSample& s : FfmpegSamples()) {
        if (std::string(s.file) == "mpeg4-mp3.avi") avi = MakeFfmpegSample(s, dir.path().string());
        if (std::string(s.file) == "dvd.vob") mpg = MakeFfmpegSample(s, dir.path().string());
    }
    ASSERT_FALSE(avi.empty() || mpg.empty());
    // The settings and the program's desktop entries go to folders of the
    // test's own.
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);

    DesktopSession session({avi, mpg});
    ASSERT_TRUE(session.Start());
    CMainWindow& w = *session.Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const std::string title = ApplicationTitle();
    ZIMRA_WAIT_FOR_EQ(Lines(w, Pane::Container), std::vector<std::string>{"2 files queued..."}, 5000);
    EXPECT_EQ(XWindowName(w), title);

    PressKey(w, "plus", Qt::Key_Plus);
    ZIMRA_WAIT_FOR_EQ(w.windowTitle().toStdString(), title + ": mpeg4-mp3", 10000);
    ZIMRA_WAIT_FOR_EQ(XWindowName(w), title + ": mpeg4-mp3", 5000);
    std::vector<std::string> container = Lines(w, Pane::Container);
    EXPECT_NE(std::find(container.begin(), container.end(), "AVI v1.0"), container.end());
    EXPECT_EQ(w.Widgets().nextFile->text().toStdString(), "  1/2  ");

    // The system's own render test, [1] then [2], played in the test monitor
    // as the X server shows it: the test picture's yellow bars on the screen.
    QPushButton* systemStep1 = w.Widgets().renderButtons[2];
    QPushButton* systemStep2 = w.Widgets().renderButtons[5];
    ASSERT_TRUE(systemStep1->isEnabled());
    systemStep1->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemStep2->isEnabled(); }, 60000));
    systemStep2->click();
    VideoScreen* screen = w.Widgets().monitor.screen;
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isVisible() && screen->FramesPainted() > 10; }, 20000));
    QTest::qWait(100);
    const QImage playing = w.screen()->grabWindow(w.winId()).toImage();
    const QRect place(screen->mapTo(&w, QPoint(0, 0)), screen->size());
    int yellow = 0;
    for (int y = place.top(); y <= place.bottom() && y < playing.height(); ++y)
        for (int x = place.left(); x <= place.right() && x < playing.width(); ++x) {
            const QColor c = playing.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 70;
        }
    EXPECT_GT(yellow, 1000) << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
    w.Widgets().monitor.close->click();
    EXPECT_FALSE(screen->isVisible());

    PressKey(w, "KP_Add", Qt::Key_Plus, Qt::KeypadModifier);
    ZIMRA_WAIT_FOR_EQ(w.windowTitle().toStdString(), title + ": dvd", 10000);
    container = Lines(w, Pane::Container);
    EXPECT_NE(std::find(container.begin(), container.end(), "DVD \"VOB\" format"), container.end());
    // The codec statuses are the machine's: its GStreamer plays DVDs.
    const auto box = [&](Box b) { return w.Widgets().boxes[static_cast<size_t>(b)]->text().toStdString(); };
    EXPECT_EQ(box(Box::CodecStatus), "Codec(s) are Installed");
    EXPECT_EQ(box(Box::AudioCodecStatus), "Codec(s) Installed");
    EXPECT_EQ(w.Widgets().inventoryStatus->text().toStdString().rfind("Ready (", 0), 0u);

    PressKey(w, "ctrl+Home", Qt::Key_Home, Qt::ControlModifier);
    ZIMRA_WAIT_FOR_EQ(Lines(w, Pane::Container), std::vector<std::string>{"2 files queued..."}, 5000);
    PressKey(w, "Escape", Qt::Key_Escape);
    QTest::qWait(100);
    EXPECT_TRUE(w.isVisible());

    // What the X server shows of the window: drawn, not blank.
    QImage shot = w.screen()->grabWindow(w.winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 900);
    int differing = 0;
    for (int y = 0; y < shot.height(); y += 17)
        for (int x = 0; x < shot.width(); x += 13) differing += shot.pixel(x, y) != shot.pixel(0, 0);
    EXPECT_GT(differing, 100);
    if (const char* out = std::getenv("ZIMRA_E2E_SHOT")) shot.save(QString::fromLocal8Bit(out));

    // Closing saves the placement into the settings file.
    w.close();
    ZIMRA_WAIT_FOR(!w.isVisible(), 5000);
    std::ifstream reg(dir.path() / "config" / "zimra" / "registry.reg");
    std::string text((std::istreambuf_iterator<char>(reg)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"WindowPlacement\""), std::string::npos) << text;
}

}  // namespace
}  // namespace zimra::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
