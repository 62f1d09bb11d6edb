// A main window over real widgets with the shipped codec data file, settings
// held in memory and a recorder for message boxes; sample media files made
// by ffmpeg into a temporary folder.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/main_window/control_ids.h"
#include "app/desktop/main_window/main_window.h"
#include "app/desktop/main_window/report_pane.h"
#include "app/desktop/main_window/window_widgets.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/process.h"
#include "session/analysis_driver.h"
#include "session/settings.h"
#include "support/ffmpeg_samples.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"
#include "wait_until.h"

namespace zimra::test {

// The shipped codec data file, loaded once.
const CCodecDataFile& ShippedCodecs();

// A sample of the shared ffmpeg list by file name, made once per test run
// into one folder; empty (and the test skipped by the caller) when ffmpeg
// cannot make it.
std::string Sample(const std::string& fileName);
// A file made by an ffmpeg command line ("ffmpeg ... OUT" with OUT the
// returned path); made once per run.
std::string CustomSample(const std::string& fileName, const std::string& ffmpegArgs);

#define ZIMRA_REQUIRE(path)                                                   \
    do {                                                                      \
        if ((path).empty()) GTEST_SKIP() << "ffmpeg could not make a sample"; \
    } while (0)

class DesktopTest : public ::testing::Test {
protected:
    DesktopTest() {
        settings.LoadSettings(store, ProgramDirectory());
        settings.UseCodecInfo = 0;
    }
    // The window, made on first use so that a test can change the settings
    // first.
    CMainWindow& Window() {
        if (!window) {
            window = std::make_unique<CMainWindow>(settings, ShippedCodecs(), messages);
            window->SetSaveOnClose(true);
        }
        return *window;
    }
    const WindowWidgets& W() { return Window().Widgets(); }
    QString BoxText(Box box) { return W().boxes[static_cast<size_t>(box)]->text(); }
    ReportPane* PaneOf(Pane pane) { return W().panes[static_cast<size_t>(pane)]; }
    std::vector<std::string> PaneTexts(Pane pane) {
        std::vector<std::string> out;
        ReportPane* p = PaneOf(pane);
        for (int i = 0; i < p->count(); ++i) out.push_back(p->LineText(i).toStdString());
        return out;
    }
    std::string Title() { return Window().windowTitle().toStdString(); }
    std::string Field(std::string_view name, int stream = 0) {
        return std::string(Window().Fields().Get(name, stream));
    }

    MemoryProfileStore store;
    CAppSettings settings;
    RecordingMessages messages;
    TempDir dir;
    std::unique_ptr<CMainWindow> window;
};

}  // namespace zimra::test
