// The main window's display elements, as the layout makes them and the report
// sink writes them.
#pragma once

#include <array>

#include "core/report_sink.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class QWidget;

namespace zimra {

class AudioPicture;
class LampWidget;
class ReportPane;
class VideoScreen;

struct MonitorWidgets {
    QWidget* page = nullptr;
    QPushButton* play = nullptr;
    QPushButton* stop = nullptr;
    QPushButton* pause = nullptr;
    QPushButton* close = nullptr;
    QSlider* seek = nullptr;
    QSlider* volume = nullptr;
    QLabel* seekLabel = nullptr;
    QLabel* volumeLabel = nullptr;
    // The frame area holds the test screen, fitted to the picture's aspect,
    // and the audio picture shown while only audio plays.
    QWidget* frameArea = nullptr;
    VideoScreen* screen = nullptr;
    AudioPicture* audioPicture = nullptr;
};

struct WindowWidgets {
    QWidget* window = nullptr;
    std::array<ReportPane*, kPaneCount> panes{};
    std::array<QLineEdit*, kBoxCount> boxes{};
    std::array<LampWidget*, kLampCount> lamps{};
    std::array<QPushButton*, kAudioButtonCount> audioButtons{};
    std::array<QPushButton*, kRenderButtonCount> renderButtons{};
    // How far the framework's own render test has come (0 to 100).
    QProgressBar* renderProgress = nullptr;
    std::array<QPushButton*, kTargetButtonCount> targetButtons{};
    QPushButton* nextFile = nullptr;
    QPushButton* open = nullptr;
    QLabel* aspectLink = nullptr;
    // The container pane and the test monitor share one place.
    QStackedWidget* monitorPlace = nullptr;
    QLabel* monitorPlaceTitle = nullptr;
    MonitorWidgets monitor;
    QLabel* inventoryStatus = nullptr;
    QProgressBar* inventoryProgress = nullptr;
};

}  // namespace zimra
