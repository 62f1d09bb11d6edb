/*
 * Finds the tip text of a control by searching a fixed table of string identifiers. A display
 * box's identifier is first moved into the table's numbering, while other identifiers are used as
 * they are. The result is a view of a string literal, so it stays valid for the whole run and
 * needs no copy, and an empty view tells the caller that the control has no tip.
 */
#include "app/desktop/main_window/tool_tips.h"

namespace zimra {

namespace {

// One row of the table. The search stops at the first match, so the order of the rows does not
// matter while identifiers are unique; a second row with the same identifier would never be
// reached.
struct Tip {
    // The key that is compared after the box offset has been applied. To add a tip for a display
    // box, enter the shifted number here and not the control's own.
    int id;
    std::string_view text;
};

// The string table entries of the tips, by string identifier.
constexpr Tip kTips[] = {
    {1000, "Open a media file to find information about it"},
    {1006, "\"Next File\" (when multiple files have been loaded)"},
    {1030, "Play"},
    {1031, "Stop"},
    {1032, "Pause <--> Play"},
    {1033, "Close this test monitor pane (restores the \"container\" display pane)"},
    {1131, "Selects audio stream #1 for display, if applicable"},
    {1132, "Selects audio stream #2 for display, if applicable"},
    {1133, "Selects audio stream #3 for display, if applicable"},
    {1136, "Selects audio stream #4 for display, if applicable"},
    {1134, "[1] Display a proposed series of codecs and filters to play the video, if possible"},
    {1137, "[1] Display a proposed series of codecs and filters to play the audio, if possible"},
    {1143, "[1] Display the series of filters DirectShow will use to play the audio and video, if any"},
    {1135, "[2] Internally connect the series of filters from [1] above, to see if they're actually compatible"},
    {1138, "[2] Internally connect the series of filters from [1] above, to see if they're actually compatible"},
    {1288, "[2] View the resultant audio and video from [1] above, to see if it REALLY works"},
    {1287, "[3] View the resultant video from [2] above, to see if it REALLY works"},
    {1286, "[3] Listen to the resultant audio from [2] above, to see if it REALLY works"},
    {1148, "Target file is for a VCD (Video CD) with resolution 352 x 240 (NTSC) or 352 x 288 (PAL)"},
    {1140, "Target file is for an SVCD (Super Video CD) with resolution 480 x 480 (NTSC) or 480 x 576 (PAL)"},
    {1149, "Target file is for a CVD (China Video Disc) with resolution 352 x 480 (NTSC) or 352 x 576 (PAL)"},
    {1142, "Target file is for a DVD with resolution 720 x 480 (NTSC) or 720 x 576 (PAL)"},
    {1152, "Target file is a 4:3 AVI (\"square pixels\") with same height as the source and width 4/3 of that."},
    {1264, "Audio Volume Control"},
    {1265, "Trackbar: Drag to seek forwards or backwords within the video"},
    {1271, "Test Screen: playable movie files should display the image here when the Play button is pressed."},
    {1507, "Indicates the video stream is identified as MPEG-4"},
    {1508, "Indicates file uses MPEG-4 \"B-VOP\" (bidirectionally predicted frames)."},
    {1509, "Indicates the file uses MPEG-4 \"Q-Pel\" (quarter-pixel motion estimation)"},
    {1510, "Indicates the file uses MPEG-4 \"GMC\" (global motion compensation)"},
    {1511, "Indicates source compliant with \"NTSC\" standard (525 lines, etc.)  Target will also be NTSC"},
    {1512, "Indicates source compliant with \"PAL\" standard (625 lines, etc.)  Target will also be PAL."},
    {1515, "Interlaced: The file contains \"interlaced\" video, as opposed to \"progressive\""},
    {1516, "Bottom Field First: contains BA frames (B && A fields extracted from same MPEG picture)"},
    {1517, "Top Field First: contains AB frames (A && B fields extracted from same MPEG picture)"},
    {1518, "Player telecine: On playback, 24 FPS material in the file is converted to 30 FPS using 3:2 pulldown"},
    {1519, "Picture-per-field: Contains individually encoded fields, each encoded with its own MPEG picture"},
    {1520, "Indicates the video stream was identified as MPEG-2"},
    {1521, "Progressive: The file contains \"progressive\" video, as opposed to \"interlaced\""},
    {29001, "Name of the file being examined"},
    {29002, "Size of the file being examined"},
    {29003, "A  code that identifies the type encoding used, and hence the type of codec needed"},
    {29004, "Name of the video codec"},
    {29005, "Duration of the video in hrs, mins, and seconds"},
    {29006, "Frame size in pixels (width x height), and ratio of those two numbers"},
    {29007, "Video frame rate in frames per second"},
    {29008, "Computed average bitrate of the video stream"},
    {29012, "Bitrate, sample rate, #of channels and other characteristics of the audio stream"},
    {29013, "Displays whether the codec(s) required to play the video are present"},
    {29014, "Pixel aspect ratio (called \"SAR\" in MPEG specs)"},
    {29015, "Intended aspect ratio of the physical display screen"},
    {29016, "Resizing instructions for the conversion. Do this step first."},
    {29017, "Cropping instructions: trimming off or possibly adding some black pixels. Do this step last."},
    {29018, "Displays whether the codec(s) required to play the audio are present"},
    {29019, "Codec type used to encode the audio track"},
};

// Both ends belong to the range, so shifted keys run from 29000 to 29998. The other keys of the
// table lie far below that, which keeps a box from picking up the tip of a button or lamp.
constexpr int kBoxIdFirst = 28000;
constexpr int kBoxIdLast = 28998;
constexpr int kBoxStringOffset = 1000;

}  // namespace

// The caller passes the control's own identifier and never applies the offset itself; an
// identifier that was already shifted, such as 29001, lies outside the box range and is looked up
// unchanged.
std::string_view ToolTipFor(int controlId) {
    if (controlId == 0) return {};
    // For example, 28005 becomes 29005 and finds the duration tip, 1030 stays 1030 and finds
    // "Play", and 28999 is just past the range and is searched for as it is.
    int stringId = controlId >= kBoxIdFirst && controlId <= kBoxIdLast ? controlId + kBoxStringOffset : controlId;
    // A linear scan is enough here: Tag in the window layout asks once for each control while the
    // window is being built.
    for (const Tip& t : kTips)
        if (t.id == stringId) return t.text;
    // Also reached for gaps in the table: a box numbered 28009 becomes 29009, which has no row.
    // Tag then leaves the widget's tool tip unset.
    return {};
}

}  // namespace zimra
