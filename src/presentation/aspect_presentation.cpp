/*
 * Fills the conversion section by running AspectConvert on one job, first as a check and then once
 * for each target. RunAspectCalculator has to come before PressTargetButton, because it sets bPal
 * from the TV system found, and a target run whose bPal disagrees yields no texts. Both work on
 * the caller's job, which a successful button press replaces with that button's run.
 */
#include "presentation/aspect_presentation.h"

#include <string>

namespace zimra {

void RunAspectCalculator(AspectJob& job, Report& report) {
    job.bPal = 0;
    job.nTarget = kAspectCheckOnly;
    job.nMatchRow = 0;
    job.nTvSystem = kTvNeither;
    job.szResize.clear();
    job.szCrop.clear();
    if (!AspectConvert(job)) return;

    ReportSink& sink = report.sink;
    bool pal = job.nTvSystem == kTvPal;
    sink.SetLamp(Lamp::Pal, pal ? kLampLit : kLampUnlit);
    sink.SetLamp(Lamp::Ntsc, pal ? kLampUnlit : kLampLit);
    for (int b = 0; b < kTargetButtonCount; ++b) {
        // Rows 0 to 3 equal the target numbers, so PAL 352 x 288 highlights VCD, while 704 x 576,
        // at row 10, highlights none.
        bool highlighted = b != kAviTargetButton && kConversionTargets[static_cast<size_t>(b)].nTarget == job.nMatchRow;
        sink.SetTargetButtonState(b, highlighted ? ButtonState::Selected : ButtonState::Available);
    }
    job.bPal = pal ? 1 : 0;

    // A source already in a target's format says so in both boxes.
    std::string_view match;
    if (job.nMatchRow >= kAspectTargetVcd && job.nMatchRow <= kAspectTargetDvd)
        match = kConversionTargets[static_cast<size_t>(job.nMatchRow)].name;
    if (!match.empty()) {
        std::string already = "None, already " + std::string(match) + " format";
        report.SetBox(Box::Resize, already);
        report.SetBox(Box::Crop, already);
    }

    CResultFieldTable& fields = report.fields;
    fields.SetField("VIDEO_ASPECT_SOURCE_MATCH", 0, match);
    if (pal) fields.SetField("VIDEO_ASPECT_TYPE_PAL", 0, "PAL");
    else fields.SetField("VIDEO_ASPECT_TYPE_NTSC", 0, "NTSC");

    for (const ConversionTarget& t : kConversionTargets) {
        job.nTarget = t.nTarget;
        // The check has passed and the source values are unchanged, so the result needs no test.
        // Each run overwrites both texts, and the job ends up holding the AVI run.
        AspectConvert(job);
        fields.SetField(t.resizeField, 0, job.szResize);
        fields.SetField(t.cropField, 0, job.szCrop);
    }
}

bool PressTargetButton(AspectJob& job, Report& report, int button) {
    if (button < 0 || button >= kTargetButtonCount) return false;
    // Works on a copy, so that a job that does not qualify is left as it was.
    AspectJob run = job;
    run.nTarget = kConversionTargets[static_cast<size_t>(button)].nTarget;
    if (!AspectConvert(run)) return false;
    job = run;
    for (int b = 0; b < kTargetButtonCount; ++b)
        report.sink.SetTargetButtonState(b, b == button ? ButtonState::Selected : ButtonState::Available);
    report.SetBox(Box::Resize, job.szResize);
    report.SetBox(Box::Crop, job.szCrop);
    return true;
}

}  // namespace zimra
