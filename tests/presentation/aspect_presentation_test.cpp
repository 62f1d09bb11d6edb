/*
 * Runs the aspect calculator against a recording sink and a result table, then checks what a user
 * would see: the PAL and NTSC lamps, five target buttons, the resize and crop boxes, and the
 * report fields. RunAspectCalculator must come first, since it fills the fields for all five
 * targets and leaves a job from which PressTargetButton later shows one target. A source that
 * fails the check, or a reset of the report, leaves the buttons disabled and the presses refused.
 */
#include "presentation/aspect_presentation.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

#include "core/recording_sink.h"
#include "core/result_fields.h"
#include "support/analysis_harness.h"

namespace zimra {
namespace {

using B = ButtonState;
// Short forms for the expected button arrays, whose order is VCD, SVCD, CVD, DVD, AVI.
constexpr ButtonState kD = B::Disabled, kA = B::Available, kS = B::Selected;

// The order of the members matters: report is built from sink and fields, and members are
// initialised in the order of their declaration.
struct Section {
    RecordingSink sink;
    CResultFieldTable fields;
    Report report{sink, fields};
    AspectJob job;

    // Sets only what describes the source. bPal is left to the calculator, and the job stays in
    // the fixture for later button presses.
    void Run(uint32_t period, int w, int h, double par) {
        job.dwPeriod = period;
        job.nWidth = w;
        job.nHeight = h;
        job.dPixelAspect = par;
        RunAspectCalculator(job, report);
    }
    std::string F(std::string_view name) const { return std::string(fields.Get(name)); }
};

TEST(AspectSection, PalDvdSourceMatchesTheDvdTarget) {
    Section s;
    s.Run(40000, 720, 576, 1.094);
    EXPECT_EQ(s.sink.LampState(Lamp::Pal), kLampLit);
    EXPECT_EQ(s.sink.LampState(Lamp::Ntsc), kLampUnlit);
    EXPECT_EQ(s.sink.targetButtonStates, (std::array<ButtonState, 5>{kA, kA, kA, kS, kA}));
    // The boxes carry a message of their own when the source already has a target's size; the DVD
    // fields below still hold the ordinary conversion texts.
    EXPECT_EQ(s.sink.BoxText(Box::Resize), "None, already DVD format");
    EXPECT_EQ(s.sink.BoxText(Box::Crop), "None, already DVD format");
    EXPECT_EQ(s.F("VIDEO_ASPECT_SOURCE_MATCH"), "DVD");
    EXPECT_EQ(s.F("VIDEO_ASPECT_TYPE_PAL"), "PAL");
    EXPECT_EQ(s.F("VIDEO_ASPECT_TYPE_NTSC"), "");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_VCD_1"), "Resize to 360 x 288  (w:[1/2] h:[1/2])");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_VCD_2"), "Trim 4 from each side for 352 x 288");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_SVCD_1"), "Resize to 480 x 576  (w:[2/3] h:[1/1])");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_SVCD_2"), "No cropping req'd");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_CVD_1"), "Resize to 360 x 576  (w:[1/2] h:[1/1])");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_CVD_2"), "Trim 4 from each side for 352 x 576");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_DVD_1"), "No resize req'd");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_DVD_2"), "No cropping req'd");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_AVI_1"), "Resize to 787 x 576  (w:[128/117] h:[1/1])");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_AVI_2"), "No cropping (unless 3:2 frame req'd for AVI)");
    // The job must keep the source's system, because AspectConvert writes no text when bPal
    // disagrees with it.
    EXPECT_EQ(s.job.bPal, 1);
}

TEST(AspectSection, NtscSourceLightsTheNtscLamp) {
    Section s;
    s.Run(33367, 720, 480, 0.9116);
    EXPECT_EQ(s.sink.LampState(Lamp::Pal), kLampUnlit);
    EXPECT_EQ(s.sink.LampState(Lamp::Ntsc), kLampLit);
    EXPECT_EQ(s.F("VIDEO_ASPECT_TYPE_NTSC"), "NTSC");
    EXPECT_EQ(s.F("VIDEO_ASPECT_TYPE_PAL"), "");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_AVI_1"), "Resize to 656 x 480  (w:[4320/4739] h:[1/1])");
    EXPECT_EQ(s.job.bPal, 0);
}

// 704 x 576 is a recognised source but no target's own size, so conversions are offered without a
// selected button. For DVD the width needs no scaling, only (720 - 704) / 2 = 8 on each side.
TEST(AspectSection, SourceOfNoTargetSizeHighlightsNothing) {
    Section s;
    s.Run(40000, 704, 576, 1.094);
    EXPECT_EQ(s.sink.targetButtonStates, (std::array<ButtonState, 5>{kA, kA, kA, kA, kA}));
    EXPECT_EQ(s.sink.BoxText(Box::Resize), "");
    EXPECT_EQ(s.sink.BoxText(Box::Crop), "");
    // The slot is checked apart from its text: the field exists even when no target matches.
    EXPECT_TRUE(s.fields.FieldSlot("VIDEO_ASPECT_SOURCE_MATCH", 0).has_value());
    EXPECT_EQ(s.F("VIDEO_ASPECT_SOURCE_MATCH"), "");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_DVD_1"), "No resize req'd");
    EXPECT_EQ(s.F("VIDEO_ASPECT_CONVERT_DVD_2"), "Pad 8 to each side for 720 x 576");
}

// The cases fail by pixel aspect, missing pixel aspect, frame rate and size in turn. Both lamps
// must stay at kLampReset, which is distinct from the kLampUnlit that a recognised source gives
// the other system.
TEST(AspectSection, FailedCheckLeavesTheResetState) {
    const struct {
        uint32_t period;
        int w, h;
        double par;
    } cases[] = {
        {40000, 720, 576, 1.422},
        {40000, 720, 576, 0.0},
        {41708, 720, 480, 0.9116},
        {40000, 640, 480, 1.0},
    };
    for (const auto& c : cases) {
        Section s;
        s.Run(c.period, c.w, c.h, c.par);
        EXPECT_EQ(s.sink.LampState(Lamp::Pal), kLampReset);
        EXPECT_EQ(s.sink.LampState(Lamp::Ntsc), kLampReset);
        EXPECT_EQ(s.sink.targetButtonStates, (std::array<ButtonState, 5>{kD, kD, kD, kD, kD}));
        for (std::string_view token : kResultTokens) EXPECT_EQ(s.F(TokenName(token)), "") << token;
        // A target button cannot show anything for such a source.
        EXPECT_FALSE(PressTargetButton(s.job, s.report, 3));
        EXPECT_EQ(s.sink.BoxText(Box::Resize), "");
    }
}

TEST(AspectSection, TargetButtonShowsItsTarget) {
    const struct {
        int button;
        ButtonState states[5];
        const char* resize;
        const char* crop;
    } cases[] = {
        {0, {kS, kA, kA, kA, kA}, "Resize to 360 x 288  (w:[1/2] h:[1/2])", "Trim 4 from each side for 352 x 288"},
        {1, {kA, kS, kA, kA, kA}, "Resize to 480 x 576  (w:[2/3] h:[1/1])", "No cropping req'd"},
        {2, {kA, kA, kS, kA, kA}, "Resize to 360 x 576  (w:[1/2] h:[1/1])", "Trim 4 from each side for 352 x 576"},
        {3, {kA, kA, kA, kS, kA}, "No resize req'd", "No cropping req'd"},
        {4,
         {kA, kA, kA, kA, kS},
         "Resize to 787 x 576  (w:[128/117] h:[1/1])",
         "No cropping (unless 3:2 frame req'd for AVI)"},
    };
    // One section serves all presses, so each case also proves that the previous selection is
    // dropped. The first press moves it away from DVD, which the calculator had selected.
    Section s;
    s.Run(40000, 720, 576, 1.094);
    for (const auto& c : cases) {
        ASSERT_TRUE(PressTargetButton(s.job, s.report, c.button));
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(s.sink.targetButtonStates[static_cast<size_t>(b)], c.states[b]) << c.button;
        EXPECT_EQ(s.sink.BoxText(Box::Resize), c.resize);
        EXPECT_EQ(s.sink.BoxText(Box::Crop), c.crop);
    }
    // Numbers just outside 0 to 4 are refused even though the job is valid.
    EXPECT_FALSE(PressTargetButton(s.job, s.report, 5));
    EXPECT_FALSE(PressTargetButton(s.job, s.report, -1));
}

// The next file's reset forgets the kept job and the status colours, so the
// target buttons cannot show the previous file's advice.
TEST(AspectSection, ResetForgetsThePreviousFile) {
    test::AnalysisHarness h;
    // A reference to the driver's own state, so the press after the reset sees the job as the
    // reset left it; a copy would still hold the old source.
    AnalysisState& state = h.driver.State();
    state.aspectJob.dwPeriod = 40000;
    state.aspectJob.nWidth = 720;
    state.aspectJob.nHeight = 576;
    state.aspectJob.dPixelAspect = 1.094;
    state.aspectJob.bPal = 1;
    RunAspectCalculator(state.aspectJob, h.driver.GetReport());
    // Shows that the button works before the reset; without this the refusal afterwards would
    // prove nothing.
    ASSERT_TRUE(PressTargetButton(state.aspectJob, h.driver.GetReport(), 0));
    // Any colours would do here: they only have to be set, so that std::nullopt below can come
    // from the reset alone.
    h.sink.SetBoxBackground(Box::CodecStatus, Rgb{255, 255, 192});
    h.sink.SetBoxBackground(Box::AudioCodecStatus, Rgb{224, 255, 224});

    h.driver.ResetReport(true);
    EXPECT_EQ(h.sink.targetButtonStates, (std::array<ButtonState, 5>{kD, kD, kD, kD, kD}));
    EXPECT_EQ(h.sink.LampState(Lamp::Pal), kLampReset);
    EXPECT_EQ(h.sink.BoxBackground(Box::CodecStatus), std::nullopt);
    EXPECT_EQ(h.sink.BoxBackground(Box::AudioCodecStatus), std::nullopt);
    EXPECT_FALSE(PressTargetButton(state.aspectJob, h.driver.GetReport(), 0));
    EXPECT_EQ(h.sink.BoxText(Box::Resize), "");
}

}  // namespace
}  // namespace zimra
