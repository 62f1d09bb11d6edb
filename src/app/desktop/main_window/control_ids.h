// The identifiers of the main window's controls. Each control carries its
// identifier (common/control_id.h); the tool tips are looked up by it.
#pragma once

#include <array>

#include "app/desktop/common/control_id.h"
#include "core/report_sink.h"

namespace zimra {

inline constexpr int kContainerPaneId = 1276;
inline constexpr int kTagPaneId = 1275;
inline constexpr int kRenderPaneId = 1274;

// Display boxes in the report sink's box order.
inline constexpr std::array<int, kBoxCount> kBoxIds = {28001, 28002, 28003, 28004, 28013, 28005, 28006, 28007, 28008,
                                                       28014, 28015, 28020, 28016, 28017, 28012, 28019, 28018};

// Lamps in the report sink's lamp order: MPG4, BVOP, QPEL, GMC, MPG2, I/L,
// PROG, TFF, BFF, PPF, 3:2, PAL, NTSC.
inline constexpr std::array<int, kLampCount> kLampIds = {1507, 1508, 1509, 1510, 1520, 1515, 1521,
                                                         1517, 1516, 1519, 1518, 1512, 1511};

inline constexpr std::array<int, kAudioButtonCount> kAudioButtonIds = {1131, 1132, 1133, 1136};
// VCD, SVCD, CVD, DVD, AVI.
inline constexpr std::array<int, kTargetButtonCount> kTargetButtonIds = {1148, 1140, 1149, 1142, 1152};
// Render test buttons by the report sink's index: step [1] for video, audio
// and the system's own chain, step [2] for the same three, step [3] to view
// the video and to listen to the audio.
inline constexpr std::array<int, kRenderButtonCount> kRenderButtonIds = {1134, 1137, 1143, 1135,
                                                                         1138, 1288, 1287, 1286};
inline constexpr std::array<const char*, kRenderButtonCount> kRenderButtonLabels = {"1", "1", "1", "2",
                                                                                    "2", "2", "3", "3"};

// The test monitor.
inline constexpr int kMonitorPlayId = 1030;
inline constexpr int kMonitorStopId = 1031;
inline constexpr int kMonitorPauseId = 1032;
inline constexpr int kMonitorCloseId = 1033;
inline constexpr int kMonitorVolumeId = 1264;
inline constexpr int kMonitorSeekId = 1265;
inline constexpr int kMonitorScreenId = 1271;
inline constexpr int kMonitorAudioPictureId = 1291;
inline constexpr int kSeekRange = 1024;
inline constexpr int kVolumeRange = 10000;

inline constexpr int kInventoryProgressId = 1141;
inline constexpr int kRenderProgressId = 1292;
inline constexpr int kNextFileButtonId = 1006;
inline constexpr int kOpenButtonId = 57601;
// The open button shows the tip of the open command's string.
inline constexpr int kOpenTipId = 1000;

inline constexpr const char* kNextFileInitialCaption = " ... ";

}  // namespace zimra
